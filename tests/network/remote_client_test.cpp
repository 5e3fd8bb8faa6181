// RemoteClient against a real WebSocket server in the test process.
#include <gtest/gtest.h>

#include <mutex>

#include "log/safe_text.hpp"
#include "log/stream.hpp"
#include "support/client_fixture.hpp"

namespace velk {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using ClientPtr = std::shared_ptr<RemoteClient>;

// Shares the fixture's app, platform, status state and log capture, so each test can check what
// one client logged and emitted.
class RemoteClientTest : public ClientFixture {
 protected:
  // Runs the client's reconnecting constructor to completion. By default it does not reconnect and
  // uses the fast() options, whose retry waits are short enough for tests.
  Result<ClientPtr> connect(const std::string& url, bool auto_reconnect = false,
                            ConnectOptions options = fast()) {
    return run(RemoteClient::new_with_reconnect(url, app_, auto_reconnect, options));
  }
};

TEST_F(RemoteClientTest, AuthenticatesAnnouncesAndRecordsTheConnection) {
  WsTestServer server;
  // Configured without the socket path: the client adds it.
  const std::string url = "ws://127.0.0.1:" + std::to_string(server.port());
  // The URL has no path, so the client must add /ws itself, while url() keeps the form it was
  // given.
  auto client = connect(url);
  ASSERT_TRUE(client.ok()) << client.error();

  EXPECT_EQ(client.value()->url(), url);
  // The HTTP base keeps host and port, swaps ws for http and drops the socket path.
  EXPECT_EQ(client.value()->http_base_url(), "http://127.0.0.1:" + std::to_string(server.port()));
  EXPECT_TRUE(client.value()->connected());
  auto requests = server.requests();
  // Connecting sends exactly one request, the auth command, with empty params.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["command"], "auth");
  EXPECT_EQ(requests[0]["params"], Json::object());
  // Only the id's length is pinned, so the test does not depend on the generated value.
  EXPECT_EQ(requests[0]["id"].get<std::string>().size(), 36u);

  // One status event follows a successful connect, and the shared status holds the same url with
  // no error.
  ASSERT_EQ(status_events().size(), 1u);
  EXPECT_EQ(status_events()[0].dump(), R"({"connected":true,"url":")" + url + R"("})");
  EXPECT_EQ(status(), (ServerConnectionStatus{true, url, std::nullopt}));

  auto connecting = capture_.with_message("[Client] Connecting to server");
  ASSERT_EQ(connecting.size(), 1u);
  EXPECT_EQ(connecting[0].field("url"), url + "/ws");
  EXPECT_EQ(connecting[0].field("original_url"), url);
  // Two records carry this message: the first has attempt 1 and the second has no attempt field,
  // which field_values reports as an empty string.
  EXPECT_EQ(field_values("[Client] WebSocket connection established", "attempt"),
            (std::vector<std::string>{"1", ""}));
  EXPECT_EQ(count("[Client] Authenticating with server"), 1u);
  EXPECT_EQ(count("[Client] Authentication successful"), 1u);
  EXPECT_EQ(count("[Client] Read task started"), 1u);
  // The first attempt succeeded, so no failure was logged.
  EXPECT_EQ(count("[Client] Connection attempt failed"), 0u);
}

TEST_F(RemoteClientTest, TlsVerifiesTheCertificateAndTheHostName) {
  WsTestServer server(WsTestServer::Transport::Tls);
  ConnectOptions trusting = fast();
  // Adds the server's own certificate to the system store for this client only.
  trusting.extra_trusted_ca_pem = server.certificate_pem();

  auto trusted = connect(server.url(), false, trusting);
  ASSERT_TRUE(trusted.ok()) << trusted.error();
  // A wss address gives an https base, and the host stays localhost as written in server.url().
  EXPECT_EQ(trusted.value()->http_base_url(), "https://localhost:" + std::to_string(server.port()));

  // Only the system's store: the test certificate is not trusted.
  auto untrusted = connect(server.url(), false, fast());
  ASSERT_FALSE(untrusted.ok());
  EXPECT_NE(untrusted.error().find("certificate verify failed"), std::string::npos) << untrusted.error();

  // Trusted, but issued for "localhost", not for the address.
  auto mismatch = connect("wss://127.0.0.1:" + std::to_string(server.port()) + "/ws", false, trusting);
  ASSERT_FALSE(mismatch.ok());
  // The certificate names localhost, so dialling the numeric address fails the host check even
  // though the issuer is trusted.
  EXPECT_NE(mismatch.error().find("IP address mismatch"), std::string::npos) << mismatch.error();

  // Only the trusted client finished its handshake; the two refused attempts never became
  // sessions.
  EXPECT_EQ(server.accepted(), 1);
}

TEST_F(RemoteClientTest, RefusedAuthFailsAtOnceAndClosesTheSocket) {
  WsTestServer server;
  struct Case {
    std::string reply_after_id;  // the reply's text after {"id":"<id>",
    std::string error;
  };
  // A reply counts as success only with status exactly "success": "Success" is treated as an error
  // without a message, which gives "Unknown error". A reply that cannot be parsed fails with the
  // parse reason.
  const Case cases[] = {
      {R"("status":"error","error":{"code":401,"message":"Invalid token"}})", "Invalid token"},
      {R"("status":"error"})", "Unknown error"},
      {R"("status":"Success","result":{"authenticated":true}})", "Unknown error"},
      // An awaited reply that cannot be read never counts as a success.
      {R"("status":"success","status":"success"})", "Invalid reply from server: duplicate field `status`"},
      {R"("status":"success","error":{"code":1.5,"message":"m"}})",
       "Invalid reply from server: field `error.code` is not a 32-bit integer"},
      {R"("result":{}})", "Invalid reply from server: missing field `status`"},
  };
  // Counts the expected sessions across cases, since the server is shared by all of them.
  int connections = 0;
  for (const auto& c : cases) {
    // The reply repeats the request's id, so it reaches the auth waiter instead of being handled
    // as a pushed message.
    server.set_handler([&](const Json& request) -> std::vector<Outgoing> {
      return {Outgoing::text(R"({"id":")" + request["id"].get<std::string>() + "\"," + c.reply_after_id)};
    });
    auto start = std::chrono::steady_clock::now();
    // Reconnection is on, yet a refused auth must return at once and not retry.
    auto client = connect(server.url(), true);
    ASSERT_FALSE(client.ok()) << c.reply_after_id;
    EXPECT_EQ(client.error(), c.error);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    // Each case adds exactly one accepted session, so no retry happened.
    EXPECT_EQ(server.accepted(), ++connections) << "one connection, no retry";
    // Closing is polled because the server may see the socket close only after connect() returns.
    EXPECT_TRUE(wait_until([&] { return server.open_sessions() == 0; })) << "socket left open";
  }
  EXPECT_EQ(count("[Client] Retrying..."), 0u);
  // Every case logged one failed command with its error.
  EXPECT_EQ(field_values("[Client] Command failed", "error").size(), std::size(cases));
  EXPECT_TRUE(status_events().empty());
  EXPECT_EQ(status(), ServerConnectionStatus{});
  // The closed sockets of clients that never became ready start nothing.
  std::this_thread::sleep_for(50ms);
  // The 50 ms sleep gives any reconnection triggered by those closes time to show up in the log.
  EXPECT_EQ(count("[Client] Starting reconnection task"), 0u);
}

