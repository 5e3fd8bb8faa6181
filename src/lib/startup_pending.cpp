// Placeholder start-up until the start-up module lands.
#include <optional>

#include "config/app_config.hpp"
#include "lib/commands.hpp"
#include "lib/startup.hpp"
#include "platform/headless/headless_platform.hpp"

namespace velk {

// Runs app_setup without early configuration, then asks the platform to exit with 0, so the loop
// ends right after setup.
int run(const PlatformFactory& make_platform) {
  auto platform = make_platform();
  App app(*platform, Runtime::shared());
  return platform->run(app, [&] { app_setup(app, std::nullopt); platform->exit(0); });
}

std::unique_ptr<Platform> make_headless_platform() {
  // No folders are given to the headless platform.
  return std::make_unique<HeadlessPlatform>(std::nullopt);
}

void app_setup(App&, std::optional<AppConfig>) {}
// Setup does nothing and invoke_handler reports false for every invocation.
bool invoke_handler(App&, Invocation) { return false; }

}  // namespace velk
