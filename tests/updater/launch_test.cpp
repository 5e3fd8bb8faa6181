// launch_installer: the checks in order, the mode, what is started and the
// end of the application.
#include "updater/launch.hpp"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <future>
#include <thread>

#include "app/commands.hpp"
#include "log/log.hpp"
#include "platform/headless/headless_platform.hpp"
#include "support/test_env.hpp"
#include "updater/download_server.hpp"
#include "updater/silent_install_script.hpp"
#include "updater/stub_tools.hpp"
#include "updater/updater_commands.hpp"

namespace velk::updater {
namespace {

using namespace std::chrono_literals;
using velk::testing::read_file;
using velk::testing::ScopedEnv;
using velk::testing::sha256_hex;
using velk::testing::TempDir;
using velk::testing::write_file;

// Every installer in these tests holds kBody, so the integrity check passes only where the sidecar
// records sha256_hex(kBody).
const std::string kBody = "disk image bytes";
const std::string kBundle = "/Applications/VELK.app";
// Each TestApp reports this executable path, and find_app_bundle walks up from it to kBundle, the
// target the silent script receives.
const std::string kExecutable = kBundle + "/Contents/MacOS/velk-web";

TEST(AppBundle, TheNearestFolderNamedDotApp) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"/Applications/VELK.app/Contents/MacOS/velk-web", "/Applications/VELK.app"},
      {"/a/Outer.app/b/Inner.app/Contents/MacOS/x", "/a/Outer.app/b/Inner.app"},
      {"/a/VELK.app", "/a/VELK.app"},
      {"/usr/local/bin/velk-web", std::nullopt},
      {"/a/.app/Contents/MacOS/x", std::nullopt},
      {"/a/VELK.APP/Contents/MacOS/x", std::nullopt},
      {"/a/VELK.app.bak/x", std::nullopt},
      {"relative/VELK.app/x", "relative/VELK.app"},
      {"", std::nullopt},
  };
  for (const auto& [exe, bundle] : cases) {
    auto found = find_app_bundle(exe);
    // The found path becomes a string so that a result and an expected nullopt compare in one
    // EXPECT, with the input path streamed for context.
    EXPECT_EQ(found ? std::optional<std::string>(found->string()) : std::nullopt, bundle) << exe;
  }
}

// Each test gets a fresh temporary root, holding the config and cache folders, and a two-thread
// runtime that TearDown stops before the members are destroyed.
class Launch : public ::testing::Test {
 protected:
  // An application whose configuration file holds silent_update (or not).
  struct TestApp {
    // The platform is declared before app because members are built in declaration order and app
    // is constructed from this platform.
    HeadlessPlatform platform;
    App app;
    TestApp(Launch& t, std::optional<bool> configured_silent)
        : platform(t.dir_ / "config", t.dir_ / "cache"), app(platform, t.runtime_) {
      // This maps the three-way setting to JSON, so nullopt writes a literal null and the mode
      // cases cover true, false and null.
      std::string silent = configured_silent ? (*configured_silent ? "true" : "false") : "null";
      write_file(t.dir_ / "config" / "config.json", R"({"server_url":null,"silent_update":)" + silent + "}");
      // The state is registered with a default AppConfig and points at the file just written, so
      // the silent_update value in that file is what separates the cases.
      app.manage(std::make_shared<AppState>(t.dir_ / "config" / "config.json", AppConfig{}));
      // A sleep scale of zero keeps the installer's wait from delaying the test, while sleeps()
      // still records the requested durations that the tests compare.
      platform.set_sleep_scale(0);
      // Process id 4242 reappears as the script's last argument, and kExecutable places the app
      // inside kBundle.
      platform.set_process_id(4242);
      platform.set_executable_path(kExecutable);
    }
  };

  void TearDown() override { runtime_.stop(); }

  // Installers are accepted only from here, the updates subfolder of the platform cache directory.
  std::filesystem::path updates() const { return dir_ / "cache" / "updates"; }
  // An installer in the updates directory, with its sidecar unless nullopt.
  std::string put_installer(const std::string& name, std::optional<std::string> sidecar) {
    // Every installer holds the same bytes, so only the sidecar decides whether the digest
    // comparison succeeds.
    write_file(updates() / name, kBody);
    if (sidecar) write_file(updates() / (name + ".expected_sha256"), *sidecar);
    return (updates() / name).string();
  }
  // This invokes the command through the app and blocks up to 20 seconds for an outcome that
  // carries handled, ok, value and error.
  InvokeOutcome launch(TestApp& t, Json args) {
    return invoke_and_wait(t.app, "launch_installer", std::move(args), 20s);
  }

