#pragma once
// The configuration record kept in config.json, its reader and two writers,
// and the fixed paths of the configuration file and the log directory.
#include <filesystem>
#include <optional>
#include <string>

#include "app/result.hpp"

namespace velk {

struct AppConfig {
  std::optional<std::string> server_url;
  std::optional<std::string> db_path;
  std::optional<std::string> attachments_path;
  std::optional<std::string> logs_dir;
  std::optional<bool> silent_update;

  bool operator==(const AppConfig&) const = default;
};

// Reads config.json text. Errors read "<message> at line L column C".
Result<AppConfig> parse_app_config(std::string_view text);
// One line, no white space, the five keys in order, absent values as null.
std::string to_compact_json(const AppConfig& config);
// The file form: one key per line, indented by two spaces, no final newline.
std::string to_pretty_json(const AppConfig& config);

// Reads and parses a configuration file. Errors are the I/O error's
// description or the reading error with its position.
Result<AppConfig> read_app_config_file(const std::filesystem::path& path);

// HOME, or "." when HOME is unset or not valid text.
std::filesystem::path home_dir();
std::filesystem::path early_config_path();
std::string default_log_dir();

// Reads the configuration before logging exists; warnings go to stderr.
std::optional<AppConfig> read_early_config();

// VELK_SERVER_URL trimmed when set and not blank, else the built-in default.
std::optional<std::string> resolve_default_server_url();

// The record used without a configuration file: the default server URL,
// every other field absent.
AppConfig default_app_config();

// Writes text to path whole: a temporary file in the same folder, renamed
// over the old file, so a crash never leaves a half-written file.
Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view text);

}  // namespace velk
