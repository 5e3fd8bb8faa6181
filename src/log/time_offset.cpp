/*
 * Works out the fixed UTC offset, in seconds, for log timestamps. parse_time_offset accepts "utc",
 * "gmt" or a signed hour with optional minutes, and resolve_time_offset tries VELK_TZ, then TZ,
 * then the system's offset, then one derived through timegm, falling back to 0. The two system
 * sources read the offset at the moment of the call.
 */
#include "log/time_offset.hpp"

#include <ctime>

#include "app/sys.hpp"

namespace velk::log {
namespace {

// A decimal integer with an optional leading sign, as a whole field.
std::optional<int> parse_field(std::string_view s) {
  size_t i = 0;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    i = 1;
  }
  if (i == s.size()) return std::nullopt;
  int v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
  }
  return negative ? -v : v;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Only the first argument is lowered, so the second must already be lowercase, as the "utc"
    // and "gmt" passed in are.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Offsets at or beyond 26 hours either way are treated as unusable.
constexpr long kMaxSystemOffset = 26 * 3600;

}  // namespace

std::optional<int> parse_time_offset(std::string_view raw) {
  std::string_view value = trim_white_space(raw);
  if (value.empty()) return std::nullopt;
  if (value.size() == 3 && (equals_ignoring_case(value, "utc") || equals_ignoring_case(value, "gmt")))
    return 0;
  int sign;
  if (value[0] == '+') sign = 1;
  else if (value[0] == '-') sign = -1;
  else return std::nullopt;
  std::string rest;
  // Colons are dropped, so "+05:30" and "+0530" both become "0530".
  for (char c : value.substr(1))
    if (c != ':') rest.push_back(c);
  std::optional<int> hours, minutes;
  // Two digits are hours only, three are a one-digit hour and two minute digits, four are two and
  // two: "+5:30" gives "530", which is 5 h 30 min, or 19800 seconds.
  switch (rest.size()) {
    case 2:
      hours = parse_field(rest);
      minutes = 0;
      break;
    case 3:
      hours = parse_field(rest.substr(0, 1));
      minutes = parse_field(rest.substr(1));
      break;
    case 4:
      hours = parse_field(rest.substr(0, 2));
      minutes = parse_field(rest.substr(2));
      break;
    default: return std::nullopt;
  }
  if (!hours || !minutes) return std::nullopt;
  // Hours above 14 or minutes above 59 are rejected.
  if (*hours > 14 || *minutes > 59) return std::nullopt;
  return sign * (*hours * 3600 + *minutes * 60);
}

int resolve_time_offset(const std::optional<std::string>& velk_tz, const std::optional<std::string>& tz,
                        const OffsetSource& system_offset, const OffsetSource& library_offset) {
  // A variable that does not parse is skipped rather than fatal.
  for (const auto* v : {&velk_tz, &tz}) {
    if (!*v) continue;
    if (auto offset = parse_time_offset(**v)) return *offset;
  }
  for (const auto* source : {&system_offset, &library_offset}) {
    if (!*source) continue;
    auto offset = (*source)();
    if (offset && *offset > -kMaxSystemOffset && *offset < kMaxSystemOffset) return static_cast<int>(*offset);
  }
  return 0;
}

std::optional<long> system_utc_offset() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (::localtime_r(&now, &tm) == nullptr) return std::nullopt;
  // tm_gmtoff holds the local offset east of UTC in seconds.
  return tm.tm_gmtoff;
}

std::optional<long> library_utc_offset() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) return std::nullopt;
  // timegm reads the local broken-down time as if it were UTC; when local time is 14:00 and UTC is
  // 12:00, the difference is 7200.
  std::time_t as_utc = ::timegm(&local);
  if (as_utc == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<long>(as_utc - now);
}

int time_offset_from_env() {
  return resolve_time_offset(env_text("VELK_TZ"), env_text("TZ"), system_utc_offset, library_utc_offset);
}

}  // namespace velk::log
