#pragma once
// The native application state shared by every command and task. Each field
// has its own asynchronous mutex; when two are held, `client` is taken first.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "config/app_config.hpp"
#include "platform/platform.hpp"
#include "runtime/async_mutex.hpp"

namespace velk {

class RemoteClient;

struct ServerConnectionStatus {
  bool connected = false;
  std::optional<std::string> url;
  std::optional<std::string> error;

  // {"connected":..,"url":..,"error":..} in that order, absent texts as null.
  OrderedJson to_json() const;
  bool operator==(const ServerConnectionStatus&) const = default;
};

struct AppState {
  std::filesystem::path config_path;
  AsyncLocked<std::shared_ptr<RemoteClient>> client;
  AsyncLocked<AppConfig> config;
  AsyncLocked<ServerConnectionStatus> status;
  // Identifies the reconnection loop allowed to act; changing it ends the
  // running loop (see RemoteClient::reconnection_loop).
  std::atomic<std::uint64_t> reconnect_generation{0};
  // Counts the successful changes of the server address (set_server_url);
  // the start-up connection acts only while it is unchanged.
  std::atomic<std::uint64_t> server_changes{0};

  AppState(std::filesystem::path path, AppConfig initial)
      : config_path(std::move(path)), config(std::move(initial)) {}
};

}  // namespace velk