  TempDir dir_;
  // Two workers run the command's asynchronous work, while RunsOffTheCallingThread builds its own
  // one-worker runtime instead.
  Runtime runtime_{2};
};

// Every refusal must leave nothing started, slept or exited. Each case is built to pass the checks
// other cases fail and to be stopped by one check only: containment, name validity, name safety,
// existence, sidecar presence, digest match and readability.
TEST_F(Launch, ChecksInOrderAndLeavesTheApplicationRunning) {
  const std::string sha = sha256_hex(kBody);
  std::filesystem::create_directories(updates());
  // This puts a valid installer and sidecar just above updates(), so the ../ cases would pass
  // every later check and fail only on containment.
  write_file(dir_ / "cache" / "VELK.dmg", kBody);
  write_file(dir_ / "cache" / "VELK.dmg.expected_sha256", sha);
  // A directory named like an installer, with a correct sidecar, gets past the existence and
  // sidecar checks and fails only when its bytes are read for the digest.
  std::filesystem::create_directories(updates() / "folder.dmg");
  write_file(updates() / "folder.dmg.expected_sha256", sha);
  const std::string u = updates().string();
  struct Case {
    std::string path;
    std::optional<std::string> sidecar;  // put an installer at path with this sidecar (empty optional: none)
    bool put;
    std::string error;
  };
  // The ../ forms resolve to the verified file above yet are refused, so containment is judged on
  // the normalized path. A bare relative name counts as outside. A trailing slash or a non-UTF-8
  // name is invalid. An empty sidecar fails the integrity check instead of counting as unrecorded.
  const Case cases[] = {
      {(dir_ / "elsewhere" / "VELK.dmg").string(), sha, true,
       "Installer path is outside the updates directory"},
      {u + "/../VELK.dmg", {}, false, "Installer path is outside the updates directory"},
      {u + "/sub/../../VELK.dmg", {}, false, "Installer path is outside the updates directory"},
      {"VELK.dmg", {}, false, "Installer path is outside the updates directory"},
      {u + "/", {}, false, "Invalid installer path"},
      {u + "/\xff.dmg", sha, true, "Invalid installer path"},
      {u + "/.hidden.dmg", sha, true, "Rejected unsafe installer file name: .hidden.dmg"},
      {u + "/missing.dmg", {}, false, "Installer file not found — it may have been cleaned up"},
      {u + "/unrecorded.dmg", {}, true, "Installer has no recorded checksum; download it again"},
      {u + "/empty-sidecar.dmg", "", true, "Installer failed integrity check and was not launched."},
      {u + "/wrong.dmg", sha256_hex("other"), true, "Installer failed integrity check and was not launched."},
      {u + "/folder.dmg", {}, false, "Could not read file: Is a directory (os error 21)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    if (c.put) {
      write_file(c.path, kBody);
      if (c.sidecar) write_file(c.path + ".expected_sha256", *c.sidecar);
    }
    // A fresh app per case keeps started, sleeps and exit_status empty at the start, and
    // configured silent mode means a passed check would lead to the script.
    TestApp t(*this, true);
    auto reply = launch(t, {{"installerPath", c.path}, {"silent", true}});
    ASSERT_TRUE(reply.handled);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.error, c.error);
    EXPECT_TRUE(t.platform.started().empty());
    EXPECT_TRUE(t.platform.sleeps().empty());
    EXPECT_EQ(t.platform.exit_status(), std::nullopt);
  }
  // Nothing is deleted by a refusal.
  EXPECT_TRUE(std::filesystem::exists(updates() / "wrong.dmg"));

  // This platform names no cache directory. The call fails on that even though wrong.dmg exists
  // with a bad sidecar, which shows the cache is resolved before the installer is examined.
  HeadlessPlatform no_cache(dir_ / "config", std::nullopt);
  App app(no_cache, runtime_);
  auto reply = invoke_and_wait(app, "launch_installer", {{"installerPath", u + "/wrong.dmg"}});
  EXPECT_EQ(reply.error, "Could not resolve cache dir: the platform names no cache directory");
}

