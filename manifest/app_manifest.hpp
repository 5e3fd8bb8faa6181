#pragma once
// The fixed description of the application that the desktop platform needs
// before it opens a window: identity, window, front end, bundle settings, the
// default window icon, the embedded interface and its permissions.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/result.hpp"
#include "assets/asset_store.hpp"

namespace velk::manifest {

struct SemanticVersion {
  unsigned major = 0, minor = 0, patch = 0;
  std::string text() const;
};
// Parses "MAJOR.MINOR.PATCH" (no pre-release or build parts).
Result<SemanticVersion> parse_version(std::string_view text);

struct WindowSettings {
  std::string_view label;
  std::string_view title;
  int width = 0;
  int height = 0;
  bool maximized = true;
  std::string_view start_page;
};

struct BundleSettings {
  bool active = true;
  std::string_view targets = "all";
  std::array<std::string_view, 5> icons{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                        "icons/icon.icns", "icons/icon.ico"};
  std::string_view minimum_macos_version = "15.0";
};

struct PackageInfo {
  std::string_view name;
  SemanticVersion version;
  std::string_view description = "VELK App";
  std::string_view author = "you";
};

// 32 x 32 RGBA pixels, every one opaque in the application's blue.
inline constexpr int kWindowIconSize = 32;
inline constexpr std::array<std::uint8_t, 4> kWindowIconColour{0, 122, 204, 255};

// The content-security policy every page of the interface is served with:
// frames only from the interface itself, no plug-in objects. Scripts, styles,
// pictures and connections stay unrestricted (the server's files and socket).
inline constexpr std::string_view kContentSecurityPolicy = "frame-src 'self'; object-src 'none'";

struct AppManifest {
  std::string_view product_name;
  std::string_view identifier;
  WindowSettings window;
  // Development builds may point the window at a local development server.
  std::string_view dev_url = "http://localhost:3000";
  std::string_view content_security_policy = kContentSecurityPolicy;
  BundleSettings bundle;
  PackageInfo package;
  std::vector<std::uint8_t> window_icon_rgba;  // kWindowIconSize^2 * 4 bytes
  const assets::AssetTable* assets = nullptr;
  std::vector<std::string> script_digests;
};

// Builds the manifest from the fixed values and an asset table; fails when
// the table lacks the start page or the version is not a semantic version.
Result<AppManifest> build_app_manifest(const assets::AssetTable& assets);

}  // namespace velk::manifest
