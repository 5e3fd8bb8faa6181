#pragma once
// The updates directory and the files the updater keeps in it: installers,
// their ".part" downloads and ".expected_sha256" sidecars.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "app/result.hpp"

namespace velk::updater {

inline constexpr std::size_t kMaxFileNameBytes = 128;
inline constexpr std::string_view kPartSuffix = ".part";
inline constexpr std::string_view kSidecarSuffix = ".expected_sha256";
inline constexpr std::string_view kSilentInstallLog = "silent_install.log";

// Refuses a name that is empty, longer than 128 bytes, holds "/" or "\",
// holds "..", begins with ".", or holds a NUL (which would cut the path the
// system sees short): "Rejected unsafe installer file name: {}".
Result<void> validate_file_name(std::string_view name);

// The folder "updates" in the application's cache directory, created with its
// missing parents when missing.
Result<std::filesystem::path> updates_dir(App& app);

// Writes "<file name>.expected_sha256" in the directory with the trimmed
// digest and no newline. A failure to write is ignored.
void remember_expected_hash(const std::filesystem::path& dir, std::string_view file_name,
                            std::string_view expected);

// The trimmed content of "<file name>.expected_sha256"; nullopt when it
// cannot be read.
std::optional<std::string> read_expected_hash(const std::filesystem::path& dir, std::string_view file_name);

// True when the digest text, trimmed, is 64 hexadecimal digits.
bool is_sha256_hex(std::string_view expected);

// Whether a computed digest (lower-case hex) equals the expected one, trimmed
// and ignoring letter case. An empty expected digest never matches.
bool digest_matches(std::string_view expected, std::string_view actual);

// The text with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string utf8_lossy(std::string_view text);

}  // namespace velk::updater