// The mode comes from a boolean silent argument, otherwise from the configured silent_update, and
// counts as window mode when neither is true. Silent mode runs the script only when the executable
// lies inside a .app bundle. Without one it runs open on the image, but the logged mode stays
// silent and no wait happens.
TEST_F(Launch, ModeDecidesWhatStartsAndTheWait) {
  const std::string sha = sha256_hex(kBody);
  // The sidecar is written in upper case with a trailing newline, so every successful case also
  // shows that the comparison ignores case and surrounding whitespace.
  std::string upper = sha;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    const char* what;
    Json silent;  // the argument; a discarded value leaves it out
    std::optional<bool> configured;
    bool in_bundle;
    bool script;  // sh runs the script; otherwise open runs on the image
    const char* mode;
  };
  // A discarded value marks a case that omits the silent key, unlike an explicit null, which the
  // command treats as absent.
  const Json absent = Json::value_t::discarded;
  const Case cases[] = {
      {"configured silent", absent, true, true, true, "silent"},
      {"null means absent", nullptr, true, true, true, "silent"},
      {"asked silent", true, false, true, true, "silent"},
      {"asked window mode although configured silent", false, true, true, false, "gui"},
      {"configured window mode", absent, false, true, false, "gui"},
      {"nothing configured", absent, std::nullopt, true, false, "gui"},
      {"silent without a bundle", true, true, false, false, "silent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The same name is rewritten for each case, so the log line and the script arguments always
    // name VELK-3.3.0.dmg.
    const std::string path = put_installer("VELK-3.3.0.dmg", upper + "\n");
    TestApp t(*this, c.configured);
    if (!c.in_bundle) t.platform.set_executable_path(std::filesystem::path("/usr/local/bin/velk-web"));
    // The extra client_id key does not disturb the call.
    Json args = {{"installerPath", path}, {"client_id", "x"}};
    if (!c.silent.is_discarded()) args["silent"] = c.silent;
    log::Capture cap;
    auto reply = launch(t, args);
    ASSERT_TRUE(reply.ok) << reply.error;
    EXPECT_TRUE(reply.value.is_null());
    // Exactly one log line must name the installer by file name together with the chosen mode.
    EXPECT_EQ(
        cap.with_message(std::string("[updater] Launching installer VELK-3.3.0.dmg (mode: ") + c.mode + ")")
            .size(),
        1u);
    auto started = t.platform.started();
    ASSERT_EQ(started.size(), 1u);
    if (c.script) {
      EXPECT_EQ(started[0].program, "sh");
      // The arguments are the script text, then velk-updater as $0, followed by the image path,
      // the bundle, the log in updates() and the pid 4242 from TestApp.
      EXPECT_EQ(started[0].args,
                (std::vector<std::string>{"-c", std::string(kSilentInstallScript), "velk-updater", path,
                                          kBundle, (updates() / "silent_install.log").string(), "4242"}));
    } else {
      EXPECT_EQ(started[0].program, "open");
      EXPECT_EQ(started[0].args, std::vector<std::string>{path});
    }
    // The wait belongs to window mode, not to the opener.
    EXPECT_EQ(t.platform.sleeps(), std::string(c.mode) == "gui"
                                       ? std::vector<std::chrono::milliseconds>{500ms}
                                       : std::vector<std::chrono::milliseconds>{});
    // Every successful launch ends the application with status 0, whatever program was started.
    EXPECT_EQ(t.platform.exit_status(), 0);
  }
}

// The only worker is blocked on a future. If the command finished on the invoking thread, the
// Recorder would already hold an answer when invoke_handler returns.
TEST_F(Launch, RunsOffTheCallingThread) {
  // The digest of a large installer must not hold up the window's thread,
  // which is the thread that delivers the call.
  struct Recorder : Responder {
    // Resolve and reject fill the same promise, resolve with the dumped JSON and reject with the
    // message, so the test waits for either.
    std::promise<std::string> answer;
    void on_resolve(Json v) override { answer.set_value(v.dump()); }
    void on_reject(std::string e) override { answer.set_value(e); }
  };
  Runtime one_worker(1);
  HeadlessPlatform platform(dir_ / "config", dir_ / "cache");
  App app(platform, one_worker);
  platform.set_sleep_scale(0);
  const std::string path = put_installer("VELK.dmg", sha256_hex(kBody));
  std::promise<void> release;
  // This keeps the single worker busy until release is set, so the launch work queued behind it
  // cannot run before then.
  one_worker.spawn([](std::shared_future<void> go) -> boost::asio::awaitable<void> {
    go.wait();  // the worker is busy until the test lets it go
    co_return;
  }(release.get_future().share()));
  auto reply = std::make_shared<Recorder>();
  auto answer = reply->answer.get_future();
  // The handler must accept the call, and the answer arrives later through the Recorder.
  ASSERT_TRUE(
      invoke_handler(app, Invocation{"launch_installer", {{"installerPath", path}}, "main", "", reply}));
  EXPECT_FALSE(reply->answered()) << "answered on the calling thread";
  release.set_value();
  ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
  // The resolved value dumps as null, matching the null value the other tests receive.
  EXPECT_EQ(answer.get(), "null");
  EXPECT_EQ(platform.exit_status(), 0);
  one_worker.stop();
}

