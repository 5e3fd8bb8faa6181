#pragma once
// The fixed time offset of log timestamps, chosen once at start from VELK_TZ,
// then TZ, then the system's local offset.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velk::log {

// The offset in seconds a variable's value gives, or nothing when the value
// is to be skipped. Accepts "utc"/"gmt" in any letter case and
// "+HH", "+HMM", "+HHMM" with optional ":" (or "-"), hours up to 14.
std::optional<int> parse_time_offset(std::string_view value);

using OffsetSource = std::function<std::optional<long>()>;

// Tries the two variable values in order, then the operating system's
// offset, then the date library's, then UTC. A system offset of 26 hours or
// more away from UTC counts as unavailable.
int resolve_time_offset(const std::optional<std::string>& velk_tz, const std::optional<std::string>& tz,
                        const OffsetSource& system_offset, const OffsetSource& library_offset);

// The operating system's current UTC offset (the tm_gmtoff of localtime).
std::optional<long> system_utc_offset();
// The current offset as the C library computes it from the local time zone
// rules (local time read back as UTC).
std::optional<long> library_utc_offset();

// resolve_time_offset over VELK_TZ, TZ and the two system sources.
int time_offset_from_env();

}  // namespace velk::log
