// Benchmark (not a test): one installer download through the download_update
// command on the headless platform, as the interface would call it. Prints
// the time taken (to the last progress report, and in all with the digest
// check and rename) and the resident memory before and, sampled every 5 ms from
// /proc/<pid>/status, at its highest during the download.
//
//   velk_bench_download URL SHA256 SIZE WORK_DIR
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "app/app.hpp"
#include "platform/headless/headless_platform.hpp"

namespace {

// VmRSS of this process in KiB.
long resident_kib() {
  std::ifstream in("/proc/" + std::to_string(::getpid()) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Notes when the last progress report was emitted: the end of the transfer,
// before the digest check.
class TimedPlatform : public velk::HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  velk::EmitResult emit_event(std::string_view name, const velk::Json& payload) override {
    last_event_ = std::chrono::steady_clock::now().time_since_epoch().count();
    return HeadlessPlatform::emit_event(name, payload);
  }
  std::chrono::steady_clock::time_point last_event() const {
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(last_event_.load()));
  }

 private:
  std::atomic<std::chrono::steady_clock::rep> last_event_{0};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: velk_bench_download URL SHA256 SIZE WORK_DIR\n";
    return 2;
  }
  const std::string url = argv[1], sha = argv[2], work = argv[4];
  const std::uint64_t size = std::stoull(argv[3]);
  velk::Runtime runtime(2);
  TimedPlatform platform(work + "/config", work + "/cache");
  velk::App app(platform, runtime);
  velk::AppConfig config;
  config.server_url = "ws://127.0.0.1:2577/ws";  // plain http from 127.0.0.1 is allowed
  app.manage(std::make_shared<velk::AppState>(work + "/config/config.json", config));

  const long before = resident_kib();
  std::atomic<long> peak{before};
  std::atomic<bool> done{false};
  std::thread sampler([&] {
    while (!done) {
      long now = resident_kib();
      if (now > peak) peak = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  auto t0 = std::chrono::steady_clock::now();
  auto reply = velk::invoke_and_wait(
      app, "download_update",
      {{"fileName", "VELK-bench.dmg"}, {"downloadUrl", url}, {"expectedSha256", sha}, {"expectedSize", size}},
      std::chrono::minutes(10));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  double transfer = std::chrono::duration<double>(platform.last_event() - t0).count();
  done = true;
  sampler.join();
  runtime.stop();
  if (!reply.ok) {
    std::cerr << "download failed: " << reply.error << "\n";
    return 1;
  }
  std::printf(
      "seconds %.3f\ntransfer_seconds %.3f\nrss_before_kib %ld\nrss_peak_kib %ld\nprogress_events %zu\n",
      seconds, transfer, before, peak.load(), platform.events_named("UPDATE_DOWNLOAD_PROGRESS").size());
  return 0;
}