// With PATH naming an empty folder, starting sh or open fails with ENOENT. The error names which
// program failed, and nothing sleeps or exits.
TEST_F(Launch, AProgramThatCannotStartIsReported) {
  TempDir empty;
  ScopedEnv path("PATH", empty.path().string());
  struct Case {
    bool silent;
    std::string error;
  };
  const Case cases[] = {
      {true, "Could not launch silent updater: No such file or directory (os error 2)"},
      {false, "Could not open disk image: No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    const std::string installer = put_installer("VELK.dmg", sha256_hex(kBody));
    TestApp t(*this, false);
    // Process starting is switched on so the platform really spawns the program through PATH and
    // can fail.
    t.platform.set_start_processes(true);
    auto reply = launch(t, {{"installerPath", installer}, {"silent", c.silent}});
    EXPECT_EQ(reply.error, c.error);
    EXPECT_TRUE(t.platform.sleeps().empty());
    EXPECT_EQ(t.platform.exit_status(), std::nullopt);
  }
}

// The real script runs against the stub tools after the launch. The recorded pid belongs to a
// process that has already been reaped, so the script's wait for the application ends at once and
// the full install runs.
TEST_F(Launch, SilentInstallRunsTheScriptAfterTheApplicationEnded) {
  velk::testing::StubTools stubs;
  ScopedEnv env("PATH", stubs.path_variable());
  // VELK_STUB_IMAGE_APP makes the stub find report Velk.app in the mounted image, so the copy with
  // ditto is taken.
  env.set("VELK_STUB_CALLS", stubs.calls_file().string()).set("VELK_STUB_IMAGE_APP", std::string("1"));
  const std::string installer = put_installer("VELK.dmg", sha256_hex(kBody));
  TestApp t(*this, true);
  t.platform.set_start_processes(true);
  // The application's process id: one that has already ended.
  pid_t ended = 0;
  char true_cmd[] = "/bin/true";
  char* argv[] = {true_cmd, nullptr};
  // Spawning /bin/true and then reaping it yields a process id known to have ended.
  ASSERT_EQ(posix_spawn(&ended, "/bin/true", nullptr, nullptr, argv, nullptr), 0);
  ::waitpid(ended, nullptr, 0);
  t.platform.set_process_id(static_cast<std::uint32_t>(ended));
  // The bundle sits under the temporary root, so the ditto target and the final open point there.
  const auto bundle = dir_ / "Applications" / "VELK.app";
  t.platform.set_executable_path(bundle / "Contents" / "MacOS" / "velk-web");

  auto reply = launch(t, {{"installerPath", installer}});
  ASSERT_TRUE(reply.ok) << reply.error;
  EXPECT_EQ(t.platform.exit_status(), 0);
  // The script keeps running after the command replies, so the test polls up to 10 seconds for
  // open, which is the last call it makes.
  auto until = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < until &&
         (stubs.calls().empty() || !stubs.calls().back().starts_with("open ")))
    std::this_thread::sleep_for(20ms);
  auto calls = stubs.calls();
  // The five calls are attach, find, ditto, detach and open. Indexes 1 and 3 are not compared
  // here.
  ASSERT_EQ(calls.size(), 5u);
  const std::string attach = "hdiutil attach -nobrowse -quiet -mountpoint ";
  ASSERT_TRUE(calls[0].starts_with(attach));
  // The script chooses the mount folder, so its name is read from the attach line up to the next
  // space, and the folder is then removed.
  const std::string mnt = calls[0].substr(attach.size(), calls[0].find(' ', attach.size()) - attach.size());
  std::filesystem::remove_all(mnt);
  EXPECT_EQ(calls[0], attach + mnt + " " + installer);
  EXPECT_EQ(calls[2], "ditto " + mnt + "/Velk.app " + bundle.string());
  EXPECT_EQ(calls[4], "open " + bundle.string());
  // The script appends the tools' output to silent_install.log in updates(), including the open
  // stub's line for the bundle.
  EXPECT_NE(read_file(updates() / "silent_install.log").find("open out: opened " + bundle.string()),
            std::string::npos);
}

}  // namespace
}  // namespace velk::updater
