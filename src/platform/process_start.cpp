/*
 * Starts a program through posix_spawnp without waiting for it. A scoped setup object owns the
 * spawn attributes and file actions and frees them on every return path. The child gets an empty
 * signal mask, SIGPIPE at its default action and only descriptors 0 to 2, and a detached thread
 * reaps it.
 */
#include "platform/process_start.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

#include "app/sys.hpp"

extern char** environ;

namespace velk {
namespace {

// Frees the spawn attributes and file actions however the start ends.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

StartOutcome start_detached_process(const std::string& program, const std::vector<std::string>& args) {
  // An empty name is reported as ENOENT, the error a missing program gives.
  if (program.empty()) return {false, os_error_text(ENOENT)};
  SpawnSetup setup;
  // Sockets, the display connection and log files stay with this process.
  if (int rc = posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3); rc != 0)
    return {false, os_error_text(rc)};
  // Without these the child would inherit this process's blocked signals and, if SIGPIPE is
  // ignored here, an ignored SIGPIPE.
  sigset_t empty, defaults;
  sigemptyset(&empty);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&setup.attr, &empty);
  posix_spawnattr_setsigdefault(&setup.attr, &defaults);
  posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), environ);
  if (rc != 0) return {false, os_error_text(rc)};
  // The thread waits for this pid only and retries after EINTR, so the exit status is collected
  // and no zombie remains.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

}  // namespace velk