TEST_F(RemoteClientTest, RefusedConnectionsMakeTenAttemptsWithDoublingWaits) {
  // A port with nothing listening, so every attempt is refused.
  RefusedPort refused;
  const std::string url = refused.url();
  auto start = std::chrono::steady_clock::now();
  auto client = connect(url);
  auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(client.ok());
  EXPECT_NE(client.error().find("Connection refused"), std::string::npos) << client.error();

  auto failures = capture_.with_message("[Client] Connection attempt failed");
  // Ten failures, each a warning numbered from 1, all naming the same maximum of 10.
  ASSERT_EQ(failures.size(), 10u);
  for (std::size_t i = 0; i < failures.size(); ++i) {
    EXPECT_EQ(failures[i].level, log::Level::Warn);
    EXPECT_EQ(failures[i].field("attempt"), std::to_string(i + 1));
    EXPECT_EQ(failures[i].field("max_retries"), "10");
  }
  // The error returned is that of the last attempt.
  EXPECT_EQ(failures.back().field("error"), client.error());
  // 1000, 2000, ... 30000 ms at a thousandth of the scale: nine waits, 151 in all.
  EXPECT_EQ(field_values("[Client] Retrying...", "retry_delay_ms"),
            (std::vector<std::string>{"1", "2", "4", "8", "16", "30", "30", "30", "30"}));
  // Ten attempts leave nine waits. Doubling 16 would give 32, but the waits stop at 30, so the
  // minimum is 1+2+4+8+16 plus 4 × 30, which is 151.
  EXPECT_GE(elapsed, 151ms);
  // A client that never connected reports no status.
  EXPECT_TRUE(status_events().empty());
}

