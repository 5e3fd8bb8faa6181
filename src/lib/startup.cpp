// The start-up sequence of the process, from the entry point to the event loop.
#include "lib/startup.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "daily_log.hpp"
#include "lib/app.hpp"
#include "lib/commands.hpp"
#include "lib/dotenv.hpp"
#include "lib/startup_steps.hpp"
#include "lib/sys.hpp"
#include "log/log.hpp"
#include "log/spdlog_bridge.hpp"
#include "log/stream.hpp"
#include "log/time_offset.hpp"
#include "manifest/identity.hpp"
#include "platform/headless/headless_platform.hpp"

namespace velk {
namespace {

// Upper bound on how long start-up waits for queued log lines to reach the file.
constexpr auto kFlushTimeout = std::chrono::seconds(2);
constexpr int kStopStatus = 1;
// A separate status keeps a failed manifest build apart from the other start-up failures, which
// return 1.
constexpr int kManifestFailureStatus = 101;

// Writes to standard error, since it is also used when logging could not be installed.
void fail(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

}  // namespace

// The configured logs_dir wins, then the VELK_LOG_DIR variable, then default_log_dir().
std::filesystem::path resolve_log_dir(const std::optional<AppConfig>& early_config) {
  if (early_config && early_config->logs_dir) return *early_config->logs_dir;
  if (const char* v = std::getenv("VELK_LOG_DIR")) return v;
  return default_log_dir();
}

// Filter, time offset and colour come from the environment. Lines go through a FileWriter worker
// into a daily "velk-YYYY-MM-DD.log" file. spdlog output is forwarded only once installation
// succeeds.
Result<void> install_logging(const std::optional<AppConfig>& early_config) {
  log::StreamOptions options;
  options.filter = log::Filter::from_env();
  options.offset_seconds = log::time_offset_from_env();
  options.colour = log::colour_from_env();

  auto dir = resolve_log_dir(early_config);
  (void)create_dir_all(dir);  // the file open decides

  auto file = DailyLogFile::open(dir, "velk");
  if (!file) return Error{"Failed to open log file: " + file.error()};
  // Shared ownership lets the write lambda keep the daily file open for as long as the writer
  // holds the lambda.
  std::shared_ptr<DailyLogFile> daily = std::move(file).value();
  auto writer = log::FileWriter::start([daily](std::string_view bytes) { return daily->write(bytes); });
  if (!writer) return Error{writer.error()};
  options.file = std::move(writer).value();
  auto installed = log::install(std::move(options));
  if (installed) log::forward_spdlog();
  return installed;
}

// Runs work on a new thread with an 8 MiB stack and blocks until it ends. The pointer to work
// stays valid because the join waits for the thread.
Result<void> run_on_big_stack(const std::function<void()>& work) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, 8 * 1024 * 1024);
  pthread_t thread;
  if (rc == 0) {
    rc = pthread_create(
        &thread, &attr,
        [](void* arg) -> void* {
          (*static_cast<const std::function<void()>*>(arg))();
          return nullptr;
        },
        const_cast<std::function<void()>*>(&work));
  }
  pthread_attr_destroy(&attr);
  // rc carries either the stack-size failure or the thread-creation failure.
  if (rc != 0) return Error{"unable to create thread with 8MiB stack: " + os_error_text(rc)};
  pthread_join(thread, nullptr);
  return {};
}

