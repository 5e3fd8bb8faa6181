// Minimal stream until the logging module lands: console only.
#include <cstdio>
#include <mutex>

#include "log/log.hpp"

namespace velk::log {
namespace {
// One mutex guards the capture list, the records and console output.
std::mutex g_mu;
std::vector<Capture*> g_captures;
std::vector<Record> g_records;
const char* level_text(Level l) {
  switch (l) {
    case Level::Error: return "ERROR";
    case Level::Warn: return " WARN";
    case Level::Info: return " INFO";
    case Level::Debug: return "DEBUG";
    default: return "TRACE";
  }
}
}  // namespace

// The target is ignored; only Error, Warn and Info pass.
bool enabled(Level level, std::string_view) { return level <= Level::Info; }

void write(Level level, std::string_view target, std::string_view message, std::vector<Field> fields) {
  std::lock_guard lk(g_mu);
  // Records are kept before the level check, so Debug and Trace are captured too.
  if (!g_captures.empty())
    g_records.push_back({level, std::string(target), std::string(message), fields});
  if (level > Level::Info) return;
  // No timestamp or target; puts appends the newline.
  std::string line = std::string(level_text(level)) + " " + std::string(message);
  for (auto& f : fields) line += " " + f.name + "=" + f.value;
  std::puts(line.c_str());
}

std::string Record::field(std::string_view name) const {
  for (auto& f : fields)
    if (f.name == name) return f.value;
  return {};
}

Capture::Capture() {
  std::lock_guard lk(g_mu);
  // As in the full stream, records are cleared only when no other Capture is registered.
  if (g_captures.empty()) g_records.clear();
  g_captures.push_back(this);
}
Capture::~Capture() {
  std::lock_guard lk(g_mu);
  // Removes this object's pointer; the records themselves stay.
  std::erase(g_captures, this);
}
std::vector<Record> Capture::records() const {
  std::lock_guard lk(g_mu);
  return g_records;
}
std::vector<Record> Capture::with_message(std::string_view m) const {
  std::lock_guard lk(g_mu);
  std::vector<Record> out;
  for (auto& r : g_records)
    if (r.message == m) out.push_back(r);
  return out;
}
}  // namespace velk::log
