#include "support/ws_test_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/experimental/channel.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace velk::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using asio::as_tuple;
using asio::use_awaitable;
using boost::system::error_code;

namespace {

// A self-signed certificate for "localhost" (and no IP address), acting as
// its own authority, with its key.
struct TestCertificate {
  std::string cert_pem;
  std::string key_pem;
};

// BIO_get_mem_data points into the BIO's own buffer, so the string is copied out before the caller
// frees the BIO.
std::string bio_text(BIO* bio) {
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(n));
}

// Builds a P-256 key and a certificate whose subject and issuer are the same name, signed by its
// own key and valid from an hour ago for one day.
TestCertificate make_certificate() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  if (!key) throw std::runtime_error("key generation failed");
  X509* cert = X509_new();
  // X509_set_version takes the zero-based value, so 2 means a version 3 certificate, which the
  // extensions below need.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"),
                             -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // Passing the certificate as both issuer and subject makes it its own authority when the
  // extensions are computed, e.g. the subject key identifier hashes this certificate's own public
  // key.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  for (auto [nid, value] :
       {std::pair{NID_basic_constraints, "critical,CA:TRUE"}, std::pair{NID_subject_key_identifier, "hash"},
        std::pair{NID_subject_alt_name, "DNS:localhost"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  X509_sign(cert, key, EVP_sha256());

  TestCertificate out;
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  out.cert_pem = bio_text(bio);
  BIO_free(bio);
  bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  out.key_pem = bio_text(bio);
  BIO_free(bio);
  X509_free(cert);
  EVP_PKEY_free(key);
  return out;
}

using FrameChannel = asio::experimental::channel<void(error_code, Outgoing)>;

}  // namespace

// Everything below runs on the server's own thread, except the locked
// bookkeeping read by the tests.
struct WsTestServer::Impl {
  struct Session {
    // The channel buffers up to 256 frames; send uses try_send, so a frame offered while the
    // buffer is full is not queued.
    explicit Session(asio::any_io_executor ex) : frames(ex, 256) {}
    FrameChannel frames;
  };

  // The context lives behind a unique_ptr so the destructor can destroy it explicitly after the
  // sessions and acceptor; ctx is a reference into it used everywhere else.
  std::unique_ptr<asio::io_context> io = std::make_unique<asio::io_context>();
  asio::io_context& ctx = *io;
  // Keeps the thread running while nothing listens.
  asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(ctx);
  std::thread thread;
  ssl::context tls{ssl::context::tls_server};
  bool use_tls = false;
  TestCertificate certificate;
  std::unique_ptr<tcp::acceptor> acceptor;
  std::uint16_t port = 0;
  std::list<std::shared_ptr<Session>> sessions;  // server thread only

  mutable std::mutex mu;
  // Read and replaced under mu; the reader copies it per request, so set_handler can swap it while
  // sessions are running.
  Handler handler = WsTestServer::accept_auth();
  int accepted = 0;
  int open = 0;
  std::vector<Json> requests;
  std::vector<std::chrono::steady_clock::time_point> accept_times;

  // Runs f on the server thread and waits for it.
  template <class F>
  void run_here(F f) {
    // use_future makes the returned future ready once f has run on the server thread, so this must
    // be called from another thread, or the wait would block the very thread that has to run f.
    asio::post(ctx, asio::use_future(std::move(f))).get();
  }

