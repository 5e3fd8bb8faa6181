// The socket side of RemoteClient: opening plain and TLS WebSockets, the read
// and write tasks, requests and their replies. All Beast code of the client
// lives in this file.
#include "network/remote_client.hpp"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/url/parse.hpp>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "log/log.hpp"
#include "log/safe_text.hpp"
#include "runtime/runtime.hpp"

namespace velk {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using asio::as_tuple;
using asio::use_awaitable;
using boost::system::error_code;
// A strand over the io_context's own executor: small enough to be held inside
// an any_io_executor without a shared, reference-counted copy.
using Strand = asio::strand<asio::io_context::executor_type>;
using namespace asio::experimental::awaitable_operators;

namespace {

constexpr std::string_view kTarget = log::target::kClient;
// The read buffer kept between messages.
constexpr std::size_t kKeptBufferBytes = 1024 * 1024;
// Frames waiting for the write task before senders have to wait.
constexpr std::size_t kOutgoingCapacity = 1024;

// ---------------------------------------------------------------------------
// Where a socket URL points.

struct SocketTarget {
  bool tls = false;
  std::string host;  // for resolving and certificate checks; no brackets
  std::string port;
  std::string host_header;  // host and port as written in the URL
  std::string path;         // request target: path and query
  bool host_is_ip = false;
};

Result<SocketTarget> parse_socket_url(const std::string& url) {
  auto parsed = boost::urls::parse_uri(url);
  if (!parsed) return Error{"Invalid server URL '" + url + "': " + parsed.error().message()};
  const auto& u = *parsed;
  SocketTarget t;
  if (u.scheme() == "wss") {
    t.tls = true;
  } else if (u.scheme() != "ws") {
    return Error{"Invalid server URL '" + url + "': the scheme must be ws or wss"};
  }
  t.host = u.host_address();
  if (t.host.empty()) return Error{"Invalid server URL '" + url + "': it names no host"};
  if (u.host_type() == boost::urls::host_type::ipv6 && t.host.starts_with("["))
    t.host = t.host.substr(1, t.host.size() - 2);
  error_code ec;
  asio::ip::make_address(t.host, ec);
  t.host_is_ip = !ec;
  t.port = u.has_port() && !u.port().empty() ? std::string(u.port()) : (t.tls ? "443" : "80");
  t.host_header = std::string(u.encoded_host_and_port());
  t.path = std::string(u.encoded_path());
  if (t.path.empty()) t.path = "/";
  if (u.has_query()) t.path += "?" + std::string(u.encoded_query());
  return t;
}

// ---------------------------------------------------------------------------
// The socket, plain or TLS, behind one small interface. Every call is made on
// the client's strand.

class Transport {
 public:
  virtual ~Transport() = default;
  // Reads one whole message; `text` tells whether it was a text message.
  virtual asio::awaitable<error_code> read(beast::flat_buffer& buffer, bool& text) = 0;
  virtual asio::awaitable<error_code> write_text(const std::string& text) = 0;
  // Starts the closing handshake (once); the read ends when it is done.
  virtual void close() = 0;
  // Closes the TCP socket.
  virtual void shut() = 0;
};

template <class NextLayer>
class WsTransport final : public Transport {
 public:
  template <class... Args>
  explicit WsTransport(Args&&... args) : ws_(std::forward<Args>(args)...) {}

  websocket::stream<NextLayer>& ws() { return ws_; }

  asio::awaitable<error_code> read(beast::flat_buffer& buffer, bool& text) override {
    auto [ec, n] = co_await ws_.async_read(buffer, as_tuple(use_awaitable));
    text = ws_.got_text();
    co_return ec;
  }

  asio::awaitable<error_code> write_text(const std::string& text) override {
    ws_.text(true);
    auto [ec, n] = co_await ws_.async_write(asio::buffer(text), as_tuple(use_awaitable));
    co_return ec;
  }

  void close() override {
    if (closing_) return;
    closing_ = true;
    if (!ws_.is_open()) {
      shut();
      return;
    }
    ws_.async_close(websocket::close_code::normal, [](error_code) {});
  }

  void shut() override {
    error_code ec;
    beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ec);
    beast::get_lowest_layer(ws_).socket().close(ec);
  }

