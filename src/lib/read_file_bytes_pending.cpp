// Placeholder body until the desktop platform lands.
#include "lib/file_commands.hpp"

namespace velk {

boost::asio::awaitable<Result<Json>> read_file_bytes(App&, std::string) {
  co_return Error{"read_file_bytes is not available in this build"};
}

}  // namespace velk
