/*
 * Turns a comma-separated directive text into one global level plus per-target overrides, and
 * answers whether a level and target pass. parse trims each piece, maps its level name through
 * spdlog's name table onto this log's Level numbers, and then either sets the global level or adds
 * or replaces a target entry. from_env reads VELK_LOG and keeps the default filter when the
 * variable is absent or does not parse. enabled takes the exact target's level when one is listed,
 * otherwise the global one.
 */
#include "log/filter.hpp"

#include <spdlog/common.h>

#include "app/sys.hpp"

namespace velk::log {
namespace {

std::string_view trim_spaces(std::string_view s) {
  const char* spaces = " \n\r\t";
  auto b = s.find_first_not_of(spaces);
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(spaces);
  return s.substr(b, e - b + 1);
}

// The most verbose level a level name lets through, -1 for "off".
std::optional<int> level_of(std::string_view name) {
  std::string lower(name);
  for (auto& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // Names are lowered first, so "DEBUG" and "Debug" both match; spdlog also yields off for a name
  // it does not know, which is why the off case checks the text itself.
  auto lvl = spdlog::level::from_str(lower);
  switch (lvl) {
    case spdlog::level::trace: return static_cast<int>(Level::Trace);
    case spdlog::level::debug: return static_cast<int>(Level::Debug);
    case spdlog::level::info: return static_cast<int>(Level::Info);
    case spdlog::level::warn: return static_cast<int>(Level::Warn);
    case spdlog::level::err:
    // Level has no separate critical, so both map to Error.
    case spdlog::level::critical: return static_cast<int>(Level::Error);
    case spdlog::level::off:
      if (lower == "off") return -1;
      return std::nullopt;  // not a level name
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<Filter> Filter::parse(std::string_view directives) {
  Filter f;
  bool any = false;
  size_t start = 0;
  // The loop runs while start is at most size so that the piece after the last comma is examined
  // too; "info," gives "info" and then an empty piece.
  while (start <= directives.size()) {
    size_t comma = directives.find(',', start);
    if (comma == std::string_view::npos) comma = directives.size();
    std::string_view d = trim_spaces(directives.substr(start, comma - start));
    start = comma + 1;
    // Empty pieces, as in ",," or a trailing comma, are skipped rather than rejected.
    if (d.empty()) continue;
    auto eq = d.find('=');
    std::string_view name = eq == std::string_view::npos ? std::string_view{} : trim_spaces(d.substr(0, eq));
    // Without '=' the whole directive is the global level, and "=debug" also sets the global level
    // because its name is empty; "client=" has an empty level, which fails to parse.
    std::string_view level = eq == std::string_view::npos ? d : trim_spaces(d.substr(eq + 1));
    auto lvl = level_of(level);
    // One bad directive rejects the whole text.
    if (!lvl) return std::nullopt;
    any = true;
    if (name.empty()) {
      f.global_ = *lvl;
      continue;
    }
    bool replaced = false;
    // A repeated target keeps only its last level: "client=debug,client=warn" leaves client at
    // Warn.
    for (auto& [n, l] : f.targets_)
      if (n == name) {
        l = *lvl;
        replaced = true;
      }
    if (!replaced) f.targets_.emplace_back(std::string(name), *lvl);
  }
  // A text of only spaces and commas counts as unparsable.
  if (!any) return std::nullopt;
  return f;
}

Filter Filter::from_env() {
  if (auto v = env_text("VELK_LOG"))
    if (auto f = parse(*v)) return *f;
  return Filter();
}

bool Filter::enabled(Level level, std::string_view target) const {
  int max = global_;
  // Targets match exactly and case-sensitively, with no prefix matching.
  for (const auto& [n, l] : targets_)
    if (n == target) {
      max = l;
      break;
    }
  // Error is 0 and Trace is 4, so a level passes when its number is at most max: with a global
  // Info (2), Debug (3) fails, and -1 blocks everything.
  return static_cast<int>(level) <= max;
}

}  // namespace velk::log
