// The start-up connection, the reconnection loop, set_server_url and
// get_file_url against real WebSocket servers in the test process.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/file_commands.hpp"
#include "network/connection.hpp"
#include "support/client_fixture.hpp"

namespace velk {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// The helpers below use app_, state_, capture_ and the wait and status helpers that ClientFixture
// provides.
class ConnectionTest : public ClientFixture {
 protected:
  // Connects through the start-up task and waits until it is recorded.
  std::shared_ptr<RemoteClient> start_up(const std::string& url, ConnectOptions options = fast()) {
    // The client is returned only after the success line and a non-null current client are both
    // seen. On timeout the EXPECTs fail and the result may be null, which callers check with
    // ASSERT_NE.
    start_connect_at_startup(app_, url, options);
    EXPECT_TRUE(wait_for_log("[App] Successfully connected to server"));
    EXPECT_TRUE(wait_until([&] { return current_client() != nullptr; }));
    return current_client();
  }

  std::string read_config_file() {
    // The whole saved file is read as text, so it can be compared byte for byte with the pretty
    // JSON of the expected config.
    std::ifstream in(state_->config_path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(ConnectionTest, StartUpConnectsOnceAndRecordsTheClient) {
  WsTestServer server;
  auto client = start_up(server.url());
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->url(), server.url());
  // Status records a connection to the server's URL with no error.
  EXPECT_EQ(status(), (ServerConnectionStatus{true, server.url(), std::nullopt}));
  // Only the client's own announcement; the task itself emits nothing.
  ASSERT_EQ(status_events().size(), 1u);
  EXPECT_EQ(status_events()[0], status_payload::connected(server.url()));
  // When the first connection succeeds, the start-up task logs exactly one attempt line, numbered
  // 1 of 5.
  EXPECT_EQ(
      capture_.with_message("[App] Attempting connection to server (attempt 1/5): " + server.url()).size(),
      1u);
  // One accepted socket shows that nothing retried after success.
  EXPECT_EQ(server.accepted(), 1);
}

TEST_F(ConnectionTest, StartUpGivesUpAfterFiveConnectionsWithDoublingWaits) {
  // Nothing listens on this port, so every connection fails at once with a refused error.
  RefusedPort refused;
  const std::string url = refused.url();
  auto start = std::chrono::steady_clock::now();
  start_connect_at_startup(app_, url, fast());
  // This waits until the fifth failure is logged with the same error text that status holds, so
  // that error belongs to the last attempt.
  ASSERT_TRUE(wait_until([&] {
    return status().error.has_value() &&
           count("[App] Failed to connect to server (attempt 5/5): " + *status().error) == 1;
  }));
  auto elapsed = std::chrono::steady_clock::now() - start;

  const std::string error = *status().error;
  EXPECT_NE(error.find("Connection refused"), std::string::npos) << error;
  // Each attempt n logs one attempt line and one warning-level failure line, both marked "n/5",
  // and the failure carries the final error text.
  for (int n = 1; n <= 5; ++n) {
    const std::string of = "(attempt " + std::to_string(n) + "/5): ";
    EXPECT_EQ(count("[App] Attempting connection to server " + of + url), 1u) << n;
    auto failed = capture_.with_message("[App] Failed to connect to server " + of + error);
    ASSERT_EQ(failed.size(), 1u) << n;
    EXPECT_EQ(failed[0].level, log::Level::Warn);
  }
  // Each of the five is a whole connection with its own ten attempts, and
  // the task waits 10, 20, 40 and 80 ms between them.
  EXPECT_EQ(count("[Client] Connection attempt failed"), 50u);
  // 5 * 151 ms covers the five connections' own retrying under fast(), and 150 ms is the sum of
  // the waits 10+20+40+80. That gives at least 905 ms.
  EXPECT_GE(elapsed, 5 * 151ms + 150ms);
  // After giving up, status keeps the last URL and error. The 100 ms pause then gives a sixth
  // connection time to show if one were coming.
  EXPECT_TRUE(wait_until([&] { return status() == ServerConnectionStatus{false, url, error}; }));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(count("[Client] Connecting to server"), 5u) << "no sixth connection";
  EXPECT_EQ(current_client(), nullptr);
  // A start-up connection that never succeeded emits no status event at all.
  EXPECT_TRUE(status_events().empty());
}

TEST_F(ConnectionTest, StartUpWaitsDoubleBetweenConnections) {
  // A server that refuses `auth` fails each connection at once, so the
  // spacing of its sessions shows the task's own waits.
  WsTestServer server;
  // Each connection is accepted and then fails at auth with "Denied", so each accept time marks
  // the start of one connection.
  server.set_handler(WsTestServer::refuse_auth("Denied"));
  ConnectOptions options = fast();
  // With startup_delay at 40 ms, the waits double to 40, 80, 160 and 320 ms.
  options.startup_delay = 40ms;
  start_connect_at_startup(app_, server.url(), options);
  ASSERT_TRUE(wait_for_log("[App] Failed to connect to server (attempt 5/5): Denied"));
  auto times = server.accept_times();
  ASSERT_EQ(times.size(), 5u);
  const std::chrono::milliseconds waits[] = {40ms, 80ms, 160ms, 320ms};
  // The gap between accept i and accept i+1 must be at least the i-th wait. These are lower bounds
  // only, since scheduling can add time.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_GE(times[i + 1] - times[i], waits[i]) << i;
  EXPECT_TRUE(wait_until([&] {
    // The final status carries the server's refusal message as its error.
    return status() == ServerConnectionStatus{false, server.url(), std::string("Denied")};
  }));
}

TEST_F(ConnectionTest, ReconnectsAfterTheServerWentAway) {
  WsTestServer server;
  const std::string url = server.url();
  auto first = start_up(url);
  ASSERT_NE(first, nullptr);

  // The listener stops before sessions close, so the reconnection attempts keep failing until
  // resume_listening.
  server.stop_listening();
  server.close_sessions();
  ASSERT_TRUE(wait_for_log("[Client] Starting reconnection task"));
  ASSERT_TRUE(wait_for_status_events(4));  // payload 1, payload 2 and two failures
  // Resuming only after two failures ensures the loop has doubled its wait at least once.
  server.resume_listening();
  ASSERT_TRUE(wait_for_log("[Client] Updated AppState with new connection"));
  // Waiting for the loop to exit makes the event list below final.
  ASSERT_TRUE(wait_until([&] { return RemoteClient::reconnection_loops_running() == 0; }));

  auto events = status_events();
  ASSERT_GE(events.size(), 6u);
  EXPECT_EQ(events[0], status_payload::connected(url));
  EXPECT_EQ(events[1], status_payload::disconnected(url));
  // Every failed attempt names the next, doubled wait (10 ms doubling to at
  // most 40 ms here, as 1000 ms doubling to at most 30000 ms in use).
  std::vector<std::string> waits;
  // Events 0 and 1 are the connect and the loss, and the last two are the new client's connect and
  // the loop's reconnect. That leaves indices 2 through size-3 as failures.
  for (std::size_t i = 2; i + 2 < events.size(); ++i) {
    const Json& e = events[i];
    ASSERT_EQ(e["connected"], false);
    ASSERT_EQ(e["reconnecting"], true);
    ASSERT_EQ(e["url"], url);
    const std::string text = e["error"];
    ASSERT_TRUE(text.starts_with("Reconnection failed: Could not connect to")) << text;
    auto at = text.find(". Retrying in ");
    ASSERT_NE(at, std::string::npos) << text;
    // 14 is the length of ". Retrying in ", so waits gets text such as "20 ms...".
    waits.push_back(text.substr(at + 14));
    // 21 is the length of "Reconnection failed: ", so the slice is the bare error. stoll reads the
    // leading number, for example 20 from "20 ms...". Both are rebuilt through reconnect_failed,
    // and the whole payload must match.
    EXPECT_EQ(
        e.dump(),
        status_payload::reconnect_failed(url, text.substr(21, at - 21), std::stoll(waits.back())).dump());
  }
  ASSERT_GE(waits.size(), 2u);
  EXPECT_EQ(waits[0], "20 ms...");
  EXPECT_EQ(waits[1], "40 ms...");
  // After the first two, every failure stays at the 40 ms cap.
  for (std::size_t i = 2; i < waits.size(); ++i) EXPECT_EQ(waits[i], "40 ms...");
  // The new client announces itself, then the loop announces the reconnection.
  EXPECT_EQ(events[events.size() - 2], status_payload::connected(url));
  EXPECT_EQ(events.back().dump(), R"({"connected":true,"reconnected":true,"url":")" + url + R"("})");

  // Each attempt logs its delay before doubling, 10 then 20. There is one more attempt than
  // failures because the last attempt succeeded.
  auto attempts = field_values("[Client] Attempting reconnection", "retry_delay_ms");
  ASSERT_EQ(attempts.size(), waits.size() + 1);
  EXPECT_EQ(attempts[0], "10");
  EXPECT_EQ(attempts[1], "20");
  // The first failure already logs the doubled delay of 20 ms.
  EXPECT_EQ(field_values("[Client] Reconnection attempt failed", "retry_delay_ms")[0], "20");
  EXPECT_EQ(count("[Client] Successfully reconnected to server!"), 1u);

  auto second = current_client();
  ASSERT_NE(second, nullptr);
  // The reconnected client is a new object on the same URL.
  EXPECT_NE(second, first);
  EXPECT_EQ(second->url(), url);
  EXPECT_EQ(status(), (ServerConnectionStatus{true, url, std::nullopt}));
}

TEST_F(ConnectionTest, KeepsReconnectingAfterEveryLossOneLoopAtATime) {
  WsTestServer server;
  const std::string url = server.url();
  auto client = start_up(url);
  ASSERT_NE(client, nullptr);

  // How many reconnection loops run at once, sampled throughout.
  std::atomic<int> most_loops{0};
  // The sampler polls every millisecond until the jthread's stop token is set.
  std::jthread sampler([&](std::stop_token stop) {
    while (!stop.stop_requested()) {
      // Only this thread writes most_loops, so a separate load and store still keep the true
      // maximum.
      most_loops = std::max(most_loops.load(), RemoteClient::reconnection_loops_running());
      std::this_thread::sleep_for(1ms);
    }
  });

  // Each of three losses must start a reconnection task, fail at least once, and end with a new
  // client.
  for (std::size_t loss = 1; loss <= 3; ++loss) {
    SCOPED_TRACE("loss " + std::to_string(loss));
    // The failure count is taken before the loss, so the wait below needs one new failure in this
    // round.
    const std::size_t failures_before = count("[Client] Reconnection attempt failed");
    server.stop_listening();
    server.close_sessions();
    // The second argument is the number of matching lines expected so far, which equals the round
    // number.
    ASSERT_TRUE(wait_for_log("[Client] Starting reconnection task", loss));
    ASSERT_TRUE(wait_for_log("[Client] Reconnection attempt failed", failures_before + 1));
    EXPECT_TRUE(wait_until([&] { return !status().connected; }));
    server.resume_listening();
    ASSERT_TRUE(wait_for_log("[Client] Updated AppState with new connection", loss));
    ASSERT_TRUE(wait_until([] { return RemoteClient::reconnection_loops_running() == 0; }));

    auto next = current_client();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, client);
    client = next;
    EXPECT_EQ(status(), (ServerConnectionStatus{true, url, std::nullopt}));
    EXPECT_EQ(status_events().back().dump(),
              R"({"connected":true,"reconnected":true,"url":")" + url + R"("})");
  }
  sampler.request_stop();
  sampler.join();
  // At most one loop was ever seen at a sampled moment: a loss never started a second loop beside
  // a running one.
  EXPECT_EQ(most_loops.load(), 1);
  EXPECT_EQ(count("[Client] Successfully reconnected to server!"), 3u);
  // Only the latest client's session remains open on the server.
  EXPECT_EQ(server.open_sessions(), 1);
}

TEST_F(ConnectionTest, SetServerUrlConnectsReplacesTheClientAndSavesTheUrl) {
  WsTestServer old_server;
  WsTestServer new_server;
  *state_->config.lock_blocking() = AppConfig{old_server.url(), "db", std::nullopt, "logs", true};
  auto old_client = start_up(old_server.url());
  ASSERT_NE(old_client, nullptr);

  auto reply = run(set_server_url(app_, new_server.url(), fast()));
  ASSERT_TRUE(reply.ok()) << reply.error();
  // On success, set_server_url yields a null JSON value.
  EXPECT_EQ(reply.value(), nullptr);

  auto client = current_client();
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->url(), new_server.url());
  EXPECT_TRUE(old_client->retired());
  // The replaced client is marked retired, and its socket must close on the old server.
  EXPECT_TRUE(wait_until([&] { return old_server.open_sessions() == 0; })) << "old socket kept";
  EXPECT_EQ(status(), (ServerConnectionStatus{true, new_server.url(), std::nullopt}));

