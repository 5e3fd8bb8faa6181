#pragma once
// Small helpers over the operating system: environment variables as text,
// error descriptions, whole-file reads and directory creation.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/result.hpp"

namespace velk {

// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

// Removes leading and trailing Unicode white space.
std::string_view trim_white_space(std::string_view text);

// The value of an environment variable when it is set and valid UTF-8 text.
std::optional<std::string> env_text(const char* name);

// The description of an operating-system error number, e.g.
// "No such file or directory (os error 2)".
std::string os_error_text(int error_number);

// Reads a whole file as UTF-8 text. Errors are os_error_text descriptions,
// or "stream did not contain valid UTF-8".
Result<std::string> read_text_file(const std::filesystem::path& path);

// Creates a directory and its missing parents with permission bits 0o777
// (before the process's file-creation mask). Succeeds when it already exists.
Result<void> create_dir_all(const std::filesystem::path& path);

}  // namespace velk
