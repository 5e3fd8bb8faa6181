// The set-up step: runs once on the main thread when the event loop starts.
#include <cstdio>

#include "app/commands.hpp"
#include "app/sys.hpp"
#include "config/app_config.hpp"
#include "config/config_file.hpp"
#include "log/log.hpp"
#include "manifest/identity.hpp"
#include "network/connection.hpp"

namespace velk {
namespace {

constexpr auto kApp = log::target::kApp;

}  // namespace

void app_setup(App& app, std::optional<AppConfig> early_config) {
  log::info(kApp, "[App] Running in desktop mode - showing main window");
  app.platform().show_window(identity::kMainWindowLabel);

  auto dir = app.platform().config_dir();
  if (!dir) {
    std::fputs("failed to get config dir\n", stderr);
    app.platform().exit(1);
    return;
  }
  auto path = *dir / "config.json";
  log::info(kApp, "[App] Config path: " + path.string());

  std::error_code ec;
  bool file_exists = std::filesystem::exists(path, ec);

  // The record: the early configuration, else the file, else the defaults.
  std::optional<AppConfig> record = std::move(early_config);
  bool unparsable = false;
  if (!record && file_exists) {
    auto text = read_text_file(path);
    if (!text) {
      log::warn(kApp, "[App] Could not read config at " + path.string() + ": " + text.error() +
                          ". Falling back to defaults.");
    } else if (auto parsed = parse_app_config(text.value()); !parsed) {
      unparsable = true;
      log::warn(kApp, "[App] Ignoring corrupt config at " + path.string() + ": " + parsed.error() +
                          ". Falling back to defaults without overwriting the file.");
    } else {
      record = std::move(parsed).value();
    }
  }
  if (!record) record = default_app_config();

  auto state = std::make_shared<AppState>(path, std::move(*record));
  {
    // The file is written under AppState.config like every other writer.
    auto config = state->config.lock_blocking();
    if (!file_exists) {
      if (!config->server_url) config->server_url = resolve_default_server_url();
      if (write_config_file(path, to_pretty_json(*config), /*log_failures=*/false))  // failures ignored
        log::info(kApp, "[App] Created default config at " + path.string());
    } else if (!unparsable) {
      // A file without the silent_update key gets it (as null when absent);
      // a file that cannot be read counts as empty.
      auto raw = read_text_file(path);
      if (!raw || raw.value().find("silent_update") == std::string::npos) {
        if (write_config_file(path, to_pretty_json(*config), /*log_failures=*/false))
          log::info(kApp, "[App] Backfilled silent_update key in " + path.string());
      }
    }
  }

  std::optional<std::string> url = state->config.lock_blocking()->server_url;
  app.manage(state);

  if (url) {
    log::info(kApp, "[App] Will attempt connection to server: " + *url);
    start_connect_at_startup(app, *url);
  } else {
    log::info(kApp, "[App] No server URL configured. User will enter it on the login screen.");
  }
}

}  // namespace velk