 private:
  websocket::stream<NextLayer> ws_;
  bool closing_ = false;
};

using PlainTransport = WsTransport<beast::tcp_stream>;
using TlsTransport = WsTransport<beast::ssl_stream<beast::tcp_stream>>;

std::string describe_tls_failure(const error_code& ec, SSL* ssl) {
  std::string text = ec.message();
  long verify = SSL_get_verify_result(ssl);
  if (verify != X509_V_OK) text += " (" + std::string(X509_verify_cert_error_string(verify)) + ")";
  return text;
}

struct OpenOutcome {
  std::unique_ptr<Transport> transport;
  std::string error;
};

// The WebSocket handshake on a connected (and, for TLS, secured) stream.
template <class NextLayer>
asio::awaitable<OpenOutcome> finish_open(std::unique_ptr<WsTransport<NextLayer>> transport,
                                         const SocketTarget& target, const ConnectOptions& options) {
  auto& ws = transport->ws();
  // The WebSocket layer keeps its own timers from here on.
  beast::get_lowest_layer(ws).expires_never();
  websocket::stream_base::timeout limits{};
  limits.handshake_timeout = options.io_timeout;
  limits.idle_timeout = websocket::stream_base::none();
  limits.keep_alive_pings = false;
  ws.set_option(limits);
  ws.read_message_max(options.max_message_bytes);
  auto [ec] = co_await ws.async_handshake(target.host_header, target.path, as_tuple(use_awaitable));
  if (ec) co_return OpenOutcome{nullptr, "WebSocket handshake failed: " + ec.message()};
  co_return OpenOutcome{std::move(transport), {}};
}

// One attempt to open the socket; runs on the client's strand.
asio::awaitable<OpenOutcome> open_socket(Strand strand, SocketTarget target, ssl::context* tls,
                                         ConnectOptions options) {
  const std::chrono::milliseconds timeout = options.io_timeout;
  try {
    tcp::resolver resolver(strand);
    auto [rec, endpoints] =
        co_await resolver.async_resolve(target.host, target.port, as_tuple(use_awaitable));
    if (rec) co_return OpenOutcome{nullptr, "Could not resolve " + target.host + ": " + rec.message()};
    const std::string where = target.host_header;

    if (!target.tls) {
      auto transport = std::make_unique<PlainTransport>(strand);
      auto& stream = beast::get_lowest_layer(transport->ws());
      stream.expires_after(timeout);
      auto [cec, ep] = co_await stream.async_connect(endpoints, as_tuple(use_awaitable));
      if (cec) co_return OpenOutcome{nullptr, "Could not connect to " + where + ": " + cec.message()};
      co_return co_await finish_open(std::move(transport), target, options);
    }

    auto transport = std::make_unique<TlsTransport>(strand, *tls);
    auto& tls_stream = transport->ws().next_layer();
    auto& stream = beast::get_lowest_layer(transport->ws());
    stream.expires_after(timeout);
    auto [cec, ep] = co_await stream.async_connect(endpoints, as_tuple(use_awaitable));
    if (cec) co_return OpenOutcome{nullptr, "Could not connect to " + where + ": " + cec.message()};

    SSL* ssl = tls_stream.native_handle();
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    if (target.host_is_ip) {
      X509_VERIFY_PARAM_set1_ip_asc(param, target.host.c_str());
    } else {
      // Server name indication, and the name the certificate must carry.
      SSL_set_tlsext_host_name(ssl, target.host.c_str());
      X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
      X509_VERIFY_PARAM_set1_host(param, target.host.c_str(), 0);
    }
    stream.expires_after(timeout);
    auto [hec] = co_await tls_stream.async_handshake(ssl::stream_base::client, as_tuple(use_awaitable));
    if (hec)
      co_return OpenOutcome{nullptr,
                            "TLS handshake with " + where + " failed: " + describe_tls_failure(hec, ssl)};
    co_return co_await finish_open(std::move(transport), target, options);
  } catch (const std::exception& e) {
    co_return OpenOutcome{nullptr, std::string("Could not open the connection: ") + e.what()};
  }
}

// Verifies servers against the system's certificate store (and, for tests,
// the extra certificates of the options).
Result<std::unique_ptr<ssl::context>> make_tls_context(const ConnectOptions& options) {
  try {
    auto ctx = std::make_unique<ssl::context>(ssl::context::tls_client);
    SSL_CTX_set_min_proto_version(ctx->native_handle(), TLS1_2_VERSION);
    ctx->set_default_verify_paths();
    if (!options.extra_trusted_ca_pem.empty())
      ctx->add_certificate_authority(asio::buffer(options.extra_trusted_ca_pem));
    ctx->set_verify_mode(ssl::verify_peer);
    return ctx;
  } catch (const std::exception& e) {
    return Error{std::string("Could not set up TLS: ") + e.what()};
  }
}

// The outcome handed to a request's waiter.
struct ReplyOutcome {
  std::optional<WsResponse> response;
  std::string error;  // when there is no response: why
};

using ReplySlot = asio::experimental::concurrent_channel<void(error_code, ReplyOutcome)>;
using Outgoing = asio::experimental::concurrent_channel<void(error_code, std::string)>;

}  // namespace