  void listen() {
    acceptor = std::make_unique<tcp::acceptor>(ctx);
    // Binds the stored port: 0 on the first listen lets the system pick a free one, and later
    // calls reuse the port recorded below.
    tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), port);
    acceptor->open(ep.protocol());
    acceptor->set_option(asio::socket_base::reuse_address(true));
    acceptor->bind(ep);
    acceptor->listen();
    // Records the port actually bound, so listening again after stop_listening takes the same port
    // and url() stays valid.
    port = acceptor->local_endpoint().port();
    asio::co_spawn(ctx, accept_loop(this, acceptor.get()), asio::detached);
  }

  static asio::awaitable<void> accept_loop(Impl* self, tcp::acceptor* acc) {
    for (;;) {
      auto [ec, socket] = co_await acc->async_accept(as_tuple(use_awaitable));
      if (ec) co_return;  // closed by stop_listening
      if (self->use_tls) {
        asio::co_spawn(self->ctx, serve<beast::ssl_stream<beast::tcp_stream>>(self, std::move(socket)),
                       asio::detached);
      } else {
        asio::co_spawn(self->ctx, serve<beast::tcp_stream>(self, std::move(socket)), asio::detached);
      }
    }
  }

  template <class NextLayer>
  static asio::awaitable<void> serve(Impl* self, tcp::socket socket) {
    // Shared with the session's writer, which may outlive this reader.
    std::shared_ptr<websocket::stream<NextLayer>> ws;
    // if constexpr chooses the construction at compile time: a plain stream wraps the socket
    // directly, while a TLS one also takes the server context and must finish the TLS handshake
    // before the WebSocket accept.
    if constexpr (std::is_same_v<NextLayer, beast::tcp_stream>) {
      ws = std::make_shared<websocket::stream<NextLayer>>(std::move(socket));
    } else {
      ws = std::make_shared<websocket::stream<NextLayer>>(std::move(socket), self->tls);
      auto [hec] =
          co_await ws->next_layer().async_handshake(ssl::stream_base::server, as_tuple(use_awaitable));
      if (hec) co_return;
    }
    auto [aec] = co_await ws->async_accept(as_tuple(use_awaitable));
    if (aec) co_return;

    // The session is created only after a successful upgrade, so accepted and open count WebSocket
    // sessions, not raw TCP connections.
    auto session = std::make_shared<Session>(self->ctx.get_executor());
    self->sessions.push_back(session);
    {
      std::lock_guard lk(self->mu);
      ++self->accepted;
      ++self->open;
      self->accept_times.push_back(std::chrono::steady_clock::now());
    }
    // The writer holds its own shared_ptrs to ws and session, so both stay alive while it is
    // suspended, even after this reader returns.
    asio::co_spawn(self->ctx, write_loop(ws, session), asio::detached);

    beast::flat_buffer buffer;
    for (;;) {
      auto [ec, n] = co_await ws->async_read(buffer, as_tuple(use_awaitable));
      if (ec) break;
      // Binary and other non-text frames are read and discarded; only text frames become requests.
      if (!ws->got_text()) {
        buffer.consume(buffer.size());
        continue;
      }
      std::string text = beast::buffers_to_string(buffer.data());
      buffer.consume(buffer.size());
      // With exceptions disabled, invalid JSON parses to a discarded value, and that text is then
      // recorded as a JSON string instead, e.g. hello becomes "hello".
      Json request = Json::parse(text, nullptr, false);
      if (request.is_discarded()) request = text;
      Handler h;
      {
        std::lock_guard lk(self->mu);
        self->requests.push_back(request);
        // The handler is copied under the lock and called after releasing it, so a slow handler
        // never makes set_handler or the getters wait.
        h = self->handler;
      }
      for (Outgoing& out : h(request)) send(self, session, std::move(out));
    }
    // Closing the channel makes the writer's pending receive fail and end; removing the session
    // stops push from reaching it.
    session->frames.close();
    self->sessions.remove(session);
    std::lock_guard lk(self->mu);
    --self->open;
  }

  static void send(Impl* self, std::shared_ptr<Session> session, Outgoing out) {
    // Zero-delay frames enter the channel at once and in call order; each delayed frame gets its
    // own timer coroutine, so frames sent with 20ms then 5ms delays arrive with the 5ms one first.
    if (out.delay.count() == 0) {
      session->frames.try_send(error_code{}, std::move(out));
      return;
    }
    asio::co_spawn(
        self->ctx,
        [self, session, out = std::move(out)]() mutable -> asio::awaitable<void> {
          asio::steady_timer t(self->ctx, out.delay);
          co_await t.async_wait(as_tuple(use_awaitable));
          session->frames.try_send(error_code{}, std::move(out));
        },
        asio::detached);
  }

  template <class Stream>
  static asio::awaitable<void> write_loop(std::shared_ptr<Stream> ws, std::shared_ptr<Session> session) {
    for (;;) {
      auto [ec, out] = co_await session->frames.async_receive(as_tuple(use_awaitable));
      // A closed channel ends the writer.
      if (ec) co_return;
      error_code wec;
      switch (out.kind) {
        case Outgoing::Kind::Text:
        case Outgoing::Kind::Binary: {
          // text() sets the frame type for the next write, so it is set on every frame because
          // Text and Binary may alternate.
          ws->text(out.kind == Outgoing::Kind::Text);
          auto [e, n] = co_await ws->async_write(asio::buffer(out.payload), as_tuple(use_awaitable));
          wec = e;
          break;
        }
        case Outgoing::Kind::Ping: {
          websocket::ping_data empty;
          auto [e] = co_await ws->async_ping(empty, as_tuple(use_awaitable));
          wec = e;
          break;
        }
        case Outgoing::Kind::Close: {
          // A Close frame ends the writer whatever the handshake's result; frames queued after it
          // are never written.
          co_await ws->async_close(websocket::close_code::normal, as_tuple(use_awaitable));
          co_return;
        }
      }
      if (wec) co_return;
    }
  }
};

