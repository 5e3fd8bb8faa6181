/*
 * Performs one configuration write. The parent folder chain is created first, and a failure there
 * returns before any file is touched. Otherwise the atomic writer replaces the file. Either step's
 * error is returned unchanged and, when log_failures is set, logged as a warning.
 */
#include "config/config_file.hpp"

#include "app/sys.hpp"
#include "log/log.hpp"

namespace velk {

Result<void> write_config_file(const std::filesystem::path& path, const std::string& text,
                               bool log_failures) {
  auto parent = path.parent_path();
  if (!parent.empty()) {
    auto made = create_dir_all(parent);
    if (!made) {
      if (log_failures)
        log::warn(log::target::kApp, "[App] Failed to create config directory: " + made.error());
      return made;
    }
  }
  auto written = write_file_atomically(path, text);
  if (!written && log_failures)
    log::warn(log::target::kApp, "[App] Failed to write config file: " + written.error());
  return written;
}

}  // namespace velk
