// Placeholder start-up until the start-up module lands.
#include <optional>

#include "config/app_config.hpp"
#include "lib/commands.hpp"
#include "lib/startup.hpp"
#include "platform/headless/headless_platform.hpp"

namespace velk {

int run() {
  HeadlessPlatform platform(std::nullopt);
  App app(platform, Runtime::shared());
  return platform.run(app, [&] { app_setup(app, std::nullopt); platform.exit(0); });
}

void app_setup(App&, std::optional<AppConfig>) {}
bool invoke_handler(App&, Invocation) { return false; }

}  // namespace velk
