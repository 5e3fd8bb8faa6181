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
Result<Json> launch_installer(App& app, std::string installer_path, std::optional<bool> silent);
boost::asio::awaitable<Result<Json>> download_update(App& app, std::string file_name,
                                                     std::string download_url, std::string expected_sha256,
                                                     std::uint64_t expected_size);

}  // namespace velk