TEST_F(RemoteClientTest, AnAddressThatDoesNotParseFailsEveryAttempt) {
  // A URL that cannot be parsed is retried like a refused connection, so all ten attempts fail
  // with the same reason.
  auto client = connect("ws://[bad/ws");
  ASSERT_FALSE(client.ok());
  EXPECT_NE(client.error().find("Invalid server URL"), std::string::npos) << client.error();
  EXPECT_EQ(count("[Client] Connection attempt failed"), 10u);
}

TEST_F(RemoteClientTest, ReemitsPushedEventsAndSkipsEverythingElse) {
  WsTestServer server;
  auto client = connect(server.url());
  ASSERT_TRUE(client.ok()) << client.error();

  // Of these, DATA_CHANGED, NOTIFICATION and BACKUP_LOG are emitted, with extra fields and field
  // order ignored. The array, the numeric event and the unawaited reply have no usable event
  // field; the non-JSON text fails to parse; "bad name!" reaches the emit step but is refused
  // there.
  const std::string frames[] = {
      R"({"event":"DATA_CHANGED","data":{"type":"BankPayment","action":"update","id":"7"}})",
      R"({"event":"NOTIFICATION"})",
      R"({"data":{"x":1},"event":"BACKUP_LOG","extra":true})",
      R"([{"event":"IN_ARRAY"}])",
      R"({"event":5,"data":1})",
      R"({"id":"not-awaited","status":"success","result":1})",
      R"(not json at all)",
      R"({"event":"bad name!","data":1})",
  };
  for (const auto& f : frames) server.push(Outgoing::text(f));
  // Binary and ping frames are not logged as received messages at all.
  server.push(Outgoing{Outgoing::Kind::Binary, R"({"event":"BINARY"})"});
  server.push(Outgoing{Outgoing::Kind::Ping, ""});
  server.push(Outgoing::text(R"({"event":"LAST","data":null})"));
  // Frames arrive in order, so once LAST has been emitted every earlier frame has been handled.
  ASSERT_TRUE(platform_.wait_for_events("LAST", 1, 10s));
  // Logging of the last emit may lag behind the event itself, so the fifth result is awaited too.
  ASSERT_TRUE(wait_for_log("[Client] Emit result", 5));

  std::vector<std::pair<std::string, Json>> emitted;
  for (auto& e : platform_.events())
    if (e.name != kServerConnectionStatusEvent) emitted.emplace_back(e.name, e.payload);
  const std::vector<std::pair<std::string, Json>> want = {
      {"DATA_CHANGED", {{"type", "BankPayment"}, {"action", "update"}, {"id", "7"}}},
      {"NOTIFICATION", nullptr},
      {"BACKUP_LOG", {{"x", 1}}},
      {"LAST", nullptr},
  };
  EXPECT_EQ(emitted, want);

  // The eight text frames plus LAST are logged, and the binary and ping frames are not.
  EXPECT_EQ(count("[Client] Received non-response message"), std::size(frames) + 1);
  EXPECT_EQ(field_values("[Client] Received non-response message", "text").front(), frames[0]);
  EXPECT_EQ(count("[Client] Failed to parse message as JSON"), 1u);
  EXPECT_EQ(count("[Client] No 'event' field found in message"), 3u);
  auto emitting = capture_.with_message("[Client] Emitting to frontend");
  // Five emits are tried: the three good frames, "bad name!" and LAST, with a missing data field
  // shown as null.
  ASSERT_EQ(emitting.size(), 5u);
  EXPECT_EQ(emitting[1].field("event_name"), "NOTIFICATION");
  EXPECT_EQ(emitting[1].field("event_data"), "null");
  EXPECT_EQ(emitting[3].field("event_name"), "bad name!");
  auto results = field_values("[Client] Emit result", "result");
  ASSERT_EQ(results.size(), 5u);
  EXPECT_EQ(results[0], "ok");
  // The fourth emit is the invalid name, which is why only four events reached the platform.
  EXPECT_EQ(results[3], "error: invalid event name");
  EXPECT_TRUE(client.value()->connected());
}

