// The headless program: no window; the event loop runs until SIGINT or SIGTERM.
#include "platform/headless/process_platform.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

#include "config/app_config.hpp"
#include "log/log.hpp"
#include "log/stream.hpp"
#include "manifest/identity.hpp"
#include "platform/headless/headless_platform.hpp"

namespace velk {
namespace {

constexpr auto kFlushTimeout = std::chrono::seconds(2);

// Pipe from the signal handler to the watcher thread. write() is one of the few calls allowed
// inside a handler, so the exit itself runs on an ordinary thread.
int g_signal_pipe[2] = {-1, -1};

extern "C" void on_stop_signal(int) {
  char c = 1;
  [[maybe_unused]] auto n = ::write(g_signal_pipe[1], &c, 1);
}

// Arguments of this process, to start it again.
std::vector<std::string> own_arguments() {
  // /proc/self/cmdline holds the arguments, argument zero included, each ended by a NUL byte, so
  // splitting on '\0' gives argv back.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  std::string arg;
  while (std::getline(in, arg, '\0')) args.push_back(arg);
  return args;
}

class ProcessHeadlessPlatform : public HeadlessPlatform {
 public:
  ProcessHeadlessPlatform(std::filesystem::path config_dir, std::filesystem::path cache_dir)
      : HeadlessPlatform(std::move(config_dir), std::move(cache_dir)) {
    // Starts programs for real, where the test platform by default only records them.
    set_start_processes(true);
  }

  int run(App& app, std::function<void()> setup) override {
    // When the pipe cannot be made, no handlers are installed and the loop runs without stopping
    // on signals.
    if (::pipe2(g_signal_pipe, O_CLOEXEC) == 0) {
      struct sigaction sa {};
      sa.sa_handler = on_stop_signal;
      sigemptyset(&sa.sa_mask);
      ::sigaction(SIGINT, &sa, nullptr);
      ::sigaction(SIGTERM, &sa, nullptr);
      std::thread([this] {
        char c;
        // Retries only when a signal interrupts the read; a byte, end of file or any other error
        // all lead to exit(0).
        while (::read(g_signal_pipe[0], &c, 1) < 0 && errno == EINTR) {
        }
        log::info(log::target::kApp, "[App] Stop signal received, exiting");
        exit(0);
      }).detach();
    }
    log::info(log::target::kApp,
              "[App] Running headless: this build has no window; stop with Ctrl+C (SIGINT) or SIGTERM");
    return HeadlessPlatform::run(app, std::move(setup));
  }

  void restart() override {
    // The base records the request before the process image is replaced.
    HeadlessPlatform::restart();
    // Flushes logs with a two-second limit, because execv discards anything not yet written.
    log::flush(kFlushTimeout);
    auto args = own_arguments();
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv("/proc/self/exe", argv.data());
    log::error(log::target::kApp, std::string("[App] Restart failed: ") + std::strerror(errno));
  }
};

}  // namespace

std::unique_ptr<Platform> make_headless_platform() {
  auto home = home_dir();
  return std::make_unique<ProcessHeadlessPlatform>(
      home / "Library" / "Application Support" / identity::kIdentifier,
      home / "Library" / "Caches" / identity::kIdentifier);
}

}  // namespace velk