  // The new URL must be in memory, in the file as pretty JSON, and in exactly one save log line.
  const AppConfig want{new_server.url(), "db", std::nullopt, "logs", true};
  EXPECT_EQ(*state_->config.lock_blocking(), want);
  EXPECT_EQ(read_config_file(), to_pretty_json(want));
  EXPECT_EQ(count("[App] Saving config: " + to_pretty_json(want)), 1u);

  // The replaced client's end reports nothing and starts no loop.
  std::this_thread::sleep_for(100ms);
  // There is one connected event per successful connection. The old client's close adds nothing.
  EXPECT_EQ(status_events(), (std::vector<Json>{status_payload::connected(old_server.url()),
                                                status_payload::connected(new_server.url())}));
  EXPECT_EQ(count("[Client] Starting reconnection task"), 0u);
  EXPECT_EQ(status(), (ServerConnectionStatus{true, new_server.url(), std::nullopt}));
}

TEST_F(ConnectionTest, SetServerUrlEndsTheStartUpConnectionThatWouldSucceedLate) {
  // The start-up server answers `auth` late; the address chosen meanwhile
  // answers at once.
  WsTestServer slow;
  // Every reply comes 300 ms late, so the start-up connection is still waiting on auth when the
  // address changes.
  slow.set_handler([](const Json& request) -> std::vector<Outgoing> {
    return {Outgoing::text(WsTestServer::success_reply(request), 300ms)};
  });
  WsTestServer chosen;
  start_connect_at_startup(app_, slow.url(), fast());
  // Waiting for the accept makes the change land while the slow connection is under way.
  ASSERT_TRUE(wait_until([&] { return slow.accepted() == 1; }));

  auto reply = run(set_server_url(app_, chosen.url(), fast()));
  ASSERT_TRUE(reply.ok()) << reply.error();
  ASSERT_TRUE(wait_for_log("[App] Start-up connection ended: the server address was changed"));

  // The late success replaced nothing, announced nothing and was closed.
  EXPECT_EQ(current_client()->url(), chosen.url());
  EXPECT_EQ(status(), (ServerConnectionStatus{true, chosen.url(), std::nullopt}));
  EXPECT_EQ(status_events(), std::vector<Json>{status_payload::connected(chosen.url())});
  // The start-up task never logs success for the late connection.
  EXPECT_EQ(count("[App] Successfully connected to server"), 0u);
  EXPECT_TRUE(wait_until([&] { return slow.open_sessions() == 0; }));
  // The saved URL is the chosen one, not the start-up one.
  EXPECT_EQ(state_->config.lock_blocking()->server_url, chosen.url());
}

TEST_F(ConnectionTest, SetServerUrlEndsTheStartUpConnectionStillRetrying) {
  RefusedPort refused;
  WsTestServer chosen;
  ConnectOptions options = fast();
  // A 100 ms wait between start-up connections leaves room to change the address after the first
  // failure.
  options.startup_delay = 100ms;
  start_connect_at_startup(app_, refused.url(), options);
  // This counts start-up failure lines of any attempt number.
  auto failed_startups = [&] {
    std::size_t n = 0;
    for (const auto& r : capture_.records())
      if (r.message.starts_with("[App] Failed to connect to server (attempt ")) ++n;
    return n;
  };
  ASSERT_TRUE(wait_until([&] { return failed_startups() == 1; }));

  auto reply = run(set_server_url(app_, chosen.url(), fast()));
  ASSERT_TRUE(reply.ok()) << reply.error();
  ASSERT_TRUE(wait_for_log("[App] Start-up connection ended: the server address was changed"));

  // At most the attempt under way when the address changed followed; its
  // failure left the new connection's status alone.
  EXPECT_LE(failed_startups(), 2u);
  std::size_t attempts = 0;
  for (const auto& r : capture_.records())
    if (r.message.starts_with("[App] Attempting connection to server (attempt ")) ++attempts;
  // No more than two start-up attempts ran in all.
  EXPECT_LE(attempts, 2u);
  // The start-up failure that may follow the change does not overwrite the new connection's
  // status.
  EXPECT_EQ(status(), (ServerConnectionStatus{true, chosen.url(), std::nullopt}));
  EXPECT_EQ(current_client()->url(), chosen.url());
}

TEST_F(ConnectionTest, SetServerUrlFailureKeepsTheClientAndRecordsTheError) {
  WsTestServer server;
  *state_->config.lock_blocking() =
      AppConfig{server.url(), std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  auto kept = start_up(server.url());
  ASSERT_NE(kept, nullptr);

  RefusedPort refused;
  const std::string url = refused.url();
  auto reply = run(set_server_url(app_, url, fast()));
  ASSERT_FALSE(reply.ok());
  // The reply's error embeds the client's last logged connection error verbatim.
  const std::string error = capture_.with_message("[Client] Connection attempt failed").back().field("error");
  EXPECT_EQ(reply.error(), "Failed to connect to server: " + error);
  // The failure event names the new URL and the error, with keys sorted.
  EXPECT_EQ(status_events().back().dump(),
            R"({"connected":false,"error":")" + error + R"(","url":")" + url + R"("})");
  // Status moves to the failed URL even though the old client is kept.
  EXPECT_EQ(status(), (ServerConnectionStatus{false, url, error}));
  // The old client stays current and unretired, no config file is written, and the in-memory URL
  // is unchanged.
  EXPECT_EQ(current_client(), kept);
  EXPECT_FALSE(kept->retired());
  EXPECT_FALSE(std::filesystem::exists(state_->config_path));
  EXPECT_EQ(state_->config.lock_blocking()->server_url, server.url());
}

TEST_F(ConnectionTest, SetServerUrlEndsTheRunningReconnectionLoop) {
  WsTestServer lost;
  WsTestServer other;
  auto first = start_up(lost.url());
  ASSERT_NE(first, nullptr);
  lost.stop_listening();
  lost.close_sessions();
  // This waits for one failure, so the address changes while the loop for the lost server is
  // between attempts.
  ASSERT_TRUE(wait_for_log("[Client] Reconnection attempt failed"));

  auto reply = run(set_server_url(app_, other.url(), fast()));
  ASSERT_TRUE(reply.ok()) << reply.error();
  ASSERT_TRUE(wait_until([] { return RemoteClient::reconnection_loops_running() == 0; }));
  // Exactly one loop end is logged, namely the loop for the lost server.
  EXPECT_EQ(count("[Client] Reconnection loop ended"), 1u);

  // The old server comes back: nobody goes back to it.
  lost.resume_listening();
  // 150 ms is well above the 40 ms cap on retry waits seen above, so a loop still running would
  // have reached the server again.
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(lost.accepted(), 1);
  EXPECT_EQ(current_client()->url(), other.url());
  EXPECT_EQ(status(), (ServerConnectionStatus{true, other.url(), std::nullopt}));
  EXPECT_EQ(count("[Client] Successfully reconnected to server!"), 0u);
}

TEST_F(ConnectionTest, ANewReconnectionLoopEndsThePreviousOne) {
  RefusedPort first;
  RefusedPort second;
  // The static loop is started directly against a dead port, with no client involved.
  RemoteClient::reconnection_loop(first.url(), app_, fast());
  ASSERT_TRUE(wait_for_log("[Client] Reconnection attempt failed"));
  RemoteClient::reconnection_loop(second.url(), app_, fast());
  // Starting the second loop ends the first, one loop remains, and the end line names the first
  // URL.
  ASSERT_TRUE(wait_until([] { return RemoteClient::reconnection_loops_running() == 1; }));
  EXPECT_EQ(field_values("[Client] Reconnection loop ended", "url"), std::vector<std::string>{first.url()});
  // Only the second one goes on trying.
  const std::size_t before = count("[Client] Attempting reconnection");
  ASSERT_TRUE(wait_for_log("[Client] Attempting reconnection", before + 2));
  auto attempts = capture_.with_message("[Client] Attempting reconnection");
  for (std::size_t i = before; i < attempts.size(); ++i) EXPECT_EQ(attempts[i].field("url"), second.url());
}

TEST_F(ConnectionTest, GetFileUrlUsesTheCurrentClientsUrl) {
  // Before any client exists, get_file_url fails.
  auto none = run(get_file_url(app_, "a.pdf"));
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error(), "Not connected to server");

  WsTestServer server;
  const std::string host = "127.0.0.1:" + std::to_string(server.port());
  struct Case {
    std::string configured;
    std::string answer;  // "" for "Not connected to server"
  };
  // A URL with either form of ws scheme yields an http base with "/attachments/" and the encoded
  // path. A URL without a scheme still connects, yet get_file_url answers as if not connected.
  const Case cases[] = {
      {"ws://" + host + "/ws", "http://" + host + "/attachments/2026/PV%2012.pdf"},
      {"ws://" + host, "http://" + host + "/attachments/2026/PV%2012.pdf"},
      // Saved without a scheme: connected, but no HTTP base to offer.
      {host, ""},
  };
  // Each case replaces the client first, so the answer always reflects the last URL set.
  for (const auto& c : cases) {
    auto reply = run(set_server_url(app_, c.configured, fast()));
    ASSERT_TRUE(reply.ok()) << reply.error();
    auto answer = run(get_file_url(app_, "2026/PV 12.pdf"));
    if (c.answer.empty()) {
      ASSERT_FALSE(answer.ok()) << c.configured;
      EXPECT_EQ(answer.error(), "Not connected to server");
    } else {
      ASSERT_TRUE(answer.ok()) << answer.error();
      EXPECT_EQ(answer.value(), c.answer);
    }
  }
}

TEST_F(ConnectionTest, CommandsThroughTheDispatcher) {
  WsTestServer server;
  // The command is called by name through the dispatcher with JSON arguments, and the call
  // succeeds with the extra client_id present.
  auto set = invoke_and_wait(app_, "set_server_url", {{"url", server.url()}, {"client_id", "c"}});
  ASSERT_TRUE(set.ok) << set.error;
  EXPECT_EQ(set.value, nullptr);

  // Here the file name argument is called fileName, and its space is encoded as %20.
  auto address = invoke_and_wait(app_, "get_file_url", {{"fileName", "2026/a b.pdf"}});
  ASSERT_TRUE(address.ok) << address.error;
  EXPECT_EQ(address.value,
            "http://127.0.0.1:" + std::to_string(server.port()) + "/attachments/2026/a%20b.pdf");

  // When connected, the status object has a null error.
  auto status = invoke_and_wait(app_, "get_server_connection_status", Json::object());
  ASSERT_TRUE(status.ok) << status.error;
  EXPECT_EQ(status.value["connected"], true);
  EXPECT_EQ(status.value["url"], server.url());
  EXPECT_EQ(status.value["error"], nullptr);
}

}  // namespace
}  // namespace velk