// ---------------------------------------------------------------------------

struct RemoteClient::Core : std::enable_shared_from_this<Core> {
  Core(App& a, std::string u, ConnectOptions o, bool reconnect, Strand s, std::unique_ptr<Transport> t)
      : app(a),
        url(std::move(u)),
        http_base_url(velk::retrieve_wss_to_http(velk::normalize_url(url))),
        options(std::move(o)),
        auto_reconnect(reconnect),
        strand(std::move(s)),
        transport(std::move(t)),
        outgoing(strand, kOutgoingCapacity) {}

  App& app;
  const std::string url;
  const std::string http_base_url;
  const ConnectOptions options;
  const bool auto_reconnect;
  Strand strand;
  std::unique_ptr<Transport> transport;  // used on the strand only
  Outgoing outgoing;
  std::atomic<bool> connected{true};
  std::atomic<bool> retired{false};

  // Adds a waiter; false once the connection has ended.
  bool add_pending(const std::string& id, std::shared_ptr<ReplySlot> slot) {
    std::lock_guard lk(mu_);
    if (closed_) return false;
    pending_.emplace(id, std::move(slot));
    return true;
  }
  std::shared_ptr<ReplySlot> take_pending(const std::string& id) {
    std::lock_guard lk(mu_);
    auto it = pending_.find(id);
    if (it == pending_.end()) return nullptr;
    auto slot = std::move(it->second);
    pending_.erase(it);
    return slot;
  }
  void drop_pending(const std::string& id) { take_pending(id); }

  // Marks the client ready for use; false when its connection already ended.
  bool mark_ready() {
    std::lock_guard lk(mu_);
    if (closed_) return false;
    ready_ = true;
    return true;
  }

  // Ends the connection's bookkeeping: every waiter fails with "channel
  // closed". Returns whether the client had been ready.
  bool mark_closed() {
    std::unordered_map<std::string, std::shared_ptr<ReplySlot>> waiters;
    bool was_ready;
    {
      std::lock_guard lk(mu_);
      closed_ = true;
      was_ready = ready_;
      waiters.swap(pending_);
    }
    for (auto& [id, slot] : waiters) slot->close();
    return was_ready;
  }

  void handle_text(std::string_view text);
  asio::awaitable<void> on_connection_end();

 private:
  std::mutex mu_;
  std::unordered_map<std::string, std::shared_ptr<ReplySlot>> pending_;
  bool closed_ = false;
  bool ready_ = false;
};

void RemoteClient::Core::handle_text(std::string_view text) {
  IncomingFrame frame = parse_incoming_frame(text);
  if (frame.reply_id) {
    if (auto slot = take_pending(*frame.reply_id)) {
      ReplyOutcome outcome;
      if (frame.response) {
        outcome.response = std::move(frame.response).value();
      } else {
        outcome.error = frame.response.error();
      }
      // Without a receiver (the waiter gave up) the reply is dropped.
      slot->try_send(error_code{}, std::move(outcome));
      return;
    }
  }
  // Texts from the server reach the log cut and escaped (log::safe_text).
  log::info(kTarget, "[Client] Received non-response message", {{"text", log::safe_text(text)}});
  if (!frame.json) {
    log::warn(kTarget, "[Client] Failed to parse message as JSON");
    return;
  }
  const Json& value = *frame.json;
  if (log::enabled(log::Level::Debug, kTarget))
    log::debug(kTarget, "[Client] Parsed as JSON", {{"event", safe_json_text(value)}});
  if (value.is_object()) {
    auto name = value.find("event");
    if (name != value.end() && name->is_string()) {
      const std::string& event = name->get_ref<const std::string&>();
      auto d = value.find("data");
      Json data = d == value.end() ? Json() : *d;
      log::info(kTarget, "[Client] Emitting to frontend",
                {{"event_name", log::safe_text(event)}, {"event_data", safe_json_text(data)}});
      EmitResult result = app.emit(event, data);
      log::debug(kTarget, "[Client] Emit result", {{"result", result.ok ? "ok" : "error: " + result.error}});
      return;
    }
  }
  log::warn(kTarget, "[Client] No 'event' field found in message");
}