int run(const PlatformFactory& make_platform) {
  // A closed standard output or socket must not end the process.
  ::signal(SIGPIPE, SIG_IGN);

  // Runs before install_logging, which reads its settings from the environment.
  load_env_file();
  std::optional<AppConfig> early_config = read_early_config();

  if (auto logging = install_logging(early_config); !logging) {
    fail(logging.error());
    return kStopStatus;
  }

  std::unique_ptr<Platform> platform = make_platform();
  if (!platform) {
    fail("error while running application: no platform");
    return kStopStatus;
  }

  bool built = false;
  std::string manifest_error;
  // built and manifest_error are captured by reference, which holds because run_on_big_stack joins
  // before returning.
  auto thread = run_on_big_stack([&] { built = platform->build_manifest(manifest_error); });
  if (!thread) {
    fail(thread.error());
    return kStopStatus;
  }
  if (!built) {
    fail("building the application manifest failed: " + manifest_error);
    // Lets the log lines about the failure reach the file before the process ends.
    log::flush(kFlushTimeout);
    return kManifestFailureStatus;
  }

  App app(*platform, Runtime::shared());
  int status;
  try {
    // The early configuration moves into the setup callback; mutable lets that callback move it on
    // to app_setup.
    status = platform->run(app, [&app, early = std::move(early_config)]() mutable {
      app_setup(app, std::move(early));
    });
  } catch (const std::exception& e) {
    fail(std::string("error while running application: ") + e.what());
    status = kStopStatus;
  }
  // Background tasks (the server client's among them) refer to the
  // application and its platform: end them before either goes away.
  Runtime::shared().stop();
  // Log lines queued during shutdown get up to kFlushTimeout to be written.
  log::flush(kFlushTimeout);
  return status;
}

// ---------------------------------------------------------------------------
// The headless program: no window; the event loop runs until SIGINT or SIGTERM.

namespace {

// The write end is used by the signal handler and the read end by the waiting thread; both stay -1
// until pipe2 succeeds.
int g_signal_pipe[2] = {-1, -1};

// Only writes one byte to the pipe, since write may be called inside a signal handler; the logging
// and exit happen on the reader thread.
extern "C" void on_stop_signal(int) {
  char c = 1;
  [[maybe_unused]] auto n = ::write(g_signal_pipe[1], &c, 1);
}

// Arguments of this process, to start it again.
std::vector<std::string> own_arguments() {
  // The kernel lists the arguments separated by NUL bytes, so each getline with '\0' reads one
  // argument.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  std::string arg;
  while (std::getline(in, arg, '\0')) args.push_back(arg);
  return args;
}

// Headless platform that stops on SIGINT or SIGTERM and restarts by executing its own binary
// again.
class ProcessHeadlessPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;

  int run(App& app, std::function<void()> setup) override {
    // If the pipe cannot be made, no handlers are installed and both signals keep their default
    // action.
    if (::pipe2(g_signal_pipe, O_CLOEXEC) == 0) {
      struct sigaction sa {};
      sa.sa_handler = on_stop_signal;
      sigemptyset(&sa.sa_mask);
      ::sigaction(SIGINT, &sa, nullptr);
      ::sigaction(SIGTERM, &sa, nullptr);
      std::thread([this] {
        char c;
        // Retries only on EINTR; a byte, end of file or any other error all lead to the exit.
        while (::read(g_signal_pipe[0], &c, 1) < 0 && errno == EINTR) {
        }
        log::info(log::target::kApp, "[App] Stop signal received, exiting");
        // Ends the process from this thread without returning through run.
        exit(0);
      }).detach();
    }
    log::info(log::target::kApp,
              "[App] Running headless: this build has no window; stop with Ctrl+C (SIGINT) or SIGTERM");
    return HeadlessPlatform::run(app, std::move(setup));
  }

  // execv replaces the process image with the same arguments and returns only on failure. The log
  // is flushed first because the new image does not keep the queued lines.
  void restart() override {
    HeadlessPlatform::restart();
    log::flush(kFlushTimeout);
    auto args = own_arguments();
    std::vector<char*> argv;
    // The pointers refer into args, which outlives the execv call.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv("/proc/self/exe", argv.data());
    log::error(log::target::kApp, std::string("[App] Restart failed: ") + std::strerror(errno));
  }
};

}  // namespace

// Data and cache folders are HOME/Library/Application Support and HOME/Library/Caches, each
// followed by the identifier.
std::unique_ptr<Platform> make_headless_platform() {
  auto home = home_dir();
  return std::make_unique<ProcessHeadlessPlatform>(
      home / "Library" / "Application Support" / identity::kIdentifier,
      home / "Library" / "Caches" / identity::kIdentifier);
}

}  // namespace velk
