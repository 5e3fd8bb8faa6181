#pragma once
// The start-up sequence of the process.
#include <functional>
#include <memory>

#include "platform/platform.hpp"

namespace velk {

using PlatformFactory = std::function<std::unique_ptr<Platform>()>;

// Loads the environment file and early configuration, installs logging,
// creates the platform, builds the manifest and runs the event loop. Returns
// the exit status.
int run(const PlatformFactory& make_platform);

}  // namespace velk