asio::awaitable<void> RemoteClient::Core::on_connection_end() {
  log::warn(kTarget, "[Client] WebSocket connection closed");
  connected = false;
  transport->shut();
  outgoing.close();
  bool was_ready = mark_closed();
  // A client that never became ready was a failed attempt, reported by its
  // caller; a retired one was replaced or given up on purpose.
  if (!was_ready || retired) co_return;
  app.emit(kServerConnectionStatusEvent, status_payload::disconnected(url));
  if (auto state = app.state()) {
    auto status = co_await state->status.lock();
    if (retired) co_return;
    status->connected = false;
    status->url = url;
  }
  if (auto_reconnect) {
    log::info(kTarget, "[Client] Starting reconnection task");
    RemoteClient::reconnection_loop(url, app, options);
  }
}

namespace {

asio::awaitable<void> read_task(std::shared_ptr<RemoteClient::Core> core) {
  log::info(kTarget, "[Client] Read task started");
  beast::flat_buffer buffer;
  for (;;) {
    bool text = false;
    error_code ec = co_await core->transport->read(buffer, text);
    if (ec == websocket::error::message_too_big) {
      log::warn(kTarget, "[Client] Message from the server is larger than the limit; closing the connection",
                {{"limit_bytes", std::to_string(core->options.max_message_bytes)}});
    }
    if (ec) break;
    // Binary messages carry nothing of the protocol; pings and pongs are
    // answered by the WebSocket layer.
    if (text) {
      try {
        // Read in place: a frame may be tens of megabytes.
        const auto data = buffer.data();
        core->handle_text({static_cast<const char*>(data.data()), data.size()});
      } catch (const std::exception& e) {
        // One bad frame must not end the task (and leave waiters hanging).
        log::error(kTarget, std::string("[Client] Could not handle a message: ") + e.what());
      }
    }
    buffer.consume(buffer.size());
    // A large message leaves a large buffer: give it back rather than keep it
    // for the rest of the connection.
    if (buffer.capacity() > kKeptBufferBytes) buffer.shrink_to_fit();
  }
  co_await core->on_connection_end();
}

asio::awaitable<void> write_task(std::shared_ptr<RemoteClient::Core> core) {
  for (;;) {
    auto [ec, text] = co_await core->outgoing.async_receive(as_tuple(use_awaitable));
    if (ec) break;  // closed: the client was retired or its connection ended
    if (co_await core->transport->write_text(text)) {
      // A socket that cannot be written is broken: end the reading side too,
      // so that the connection's end is noticed and its waiters fail.
      core->transport->shut();
      break;
    }
  }
  core->outgoing.close();
}

}  // namespace

// ---------------------------------------------------------------------------

RemoteClient::RemoteClient(std::shared_ptr<Core> core) : core_(std::move(core)) {}

RemoteClient::~RemoteClient() { retire(); }

const std::string& RemoteClient::url() const { return core_->url; }
const std::string& RemoteClient::http_base_url() const { return core_->http_base_url; }
const ConnectOptions& RemoteClient::options() const { return core_->options; }
bool RemoteClient::connected() const { return core_->connected; }
bool RemoteClient::retired() const { return core_->retired; }

void RemoteClient::retire() {
  if (core_->retired.exchange(true)) return;
  asio::post(core_->strand, [core = core_] {
    core->outgoing.close();
    core->transport->close();
  });
}

asio::awaitable<Result<std::shared_ptr<RemoteClient>>> RemoteClient::new_with_reconnect(
    std::string url, App& app, bool auto_reconnect, ConnectOptions options) {
  return new_with_reconnect(std::move(url), app, auto_reconnect, std::move(options), StillWanted());
}

