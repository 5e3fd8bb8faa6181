/*
 * A mutex-guarded set; duplicates collapse, and contains finds a string_view without building a
 * string.
 */
#include "platform/dropped_files.hpp"

namespace velk {

void DroppedFiles::record(const std::vector<std::string>& paths) {
  std::lock_guard lk(mu_);
  for (const auto& p : paths) paths_.insert(p);
}

bool DroppedFiles::contains(std::string_view path) const {
  std::lock_guard lk(mu_);
  return paths_.find(path) != paths_.end();
}

}  // namespace velk
