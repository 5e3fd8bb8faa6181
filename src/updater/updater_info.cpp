// What the interface learns of this installation: version, platform and the
// silent-update policy.
#include "config/app_config.hpp"
#include "manifest/identity.hpp"
#include "updater/updater_commands.hpp"

namespace velk {

bool configured_silent_update(App& app) {
  auto state = app.state();
  if (!state) return false;
  auto config = read_app_config_file(state->config_path);
  return config.ok() && config.value().silent_update.value_or(false);
}

Result<Json> get_updater_info(App& app) {
  return Json{{"version", identity::kVersion},
              {"platform", identity::kPlatformName},
              {"silentUpdate", configured_silent_update(app)}};
}

}  // namespace velk
