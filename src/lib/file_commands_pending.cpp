// Placeholder bodies until the documents module lands.
#include "lib/file_commands.hpp"

namespace velk {

boost::asio::awaitable<Result<Json>> get_file_url(App&, std::string) {
  co_return Error{"get_file_url is not available in this build"};
}

boost::asio::awaitable<Result<Json>> read_file_bytes(App&, std::string) {
  co_return Error{"read_file_bytes is not available in this build"};
}

}  // namespace velk