asio::awaitable<Result<std::shared_ptr<RemoteClient>>> RemoteClient::new_with_reconnect(
    std::string url, App& app, bool auto_reconnect, ConnectOptions options, StillWanted still_wanted) {
  const std::string socket_url = velk::normalize_url(url);
  log::info(kTarget, "[Client] Connecting to server",
            {{"url", log::safe_text(socket_url)}, {"original_url", log::safe_text(url)}});

  Result<SocketTarget> target = parse_socket_url(socket_url);
  std::unique_ptr<ssl::context> tls;
  std::string setup_error = target ? std::string() : target.error();
  if (target && target.value().tls) {
    auto ctx = make_tls_context(options);
    if (ctx) {
      tls = std::move(ctx).value();
    } else {
      setup_error = ctx.error();
    }
  }

  Strand strand = asio::make_strand(app.runtime().context());
  std::unique_ptr<Transport> transport;
  auto delay = options.retry_delay;
  for (int attempt = 1;; ++attempt) {
    std::string error = setup_error;
    if (error.empty()) {
      OpenOutcome opened = co_await asio::co_spawn(
          strand, open_socket(strand, target.value(), tls.get(), options), use_awaitable);
      transport = std::move(opened.transport);
      error = std::move(opened.error);
    }
    if (transport) {
      log::info(kTarget, "[Client] WebSocket connection established", {{"attempt", std::to_string(attempt)}});
      break;
    }
    log::warn(kTarget, "[Client] Connection attempt failed",
              {{"attempt", std::to_string(attempt)},
               {"max_retries", std::to_string(kMaxRetries)},
               {"error", log::safe_text(error)}});
    if (attempt == kMaxRetries) co_return Error{error};
    // A superseded caller (a reconnection loop that was ended) stops here.
    if (still_wanted && !still_wanted()) co_return Error{error};
    log::info(kTarget, "[Client] Retrying...", {{"retry_delay_ms", std::to_string(delay.count())}});
    co_await sleep_for(delay);
    delay = std::min(delay * 2, options.max_retry_delay);
  }
  log::info(kTarget, "[Client] WebSocket connection established");

  auto core = std::make_shared<Core>(app, url, options, auto_reconnect, strand, std::move(transport));
  asio::co_spawn(strand, read_task(core), asio::detached);
  asio::co_spawn(strand, write_task(core), asio::detached);
  std::shared_ptr<RemoteClient> client(new RemoteClient(core));

  log::info(kTarget, "[Client] Authenticating with server");
  Result<Json> auth = co_await client->send_command("auth", Json::object(), options.auth_timeout);
  if (!auth) {
    client->retire();
    co_return Error{auth.error()};
  }
  if (!core->mark_ready()) {
    // The server closed the connection right after its reply.
    client->retire();
    co_return Error{"channel closed"};
  }
  log::info(kTarget, "[Client] Authentication successful");

  // Announced first, then recorded.
  if (!still_wanted || still_wanted()) app.emit(kServerConnectionStatusEvent, status_payload::connected(url));
  if (auto state = app.state()) {
    auto status = co_await state->status.lock();
    if (!still_wanted || still_wanted()) *status = ServerConnectionStatus{true, url, std::nullopt};
  }
  co_return client;
}

asio::awaitable<Result<Json>> RemoteClient::send_command(std::string command, Json params,
                                                         std::optional<std::chrono::milliseconds> timeout) {
  log::debug(kTarget, "[Client] Sending command", {{"command", command}});
  const std::string id = new_request_id();
  auto executor = co_await asio::this_coro::executor;
  auto slot = std::make_shared<ReplySlot>(executor, 1);
  if (!core_->add_pending(id, slot)) co_return Error{"channel closed"};

  auto [send_error] = co_await core_->outgoing.async_send(
      error_code{}, request_frame_text(id, command, params), as_tuple(use_awaitable));
  if (send_error) {
    core_->drop_pending(id);
    co_return Error{"channel closed"};
  }

  error_code receive_error;
  ReplyOutcome outcome;
  if (timeout) {
    asio::steady_timer timer(executor, *timeout);
    auto first =
        co_await (slot->async_receive(as_tuple(use_awaitable)) || timer.async_wait(as_tuple(use_awaitable)));
    if (first.index() == 1) {
      // The entry stays: a reply that still comes is taken and dropped.
      co_return Error{"Timed out after " + std::to_string(timeout->count()) +
                      " ms waiting for the reply to " + command};
    }
    std::tie(receive_error, outcome) = std::get<0>(std::move(first));
  } else {
    std::tie(receive_error, outcome) = co_await slot->async_receive(as_tuple(use_awaitable));
  }
  if (receive_error) co_return Error{"channel closed"};

  if (!outcome.response) {
    log::error(kTarget, "[Client] Command failed",
               {{"command", command}, {"error", log::safe_text(outcome.error)}});
    co_return Error{outcome.error};
  }
  WsResponse& reply = *outcome.response;
  if (reply.succeeded()) {
    log::debug(kTarget, "[Client] Command succeeded", {{"command", command}});
    co_return transform_attachment_urls(std::move(reply.result), core_->http_base_url);
  }
  WsError error = reply.error.value_or(WsError{-32603, "Unknown error", Json()});
  log::error(kTarget, "[Client] Command failed",
             {{"command", command}, {"error", log::safe_text(error.message)}});
  co_return Error{error.message};
}

}  // namespace velk
