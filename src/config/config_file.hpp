#pragma once
// Writing config.json from the commands and the set-up step. Callers hold
// AppState.config while they write, so the writers never interleave.
#include <filesystem>
#include <string>

#include "app/result.hpp"
#include "config/app_config.hpp"

namespace velk {

// Creates the missing parent folders (0o777) and replaces the file whole
// with text. Failures are returned as the error's description and, when
// log_failures is set, logged as "[App] Failed to create config directory:
// {}" or "[App] Failed to write config file: {}".
Result<void> write_config_file(const std::filesystem::path& path, const std::string& text,
                               bool log_failures = true);

}  // namespace velk
