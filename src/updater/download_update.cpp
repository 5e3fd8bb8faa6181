// download_update: the installer download as a command of the application.
#include "updater/download.hpp"
#include "updater/updater_commands.hpp"
#include "updater/updates_folder.hpp"

namespace velk {

boost::asio::awaitable<Result<Json>> download_update(App& app, std::string file_name,
                                                     std::string download_url, std::string expected_sha256,
                                                     std::uint64_t expected_size) {
  using namespace updater;
  // Without state or a server_url, http_host stays unset, so only https addresses are allowed.
  DownloadContext context;
  context.updates_dir = [&app] { return updates_dir(app); };
  context.emit_progress = [&app](const Json& progress) { app.emit(kDownloadProgressEvent, progress); };
  if (auto state = app.state()) {
    // The config guard lives only to the end of this block, so the lock is not held during the
    // download.
    auto config = co_await state->config.lock();
    if (config->server_url) context.fetch.http_host = server_host(*config->server_url);
  }
  // Blocks until the transfer and digest check end; an error's text passes through, and success
  // replies the path as a JSON string.
  auto path = download_installer(
      context, {std::move(file_name), std::move(download_url), std::move(expected_sha256), expected_size});
  if (!path) co_return Error{path.error()};
  co_return Json(std::move(path).value());
}

}  // namespace velk
