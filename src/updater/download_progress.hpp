#pragma once
// Progress of an installer download: the UPDATE_DOWNLOAD_PROGRESS payload and
// the pace of its events (at most one per 250 ms while the body arrives, plus
// the final one).
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/platform.hpp"

namespace velk::updater {

inline constexpr std::string_view kDownloadProgressEvent = "UPDATE_DOWNLOAD_PROGRESS";
inline constexpr std::chrono::milliseconds kProgressInterval{250};

using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

// {file_name, downloaded, total}.
Json download_progress(const std::string& file_name, std::uint64_t downloaded, std::uint64_t total);

// Says when the next report is due, by the injected clock.
class ProgressPace {
 public:
  explicit ProgressPace(SteadyNow now) : now_(std::move(now)) {}
  // The body starts: the time of the last report is now.
  void start() { last_ = now_(); }
  // True (and the report time noted) when at least 250 ms have passed since
  // the last report.
  bool due() {
    auto t = now_();
    if (t - last_ < kProgressInterval) return false;
    last_ = t;
    return true;
  }

 private:
  SteadyNow now_;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace velk::updater
