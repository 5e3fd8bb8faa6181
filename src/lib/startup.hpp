#pragma once
// The start-up sequence of the process.

namespace velk {

// Loads the environment file and early configuration, installs logging,
// builds the application and runs its event loop. Returns the exit status.
int run();

}  // namespace velk
