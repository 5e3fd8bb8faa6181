#pragma once
// Application identity and main-window settings, shared by the native modules
// and compiled into the manifest.
#include "build_config.hpp"

namespace velk::identity {
inline constexpr const char* kProductName = "velk-web";
inline constexpr const char* kIdentifier = "com.velk.web";
inline constexpr const char* kVersion = velk::build::kVersion;
// The platform name the program reports to the server and the interface.
inline constexpr const char* kPlatformName = "darwin";
inline constexpr const char* kMainWindowLabel = "main";
inline constexpr const char* kMainWindowTitle = "VELK App";
inline constexpr int kMainWindowWidth = 800;
inline constexpr int kMainWindowHeight = 600;
inline constexpr const char* kStartPage = "index.html";
}  // namespace velk::identity
