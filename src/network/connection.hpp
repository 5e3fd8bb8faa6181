#pragma once
// Connection tasks of the native server client used by set-up and commands.
#include <boost/asio/awaitable.hpp>
#include <string>

#include "app/app.hpp"
#include "app/result.hpp"
#include "network/remote_client.hpp"

namespace velk {

// Starts the start-up connection task (not awaited).
void start_connect_at_startup(App& app, std::string url);
void start_connect_at_startup(App& app, std::string url, ConnectOptions options);

// The start-up connection task: up to five connections to url, the waits
// between them doubling from ConnectOptions::startup_delay; the outcome is
// recorded in AppState.
boost::asio::awaitable<void> connect_at_startup(std::string url, App& app, ConnectOptions options);

// Body of the `set_server_url` command: replies null or an error text.
boost::asio::awaitable<Result<Json>> set_server_url(App& app, std::string url);
boost::asio::awaitable<Result<Json>> set_server_url(App& app, std::string url, ConnectOptions options);

}  // namespace velk
