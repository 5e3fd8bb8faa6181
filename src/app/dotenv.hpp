#pragma once
// The optional environment file: `.env` in the working directory or the
// nearest parent, KEY=VALUE lines that fill in variables not already set.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velk {

// The entries of an environment file, in order, up to the first line that
// does not parse. Supported: blank lines and "#" comments, an optional
// "export " prefix, unquoted values (trailing " # comment" and white space
// removed), 'single-quoted' literal values, "double-quoted" values with
// \n \r \t \" \\ \$ escapes, both possibly spanning lines, and $NAME /
// ${NAME} substitution in unquoted and double-quoted values (from the
// environment, then from earlier entries).
std::vector<std::pair<std::string, std::string>> parse_env_file(std::string_view text);

// The first `.env` found in start or one of its parents.
std::optional<std::filesystem::path> find_env_file(const std::filesystem::path& start);

// Loads the environment file of the working directory; variables that are
// already set keep their values. Every failure is ignored silently.
void load_env_file();

}  // namespace velk
