#pragma once
// The steps of the start-up sequence that stand on their own.
#include <filesystem>
#include <functional>
#include <optional>

#include "app/result.hpp"
#include "config/app_config.hpp"

namespace velk {

// The log directory: the early configuration's logs_dir when present (an
// empty text included), else VELK_LOG_DIR when set (even empty), else the
// default log directory.
std::filesystem::path resolve_log_dir(const std::optional<AppConfig>& early_config);

// Sets up and installs the process-wide log stream: filter from VELK_LOG,
// time offset, console colour, the log directory (created when missing) and
// the daily log file behind the non-blocking writer. The error is the
// message start-up stops with.
Result<void> install_logging(const std::optional<AppConfig>& early_config);

// Runs work on a new thread with an 8 MiB stack and waits for it. The error
// is "unable to create thread with 8MiB stack: <reason>".
Result<void> run_on_big_stack(const std::function<void()>& work);

}  // namespace velk
