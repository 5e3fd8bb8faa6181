// Placeholder bodies until the native server client lands.
#include "log/log.hpp"
#include "network/connection.hpp"

namespace velk {

void start_connect_at_startup(App&, std::string url) {
  log::warn(log::target::kApp, "[App] Server connection is not available in this build",
            {{"url", url}});
}

boost::asio::awaitable<Result<Json>> set_server_url(App&, std::string) {
  co_return Error{"set_server_url is not available in this build"};
}

}  // namespace velk
