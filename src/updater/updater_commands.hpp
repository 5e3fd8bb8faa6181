#pragma once
// Commands of the updater.
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "app/result.hpp"

namespace velk {

// {version, platform, silentUpdate}: the application's version, its platform
// name and configured_silent_update. Never fails.
Result<Json> get_updater_info(App& app);
// silent_update of the file at the configuration path when it is true; false
// in every other case (no state yet, file missing, unreadable or broken).
// Reads the file at each call.
bool configured_silent_update(App& app);
// Checks the installer (inside the updates directory, a safe name, present,
// its digest equal to the recorded one), starts the silent-install script or
// the system opener and ends the application; null, or the failed check's
// text. A task of the runtime: the digest is computed off the window's thread.
boost::asio::awaitable<Result<Json>> launch_installer(App& app, std::string installer_path,
                                                      std::optional<bool> silent);
// Downloads the installer into the updates directory with progress events,
// verifies its digest and replies its path. Runs on a worker of the runtime.
boost::asio::awaitable<Result<Json>> download_update(App& app, std::string file_name,
                                                     std::string download_url, std::string expected_sha256,
                                                     std::uint64_t expected_size);

}  // namespace velk
