// The silent-install script run for real by sh, with stand-ins for the
// disk-image tools first on PATH.
#include "updater/silent_install_script.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "updater/stub_tools.hpp"

namespace velk::updater {
namespace {

using namespace std::chrono_literals;
using velk::testing::read_file;
using velk::testing::StubTools;
using velk::testing::TempDir;
using velk::testing::write_file;

// This starts argv[0] by absolute path with exactly the given environment and inherits nothing.
// The char pointers point into the string vectors, which live until posix_spawn returns. On a
// spawn failure it returns -1.
pid_t spawn(std::vector<std::string> argv, const std::vector<std::string>& env) {
  std::vector<char*> args, envp;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  // env is const, so a local copy provides the writable buffers that envp needs.
  std::vector<std::string> env_copy = env;
  for (auto& e : env_copy) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), envp.data()) != 0) return -1;
  return pid;
}

// Waits up to the timeout for the process to end; true when it did.
bool wait_for_end(pid_t pid, std::chrono::milliseconds timeout) {
  auto until = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (std::chrono::steady_clock::now() < until) {
    // WNOHANG polls without blocking, and a match here also reaps the child.
    if (::waitpid(pid, &status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// A process id that no longer runs: a child that has ended and been reaped.
pid_t ended_process() {
  // Once it is reaped, this pid no longer belongs to a live child, so the script's wait for it
  // ends at once.
  pid_t pid = spawn({"/bin/true"}, {});
  wait_for_end(pid, 5s);
  return pid;
}

class SilentInstallScript : public ::testing::Test {
 protected:
  // The log's folder is created up front so each case can write the earlier log content there.
  void SetUp() override { std::filesystem::create_directories(log_.parent_path()); }

  // Starts the script as the application would: sh -c with its positional
  // parameters.
  pid_t start(pid_t app_pid, const std::vector<std::string>& flags) {
    // The environment holds only PATH, with the stub tools first, and the calls file. Each flag is
    // set to 1, which the stubs test with -n.
    std::vector<std::string> env = {"PATH=" + stubs_.path_variable(),
                                    "VELK_STUB_CALLS=" + stubs_.calls_file().string()};
    for (const auto& f : flags) env.push_back(f + "=1");
    // The name constant becomes $0, and the image, bundle, log and pid become $1 to $4. They are
    // separate arguments rather than text spliced into the script.
    return spawn({"/bin/sh", "-c", std::string(kSilentInstallScript), std::string(kSilentInstallScriptName),
                  image_.string(), bundle_.string(), log_.string(), std::to_string(app_pid)},
                 env);
  }

  // The calls with the mount folder shown as MNT; removes the folder.
  std::vector<std::string> calls() {
    // This takes the mount folder from the attach line up to the next space. It checks that the
    // folder starts with /tmp/velk-update., still exists and has mode 0700, then removes it and
    // rewrites every occurrence as MNT so the expected calls stay fixed.
    auto lines = stubs_.calls();
    std::string mnt;
    if (!lines.empty()) {
      const std::string attach = "hdiutil attach -nobrowse -quiet -mountpoint ";
      if (lines[0].starts_with(attach))
        mnt = lines[0].substr(attach.size(), lines[0].find(' ', attach.size()) - attach.size());
    }
    if (!mnt.empty()) {
      EXPECT_TRUE(mnt.starts_with("/tmp/velk-update.")) << mnt;
      struct stat st {};
      EXPECT_EQ(::stat(mnt.c_str(), &st), 0) << "the mount folder stays";
      EXPECT_EQ(st.st_mode & 0777, 0700u) << "the mount folder is private";
      std::filesystem::remove_all(mnt);
      // Searching from the start again after each replacement ends, because MNT never contains the
      // folder name.
      for (auto& l : lines)
        for (auto at = l.find(mnt); at != std::string::npos; at = l.find(mnt))
          l.replace(at, mnt.size(), "MNT");
    }
    return lines;
  }

  TempDir dir_;
  StubTools stubs_;
  // Names with spaces, quotes and a command substitution: passed as data,
  // never read as script text.
  std::filesystem::path image_ = dir_ / "VELK 3.3 \"$(touch pwned)\" it's.dmg";
  std::filesystem::path bundle_ = dir_ / "Applications" / "VELK $(touch pwned).app";
  std::filesystem::path log_ = dir_ / "updates" / "silent_install.log";
};

// The script mounts the image, looks for a top-level .app, copies it over the bundle, detaches and
// opens the bundle. A failed mount goes straight to opening the image, and a missing app or a
// failed ditto detaches first and then opens the image. Tool output is appended to the log after
// what was already there.
TEST_F(SilentInstallScript, InstallsOrFallsBackToOpeningTheImage) {
  const std::string img = image_.string(), app = bundle_.string();
  struct Case {
    const char* what;
    std::vector<std::string> flags;
    std::vector<std::string> calls;
    std::vector<std::string> log_lines;  // after the earlier content
  };
  const Case cases[] = {
      {"mount fails",
       {"VELK_STUB_MOUNT_FAILS", "VELK_STUB_IMAGE_APP"},
       {"hdiutil attach -nobrowse -quiet -mountpoint MNT " + img, "open " + img},
       {"hdiutil out: attach", "hdiutil err: attach failed", "open out: opened " + img}},
      {"no bundle in the image",
       {},
       {"hdiutil attach -nobrowse -quiet -mountpoint MNT " + img,
        "find MNT -maxdepth 1 -name *.app -print -quit", "hdiutil detach -quiet MNT", "open " + img},
       {"hdiutil out: attach", "hdiutil out: detach", "open out: opened " + img}},
      {"copy refused",
       {"VELK_STUB_IMAGE_APP", "VELK_STUB_DITTO_FAILS"},
       {"hdiutil attach -nobrowse -quiet -mountpoint MNT " + img,
        "find MNT -maxdepth 1 -name *.app -print -quit", "ditto MNT/Velk.app " + app,
        "hdiutil detach -quiet MNT", "open " + img},
       {"hdiutil out: attach", "ditto err: copying", "hdiutil out: detach", "open out: opened " + img}},
      {"installed",
       {"VELK_STUB_IMAGE_APP"},
       {"hdiutil attach -nobrowse -quiet -mountpoint MNT " + img,
        "find MNT -maxdepth 1 -name *.app -print -quit", "ditto MNT/Velk.app " + app,
        "hdiutil detach -quiet MNT", "open " + app},
       {"hdiutil out: attach", "ditto err: copying", "hdiutil out: detach", "open out: opened " + app}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The calls file and the log are reset for each case, so each case sees only its own calls.
    // The earlier log line must survive the run.
    std::filesystem::remove(stubs_.calls_file());
    write_file(log_, "an earlier install\n");
    pid_t pid = start(ended_process(), c.flags);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(wait_for_end(pid, 10s));
    EXPECT_EQ(calls(), c.calls);
    std::string want = "an earlier install\n";
    for (const auto& l : c.log_lines) want += l + "\n";
    EXPECT_EQ(read_file(log_), want);
  }
  // No pwned file exists in the temporary folder or in the current directory, so the command
  // substitutions in the names never ran.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

// While the sleep process lives, the script must call no tool. Once it is killed and reaped, the
// script proceeds and ends by opening the installed bundle.
TEST_F(SilentInstallScript, WaitsForTheApplicationToEnd) {
  pid_t app = spawn({"/bin/sleep", "30"}, {});
  ASSERT_GT(app, 0);
  pid_t script = start(app, {"VELK_STUB_IMAGE_APP"});
  ASSERT_GT(script, 0);
  // The script has not ended after 700 ms and no calls file exists, which shows it is still
  // waiting.
  EXPECT_FALSE(wait_for_end(script, 700ms));
  EXPECT_FALSE(std::filesystem::exists(stubs_.calls_file())) << "nothing happens while the application runs";
  ::kill(app, SIGKILL);
  // This reaps the killed sleep process so that its pid is gone.
  ASSERT_TRUE(wait_for_end(app, 5s));
  ASSERT_TRUE(wait_for_end(script, 10s));
  auto lines = calls();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "open " + bundle_.string());
}

}  // namespace
}  // namespace velk::updater
