#pragma once
// An application (headless platform, its own runtime, registered AppState)
// for tests of the server client, with short waits.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.hpp"
#include "app/app_state.hpp"
#include "log/log.hpp"
#include "network/remote_client.hpp"
#include "platform/headless/headless_platform.hpp"
#include "runtime/runtime.hpp"
#include "support/ws_test_server.hpp"

namespace velk {
inline void PrintTo(const ServerConnectionStatus& s, std::ostream* os) {
  *os << "{connected: " << s.connected << ", url: " << s.url.value_or("(none)")
      << ", error: " << s.error.value_or("(none)") << "}";
}
}  // namespace velk

namespace velk::testing {

class ClientFixture : public ::testing::Test {
 protected:
  ClientFixture()
      : dir_(std::filesystem::temp_directory_path() /
             ("velk-client-test-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        state_(std::make_shared<AppState>(dir_ / "app" / "config.json", AppConfig{})),
        runtime_(std::make_unique<Runtime>(2)),
        app_(platform_, *runtime_) {
    std::filesystem::remove_all(dir_);
    app_.manage(state_);
  }

  ~ClientFixture() override {
    // Every client is retired and every loop ended before the runtime stops
    // (a connection that ends meanwhile may still start a loop: end it too).
    state_->client.lock_blocking()->reset();
    EXPECT_TRUE(wait_until([this] {
      RemoteClient::end_reconnection_loops(*state_);
      return RemoteClient::reconnection_loops_running() == 0;
    }));
    runtime_->stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // The product's waits scaled down a thousandfold (the socket attempts'
  // 1000..30000 ms become 1..30 ms).
  static ConnectOptions fast() {
    ConnectOptions o;
    o.retry_delay = std::chrono::milliseconds(1);
    o.max_retry_delay = std::chrono::milliseconds(30);
    o.auth_timeout = std::chrono::milliseconds(3000);
    o.startup_delay = std::chrono::milliseconds(10);
    o.reconnect_delay = std::chrono::milliseconds(10);
    o.max_reconnect_delay = std::chrono::milliseconds(40);
    o.io_timeout = std::chrono::milliseconds(5000);
    return o;
  }

  // Runs a task on the runtime and waits for its result.
  template <class T>
  T run(boost::asio::awaitable<T> task) {
    return *runtime_->block_on(optional_of(std::move(task)));
  }
  template <class T>
  static boost::asio::awaitable<std::optional<T>> optional_of(boost::asio::awaitable<T> task) {
    co_return co_await std::move(task);
  }

  ServerConnectionStatus status() { return *state_->status.lock_blocking(); }
  std::shared_ptr<RemoteClient> current_client() { return *state_->client.lock_blocking(); }

  std::vector<Json> status_events() {
    std::vector<Json> out;
    for (auto& e : platform_.events_named(kServerConnectionStatusEvent)) out.push_back(e.payload);
    return out;
  }
  bool wait_for_status_events(std::size_t n) {
    return platform_.wait_for_events(kServerConnectionStatusEvent, n, std::chrono::seconds(10));
  }

  std::size_t count(std::string_view message) { return capture_.with_message(message).size(); }
  bool wait_for_log(std::string_view message, std::size_t n = 1) {
    return wait_until([&] { return count(message) >= n; });
  }
  std::vector<std::string> field_values(std::string_view message, std::string_view field) {
    std::vector<std::string> out;
    for (auto& r : capture_.with_message(message)) out.push_back(r.field(field));
    return out;
  }

  std::filesystem::path dir_;
  log::Capture capture_;
  HeadlessPlatform platform_{std::nullopt};
  std::shared_ptr<AppState> state_;
  std::unique_ptr<Runtime> runtime_;
  App app_;
};

}  // namespace velk::testing
