// Address of a stored attachment on the server of the current connection.
#include "app/file_commands.hpp"
#include "network/protocol.hpp"
#include "network/remote_client.hpp"

namespace velk {

boost::asio::awaitable<Result<Json>> get_file_url(App& app, std::string file_name) {
  const Error not_connected{"Not connected to server"};
  std::shared_ptr<AppState> state = app.state();
  if (!state) co_return not_connected;
  std::string url;
  {
    auto client = co_await state->client.lock();
    if (!*client) co_return not_connected;
    // The URL as it was configured, whether or not it is still connected.
    url = (*client)->url();
  }
  std::optional<std::string> address = attachment_url(url, file_name);
  if (!address) co_return not_connected;
  co_return Json(*address);
}

}  // namespace velk
