#pragma once
// The native side's own connection to the back-end server: it opens the
// WebSocket, authenticates, records the outcome in AppState, announces it
// with SERVER_CONNECTION_STATUS, re-emits every event the server pushes and
// notices when the connection ends.
//
// Threads: the socket lives on a strand of the application's runtime, where
// one read task and one write task serve it. Requests may be sent from any
// thread.
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "app/result.hpp"
#include "network/protocol.hpp"

namespace velk {

// Waits and limits of the connection code. The defaults are the product's;
// tests shrink them.
struct ConnectOptions {
  // Between the ten socket attempts of one connection: first wait, doubled
  // after each failure up to the maximum.
  std::chrono::milliseconds retry_delay{1000};
  std::chrono::milliseconds max_retry_delay{30000};
  // How long the `auth` reply may take.
  std::chrono::milliseconds auth_timeout{10000};
  // Between the five connections of the start-up task, doubled each time.
  std::chrono::milliseconds startup_delay{500};
  // Before each attempt of the reconnection loop, doubled after each failure
  // up to the maximum.
  std::chrono::milliseconds reconnect_delay{1000};
  std::chrono::milliseconds max_reconnect_delay{30000};
  // Limit of each step of opening a socket (TCP connect, TLS handshake,
  // WebSocket handshake) and of the closing handshake.
  std::chrono::milliseconds io_timeout{30000};
  // The largest message accepted from the server; a larger one ends the
  // connection.
  std::size_t max_message_bytes = 64 * 1024 * 1024;
  // Certificates (PEM) trusted in addition to the system's store. Only tests
  // set it, to reach a server with a certificate made for the test.
  std::string extra_trusted_ca_pem;
};

class RemoteClient {
 public:
  static constexpr int kMaxRetries = 10;

  // Asked (under the AppState.status lock) before a new connection is
  // announced and recorded; false leaves both to whoever superseded the
  // caller.
  using StillWanted = std::function<bool()>;

  // Connects (up to ten attempts), authenticates, emits the connected
  // payload and records the connection in AppState.status. The error is the
  // last attempt's failure, or the `auth` failure at once.
  //
  // (No default arguments here: g++ 12 destroys a braced default argument of
  // a coroutine awaited in place twice.)
  static boost::asio::awaitable<Result<std::shared_ptr<RemoteClient>>> new_with_reconnect(
      std::string url, App& app, bool auto_reconnect, ConnectOptions options, StillWanted still_wanted);
  static boost::asio::awaitable<Result<std::shared_ptr<RemoteClient>>> new_with_reconnect(
      std::string url, App& app, bool auto_reconnect, ConnectOptions options);

  // Sends one request and waits for its reply: the result (attachment paths
  // made absolute) or the error's message. Without a time-out the wait ends
  // with the reply or with the connection.
  boost::asio::awaitable<Result<Json>> send_command(
      std::string command, Json params, std::optional<std::chrono::milliseconds> timeout = std::nullopt);

  // Starts the reconnection loop for url on a new detached thread and
  // returns at once. Only one loop runs per application: starting one ends
  // any other.
  static void reconnection_loop(std::string url, App& app, ConnectOptions options = {});

  // Ends any running reconnection loop of the application (it stops before
  // its next attempt and records nothing).
  static void end_reconnection_loops(AppState& state);

  // How many reconnection loop threads of the process are still running.
  static int reconnection_loops_running();

  static std::string normalize_url(std::string_view url) { return velk::normalize_url(url); }
  static std::string retrieve_wss_to_http(std::string_view socket_url) {
    return velk::retrieve_wss_to_http(socket_url);
  }

  // The server URL exactly as it was passed in.
  const std::string& url() const;
  const std::string& http_base_url() const;
  const ConnectOptions& options() const;
  bool connected() const;

  // Takes this client out of service: its socket is closed and the end of
  // its connection reports nothing (no status change, no payload, no
  // reconnection). Used when another client replaces it or when it is given
  // up before it was ready.
  void retire();
  bool retired() const;

  ~RemoteClient();
  RemoteClient(const RemoteClient&) = delete;
  RemoteClient& operator=(const RemoteClient&) = delete;

  struct Core;  // the state shared with the read and write tasks

 private:
  explicit RemoteClient(std::shared_ptr<Core> core);
  std::shared_ptr<Core> core_;
};

// Stores client as the application's current client (the caller holds the
// AppState.client lock and passes its slot), retires the one it replaces,
// and, under the AppState.status lock, records the connection.
// address_changed (a new server address) also ends, in the same step, a
// running reconnection loop and the start-up connection task.
boost::asio::awaitable<void> install_client(AppState& state, std::shared_ptr<RemoteClient>& slot,
                                            std::shared_ptr<RemoteClient> client, bool address_changed);

}  // namespace velk
