#pragma once
// Installer download: the body streamed into "<name>.part" in the updates
// directory, its SHA-256 digest checked against the announced one, then the
// file renamed to the installer's name and the digest kept in the sidecar.
// One download runs at a time per installer file: a newer request for the
// same file stops the running one, which deletes its part file, and then
// takes its place.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "app/result.hpp"
#include "updater/download_progress.hpp"
#include "updater/http_fetch.hpp"

namespace velk::updater {

inline constexpr std::uint64_t kMaxInstallerSize = 2'147'483'648ull;  // 2 GiB

struct DownloadRequest {
  std::string file_name;
  std::string url;
  std::string expected_sha256;
  std::uint64_t expected_size = 0;
};

// What a download needs from the application, so that tests can supply it.
struct DownloadContext {
  std::function<Result<std::filesystem::path>()> updates_dir;
  std::function<void(const Json& progress)> emit_progress;
  SteadyNow now = [] { return std::chrono::steady_clock::now(); };
  FetchOptions fetch;
};

// The whole command on the calling thread; the reply is the installer's path.
// A download replaced by a newer one of the same file replies "Download
// stopped: a newer download of the same installer replaced it".
Result<std::string> download_installer(const DownloadContext& context, const DownloadRequest& request);

}  // namespace velk::updater
