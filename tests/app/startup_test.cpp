/*
 * Exercises start-up: reading a .env file, choosing the log directory, running work on a
 * large-stack thread, and the run() entry that builds the manifest, opens the log file, runs
 * set-up and enters the event loop. Each run() test goes through EXPECT_EXIT, so the call happens
 * in a forked child and only its exit code, standard error and the files it leaves are checked.
 * ScriptedPlatform lets a test fail the manifest build or end the child after set-up. The last
 * test launches the built executable and stops it with SIGTERM.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "app/dotenv.hpp"
#include "app/startup.hpp"
#include "app/startup_steps.hpp"
#include "support/app_fixture.hpp"
#include "support/test_env.hpp"

namespace velk {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using testing::TempHome;

using Entries = std::vector<std::pair<std::string, std::string>>;

TEST(EnvFile, ParsesTheUsualForms) {
  // Gives SUB and DOUBLE a variable to expand, while the SINGLE line shows single quotes leave the
  // same reference untouched.
  ScopedEnv env("VELK_TEST_BASE", std::string("/base"));
  const std::string text =
      "# comment\n"
      "\n"
      "PLAIN=value\n"
      "  SPACED = some value   \n"
      "export EXPORTED=1\n"
      "EMPTY=\n"
      "COMMENTED=abc # trailing comment\n"
      "HASH=a#b\n"
      "SINGLE='literal $VELK_TEST_BASE \\n'\n"
      "DOUBLE=\"line\\nnext \\\"q\\\" ${VELK_TEST_BASE}\"\n"
      "MULTI=\"one\n"
      "two\"\n"
      "SUB=$VELK_TEST_BASE/x\n"
      "EARLIER=${PLAIN}-2\n"
      "CRLF=dos\r\n"
      "LONE=cost $ 5\n";
  // Spaces and an export prefix are dropped, a # after a space starts a comment but not inside a
  // word, ${PLAIN} sees the value set earlier in the same text, a trailing carriage return is
  // removed, and a $ not followed by a name stays as is.
  Entries want = {{"PLAIN", "value"},
                  {"SPACED", "some value"},
                  {"EXPORTED", "1"},
                  {"EMPTY", ""},
                  {"COMMENTED", "abc"},
                  {"HASH", "a#b"},
                  {"SINGLE", "literal $VELK_TEST_BASE \\n"},
                  {"DOUBLE", "line\nnext \"q\" /base"},
                  {"MULTI", "one\ntwo"},
                  {"SUB", "/base/x"},
                  {"EARLIER", "value-2"},
                  {"CRLF", "dos"},
                  {"LONE", "cost $ 5"}};
  EXPECT_EQ(parse_env_file(text), want);

  // Loading stops at the first line that does not parse.
  EXPECT_EQ(parse_env_file("A=1\nnot a line\nB=2\n"), (Entries{{"A", "1"}}));
  // An unclosed quote consumes the rest of the text, so not even A is returned; text after a
  // closing quote also rejects the line.
  EXPECT_EQ(parse_env_file("A='open\nB=2\n"), Entries{});
  EXPECT_EQ(parse_env_file("A=\"x\" y\n"), Entries{});
}

TEST(EnvFile, FirstFileUpwardsFillsOnlyUnsetVariables) {
  TempDir root;
  auto deep = root / "a" / "b" / "c";
  std::filesystem::create_directories(deep);
  testing::write_file(root / "a" / ".env", "VELK_TEST_SET=from-file\nVELK_TEST_NEW=new\n");
  testing::write_file(root / ".env", "VELK_TEST_FAR=far\n");
  // The search walks upward and stops at the nearest .env: from a/b/c that is a/.env, never
  // root/.env.
  EXPECT_EQ(find_env_file(deep), root / "a" / ".env");
  EXPECT_EQ(find_env_file(root.path()), root / ".env");

  ScopedEnv env("VELK_TEST_SET", std::string("kept"));
  // NEW and FAR start unset, while SET already holds a value the file must not replace.
  env.set("VELK_TEST_NEW", std::nullopt).set("VELK_TEST_FAR", std::nullopt);
  {
    testing::ScopedCwd cwd(deep);
    load_env_file();
  }
  EXPECT_STREQ(std::getenv("VELK_TEST_SET"), "kept");
  EXPECT_STREQ(std::getenv("VELK_TEST_NEW"), "new");
  EXPECT_EQ(std::getenv("VELK_TEST_FAR"), nullptr);  // only the nearest file is read
}

TEST(LogDirectory, EarlyConfigThenVariableThenDefault) {
  TempHome home;
  ScopedEnv env("VELK_LOG_DIR", std::nullopt);
  auto default_dir = home.path() / "Library/Logs/com.velk.web/logs";
  // With no config and no variable, the default under HOME is used.
  EXPECT_EQ(resolve_log_dir(std::nullopt), default_dir);
  EXPECT_EQ(resolve_log_dir(AppConfig{}), default_dir);
  env.set("VELK_LOG_DIR", std::string("/var/log/velk"));
  EXPECT_EQ(resolve_log_dir(AppConfig{}), "/var/log/velk");
  // The fourth AppConfig field, logs_dir, outranks the variable; an empty logs_dir is still a
  // chosen value and is returned unchanged, as is an empty variable when there is no config.
  EXPECT_EQ(resolve_log_dir(AppConfig{{}, {}, {}, "/from/config", {}}), "/from/config");
  EXPECT_EQ(resolve_log_dir(AppConfig{{}, {}, {}, "", {}}), "");
  env.set("VELK_LOG_DIR", std::string(""));
  EXPECT_EQ(resolve_log_dir(std::nullopt), "");
}

TEST(BigStackThread, RunsTheWorkOnAnEightMebibyteStack) {
  size_t stack = 0;
  bool other_thread = false;
  auto main_id = std::this_thread::get_id();
  // stack and other_thread are read right after the call, so the work must have finished by the
  // time run_on_big_stack returns.
  auto r = run_on_big_stack([&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    other_thread = std::this_thread::get_id() != main_id;
  });
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(other_thread);
  // 8 * 1024 * 1024 = 8,388,608 bytes is the least stack size accepted.
  EXPECT_GE(stack, 8u * 1024 * 1024);
}

// A platform whose manifest build or event loop can be made to fail.
class ScriptedPlatform : public HeadlessPlatform {
 public:
  ScriptedPlatform(std::optional<std::filesystem::path> dir, bool manifest_ok)
      : HeadlessPlatform(std::move(dir)), manifest_ok_(manifest_ok) {}
  bool build_manifest(std::string& error) override {
    if (!manifest_ok_) error = "asset table is empty";
    return manifest_ok_;
  }
  // When the app has a state after set-up, exit(0) ends the child here, so HeadlessPlatform::run
  // is reached, with an empty set-up, only when set-up left none.
  int run(App& app, std::function<void()> setup) override {
    setup();
    if (app.state()) exit(0);  // else set-up has asked to stop
    return HeadlessPlatform::run(app, [] {});
  }

 private:
  bool manifest_ok_;
};

// Start-up installs the process-wide log stream, so each run happens in a
// child process of its own.
class Startup : public ::testing::Test {
 protected:
  // Both are created in the parent before the fork, so the parent can inspect what the child wrote
  // after it exits.
  TempHome home_;
  TempDir cwd_;
};

// A failed manifest build makes run() return 101, with the platform's error text appended to the
// message on standard error.
TEST_F(Startup, ManifestFailureExitsWith101) {
  EXPECT_EXIT(
      {
        testing::ScopedCwd cwd(cwd_.path());
        std::exit(run([&] { return std::make_unique<ScriptedPlatform>(home_.config_dir(), false); }));
      },
      ::testing::ExitedWithCode(101), "building the application manifest failed: asset table is empty");
}

TEST_F(Startup, LogFileThatCannotBeOpenedStopsStartUp) {
  // A plain file named blocker makes blocker/logs impossible to create; the regex escapes the
  // parentheses in the OS error text.
  testing::write_file(cwd_ / "blocker", "x");
  EXPECT_EXIT(
      {
        ::setenv("VELK_LOG_DIR", (cwd_ / "blocker" / "logs").c_str(), 1);
        std::exit(run([&] { return std::make_unique<ScriptedPlatform>(home_.config_dir(), true); }));
      },
      ::testing::ExitedWithCode(1), "Failed to open log file: Not a directory \\(os error 20\\)");
}

TEST_F(Startup, RunsSetUpThenTheEventLoop) {
  auto logs = cwd_ / "logs";
  EXPECT_EXIT(
      {
        testing::ScopedCwd cwd(cwd_.path());
        // The environment file supplies the log directory.
        ::unsetenv("VELK_LOG_DIR");
        testing::write_file(cwd_ / ".env", "VELK_LOG_DIR=" + logs.string() + "\n");
        int status = run([&] { return std::make_unique<ScriptedPlatform>(home_.config_dir(), true); });
        std::fprintf(stderr, "status %d\n", status);
        std::exit(status);
      },
      ::testing::ExitedWithCode(0), "status 0");
  // Back in the parent: the child left the config file and exactly one log file whose name starts
  // with velk-.
  EXPECT_TRUE(std::filesystem::exists(home_.config_path()));
  ASSERT_TRUE(std::filesystem::exists(logs));
  auto files = std::vector<std::filesystem::path>(std::filesystem::directory_iterator(logs), {});
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files[0].filename().string().starts_with("velk-"));
  auto text = testing::read_file(files[0]);
  EXPECT_NE(text.find(" INFO [App] Config path: " + home_.config_path().string() + "\n"), std::string::npos)
      << text;
}

TEST_F(Startup, WithoutConfigDirectoryStopsWithItsMessage) {
  EXPECT_EXIT(
      {
        ::setenv("VELK_LOG_DIR", (cwd_ / "logs").c_str(), 1);
        std::exit(run([&] { return std::make_unique<ScriptedPlatform>(std::nullopt, true); }));
      },
      ::testing::ExitedWithCode(1), "failed to get config dir");
}

// The program itself, headless: it runs until told to stop.
TEST(HeadlessProgram, RunsUntilSigtermAndLogsToConsoleAndFile) {
  // A build with the desktop window also builds the program without it.
  auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  auto exe =
      std::filesystem::exists(dir / "velk-web-headless") ? dir / "velk-web-headless" : dir / "velk-web";
  ASSERT_TRUE(std::filesystem::exists(exe)) << exe;
  TempHome home;
  TempDir work;
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  pid_t pid = ::fork();
  // Child: stdout goes into the pipe and logs go under the work directory; NO_COLOR makes the
  // escape-byte check below meaningful, and _exit(127) runs only if execl fails.
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::chdir(work.path().c_str());
    ::setenv("VELK_SERVER_URL", "ws://127.0.0.1:1/ws", 1);
    ::setenv("VELK_LOG_DIR", (work / "logs").c_str(), 1);
    ::setenv("VELK_TZ", "+05:30", 1);
    ::setenv("NO_COLOR", "1", 1);
    ::execl(exe.c_str(), exe.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(out[1]);
  std::string console;
  char buf[4096];
  // Read until set-up has logged its last line, then stop the program.
  while (console.find("[App] Will attempt connection to server:") == std::string::npos) {
    // EOF or a read error ends the loop early, so a child that dies before logging cannot hang the
    // test.
    ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    console.append(buf, static_cast<size_t>(n));
  }
  ::kill(pid, SIGTERM);
  // After SIGTERM the pipe is drained until EOF, which arrives once the child has exited.
  for (;;) {
    ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    console.append(buf, static_cast<size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // SIGTERM must be handled: the child has to exit normally with 0, not be killed by the signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(console.find(" INFO [App] Running headless"), std::string::npos) << console;
  EXPECT_NE(console.find(" INFO [App] Created default config at " + home.config_path().string() + "\n"),
            std::string::npos)
      << console;
  EXPECT_EQ(console.find('\x1b'), std::string::npos);
  // Every console line starts with a timestamp "dd/mm/yy HH:MM:SS".
  std::istringstream lines(console);
  std::string line;
  // In dd/mm/yy HH:MM:SS the slash is at index 2, the space at 8 and the first colon at 11.
  while (std::getline(lines, line)) {
    ASSERT_GE(line.size(), 24u) << line;
    EXPECT_EQ(line[2], '/') << line;
    EXPECT_EQ(line[8], ' ') << line;
    EXPECT_EQ(line[11], ':') << line;
  }
  auto files = std::vector<std::filesystem::path>(std::filesystem::directory_iterator(work / "logs"), {});
  ASSERT_EQ(files.size(), 1u);
  auto file_text = testing::read_file(files[0]);
  EXPECT_NE(file_text.find("[App] Stop signal received, exiting\n"), std::string::npos) << file_text;
}

}  // namespace
}  // namespace velk
