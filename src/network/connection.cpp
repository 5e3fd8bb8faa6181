// The loops around RemoteClient::new_with_reconnect: the start-up connection,
// the reconnection loop, and the `set_server_url` command.
#include "network/connection.hpp"

#include <atomic>
#include <boost/asio/use_awaitable.hpp>
#include <future>
#include <thread>

#include "config/app_config.hpp"
#include "config/config_file.hpp"
#include "log/log.hpp"
#include "log/safe_text.hpp"
#include "runtime/runtime.hpp"

namespace velk {

namespace {

constexpr int kStartupAttempts = 5;

std::string ms_text(std::chrono::milliseconds d) { return std::to_string(d.count()); }

// The reconnection loop proper. It acts only while `generation` is the
// application's current one. Its clients reconnect in their turn when their
// connection ends, so the native side keeps coming back after every loss.
asio::awaitable<void> run_reconnection(std::string url, App& app, ConnectOptions options,
                                       std::shared_ptr<AppState> state, std::uint64_t generation) {
  auto current = [&] { return state->reconnect_generation.load() == generation; };
  auto delay = options.reconnect_delay;
  while (current()) {
    log::info(log::target::kClient, "[Client] Attempting reconnection",
              {{"url", log::safe_text(url)}, {"retry_delay_ms", ms_text(delay)}});
    co_await sleep_for(delay);
    if (!current()) break;
    RemoteClient::StillWanted still_current = current;
    auto made = co_await RemoteClient::new_with_reconnect(url, app, true, options, still_current);
    if (!made) {
      delay = std::min(delay * 2, options.max_reconnect_delay);
      log::warn(log::target::kClient, "[Client] Reconnection attempt failed",
                {{"error", log::safe_text(made.error())}, {"retry_delay_ms", ms_text(delay)}});
      if (!current()) break;
      app.emit(kServerConnectionStatusEvent,
               status_payload::reconnect_failed(url, made.error(), delay.count()));
      continue;
    }
    log::info(log::target::kClient, "[Client] Successfully reconnected to server!");
    {
      auto slot = co_await state->client.lock();
      if (!current()) {
        made.value()->retire();
        break;
      }
      co_await install_client(*state, *slot, made.value(), false);
      log::info(log::target::kClient, "[Client] Updated AppState with new connection");
    }
    app.emit(kServerConnectionStatusEvent, status_payload::reconnected(url));
    co_return;
  }
  log::debug(log::target::kClient, "[Client] Reconnection loop ended", {{"url", log::safe_text(url)}});
}

}  // namespace

asio::awaitable<void> install_client(AppState& state, std::shared_ptr<RemoteClient>& slot,
                                     std::shared_ptr<RemoteClient> client, bool address_changed) {
  std::shared_ptr<RemoteClient> previous = std::exchange(slot, client);
  auto status = co_await state.status.lock();
  // Under the status lock, so that the end of the previous connection either
  // happened before (and is overwritten here) or sees the client retired.
  if (previous && previous != client) previous->retire();
  if (address_changed) {
    RemoteClient::end_reconnection_loops(state);
    ++state.server_changes;
  }
  *status = ServerConnectionStatus{true, client->url(), std::nullopt};
}

void RemoteClient::end_reconnection_loops(AppState& state) { ++state.reconnect_generation; }

namespace {
std::atomic<int> g_loops_running{0};
}  // namespace

int RemoteClient::reconnection_loops_running() { return g_loops_running.load(); }

// The loop is a task of the application's runtime (its waits and the new
// clients' tasks run on the runtime's workers); a thread of its own waits for
// it to end, as the runtime's block_on does. That thread touches nothing but
// the loop's completion, so it may outlive everything else.
void RemoteClient::reconnection_loop(std::string url, App& app, ConnectOptions options) {
  std::shared_ptr<AppState> state = app.state();
  if (!state) return;
  // Starting a loop ends any other one.
  std::uint64_t generation = ++state->reconnect_generation;
  ++g_loops_running;
  std::future<void> done =
      asio::co_spawn(app.runtime().context(),
                     run_reconnection(std::move(url), app, std::move(options), std::move(state), generation),
                     asio::use_future);
  std::thread([done = std::move(done)]() mutable {
    try {
      done.get();
    } catch (const std::exception&) {
      // The runtime was stopped while the process ends.
    }
    --g_loops_running;
  }).detach();
}

// The task stops as soon as set_server_url has connected to a new address:
// from then on it neither connects, nor records, nor replaces anything.
asio::awaitable<void> connect_at_startup(std::string url, App& app, ConnectOptions options) {
  std::shared_ptr<AppState> state = app.state();
  const std::uint64_t changes = state ? state->server_changes.load() : 0;
  RemoteClient::StillWanted still_wanted = [state, changes] {
    return !state || state->server_changes.load() == changes;
  };
  auto delay = options.startup_delay;
  const std::string of = "/" + std::to_string(kStartupAttempts) + "): ";
  const std::string shown_url = log::safe_text(url);
  for (int attempt = 1; attempt <= kStartupAttempts && still_wanted(); ++attempt) {
    const std::string n = std::to_string(attempt);
    log::info(log::target::kApp, "[App] Attempting connection to server (attempt " + n + of + shown_url);
    auto made = co_await RemoteClient::new_with_reconnect(url, app, true, options, still_wanted);
    if (made) {
      if (!state) co_return;
      auto slot = co_await state->client.lock();
      if (!still_wanted()) {
        made.value()->retire();
        break;
      }
      log::info(log::target::kApp, "[App] Successfully connected to server");
      co_await install_client(*state, *slot, made.value(), false);
      co_return;
    }
    log::warn(log::target::kApp,
              "[App] Failed to connect to server (attempt " + n + of + log::safe_text(made.error()));
    if (state) {
      auto status = co_await state->status.lock();
      if (still_wanted()) *status = ServerConnectionStatus{false, url, made.error()};
    }
    if (attempt < kStartupAttempts && still_wanted()) {
      co_await sleep_for(delay);
      delay *= 2;
    }
  }
  if (!still_wanted())
    log::info(log::target::kApp, "[App] Start-up connection ended: the server address was changed");
}

void start_connect_at_startup(App& app, std::string url) {
  start_connect_at_startup(app, std::move(url), ConnectOptions{});
}

void start_connect_at_startup(App& app, std::string url, ConnectOptions options) {
  app.runtime().spawn(connect_at_startup(std::move(url), app, std::move(options)));
}

// A plain function, not a coroutine: g++ 12 destroys a braced temporary
// passed to a coroutine inside a co_await twice.
asio::awaitable<Result<Json>> set_server_url(App& app, std::string url) {
  return set_server_url(app, std::move(url), ConnectOptions{});
}

asio::awaitable<Result<Json>> set_server_url(App& app, std::string url, ConnectOptions options) {
  std::shared_ptr<AppState> state = app.state();
  if (!state) co_return Error{"Failed to connect to server: the application is not set up"};

  // Held for the whole command, connection attempts included.
  auto slot = co_await state->client.lock();
  auto made = co_await RemoteClient::new_with_reconnect(url, app, true, options);
  if (!made) {
    app.emit(kServerConnectionStatusEvent, status_payload::connect_failed(url, made.error()));
    {
      auto status = co_await state->status.lock();
      *status = ServerConnectionStatus{false, url, made.error()};
    }
    co_return Error{"Failed to connect to server: " + made.error()};
  }
  // The new server replaces the old one, and with it any reconnection loop.
  co_await install_client(*state, *slot, made.value(), true);

  // Held while the file is written, so writers of config.json take turns.
  auto config = co_await state->config.lock();
  AppConfig updated = *config;
  updated.server_url = url;
  const std::string text = to_pretty_json(updated);
  log::info(log::target::kApp, "[App] Saving config: " + text);
  if (auto written = write_config_file(state->config_path, text); !written) co_return Error{written.error()};
  *config = std::move(updated);
  co_return Json(nullptr);
}

}  // namespace velk
