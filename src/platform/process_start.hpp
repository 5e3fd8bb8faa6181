#pragma once
// Starting a program without waiting for it, shared by the platforms.
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace velk {

// Starts the program (searched on PATH when its name holds no "/") with the
// arguments. The child keeps the standard input, output and error of this
// process; every other descriptor is closed in it, its signal mask is empty
// and SIGPIPE has its default action. The child is reaped in the background
// so that it never lingers as a zombie; it is not waited for.
StartOutcome start_detached_process(const std::string& program, const std::vector<std::string>& args);

}  // namespace velk
