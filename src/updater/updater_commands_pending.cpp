// Placeholder bodies until the installer download and launch land.
#include "updater/updater_commands.hpp"

namespace velk {

Result<Json> launch_installer(App&, std::string, std::optional<bool>) {
  return Error{"launch_installer is not available in this build"};
}

boost::asio::awaitable<Result<Json>> download_update(App&, std::string, std::string, std::string,
                                                     std::uint64_t) {
  co_return Error{"download_update is not available in this build"};
}

}  // namespace velk