WsTestServer::WsTestServer(Transport transport) : impl_(std::make_unique<Impl>()) {
  impl_->use_tls = transport == Transport::Tls;
  if (impl_->use_tls) {
    impl_->certificate = make_certificate();
    impl_->tls.use_certificate_chain(asio::buffer(impl_->certificate.cert_pem));
    impl_->tls.use_private_key(asio::buffer(impl_->certificate.key_pem), ssl::context::pem);
  }
  impl_->listen();
  // The thread starts after listen, so the accept loop is already queued when run begins, and port
  // and url are valid as soon as the constructor returns.
  impl_->thread = std::thread([impl = impl_.get()] { impl->ctx.run(); });
}

WsTestServer::~WsTestServer() {
  // Stopping the context and joining the thread first means no server-thread code runs during the
  // teardown below.
  impl_->ctx.stop();
  impl_->thread.join();
  // Destroying the pending tasks closes every socket while the rest of the
  // server still exists.
  impl_->sessions.clear();
  impl_->acceptor.reset();
  impl_->work.reset();
  impl_->io.reset();
}

std::uint16_t WsTestServer::port() const { return impl_->port; }

std::string WsTestServer::url() const {
  // TLS addresses the server as localhost because the certificate names only that DNS host and no
  // IP address.
  return (impl_->use_tls ? "wss://localhost:" : "ws://127.0.0.1:") + std::to_string(port()) + "/ws";
}

const std::string& WsTestServer::certificate_pem() const { return impl_->certificate.cert_pem; }

void WsTestServer::set_handler(Handler handler) {
  std::lock_guard lk(impl_->mu);
  impl_->handler = std::move(handler);
}

void WsTestServer::push(Outgoing frame) {
  // frame is captured by value and each session receives its own copy through send.
  impl_->run_here([impl = impl_.get(), frame] {
    for (auto& s : impl->sessions) Impl::send(impl, s, frame);
  });
}

// The zero delay puts Close in the channel at once, behind frames already queued.
void WsTestServer::close_sessions() { push(Outgoing{Outgoing::Kind::Close, {}, 0ms}); }

void WsTestServer::stop_listening() {
  impl_->run_here([impl = impl_.get()] {
    error_code ec;
    // Closing cancels the pending accept, whose error ends accept_loop; dropping the acceptor lets
    // resume_listening create a fresh one.
    if (impl->acceptor) impl->acceptor->close(ec);
    impl->acceptor.reset();
  });
}

void WsTestServer::resume_listening() {
  // listen reuses the stored port, so clients can reconnect to the same url.
  impl_->run_here([impl = impl_.get()] { impl->listen(); });
}

int WsTestServer::accepted() const {
  std::lock_guard lk(impl_->mu);
  return impl_->accepted;
}

int WsTestServer::open_sessions() const {
  std::lock_guard lk(impl_->mu);
  return impl_->open;
}

std::vector<Json> WsTestServer::requests() const {
  std::lock_guard lk(impl_->mu);
  return impl_->requests;
}

std::vector<std::chrono::steady_clock::time_point> WsTestServer::accept_times() const {
  std::lock_guard lk(impl_->mu);
  return impl_->accept_times;
}

std::string WsTestServer::success_reply(const Json& request, const Json& result) {
  // The reply echoes the request's id, or an empty string when there is none; result defaults to
  // null.
  return Json{{"id", request.value("id", "")}, {"status", "success"}, {"result", result}}.dump();
}

WsTestServer::Handler WsTestServer::accept_auth() {
  return [](const Json& request) -> std::vector<Outgoing> {
    // Anything other than an auth object, including non-JSON text, gets no reply.
    if (request.is_object() && request.value("command", "") == "auth")
      return {Outgoing::text(success_reply(request, {{"authenticated", true}}))};
    return {};
  };
}

WsTestServer::Handler WsTestServer::refuse_auth(std::string message) {
  // Refuses every request, not only auth, with a 401 error that carries message.
  return [message](const Json& request) -> std::vector<Outgoing> {
    Json reply = {{"id", request.value("id", "")},
                  {"status", "error"},
                  {"error", {{"code", 401}, {"message", message}}}};
    return {Outgoing::text(reply.dump())};
  };
}

RefusedPort::RefusedPort() {
  // Binding port 0 without listening holds a system-chosen port; getsockname then reads which one
  // was assigned.
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("cannot hold a local port");
  // sin_port is in network byte order, hence ntohs.
  port_ = ntohs(addr.sin_port);
}

RefusedPort::~RefusedPort() { ::close(fd_); }

bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    // On timeout pred is evaluated once more, so a condition that turned true during the last
    // sleep still counts.
    if (std::chrono::steady_clock::now() >= end) return pred();
    // Polls every 2ms, so the default 10s timeout allows about 5000 checks.
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

}  // namespace velk::testing
