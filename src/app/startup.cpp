// The start-up sequence of the process, from the entry point to the event loop.
#include "app/startup.hpp"

#include <pthread.h>
#include <signal.h>

#include <cstdio>

#include "app/app.hpp"
#include "app/commands.hpp"
#include "app/dotenv.hpp"
#include "app/startup_steps.hpp"
#include "app/sys.hpp"
#include "log/daily_log.hpp"
#include "log/log.hpp"
#include "log/spdlog_bridge.hpp"
#include "log/stream.hpp"
#include "log/time_offset.hpp"

namespace velk {
namespace {

// Upper bound on how long the exit paths wait for buffered log lines to reach their outputs.
constexpr auto kFlushTimeout = std::chrono::seconds(2);
constexpr int kStopStatus = 1;
// Kept apart from kStopStatus, so a failed manifest build exits with 101 while every other failure
// handled in run exits with 1.
constexpr int kManifestFailureStatus = 101;

// Writes to standard error rather than the log, because its first caller reports that logging
// itself could not be installed.
void fail(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

}  // namespace

std::filesystem::path resolve_log_dir(const std::optional<AppConfig>& early_config) {
  if (early_config && early_config->logs_dir) return *early_config->logs_dir;
  if (const char* v = std::getenv("VELK_LOG_DIR")) return v;
  return default_log_dir();
}

Result<void> install_logging(const std::optional<AppConfig>& early_config) {
  log::StreamOptions options;
  options.filter = log::Filter::from_env();
  options.offset_seconds = log::time_offset_from_env();
  options.colour = log::colour_from_env();

  auto dir = resolve_log_dir(early_config);
  (void)create_dir_all(dir);  // the file open decides

  auto file = DailyLogFile::open(dir, "velk");
  if (!file) return Error{"Failed to open log file: " + file.error()};
  // The writer's callback holds its own copy of this shared pointer, so the daily file stays open
  // for as long as the writer keeps that callback.
  std::shared_ptr<DailyLogFile> daily = std::move(file).value();
  auto writer = log::FileWriter::start([daily](std::string_view bytes) { return daily->write(bytes); });
  if (!writer) return Error{writer.error()};
  options.file = std::move(writer).value();
  auto installed = log::install(std::move(options));
  // The spdlog forwarding is attached only once the log stream has been installed.
  if (installed) log::forward_spdlog();
  return installed;
}

Result<void> run_on_big_stack(const std::function<void()>& work) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 8 * 1024 * 1024 = 8,388,608 bytes. If setting the size fails, no thread is created and rc
  // carries that error to the message below.
  int rc = pthread_attr_setstacksize(&attr, 8 * 1024 * 1024);
  pthread_t thread;
  if (rc == 0) {
    // The work travels through the thread's void* argument; the const_cast only fits that
    // signature, and the trampoline calls it as const. The join below keeps the caller's function
    // alive until the thread is done with it.
    rc = pthread_create(
        &thread, &attr,
        [](void* arg) -> void* {
          (*static_cast<const std::function<void()>*>(arg))();
          return nullptr;
        },
        const_cast<std::function<void()>*>(&work));
  }
  pthread_attr_destroy(&attr);
  if (rc != 0) return Error{"unable to create thread with 8MiB stack: " + os_error_text(rc)};
  pthread_join(thread, nullptr);
  return {};
}

int run(const PlatformFactory& make_platform) {
  // A closed standard output or socket must not end the process.
  ::signal(SIGPIPE, SIG_IGN);

  // The environment file is loaded before every step below that reads environment variables, among
  // them the log settings, VELK_LOG_DIR and HOME.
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
  // Capturing by reference is sound because run_on_big_stack joins the thread before it returns,
  // and built and manifest_error are read only after that.
  auto thread = run_on_big_stack([&] { built = platform->build_manifest(manifest_error); });
  if (!thread) {
    fail(thread.error());
    return kStopStatus;
  }
  // Logging is installed by now, so this failure is followed by a bounded flush of what has been
  // logged.
  if (!built) {
    fail("building the application manifest failed: " + manifest_error);
    log::flush(kFlushTimeout);
    return kManifestFailureStatus;
  }

  App app(*platform, Runtime::shared());
  int status;
  try {
    // The early configuration is moved into the setup callback, which hands it on to app_setup;
    // mutable lets it be moved out of the capture.
    status = platform->run(
        app, [&app, early = std::move(early_config)]() mutable { app_setup(app, std::move(early)); });
  } catch (const std::exception& e) {
    // An exception escaping the event loop is reported on standard error and becomes status 1, and
    // the shutdown steps below still run.
    fail(std::string("error while running application: ") + e.what());
    status = kStopStatus;
  }
  // Background tasks (the server client's among them) refer to the
  // application and its platform: end them before either goes away.
  Runtime::shared().stop();
  log::flush(kFlushTimeout);
  return status;
}

}  // namespace velk
