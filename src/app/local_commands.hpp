#pragma once
// Bodies of the application's local commands.
#include <boost/asio/awaitable.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "app/result.hpp"

namespace velk {

// Writes the interface's message into the log, cut and escaped
// (log::safe_text): "info", "warn", "error" and "debug" select the level
// exactly, anything else is INFO.
void log_message(std::string_view level, std::string_view message);

// Asks the platform to start a new process of the application and end this one.
void restart_app(App& app);

// The machine's local network address, or "localhost".
std::string get_local_ip();

// PORT when set (even empty), else "2577".
std::string get_server_port();

// The configuration file's record in the compact form, keys in the file's
// order; the defaults when there is no file.
boost::asio::awaitable<Result<OrderedJson>> get_app_config(App& app);

struct SavedConfig {
  std::optional<std::string> server_url;
  std::optional<std::string> db_path;
  std::optional<std::string> attachments_path;
  std::optional<std::string> logs_dir;
  std::optional<bool> silent_update;  // absent: keep the file's value
};
boost::asio::awaitable<Result<Json>> save_app_config(App& app, SavedConfig saved);

// {"connected":..,"url":..,"error":..}, keys in that order.
boost::asio::awaitable<Result<OrderedJson>> get_server_connection_status(App& app);

}  // namespace velk
