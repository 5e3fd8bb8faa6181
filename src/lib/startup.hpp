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

// The headless platform the program uses where no desktop is built in: the
// configuration directory under HOME, an event loop that runs until the
// process is told to stop.
std::unique_ptr<Platform> make_headless_platform();

}  // namespace velk
