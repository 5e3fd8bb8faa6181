/*
 * Checks how app_setup settles the configuration at start-up through AppFixture. setup() runs it
 * against a temporary home, and each test then compares three things: the file on disk
 * (config_text), the state's record (state_config) and the log lines held by log::Capture. The
 * cases are a first start, a file without silent_update, a complete file, a corrupt file, a file
 * that is not UTF-8, an early configuration, no configuration directory, and a folder whose place
 * is taken by a file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "build_config.hpp"
#include "log/log.hpp"
#include "support/app_fixture.hpp"

namespace velk {
namespace {

using testing::AppFixture;

// An equal inode before and after setup shows that the file was not replaced, which equal text
// alone would not prove.
ino_t inode_of(const std::filesystem::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_ino;
}

// The server URL that starts under the fixture settle on. The built-in default takes its place
// only once VELK_SERVER_URL is unset, as the second test shows.
constexpr const char* kLocalUrl = "ws://127.0.0.1:1/ws";

// The exact text a record holding only this URL is written as, so that tests compare whole files
// and not single keys.
std::string pretty_with_url(const std::string& url) {
  AppConfig c;
  c.server_url = url;
  return to_pretty_json(c);
}

class AppSetup : public AppFixture {};

// A first start shows only the main window, writes the default record, stores its path and begins
// from an empty connection status. Each of the four start-up messages must be logged exactly once.
TEST_F(AppSetup, FirstStartCreatesTheDefaultFileAndConnects) {
  log::Capture cap;
  setup();
  EXPECT_EQ(platform_.shown_windows(), std::vector<std::string>{"main"});
  EXPECT_EQ(config_text(), pretty_with_url(kLocalUrl));
  ASSERT_NE(app_.state(), nullptr);
  EXPECT_EQ(app_.state()->config_path, config_path());
  EXPECT_EQ(state_config().server_url, kLocalUrl);
  EXPECT_EQ(*app_.state()->status.lock_blocking(), ServerConnectionStatus{});
  auto path = config_path().string();
  for (const auto& m : {std::string("[App] Running in desktop mode - showing main window"),
                        "[App] Config path: " + path, "[App] Created default config at " + path,
                        std::string("[App] Will attempt connection to server: ") + kLocalUrl})
    EXPECT_EQ(cap.with_message(m).size(), 1u) << m;
}

TEST_F(AppSetup, WithoutServerUrlVariableUsesTheBuiltInDefault) {
  testing::ScopedEnv unset("VELK_SERVER_URL", std::nullopt);
  log::Capture cap;
  setup();
  EXPECT_EQ(config_text(), pretty_with_url(build::kDefaultServerUrl));
  EXPECT_EQ(
      cap.with_message(std::string("[App] Will attempt connection to server: ") + build::kDefaultServerUrl)
          .size(),
      1u);
}

// The file lacks silent_update, so it is rewritten with that key set to null. The rewrite also
// adds attachments_path as null and drops the unknown theme key. The record's five values follow
// AppConfig's field order.
TEST_F(AppSetup, BackfillsSilentUpdateKeepingTheFiveValues) {
  write_config(R"({"server_url": "ws://h/ws", "db_path": "/d", "theme": "dark", "logs_dir": ""})");
  log::Capture cap;
  setup();
  EXPECT_EQ(config_text(),
            "{\n  \"server_url\": \"ws://h/ws\",\n  \"db_path\": \"/d\",\n  \"attachments_path\": null,\n"
            "  \"logs_dir\": \"\",\n  \"silent_update\": null\n}");
  EXPECT_EQ(cap.with_message("[App] Backfilled silent_update key in " + config_path().string()).size(), 1u);
  EXPECT_EQ(state_config(), (AppConfig{"ws://h/ws", "/d", {}, "", {}}));
}

// A file that already has silent_update is left alone, even with an unknown key: the text and the
// inode stay the same, and the extra key is simply absent from the record.
TEST_F(AppSetup, LeavesACompleteFileAlone) {
  std::string text = R"({"server_url":"ws://h/ws","silent_update":true,"extra":1})";
  write_config(text);
  auto inode = inode_of(config_path());
  setup();
  EXPECT_EQ(config_text(), text);
  EXPECT_EQ(inode_of(config_path()), inode);
  EXPECT_EQ(state_config(), (AppConfig{"ws://h/ws", {}, {}, {}, true}));
}

// A duplicate key makes the file corrupt. It is kept byte for byte, the app runs on defaults, and
// get_app_config still fails with the same parse error because it reads the file again.
TEST_F(AppSetup, CorruptFileStaysUntouchedAndTheAppRunsOnDefaults) {
  std::string text = "{\"server_url\": \"ws://h/ws\",\n \"server_url\": 1}";
  write_config(text);
  auto inode = inode_of(config_path());
  log::Capture cap;
  setup();
  EXPECT_EQ(config_text(), text);
  EXPECT_EQ(inode_of(config_path()), inode);
  EXPECT_EQ(state_config().server_url, kLocalUrl);
  auto warn = cap.with_message("[App] Ignoring corrupt config at " + config_path().string() +
                               ": duplicate field `server_url` at line 2 column 13. Falling back to "
                               "defaults without overwriting the file.");
  ASSERT_EQ(warn.size(), 1u);
  EXPECT_EQ(warn[0].level, log::Level::Warn);

  auto reply = invoke("get_app_config");
  ASSERT_TRUE(reply.handled);
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.error, "duplicate field `server_url` at line 2 column 13");
}

// Unlike a corrupt file, a file that is not valid UTF-8 is overwritten with the default record,
// and its silent_update true is lost.
TEST_F(AppSetup, UnreadableFileIsReplacedByTheSettledRecord) {
  write_config("{\"db_path\": \"\xFF\", \"silent_update\": true}");
  log::Capture cap;
  setup();
  EXPECT_EQ(config_text(), pretty_with_url(kLocalUrl));
  EXPECT_EQ(cap.with_message("[App] Could not read config at " + config_path().string() +
                             ": stream did not contain valid UTF-8. Falling back to defaults.")
                .size(),
            1u);
}

// The early record wins over the file's server_url. Because that record has no URL, the
// login-screen message is logged and no connection to the file's URL is announced.
TEST_F(AppSetup, UsesTheEarlyConfigurationAsTheRecord) {
  write_config(R"({"server_url": "ws://file/ws"})");
  AppConfig early{std::nullopt, "/db", {}, {}, false};
  log::Capture cap;
  setup(early);
  // The early record is kept; the file lacked silent_update and is rewritten with it.
  EXPECT_EQ(state_config(), early);
  EXPECT_EQ(config_text(), to_pretty_json(early));
  EXPECT_EQ(
      cap.with_message("[App] No server URL configured. User will enter it on the login screen.").size(), 1u);
  EXPECT_TRUE(cap.with_message("[App] Will attempt connection to server: ws://file/ws").empty());
}

TEST_F(AppSetup, StopsWithoutAConfigurationDirectory) {
  HeadlessPlatform no_dirs(std::nullopt);
  App app(no_dirs, runtime_);
  ::testing::internal::CaptureStderr();
  // Without a configuration directory, run returns 1 after the message on stderr, and no state is
  // created.
  int status = no_dirs.run(app, [&] { app_setup(app, std::nullopt); });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "failed to get config dir\n");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(app.state(), nullptr);
}

// A folder blocked by a file makes every write fail. Start-up still completes, no failure is
// logged, and no default file is reported as created.
TEST_F(AppSetup, WriteFailuresLeaveTheAppRunning) {
  // The configuration folder's place is taken by a file: nothing can be written.
  testing::write_file(home_.config_dir(), "not a folder");
  log::Capture cap;
  setup();
  ASSERT_NE(app_.state(), nullptr);
  EXPECT_EQ(state_config().server_url, kLocalUrl);
  // Failures of these writes are ignored without a message.
  for (const auto& r : cap.records())
    EXPECT_EQ(r.message.find("[App] Failed to"), std::string::npos) << r.message;
  EXPECT_TRUE(cap.with_message("[App] Created default config at " + config_path().string()).empty());
}

}  // namespace
}  // namespace velk
