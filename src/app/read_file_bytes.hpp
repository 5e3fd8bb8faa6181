#pragma once
// The body of read_file_bytes, apart from the runtime.
#include <cstdint>
#include <string>

#include "app/result.hpp"
#include "platform/dropped_files.hpp"
#include "platform/platform.hpp"

namespace velk {

inline constexpr std::uint64_t kMaxReadFileBytes = 100ull * 1024 * 1024;

// The file's bytes as a JSON array of numbers, when the path was dropped on
// the window in this run and names a regular file of at most 100 MiB.
Result<Json> read_dropped_file(const DroppedFiles& dropped, const std::string& path);

}  // namespace velk
