/*
 * Builds the text of one log line: a timestamp shifted from UTC by a fixed offset, the level
 * padded to five characters, the message, then each field as name=value. append_line can wrap the
 * timestamp, the level and the field names in ANSI escape sequences, and the visible text is the
 * same with or without them.
 */
#include "log/line_format.hpp"

#include <cstdio>
#include <ctime>

namespace velk::log {
namespace {

// Every text is five characters wide so that messages line up; any value outside the four named
// levels prints as TRACE.
const char* level_text(Level l) {
  switch (l) {
    case Level::Error: return "ERROR";
    case Level::Warn: return " WARN";
    case Level::Info: return " INFO";
    case Level::Debug: return "DEBUG";
    default: return "TRACE";
  }
}

// ANSI foreground colours; append_line follows each with a reset.
const char* level_colour(Level l) {
  switch (l) {
    case Level::Error: return "\x1b[31m";
    case Level::Warn: return "\x1b[33m";
    case Level::Info: return "\x1b[32m";
    case Level::Debug: return "\x1b[34m";
    default: return "\x1b[35m";
  }
}

constexpr const char* kDim = "\x1b[2m";
constexpr const char* kItalic = "\x1b[3m";
constexpr const char* kReset = "\x1b[0m";

}  // namespace

std::string format_timestamp(std::chrono::system_clock::time_point t, int offset_seconds) {
  // The offset is added to whole seconds, and gmtime_r then reads the shifted moment as UTC, so
  // 12:00:00 UTC with offset 3600 prints 13:00:00 and no time-zone rules are consulted.
  auto secs = std::chrono::floor<std::chrono::seconds>(t).time_since_epoch().count() + offset_seconds;
  std::time_t tt = static_cast<std::time_t>(secs);
  std::tm tm{};
  ::gmtime_r(&tt, &tm);
  char buf[32];
  // The year is taken modulo 100, so 2024 prints as 24.
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d %02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1,
                (tm.tm_year + 1900) % 100, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

void append_line(std::string& out, std::string_view timestamp, Level level, std::string_view message,
                 const std::vector<Field>& fields, bool colour) {
  if (colour) {
    out += kDim;
    out += timestamp;
    out += kReset;
    out += ' ';
    out += level_colour(level);
    out += level_text(level);
    out += kReset;
  } else {
    out += timestamp;
    out += ' ';
    out += level_text(level);
  }
  out += ' ';
  out += message;
  for (const auto& f : fields) {
    out += ' ';
    if (colour) {
      out += kItalic;
      out += f.name;
      out += kReset;
    } else {
      out += f.name;
    }
    out += '=';
    out += f.value;
  }
  out += '\n';
}

}  // namespace velk::log
