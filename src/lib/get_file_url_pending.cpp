// Placeholder body until the native server client lands.
#include "lib/file_commands.hpp"

namespace velk {

boost::asio::awaitable<Result<Json>> get_file_url(App&, std::string) {
  co_return Error{"get_file_url is not available in this build"};
}

}  // namespace velk