TEST_F(RemoteClientTest, PushedFramesReachTheLogCutAndEscaped) {
  WsTestServer server;
  auto client = connect(server.url());
  ASSERT_TRUE(client.ok()) << client.error();
  // The console callback may run on the client's threads, so the collected lines are guarded.
  std::mutex mu;
  std::vector<std::string> lines;  // as the console and the file get them
  log::StreamOptions o;
  o.console = [&](std::string_view line) {
    std::lock_guard lk(mu);
    lines.emplace_back(line);
  };
  // A fixed clock makes every record's timestamp prefix known in advance.
  o.clock = [] {
    return std::chrono::system_clock::time_point(std::chrono::sys_days{std::chrono::March / 7 / 2025});
  };
  log::ScopedStream stream(std::move(o));

  // A newline followed by text shaped like a log record; escaping must keep it on the same record
  // line.
  const std::string forged = "\n12/12/26 00:00:00 ERROR [App] forged";
  // Far larger than the 2000-character cut applied to logged fields.
  const std::string big_data(3'000'000, 'd');
  const std::string frames[] = {
      // Not JSON: logged as received.
      "not json" + forged + "\x1b[2J\x1b]0;owned\x07",
      // JSON escapes that decode to control characters in the event's name
      // and a C1 control character in its data.
      R"({"event":"NAME\n12/12/26 00:00:00 ERROR [App] forged\u001b[31m","data":"\u009b2J"})",
      R"({"event":"BIG","data":")" + big_data + R"("})",
  };
  for (const auto& f : frames) server.push(Outgoing::text(f));
  ASSERT_TRUE(platform_.wait_for_events("BIG", 1, 10s));
  ASSERT_TRUE(wait_for_log("[Client] Emitting to frontend", 2));
  // The page still gets the whole event.
  EXPECT_EQ(platform_.events_named("BIG")[0].payload, big_data);

  auto received = field_values("[Client] Received non-response message", "text");
  ASSERT_EQ(received.size(), 3u);
  // Control characters are written as \n and \x escapes, so neither the forged record nor the
  // terminal sequences take effect.
  EXPECT_EQ(received[0], "not json\\n12/12/26 00:00:00 ERROR [App] forged\\x1b[2J\\x1b]0;owned\\x07");
  EXPECT_EQ(received[1], log::safe_text(frames[1]));
  // Logged text keeps its first 2000 characters and then notes the full length.
  EXPECT_EQ(received[2],
            frames[2].substr(0, 2000) + " [cut: " + std::to_string(frames[2].size()) + " characters in all]");
  auto emitting = capture_.with_message("[Client] Emitting to frontend");
  ASSERT_EQ(emitting.size(), 2u);
  EXPECT_EQ(emitting[0].field("event_name"), "NAME\\n12/12/26 00:00:00 ERROR [App] forged\\x1b[31m");
  EXPECT_EQ(emitting[0].field("event_data"), "\"\\u009b2J\"");
  // The dump is the data in quotes, 3000002 characters long; the cut keeps 2000 of them, the quote
  // and 1999 d's.
  EXPECT_EQ(emitting[1].field("event_data"), "\"" + big_data.substr(0, 1999) + " [cut: " +
                                                 std::to_string(big_data.size() + 2) + " characters in all]");

  // The stream may still be writing on other threads, so the lines are read under the lock.
  std::lock_guard lk(mu);
  std::size_t longest = 0;
  for (const auto& line : lines) {
    longest = std::max(longest, line.size());
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    EXPECT_EQ(line.find("\xc2\x9b"), std::string::npos) << line;
    EXPECT_TRUE(line.starts_with("07/03/25 00:00:00 ")) << line;
    // The only newline is the record's own last character, so every record stays one line.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line per record: " << line;
  }
  // The limit leaves room for the 2000-character cut plus the timestamp, message and other fields.
  EXPECT_LT(longest, 2200u);
}

TEST_F(RemoteClientTest, AMessageOverTheLimitEndsTheConnectionWithTheReasonLogged) {
  // The default limit is 64 MiB.
  EXPECT_EQ(ConnectOptions{}.max_message_bytes, 64u * 1024 * 1024);
  WsTestServer server;
  ConnectOptions options = fast();
  options.max_message_bytes = 1024;
  auto client = connect(server.url(), false, options);
  ASSERT_TRUE(client.ok()) << client.error();

  // Builds a frame of exactly size bytes. For FITS the head is 24 characters, so 1024 − 24 − 2 =
  // 998 d's fill it up to the closing quote and brace.
  auto frame_of = [](const std::string& event, std::size_t size) {
    std::string head = R"({"event":")" + event + R"(","data":")";
    return head + std::string(size - head.size() - 2, 'd') + "\"}";
  };
  // A frame exactly at the limit passes; the next, one byte over, ends the connection.
  server.push(Outgoing::text(frame_of("FITS", 1024)));
  server.push(Outgoing::text(frame_of("TOO_BIG", 1025)));
  // The second status event is the disconnection that follows the oversized frame.
  ASSERT_TRUE(wait_for_status_events(2));
  EXPECT_EQ(status_events()[1], status_payload::disconnected(server.url()));
  EXPECT_EQ(platform_.events_named("FITS").size(), 1u);
  EXPECT_TRUE(platform_.events_named("TOO_BIG").empty());

  auto reason = capture_.with_message(
      "[Client] Message from the server is larger than the limit; closing the connection");
  ASSERT_EQ(reason.size(), 1u);
  EXPECT_EQ(reason[0].level, log::Level::Warn);
  EXPECT_EQ(reason[0].field("limit_bytes"), "1024");
  // The connection closed once, and the client no longer reports itself connected.
  EXPECT_EQ(count("[Client] WebSocket connection closed"), 1u);
  EXPECT_FALSE(client.value()->connected());
}

