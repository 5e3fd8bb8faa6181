#pragma once
// The set-up step and the command dispatcher of the native side.
#include <optional>

#include "app/app.hpp"
#include "config/app_config.hpp"

namespace velk {

// Runs once on the main thread before the first window event.
void app_setup(App& app, std::optional<AppConfig> early_config);

// Handles a call from the interface that is not a plug-in command. Returns
// false when the command name is not one of the application's commands.
bool invoke_handler(App& app, Invocation invocation);

}  // namespace velk
