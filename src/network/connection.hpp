#pragma once
// Connection tasks of the native server client used by set-up and commands.
#include <boost/asio/awaitable.hpp>
#include <string>

#include "lib/app.hpp"
#include "lib/result.hpp"

namespace velk {

// Starts the start-up connection task (not awaited).
void start_connect_at_startup(App& app, std::string url);

// Body of the `set_server_url` command: replies null or an error text.
boost::asio::awaitable<Result<Json>> set_server_url(App& app, std::string url);

}  // namespace velk
