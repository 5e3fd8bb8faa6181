#pragma once
// SHA-256 digests of files (OpenSSL EVP).
#include <filesystem>
#include <string>

#include "app/result.hpp"

namespace velk::updater {

// Reads the whole file and returns its digest as 64 lower-case hexadecimal
// digits; "Could not read file: {}" with the I/O error's description.
Result<std::string> sha256_of(const std::filesystem::path& path);

}  // namespace velk::updater