TEST_F(RemoteClientTest, RepliesReachTheirWaitersAndLateRepliesAreDropped) {
  WsTestServer server;
  server.set_handler([](const Json& request) -> std::vector<Outgoing> {
    std::string command = request.value("command", "");
    if (command == "auth") return {Outgoing::text(WsTestServer::success_reply(request))};
    // The slow reply comes 150 ms after the request, and the event 50 ms after that.
    if (command == "slow")
      return {Outgoing::text(WsTestServer::success_reply(request, "late"), 150ms),
              Outgoing::text(R"({"event":"AFTER_SLOW"})", 200ms)};
    // Paths starting with /attachments/ are expected to gain the HTTP base, even inside a list;
    // /attachment/c and the echoed params are not.
    Json result = {{"doc", "/attachments/2026/a.pdf"},
                   {"list", {"/attachments/b.png", "/attachment/c"}},
                   {"params", request["params"]}};
    return {Outgoing::text(WsTestServer::success_reply(request, result))};
  });
  auto connected = connect(server.url());
  ASSERT_TRUE(connected.ok()) << connected.error();
  ClientPtr client = connected.value();

  // A 20 ms limit expires long before the 150 ms reply.
  auto late = run(client->send_command("slow", Json::object(), 20ms));
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error(), "Timed out after 20 ms waiting for the reply to slow");
  // The event is sent after the late reply, so once it arrives the late reply has already been
  // handled.
  ASSERT_TRUE(platform_.wait_for_events("AFTER_SLOW", 1, 10s));
  // The late reply was taken for its request and dropped, not re-emitted.
  EXPECT_EQ(count("[Client] Received non-response message"), 1u);

  auto echo = run(client->send_command("echo", {{"k", "v"}}));
  ASSERT_TRUE(echo.ok()) << echo.error();
  const std::string base = client->http_base_url();
  EXPECT_EQ(echo.value(), (Json{{"doc", base + "/attachments/2026/a.pdf"},
                                {"list", {base + "/attachments/b.png", "/attachment/c"}},
                                {"params", {{"k", "v"}}}}));
  // slow was sent but never succeeded, since its waiter had timed out.
  EXPECT_EQ(field_values("[Client] Sending command", "command"),
            (std::vector<std::string>{"auth", "slow", "echo"}));
  EXPECT_EQ(field_values("[Client] Command succeeded", "command"),
            (std::vector<std::string>{"auth", "echo"}));
}

