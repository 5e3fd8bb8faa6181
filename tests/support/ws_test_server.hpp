#pragma once
// A WebSocket server for tests, run in the test process on 127.0.0.1: plain
// or TLS (with a certificate for "localhost" made when the server starts).
// It answers requests through a handler, pushes frames, closes sessions and
// stops and resumes listening on its port.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace velk::testing {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// A frame the server sends.
struct Outgoing {
  enum class Kind { Text, Binary, Ping, Close };
  Kind kind = Kind::Text;
  std::string payload;
  std::chrono::milliseconds delay{0};

  static Outgoing text(std::string s, std::chrono::milliseconds delay = 0ms) {
    return {Kind::Text, std::move(s), delay};
  }
};

class WsTestServer {
 public:
  enum class Transport { Plain, Tls };
  // The frames to send back for one request (a text frame read as JSON;
  // other text arrives as a JSON string).
  using Handler = std::function<std::vector<Outgoing>(const Json& request)>;

  explicit WsTestServer(Transport transport = Transport::Plain);
  ~WsTestServer();
  WsTestServer(const WsTestServer&) = delete;
  WsTestServer& operator=(const WsTestServer&) = delete;

  std::uint16_t port() const;
  // ws://127.0.0.1:<port>/ws, or wss://localhost:<port>/ws for TLS.
  std::string url() const;
  // The certificate (PEM) a client must trust to reach the TLS server.
  const std::string& certificate_pem() const;

  // The default handler accepts `auth` and answers nothing else.
  void set_handler(Handler handler);
  // Sends a frame to every open session.
  void push(Outgoing frame);
  // Starts the closing handshake on every open session.
  void close_sessions();
  // Stops accepting: new connections are refused until resume_listening.
  void stop_listening();
  void resume_listening();

  int accepted() const;       // WebSocket sessions accepted so far
  int open_sessions() const;  // sessions not yet ended
  std::vector<Json> requests() const;
  std::vector<std::chrono::steady_clock::time_point> accept_times() const;

  // Ready-made handlers and replies.
  static Handler accept_auth();
  static Handler refuse_auth(std::string message);
  static std::string success_reply(const Json& request, const Json& result = nullptr);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A port on 127.0.0.1 held bound without listening while the object lives:
// connections to it are refused, and no other server can take it meanwhile.
class RefusedPort {
 public:
  RefusedPort();
  ~RefusedPort();
  RefusedPort(const RefusedPort&) = delete;
  RefusedPort& operator=(const RefusedPort&) = delete;
  std::uint16_t port() const { return port_; }
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_) + "/ws"; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// Polls pred until it holds or the time is up; returns its last value.
bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 10s);

}  // namespace velk::testing
