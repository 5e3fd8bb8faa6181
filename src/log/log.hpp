#pragma once
// The one log stream of the native side. Every module writes through these
// functions; the stream filters by level and target and writes to the console
// and, through a bounded queue, to the daily log file.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace velk::log {

enum class Level { Error = 0, Warn = 1, Info = 2, Debug = 3, Trace = 4 };

struct Field {
  std::string name;
  std::string value;
};

// Targets name the emitting module; filter directives ("info,client=debug")
// select levels per target.
namespace target {
inline constexpr std::string_view kApp = "app";
inline constexpr std::string_view kClient = "client";
inline constexpr std::string_view kUpdater = "updater";
inline constexpr std::string_view kWeb = "web";
inline constexpr std::string_view kPlatform = "platform";
}  // namespace target

// True when a line of this level and target would be written anywhere.
bool enabled(Level level, std::string_view target);

void write(Level level, std::string_view target, std::string_view message, std::vector<Field> fields = {});

inline void error(std::string_view t, std::string_view m, std::vector<Field> f = {}) {
  write(Level::Error, t, m, std::move(f));
}
inline void warn(std::string_view t, std::string_view m, std::vector<Field> f = {}) {
  write(Level::Warn, t, m, std::move(f));
}
inline void info(std::string_view t, std::string_view m, std::vector<Field> f = {}) {
  write(Level::Info, t, m, std::move(f));
}
inline void debug(std::string_view t, std::string_view m, std::vector<Field> f = {}) {
  write(Level::Debug, t, m, std::move(f));
}

// Test support: while a Capture lives, every record written (whatever the
// filter) is also kept in it.
struct Record {
  Level level;
  std::string target;
  std::string message;
  std::vector<Field> fields;
  // The value of a field, or "" when the record has no such field.
  std::string field(std::string_view name) const;
};

class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  std::vector<Record> records() const;
  // Records whose message equals this text.
  std::vector<Record> with_message(std::string_view message) const;
};

}  // namespace velk::log
