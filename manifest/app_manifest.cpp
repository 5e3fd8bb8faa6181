/*
 * Parses dotted version texts and builds the application manifest from the fixed identity values
 * and an embedded asset table. build_app_manifest first checks three things: the version text,
 * that the start page is in the table, and that the permission table is not empty. Only after all
 * three pass does it fill the manifest, so any failure returns an Error and never a partly filled
 * manifest.
 */
#include "manifest/app_manifest.hpp"

#include <charconv>

#include "manifest/identity.hpp"
#include "manifest/permissions.hpp"

namespace velk::manifest {

std::string SemanticVersion::text() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

Result<SemanticVersion> parse_version(std::string_view text) {
  SemanticVersion v;
  unsigned* parts[] = {&v.major, &v.minor, &v.patch};
  std::string_view rest = text;
  for (int i = 0; i < 3; ++i) {
    auto end = i < 2 ? rest.find('.') : rest.size();
    if (end == std::string_view::npos || end == 0)
      return Error{"not a semantic version: " + std::string(text)};
    std::string_view part = rest.substr(0, end);
    // A lone "0" is accepted, but "01" or "007" is refused.
    if (part.size() > 1 && part.front() == '0') return Error{"not a semantic version: " + std::string(text)};
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), *parts[i]);
    if (ec != std::errc{} || ptr != part.data() + part.size())
      return Error{"not a semantic version: " + std::string(text)};
    rest = i < 2 ? rest.substr(end + 1) : std::string_view{};
  }
  return v;
}

Result<AppManifest> build_app_manifest(const assets::AssetTable& assets) {
  auto version = parse_version(identity::kVersion);
  if (!version) return Error{version.error()};
  std::string start = "/" + std::string(identity::kStartPage);
  if (!assets::find_value(assets, start)) return Error{"the embedded interface has no " + start};
  if (granted_command_count() == 0) return Error{"the permission table is empty"};

  AppManifest m;
  m.product_name = identity::kProductName;
  m.identifier = identity::kIdentifier;
  m.window = WindowSettings{identity::kMainWindowLabel,
                            identity::kMainWindowTitle,
                            identity::kMainWindowWidth,
                            identity::kMainWindowHeight,
                            true,
                            identity::kStartPage};
  m.package = PackageInfo{identity::kProductName, version.value()};
  // 32 * 32 pixels at 4 bytes each comes to 4096 bytes, reserved up front so the appends in the
  // loop do not reallocate.
  m.window_icon_rgba.reserve(kWindowIconSize * kWindowIconSize * 4);
  for (int i = 0; i < kWindowIconSize * kWindowIconSize; ++i)
    m.window_icon_rgba.insert(m.window_icon_rgba.end(), kWindowIconColour.begin(), kWindowIconColour.end());
  // Only the address is stored, so the caller's asset table must outlive the manifest.
  m.assets = &assets;
  m.script_digests.assign(assets.script_digests.begin(), assets.script_digests.end());
  return m;
}

}  // namespace velk::manifest
