#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "manifest/app_manifest.hpp"
#include "manifest/permissions.hpp"

namespace velk::manifest {
namespace {

// The full names are built the same way the checker's command strings are written. They go into a
// set, so a command listed twice would collapse and lower the count.
TEST(Permissions, TableGrantsExactlyTheInterfaceCommands) {
  std::set<std::string> all;
  for (const auto& m : granted_modules()) {
    for (auto c : m.commands) all.insert("plugin:" + std::string(m.module) + "|" + std::string(c));
  }
  // The set size and the table's own count must both be 113. granted_command_count counting an
  // entry the set collapsed would make them differ.
  EXPECT_EQ(all.size(), 113u);
  EXPECT_EQ(granted_command_count(), 113u);
  // Each required name must be present, and a missing one is reported by name.
  for (const char* needed : {"plugin:dialog|message", "plugin:notification|is_permission_granted",
                             "plugin:notification|request_permission", "plugin:notification|notify",
                             "plugin:event|listen", "plugin:event|unlisten", "plugin:shell|open",
                             "plugin:window|title", "plugin:menu|set_as_windows_menu_for_nsapp"}) {
    EXPECT_TRUE(all.count(needed)) << needed;
  }
}

TEST(Permissions, ChecksCommandWindowAndOrigin) {
  // Each case gives the expected verdict and, for a refusal, a piece of text the error must
  // contain. The empty reason appears only in allowed cases.
  struct Case {
    const char* command;
    const char* window;
    const char* origin;
    bool allowed;
    const char* reason;  // part of the refusal
  };
  const Case cases[] = {
      {"plugin:dialog|message", "main", "velk://localhost", true, ""},
      {"plugin:window|is_maximized", "main", "velk://localhost", true, ""},
      {"plugin:app|version", "main", "velk://localhost", true, ""},
      // Commands that change the window or reach further are not granted.
      {"plugin:window|set_title", "main", "velk://localhost", false, "no permission"},
      {"plugin:window|close", "main", "velk://localhost", false, "no permission"},
      {"plugin:shell|execute", "main", "velk://localhost", false, "no permission"},
      {"plugin:fs|read_file", "main", "velk://localhost", false, "no permission"},
      {"plugin:dialog|Message", "main", "velk://localhost", false, "no permission"},
      // Granted commands from anywhere but the main window's local content.
      {"plugin:dialog|message", "other", "velk://localhost", false, "window \"other\""},
      {"plugin:dialog|message", "", "velk://localhost", false, "window \"\""},
      {"plugin:dialog|message", "main", "https://example.com", false, "origin \"https://example.com\""},
      {"plugin:dialog|message", "main", "velk://localhost.example.com", false, "origin"},
      {"plugin:dialog|message", "main", "", false, "origin"},
      // Malformed names.
      {"plugin:dialog", "main", "velk://localhost", false, "not a plug-in command"},
      {"plugin:|message", "main", "velk://localhost", false, "not a plug-in command"},
      {"plugin:dialog|message|x", "main", "velk://localhost", false, "not a plug-in command"},
      {"log_message", "main", "velk://localhost", false, "not a plug-in command"},
  };
  for (const auto& c : cases) {
    auto result = check_permission(c.command, c.window, c.origin);
    EXPECT_EQ(result.allowed, c.allowed) << c.command << " " << c.window << " " << c.origin;
    // Every refusal must name both the command and the reason, so a matching reason alone does not
    // pass.
    if (!c.allowed) {
      EXPECT_NE(result.error.find(c.command), std::string::npos) << result.error;
      EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
    }
  }
}

TEST(AppManifest, CarriesTheFixedSettings) {
  auto empty = assets::AssetTable{};
  // An empty asset table has no start page, so the build fails and the result tests false.
  EXPECT_FALSE(build_app_manifest(empty));  // no start page

  auto m = build_app_manifest(assets::embedded());
  // ASSERT stops here with the error text, because every check below reads value().
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m.value().window.label, "main");
  EXPECT_EQ(m.value().window.title, "VELK App");
  EXPECT_EQ(m.value().window.width, 800);
  EXPECT_EQ(m.value().window.height, 600);
  EXPECT_TRUE(m.value().window.maximized);
  EXPECT_EQ(m.value().package.version.text(), "3.2.8");
  EXPECT_EQ(m.value().package.description, "VELK App");
  // The icon is raw RGBA, four bytes per pixel, so 4096 bytes is 1024 pixels.
  ASSERT_EQ(m.value().window_icon_rgba.size(), 4096u);
  // Stepping by four puts i on each pixel's first channel, with i+1 to i+3 the other three. Every
  // pixel must hold the same four values.
  for (std::size_t i = 0; i < 4096; i += 4) {
    ASSERT_EQ(m.value().window_icon_rgba[i], 0);
    ASSERT_EQ(m.value().window_icon_rgba[i + 1], 122);
    ASSERT_EQ(m.value().window_icon_rgba[i + 2], 204);
    ASSERT_EQ(m.value().window_icon_rgba[i + 3], 255);
  }
  EXPECT_FALSE(m.value().script_digests.empty());
  // Each bundle icon path is resolved under the manifest directory of the source tree and must be
  // an existing regular file.
  for (auto icon : m.value().bundle.icons) {
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(VELK_SOURCE_DIR) / "manifest" / icon))
        << icon;
  }
}

TEST(AppManifest, VersionsParseStrictly) {
  EXPECT_EQ(parse_version("3.2.8").value().text(), "3.2.8");
  // "10.0.12" shows that a zero part is accepted and that parts are held as numbers.
  EXPECT_EQ(parse_version("10.0.12").value().minor, 0u);
  // Only three dot-separated plain decimals parse. Two or four parts, an empty part, a leading
  // zero, a non-digit, a "v" prefix and a suffix each make parse_version fail.
  for (const char* bad : {"", "3", "3.2", "3.2.8.1", "3..8", "03.2.8", "3.2.x", "v3.2.8", "3.2.8-beta"})
    EXPECT_FALSE(parse_version(bad)) << bad;
}

}  // namespace
}  // namespace velk::manifest
