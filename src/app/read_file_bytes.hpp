#pragma once
// The body of read_file_bytes, apart from the runtime.
#include <cstdint>
#include <optional>
#include <string>

#include "app/result.hpp"
#include "platform/dropped_files.hpp"
#include "platform/platform.hpp"

namespace velk {

inline constexpr std::uint64_t kMaxReadFileBytes = 100ull * 1024 * 1024;

// The file's bytes (a JSON array of byte values to the page), when the path was
// dropped on the window in this run and names a regular file of at most
// max_bytes (100 MiB when not given, and never more). A larger file is
// refused before any byte of it is read, with "<name> is too large (X MB);
// the limit is Y MB".
Result<ByteArray> read_dropped_file(const DroppedFiles& dropped, const std::string& path,
                                    std::optional<std::uint64_t> max_bytes = std::nullopt);

}  // namespace velk
