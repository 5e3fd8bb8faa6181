/*
 * Drives the fourteen commands through the dispatcher with an AppFixture whose setup() has already
 * run. invoke sends a command name with JSON arguments and returns whether it was handled, whether
 * it succeeded, the value, the reply text the page gets, and the error. log::Capture and
 * log::ScopedStream observe records and console lines, and ScopedEnv sets or unsets a variable for
 * one case. The tests cover name matching, argument decoding errors, log_message levels and
 * escaping, and read_file_bytes limits. They also cover environment-driven replies, window themes,
 * and get_app_config and save_app_config on config.json. The last test calls the state commands on
 * an App that never ran setup.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <utility>

#include "app/args.hpp"
#include "build_config.hpp"
#include "log/log.hpp"
#include "log/stream.hpp"
#include "support/app_fixture.hpp"

namespace velk {
namespace {

using testing::AppFixture;

// Every test here starts after a completed setup, so the state, the config file and the connection
// status already exist.
class Commands : public AppFixture {
 protected:
  void SetUp() override { setup(); }
};

// The full list of names the dispatcher must accept; the first test checks that no other spelling
// is accepted.
constexpr const char* kCommandNames[] = {
    "log_message",     "restart_app",      "get_local_ip",
    "get_server_port", "get_updater_info", "launch_installer",
    "get_app_config",  "save_app_config",  "get_server_connection_status",
    "set_server_url",  "get_file_url",     "read_file_bytes",
    "download_update", "set_window_theme"};

// A responder that records whether and how it was answered.
struct Recorder : Responder {
  // Counts resolve and reject calls together, so zero shows the responder was never answered
  // either way.
  std::atomic<int> answers{0};
  void on_resolve(Json) override { ++answers; }
  void on_reject(std::string) override { ++answers; }
};

// Arguments are left empty on purpose, so each known command answers with its result or with an
// argument error.
TEST_F(Commands, DispatcherKnowsExactlyTheFourteenNames) {
  for (const char* name : kCommandNames) {
    auto reply = std::make_shared<Recorder>();
    // Arguments are left out: each command still answers (with its result or
    // an argument error), so nothing is left waiting.
    EXPECT_TRUE(invoke_handler(app_, Invocation{name, Json::object(), "main", "", reply})) << name;
  }
  // Near misses in case, spacing, spelling, separators or prefix are all refused. A refused name
  // never answers its responder.
  for (std::string name : {"", "LOG_MESSAGE", "Log_message", "log_message ", " log_message", "log_messag",
                           "log_messages", "getAppConfig", "get-app-config", "plugin:dialog|message",
                           "restart", "get_server_connection_statu"}) {
    auto reply = std::make_shared<Recorder>();
    EXPECT_FALSE(invoke_handler(app_, Invocation{name, Json::object(), "main", "", reply})) << name;
    EXPECT_EQ(reply->answers.load(), 0) << name;
  }
  // This name is 15 bytes, with a trailing NUL, against the 14 bytes of get_app_config. It must
  // not match, so names are compared as whole strings. A null responder is enough because a
  // refused name is never answered.
  std::string with_nul("get_app_config\0", 15);
  EXPECT_FALSE(invoke_handler(app_, Invocation{with_nul, Json::object(), "main", "", nullptr}));
}

// Only the four lower-case level names select a level. Any other spelling, including WARN, Error,
// trace or an empty string, falls back to info.
TEST_F(Commands, LogMessageSelectsTheLevelExactly) {
  struct Case {
    const char* level;
    log::Level want;
  };
  const Case cases[] = {{"info", log::Level::Info},   {"warn", log::Level::Warn},
                        {"error", log::Level::Error}, {"debug", log::Level::Debug},
                        {"WARN", log::Level::Info},   {"trace", log::Level::Info},
                        {"Error", log::Level::Info},  {"", log::Level::Info}};
  std::vector<std::string> console;
  log::StreamOptions o;  // the default filter "info"
  // Only this test's lines, which the calls below write on this thread: the
  // start-up connection task logs beside them on the runtime's.
  o.console = [&](std::string_view l) {
    if (l.find("[WSClient]") != std::string_view::npos) console.emplace_back(l);
  };
  log::ScopedStream stream(std::move(o));
  // A fresh Capture per case makes the record count cover that one call. client_id is accepted but
  // never becomes a record field.
  for (const auto& c : cases) {
    log::Capture cap;
    std::string text = std::string("[WSClient] message at ") + c.level;
    auto reply = invoke("log_message", {{"level", c.level}, {"message", text}, {"client_id", "abc"}});
    ASSERT_TRUE(reply.ok) << reply.error;
    EXPECT_TRUE(reply.value.is_null());
    auto recs = cap.with_message(text);
    ASSERT_EQ(recs.size(), 1u) << c.level;
    EXPECT_EQ(recs[0].level, c.want) << c.level;
    EXPECT_TRUE(recs[0].fields.empty());
  }
  // Under the default filter a debug message reaches no output.
  ASSERT_EQ(console.size(), std::size(cases) - 1);
  for (const auto& line : console) EXPECT_EQ(line.find("debug"), std::string::npos) << line;
  // Index 1 is the warn case, since the only case missing from the console is the fourth one,
  // debug.
  EXPECT_NE(console[1].find("  WARN [WSClient] message at warn\n"), std::string::npos) << console[1];
}

TEST_F(Commands, LogMessageCutsAndEscapesThePagesText) {
  struct Case {
    std::string message;
    std::string logged;
  };
  // One character over the cut, so the logged text is 2000 w's followed by the note "[cut: 2001
  // characters in all]".
  const std::string long_text(2001, 'w');
  const Case cases[] = {
      {"[WSClient] ok\n12/12/26 00:00:00 ERROR [App] forged",
       "[WSClient] ok\\n12/12/26 00:00:00 ERROR [App] forged"},
      {"[WSClient] \x1b[2J\x1b]0;title\x07 \xc2\x9b", "[WSClient] \\x1b[2J\\x1b]0;title\\x07 \\u009b"},
      {"[WSClient] Überweisung € 12", "[WSClient] Überweisung € 12"},
      {long_text, long_text.substr(0, 2000) + " [cut: 2001 characters in all]"},
  };
  std::vector<std::string> console;
  log::StreamOptions o;
  o.console = [&](std::string_view l) {
    // Only this test's lines: the start-up connection task logs beside them.
    if (l.find("ERROR [WSClient]") != std::string_view::npos || l.find("ERROR www") != std::string_view::npos)
      console.emplace_back(l);
  };
  log::ScopedStream stream(std::move(o));
  for (const auto& c : cases) {
    log::Capture cap;
    auto reply = invoke("log_message", {{"level", "error"}, {"message", c.message}});
    ASSERT_TRUE(reply.ok) << reply.error;
    auto recs = cap.with_message(c.logged);
    ASSERT_EQ(recs.size(), 1u) << c.message;
    EXPECT_EQ(recs[0].level, log::Level::Error);
  }
  // Every case reaches the console exactly once, since all are logged at error, above the default
  // filter.
  ASSERT_EQ(console.size(), std::size(cases));
  for (const auto& line : console) {
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    // The only newline on each console line is its terminator, and no raw escape byte survives.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
  }
}

// Each error names the command and the key as the page spells it, followed by the decoder's
// reason. A null argument object reads as missing keys. A null value for a required text is a type
// error, not a missing key. Snake-case keys such as server_url or file_name are not taken for
// their camelCase forms. For u64, a negative integer is an invalid value while a float or a string
// is an invalid type.
TEST_F(Commands, ArgumentErrorsNameTheCommandAndTheKey) {
  struct Case {
    const char* command;
    Json args;
    std::string error;
  };
  const Case cases[] = {
      {"log_message",
       {{"message", "m"}},
       "invalid args `level` for command `log_message`: command log_message missing required key level"},
      {"log_message",
       {{"level", "info"}, {"message", 5}},
       "invalid args `message` for command `log_message`: invalid type: integer `5`, expected a string"},
      {"log_message", nullptr,
       "invalid args `level` for command `log_message`: command log_message missing required key level"},
      {"log_message",
       {{"level", nullptr}, {"message", "m"}},
       "invalid args `level` for command `log_message`: invalid type: null, expected a string"},
      {"save_app_config",
       {{"serverUrl", 1.5}},
       "invalid args `serverUrl` for command `save_app_config`: invalid type: floating point `1.5`, expected "
       "a string"},
      {"save_app_config",
       {{"silentUpdate", "true"}},
       "invalid args `silentUpdate` for command `save_app_config`: invalid type: string \"true\", expected a "
       "boolean"},
      {"save_app_config",
       {{"server_url", "ws://x/ws"}, {"logsDir", Json::array()}},
       "invalid args `logsDir` for command `save_app_config`: invalid type: sequence, expected a string"},
      {"set_server_url",
       {{"serverUrl", "ws://x/ws"}},
       "invalid args `url` for command `set_server_url`: command set_server_url missing required key url"},
      {"get_file_url",
       {{"file_name", "a.pdf"}},
       "invalid args `fileName` for command `get_file_url`: command get_file_url missing required key "
       "fileName"},
      {"read_file_bytes",
       {{"path", Json::object()}},
       "invalid args `path` for command `read_file_bytes`: invalid type: map, expected a string"},
      {"read_file_bytes",
       {{"path", "/x.xlsx"}, {"maxBytes", "20"}},
       "invalid args `maxBytes` for command `read_file_bytes`: invalid type: string \"20\", expected u64"},
      {"read_file_bytes",
       {{"path", "/x.xlsx"}, {"maxBytes", -1}},
       "invalid args `maxBytes` for command `read_file_bytes`: invalid value: integer `-1`, expected u64"},
      {"launch_installer",
       {{"installerPath", "/x.dmg"}, {"silent", 1}},
       "invalid args `silent` for command `launch_installer`: invalid type: integer `1`, expected a boolean"},
      {"launch_installer", Json::object(),
       "invalid args `installerPath` for command `launch_installer`: command launch_installer missing "
       "required key installerPath"},
      {"download_update",
       {{"fileName", "a.dmg"}, {"downloadUrl", "u"}, {"expectedSha256", "h"}, {"expectedSize", -1}},
       "invalid args `expectedSize` for command `download_update`: invalid value: integer `-1`, expected "
       "u64"},
      {"download_update",
       {{"fileName", "a.dmg"}, {"downloadUrl", "u"}, {"expectedSha256", "h"}, {"expectedSize", 2.0}},
       "invalid args `expectedSize` for command `download_update`: invalid type: floating point `2.0`, "
       "expected u64"},
      {"download_update",
       {{"fileName", "a.dmg"}, {"downloadUrl", "u"}, {"expectedSize", 2}},
       "invalid args `expectedSha256` for command `download_update`: command download_update missing "
       "required key expectedSha256"},
  };
  // Every case must be handled, fail, and carry exactly the listed error text.
  for (const auto& c : cases) {
    auto reply = invoke(c.command, c.args);
    ASSERT_TRUE(reply.handled) << c.command;
    EXPECT_FALSE(reply.ok) << c.command;
    EXPECT_EQ(reply.error, c.error);
  }
}

// The file must be recorded as dropped before read_file_bytes will read it. A null maxBytes sets
// no given limit, a limit equal to the size passes, and one byte less is refused. Sizes in the
// refusal are MB with one decimal, so both 6 and 5 bytes show as 0.0.
TEST_F(Commands, ReadFileBytesHandsTheBytesOverAsAJsonArrayWithinTheGivenLimit) {
  auto file = config_path().parent_path() / "dropped.xlsx";
  // Built with an explicit length of six so the zero byte stays inside the string.
  std::ofstream(file, std::ios::binary) << std::string("PK\x03\x04\x00\xff", 6);
  platform_.dropped_files().record({file.string()});
  struct Case {
    Json args;
    std::string text;  // the reply as the page gets it; empty when refused
    std::string error;
  };
  const Case cases[] = {
      {{{"path", file.string()}}, "[80,75,3,4,0,255]", ""},
      {{{"path", file.string()}, {"maxBytes", nullptr}}, "[80,75,3,4,0,255]", ""},
      {{{"path", file.string()}, {"maxBytes", 6}}, "[80,75,3,4,0,255]", ""},
      {{{"path", file.string()}, {"maxBytes", 5}},
       "",
       "dropped.xlsx is too large (0.0 MB); the limit is 0.0 MB"},
  };
  // The page receives the bytes as a JSON array of numbers, and the parsed value carries the same
  // numbers.
  for (const auto& c : cases) {
    auto reply = invoke("read_file_bytes", c.args);
    ASSERT_TRUE(reply.handled);
    EXPECT_EQ(reply.ok, c.error.empty()) << c.args.dump();
    EXPECT_EQ(reply.text, c.text) << c.args.dump();
    EXPECT_EQ(reply.error, c.error) << c.args.dump();
    if (reply.ok) {
      EXPECT_EQ(reply.value, (Json{80, 75, 3, 4, 0, 255}));
    }
  }
}

// Optional accessors give nullopt for a missing key or a null value, while required ones treat
// null as a type error. unsigned_integer covers the whole u64 range up to 18446744073709551615. A
// string read as an integer fails with the same message form that commands use.
TEST(Args, DecodesPresentAbsentAndNullValues) {
  Json j = {{"a", "x"}, {"n", nullptr}, {"b", false}, {"u", 42}, {"big", 18446744073709551615ull}};
  Args args("cmd", j);
  EXPECT_EQ(args.text("a").value(), "x");
  EXPECT_EQ(args.optional_text("a").value(), "x");
  EXPECT_EQ(args.optional_text("n").value(), std::nullopt);
  EXPECT_EQ(args.optional_text("missing").value(), std::nullopt);
  EXPECT_EQ(args.optional_flag("b").value(), false);
  EXPECT_EQ(args.optional_flag("n").value(), std::nullopt);
  EXPECT_EQ(args.unsigned_integer("u").value(), 42u);
  EXPECT_EQ(args.unsigned_integer("big").value(), 18446744073709551615ull);
  EXPECT_EQ(args.optional_unsigned_integer("u").value(), 42u);
  EXPECT_EQ(args.optional_unsigned_integer("n").value(), std::nullopt);
  EXPECT_EQ(args.optional_unsigned_integer("missing").value(), std::nullopt);
  EXPECT_EQ(args.optional_unsigned_integer("a").error(),
            "invalid args `a` for command `cmd`: invalid type: string \"x\", expected u64");
  EXPECT_EQ(args.text("n").error(),
            "invalid args `n` for command `cmd`: invalid type: null, expected a string");
}

// get_server_port returns PORT exactly as set, blanks and empty text included. It falls back to
// 2577 when PORT is unset or holds a byte that is not valid UTF-8.
TEST_F(Commands, ServerPortComesFromPort) {
  struct Case {
    std::optional<std::string> port;
    std::string want;
  };
  for (const auto& c : {Case{std::nullopt, "2577"}, Case{"", ""}, Case{"8080", "8080"}, Case{" 9 ", " 9 "},
                        Case{"\xFF", "2577"}}) {
    testing::ScopedEnv env("PORT", c.port);
    auto reply = invoke("get_server_port");
    ASSERT_TRUE(reply.ok);
    EXPECT_EQ(reply.value, Json(c.want)) << c.port.value_or("<unset>");
  }
}

TEST_F(Commands, LocalIpIsAnAddressOrLocalhost) {
  auto reply = invoke("get_local_ip");
  ASSERT_TRUE(reply.ok);
  ASSERT_TRUE(reply.value.is_string());
  auto ip = reply.value.get<std::string>();
  unsigned char buf[16];
  // inet_pton returns 1 only when the text parses as an address of that family.
  bool address = ::inet_pton(AF_INET, ip.c_str(), buf) == 1 || ::inet_pton(AF_INET6, ip.c_str(), buf) == 1;
  EXPECT_TRUE(address || ip == "localhost") << ip;
  // The reply must not be the IPv4 loopback address.
  EXPECT_NE(ip, "127.0.0.1");
}

// Only the platform's restart count is checked; what the reply holds is left open.
TEST_F(Commands, RestartAsksThePlatform) {
  auto reply = invoke("restart_app", {{"client_id", "x"}});
  EXPECT_TRUE(reply.handled);
  EXPECT_EQ(platform_.restart_requests(), 1);
}

// Exactly dark, light and system map to the three themes. Other casing, padding, empty text, an
// embedded NUL, non-strings and a missing key are refused with an error naming theme.
TEST_F(Commands, SetWindowThemeTakesOnlyTheThreeThemes) {
  for (const auto& [name, theme] :
       {std::pair{"dark", WindowTheme::Dark}, std::pair{"light", WindowTheme::Light},
        std::pair{"system", WindowTheme::System}}) {
    auto reply = invoke("set_window_theme", {{"theme", name}, {"client_id", "x"}});
    ASSERT_TRUE(reply.ok) << name << ": " << reply.error;
    EXPECT_TRUE(reply.value.is_null()) << name;
    ASSERT_FALSE(platform_.window_themes().empty()) << name;
    EXPECT_EQ(platform_.window_themes().back(), theme) << name;
  }
  // The number of theme requests so far, used below to show that refused calls added none.
  const auto asked = platform_.window_themes().size();
  for (const Json& bad :
       {Json("Dark"), Json(" dark"), Json("dark "), Json(""), Json("auto"), Json(std::string("dark\0", 5)),
        Json(1), Json(true), Json(nullptr), Json::array({"dark"})}) {
    auto reply = invoke("set_window_theme", {{"theme", bad}});
    EXPECT_TRUE(reply.handled) << bad.dump();
    EXPECT_FALSE(reply.ok) << bad.dump();
    EXPECT_NE(reply.error.find("theme"), std::string::npos) << reply.error;
  }
  EXPECT_FALSE(invoke("set_window_theme").ok);
  EXPECT_EQ(platform_.window_themes().size(), asked);  // nothing refused reached the window
}

// get_app_config reads config.json on every call, not the state's record. It returns the five keys
// in the file's order and drops unknown ones. With no file it builds the defaults from a trimmed
// VELK_SERVER_URL without creating the file. Parse errors come back as the reply error.
TEST_F(Commands, GetAppConfigReadsTheFileEveryTime) {
  auto reply = invoke("get_app_config");
  ASSERT_TRUE(reply.ok) << reply.error;
  EXPECT_EQ(
      reply.value,
      Json::parse(
          R"({"server_url":"ws://127.0.0.1:1/ws","db_path":null,"attachments_path":null,"logs_dir":null,"silent_update":null})"));
  // The page gets the keys in the file's order.
  EXPECT_EQ(
      reply.text,
      R"({"server_url":"ws://127.0.0.1:1/ws","db_path":null,"attachments_path":null,"logs_dir":null,"silent_update":null})");

  write_config(R"({"server_url": "ws://other/ws", "silent_update": true, "x": [1]})");
  reply = invoke("get_app_config");
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(reply.value, Json::parse(to_compact_json(AppConfig{"ws://other/ws", {}, {}, {}, true})));
  EXPECT_EQ(reply.text, to_compact_json(AppConfig{"ws://other/ws", {}, {}, {}, true}));

  // No file: the defaults, and no file is created.
  std::filesystem::remove(config_path());
  testing::ScopedEnv env("VELK_SERVER_URL", std::string(" wss://fresh.example/ws "));
  reply = invoke("get_app_config");
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(reply.value["server_url"], "wss://fresh.example/ws");
  EXPECT_TRUE(reply.value["silent_update"].is_null());
  EXPECT_FALSE(std::filesystem::exists(config_path()));

  write_config("{\"server_url\": \"\xC3\"}");
  reply = invoke("get_app_config");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.error, "stream did not contain valid UTF-8");

  // Text after the object fails at column 21, where the x starts.
  write_config("{\"server_url\": \"a\"} x");
  reply = invoke("get_app_config");
  EXPECT_EQ(reply.error, "trailing characters at line 1 column 21");
}

// save_app_config writes all five fields from the arguments rather than merging. Absent or null
// texts become null, and only silent_update is kept from the file when its argument is missing.
// The state's record is updated to match, and the success message carries the pretty JSON.
TEST_F(Commands, SaveAppConfigWritesTheWholeRecord) {
  write_config(to_pretty_json(AppConfig{"ws://a/ws", "/db", "/att", "/logs", true}));
  log::Capture cap;

  // Without silentUpdate the file's value is kept; absent texts become null.
  auto reply =
      invoke("save_app_config", {{"serverUrl", "ws://b/ws"}, {"dbPath", nullptr}, {"client_id", "c1"}});
  ASSERT_TRUE(reply.ok) << reply.error;
  EXPECT_TRUE(reply.value.is_null());
  AppConfig want{"ws://b/ws", {}, {}, {}, true};
  EXPECT_EQ(config_text(), to_pretty_json(want));
  EXPECT_EQ(state_config(), want);
  EXPECT_EQ(cap.with_message("[App] Config saved successfully: " + to_pretty_json(want)).size(), 1u);

  reply = invoke("save_app_config", {{"serverUrl", "ws://b/ws"}, {"silentUpdate", false}, {"logsDir", ""}});
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(config_text(), to_pretty_json(AppConfig{"ws://b/ws", {}, {}, "", false}));

  // Only silentUpdate: the four texts are cleared, and a warning names the keys.
  reply = invoke("save_app_config", {{"silentUpdate", true}, {"server_url", "ignored"}});
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(config_text(), to_pretty_json(AppConfig{{}, {}, {}, {}, true}));
  bool warned = false;
  for (const auto& r : cap.records())
    if (r.level == log::Level::Warn &&
        r.message.find("serverUrl, dbPath, attachmentsPath and logsDir") != std::string::npos)
      warned = true;
  EXPECT_TRUE(warned);

  // A file that does not parse gives no silent_update to keep.
  write_config("{broken");
  reply = invoke("save_app_config", {{"serverUrl", "ws://c/ws"}});
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(config_text(), to_pretty_json(AppConfig{"ws://c/ws", {}, {}, {}, {}}));
}

// Each text here makes get_app_config fail. Saving over it still succeeds, writes the new record
// with silent_update null, and logs one warning ending in exactly the read error. The file is
// readable afterwards.
TEST_F(Commands, SaveAppConfigReplacesAnUnreadableFileAndSaysSo) {
  const std::string replaced = "[App] Replaced the unreadable config at " + config_path().string() + ": ";
  const char* unreadable[] = {
      "{broken",
      "{\"server_url\": \"\xC3\"}",  // not UTF-8
      R"({"server_url": "ws://a/ws", "silent_update": "true"})",
      R"({"server_url": "ws://a/ws", "server_url": "ws://b/ws"})",
  };
  for (const char* text : unreadable) {
    write_config(text);
    auto read = invoke("get_app_config");
    ASSERT_FALSE(read.ok) << text;
    log::Capture cap;
    // What the server page saves: the address alone.
    auto reply = invoke("save_app_config", {{"serverUrl", "ws://c/ws"},
                                            {"dbPath", nullptr},
                                            {"attachmentsPath", nullptr},
                                            {"logsDir", nullptr}});
    ASSERT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(config_text(), to_pretty_json(AppConfig{"ws://c/ws", {}, {}, {}, {}})) << text;
    auto warnings = cap.with_message(replaced + read.error);
    ASSERT_EQ(warnings.size(), 1u) << text;
    EXPECT_EQ(warnings[0].level, log::Level::Warn);
    EXPECT_TRUE(invoke("get_app_config").ok) << "repaired";
  }
  // A readable file is replaced without a warning.
  log::Capture cap;
  auto reply = invoke("save_app_config", {{"serverUrl", "ws://d/ws"}});
  ASSERT_TRUE(reply.ok) << reply.error;
  for (const auto& r : cap.records()) EXPECT_FALSE(r.message.starts_with(replaced)) << r.message;
}

// A missing configuration folder is created on save. A file where the folder belongs, or a folder
// where config.json belongs, fails the save with the system message and error number. The log
// names the failing step, and in the first case the state's record is left as it was.
TEST_F(Commands, SaveAppConfigCreatesTheFolderOrReportsWhyItCannot) {
  std::filesystem::remove_all(home_.config_dir());
  auto reply = invoke("save_app_config", {{"serverUrl", "ws://x/ws"}});
  ASSERT_TRUE(reply.ok) << reply.error;
  EXPECT_EQ(config_text(), to_pretty_json(AppConfig{"ws://x/ws", {}, {}, {}, {}}));

  std::filesystem::remove_all(home_.config_dir());
  testing::write_file(home_.config_dir(), "a file where the folder belongs");
  auto before = state_config();
  log::Capture cap;
  reply = invoke("save_app_config", {{"serverUrl", "ws://y/ws"}});
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.error, "File exists (os error 17)");
  EXPECT_EQ(cap.with_message("[App] Failed to create config directory: File exists (os error 17)").size(),
            1u);
  EXPECT_EQ(state_config(), before);

  std::filesystem::remove(home_.config_dir());
  std::filesystem::create_directories(config_path());  // the file's place is taken by a folder
  reply = invoke("save_app_config", {{"serverUrl", "ws://y/ws"}});
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.error, "Is a directory (os error 21)");
  EXPECT_EQ(cap.with_message("[App] Failed to write config file: Is a directory (os error 21)").size(), 1u);
}

// Twenty-four saves race from separate threads, each with the same text for serverUrl and dbPath.
// Equal fields in the file therefore prove it holds one save's record, not a mix. The file must
// also match the state's record and have no leftover files beside it.
TEST_F(Commands, ConcurrentSavesNeverLeaveAMixedFile) {
  constexpr int kSaves = 24;
  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  for (int i = 0; i < kSaves; ++i)
    threads.emplace_back([&, i] {
      std::string url = "ws://host-" + std::to_string(i) + "/ws";
      auto reply =
          invoke("save_app_config", {{"serverUrl", url}, {"dbPath", url}, {"silentUpdate", i % 2 == 0}});
      if (reply.ok) ++ok;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok.load(), kSaves);
  auto on_file = parse_app_config(config_text());
  ASSERT_TRUE(on_file.ok()) << on_file.error();
  // The file holds one whole record, the last one saved.
  EXPECT_EQ(on_file.value().server_url, on_file.value().db_path);
  EXPECT_EQ(on_file.value(), state_config());
  // Any entry other than config.json would be a leftover from writing.
  int leftovers = 0;
  for (auto& e : std::filesystem::directory_iterator(home_.config_dir()))
    if (e.path().filename() != "config.json") ++leftovers;
  EXPECT_EQ(leftovers, 0);
}

// The reply is the state's status as JSON with connected, url and error, null where a value is
// absent. A change made through the status lock shows on the next call.
TEST_F(Commands, ConnectionStatusIsCopiedFromTheState) {
  auto reply = invoke("get_server_connection_status", {{"client_id", "z"}});
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(reply.value, Json::parse(R"({"connected":false,"url":null,"error":null})"));
  EXPECT_EQ(reply.text, R"({"connected":false,"url":null,"error":null})");
  *app_.state()->status.lock_blocking() = ServerConnectionStatus{true, "ws://s/ws", std::nullopt};
  reply = invoke("get_server_connection_status");
  EXPECT_EQ(reply.value, Json::parse(R"({"connected":true,"url":"ws://s/ws","error":null})"));
  EXPECT_EQ(reply.text, R"({"connected":true,"url":"ws://s/ws","error":null})");
  *app_.state()->status.lock_blocking() = ServerConnectionStatus{false, "ws://s/ws", "Connection refused"};
  reply = invoke("get_server_connection_status");
  EXPECT_EQ(reply.text, R"({"connected":false,"url":"ws://s/ws","error":"Connection refused"})");
}

// On an App whose setup never ran, the three state commands are still handled but fail with a
// fixed error. The one-thread runtime is stopped before the test ends.
TEST(CommandsBeforeSetUp, StateCommandsAnswerWithAnError) {
  Runtime rt(1);
  HeadlessPlatform platform(std::nullopt);
  App app(platform, rt);
  for (const char* name : {"get_app_config", "save_app_config", "get_server_connection_status"}) {
    auto reply = invoke_and_wait(app, name, Json::object());
    EXPECT_TRUE(reply.handled);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.error, "the application state is not set up yet");
  }
  rt.stop();
}

}  // namespace
}  // namespace velk
