#pragma once
// The headless platform the program uses where no desktop is built in: the
// configuration directory under HOME, an event loop that runs until the
// process is told to stop (SIGINT or SIGTERM), and a restart that starts the
// process again with its own arguments.
#include <memory>

#include "platform/platform.hpp"

namespace velk {

std::unique_ptr<Platform> make_headless_platform();

}  // namespace velk
