#pragma once
// Installer launch: the checks a downloaded disk image must pass, and the
// start of the silent-install script or of the system opener.
#include <chrono>
#include <filesystem>
#include <optional>

namespace velk::updater {

inline constexpr std::chrono::milliseconds kWindowModeWait{500};

// Going up from the executable's path one folder at a time, the first path
// whose last component has the extension "app" (case-sensitive; ".app" alone
// has none).
std::optional<std::filesystem::path> find_app_bundle(const std::filesystem::path& executable);

// Whether the path lies inside the directory: it starts with the directory's
// components and none of its further components is "..".
bool is_inside(const std::filesystem::path& path, const std::filesystem::path& dir);

}  // namespace velk::updater
