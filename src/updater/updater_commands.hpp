#pragma once
// Commands of the updater.
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "lib/app.hpp"
#include "lib/result.hpp"

namespace velk {

Result<Json> get_updater_info(App& app);
Result<Json> launch_installer(App& app, std::string installer_path, std::optional<bool> silent);
boost::asio::awaitable<Result<Json>> download_update(App& app, std::string file_name,
                                                     std::string download_url,
                                                     std::string expected_sha256,
                                                     std::uint64_t expected_size);

}  // namespace velk
