// Cost of one logging call while the log file's worker is stalled (a disk
// that does not answer): the caller formats its line, writes it to the
// console and offers it to the full-or-filling file queue, and must never
// wait for the file.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "log/file_queue.hpp"
#include "log/log.hpp"
#include "log/stream.hpp"

using namespace velk;
using Clock = std::chrono::steady_clock;

namespace {

struct Stall {
  std::mutex mu;
  std::condition_variable cv;
  bool released = false;
  Result<size_t> write(std::string_view b) {
    std::unique_lock lk(mu);
    cv.wait(lk, [&] { return released; });
    return b.size();
  }
  void release() {
    std::lock_guard lk(mu);
    released = true;
    cv.notify_all();
  }
};

void report(const char* what, std::vector<double>& ns) {
  std::sort(ns.begin(), ns.end());
  auto at = [&](double q) { return ns[static_cast<size_t>(q * static_cast<double>(ns.size() - 1))]; };
  std::fprintf(stderr, "%-44s calls=%-7zu median=%7.0f ns  p99=%7.0f ns  max=%9.0f ns\n", what, ns.size(),
               at(0.5), at(0.99), ns.back());
}

// Logs `calls` lines with a stalled file writer; returns per-call times of
// the calls made while the queue still had room and of those dropped.
void measure(const char* label, bool to_console, int calls) {
  Stall stall;
  auto started = log::FileWriter::start([&](std::string_view b) { return stall.write(b); });
  if (!started) {
    std::fprintf(stderr, "%s\n", started.error().c_str());
    std::exit(1);
  }
  std::shared_ptr<log::FileWriter> writer = std::move(started).value();
  log::StreamOptions o;
  o.file = writer;
  if (!to_console) o.console = [](std::string_view) {};
  {
    log::ScopedStream stream(std::move(o));
    std::vector<double> queued, dropped;
    queued.reserve(static_cast<size_t>(calls));
    dropped.reserve(static_cast<size_t>(calls));
    std::string message = "[WSClient] Sent command get_bank_payments";
    for (int i = 0; i < calls; ++i) {
      auto before_drops = writer->dropped();
      auto t0 = Clock::now();
      log::info(log::target::kWeb, message, {{"id", std::to_string(i)}, {"year", "2025"}});
      auto t1 = Clock::now();
      double ns = std::chrono::duration<double, std::nano>(t1 - t0).count();
      (writer->dropped() == before_drops ? queued : dropped).push_back(ns);
    }
    std::fprintf(stderr, "%s\n", label);
    report("  line queued for the file", queued);
    if (!dropped.empty()) report("  line dropped for the file (queue full)", dropped);
    std::vector<double> all(queued);
    all.insert(all.end(), dropped.begin(), dropped.end());
    report("  all calls", all);
  }
  stall.release();
  writer->stop();
}

}  // namespace

int main(int argc, char** argv) {
  int calls = argc > 1 ? std::atoi(argv[1]) : 300000;
  // The report goes to standard error; the console lines to standard output
  // (run with it redirected to /dev/null).
  measure("logging call, console to standard output, file worker stalled:", true, calls);
  measure("logging call, no console, file worker stalled:", false, calls);
  return 0;
}
