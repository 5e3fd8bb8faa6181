#pragma once
// The log filter: comma-separated directives, a bare level for every target
// and "target=level" for one ("info,client=debug"). Level names are those of
// spdlog (trace, debug, info, warn, error, critical, off) in any letter case.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/log.hpp"

namespace velk::log {

class Filter {
 public:
  // Everything at INFO and above.
  Filter() = default;
  // Nothing when the text is blank or holds a directive that does not parse.
  static std::optional<Filter> parse(std::string_view directives);
  // The filter of the variable VELK_LOG, or "info".
  static Filter from_env();

  bool enabled(Level level, std::string_view target) const;

 private:
  int global_ = static_cast<int>(Level::Info);  // the most verbose level shown; -1: off
  std::vector<std::pair<std::string, int>> targets_;
};

}  // namespace velk::log