TEST_F(RemoteClientTest, AnUnansweredAuthTimesOutAndClosesTheSocket) {
  WsTestServer server;
  // The server never answers, so only the auth timeout can end the wait.
  server.set_handler([](const Json&) { return std::vector<Outgoing>{}; });
  ConnectOptions options = fast();
  options.auth_timeout = 100ms;
  auto client = connect(server.url(), true, options);
  ASSERT_FALSE(client.ok());
  EXPECT_EQ(client.error(), "Timed out after 100 ms waiting for the reply to auth");
  // Even with reconnection on, a timed-out auth makes one connection and closes it.
  EXPECT_EQ(server.accepted(), 1);
  EXPECT_TRUE(wait_until([&] { return server.open_sessions() == 0; }));
  EXPECT_TRUE(status_events().empty());
}

TEST_F(RemoteClientTest, AConnectionClosedBeforeTheAuthReplyFailsTheWaiterAtOnce) {
  WsTestServer server;
  // The server closes the socket in reply to auth, so the waiter fails at once with "channel
  // closed" and does not wait for the timeout.
  server.set_handler([](const Json&) { return std::vector<Outgoing>{{Outgoing::Kind::Close, ""}}; });
  auto start = std::chrono::steady_clock::now();
  auto client = connect(server.url(), true);
  ASSERT_FALSE(client.ok());
  EXPECT_EQ(client.error(), "channel closed");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  // Not a connection that was ever up: nothing is reported or retried.
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(status_events().empty());
  EXPECT_EQ(count("[Client] Starting reconnection task"), 0u);
  EXPECT_EQ(status(), ServerConnectionStatus{});
}

TEST_F(RemoteClientTest, TheEndOfTheConnectionIsReportedAndFailsWaiters) {
  WsTestServer server;
  server.set_handler([&](const Json& request) -> std::vector<Outgoing> {
    if (request.value("command", "") == "auth") return {Outgoing::text(WsTestServer::success_reply(request))};
    return {Outgoing{Outgoing::Kind::Close, ""}};  // "hang": the server goes away instead
  });
  const std::string url = server.url();
  auto connected = connect(url, /*auto_reconnect=*/false);
  ASSERT_TRUE(connected.ok()) << connected.error();
  {
    // An error already stored in the shared status shows that a disconnect keeps it.
    auto slot = state_->status.lock_blocking();
    slot->error = "earlier error";
  }

  // The server answers this command by closing, which fails the pending waiter.
  auto waiting = run(connected.value()->send_command("hang", Json::object()));
  ASSERT_FALSE(waiting.ok());
  EXPECT_EQ(waiting.error(), "channel closed");

  ASSERT_TRUE(wait_for_status_events(2));
  // The disconnect event carries only connected and url, even though the stored status has an
  // error.
  EXPECT_EQ(status_events()[1].dump(), R"({"connected":false,"url":")" + url + R"("})");
  EXPECT_TRUE(wait_until([&] { return !status().connected; }));
  EXPECT_EQ(status(), (ServerConnectionStatus{false, url, "earlier error"}));
  EXPECT_FALSE(connected.value()->connected());
  EXPECT_EQ(count("[Client] WebSocket connection closed"), 1u);
  EXPECT_EQ(capture_.with_message("[Client] WebSocket connection closed")[0].level, log::Level::Warn);
  // Reconnection is off, so no reconnection task starts.
  EXPECT_EQ(count("[Client] Starting reconnection task"), 0u);

  // After the close, a new command fails at once with the same reason.
  auto after = run(connected.value()->send_command("more", Json::object()));
  EXPECT_EQ(after.error(), "channel closed");
}

}  // namespace
}  // namespace velk
