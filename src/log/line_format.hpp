#pragma once
// The log line: "dd/mm/yy HH:MM:SS LEVEL message name=value ...", the time
// being UTC plus a fixed offset, the level right-aligned in five characters.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "log/log.hpp"

namespace velk::log {

// "[day]/[month]/[year repr:last_two] [hour]:[minute]:[second]" of the moment
// shifted by offset_seconds.
std::string format_timestamp(std::chrono::system_clock::time_point t, int offset_seconds);

// Appends one line ending in a newline. With colour the timestamp is dimmed,
// the level coloured and the field names set in italics.
void append_line(std::string& out, std::string_view timestamp, Level level, std::string_view message,
                 const std::vector<Field>& fields, bool colour);

}  // namespace velk::log
