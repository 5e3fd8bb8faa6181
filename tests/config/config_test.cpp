/*
 * Tests the JSON configuration: parse_app_config turns text into an AppConfig or an error with
 * line and column, to_pretty_json and to_compact_json write all five fields, and helpers locate
 * the config and log paths under HOME, read the early config, resolve the default server URL and
 * replace a file atomically. AppConfig initialisers list server_url, db_path, attachments_path,
 * logs_dir and silent_update in that order, with {} meaning absent.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "build_config.hpp"
#include "config/app_config.hpp"
#include "support/test_env.hpp"

namespace velk {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using testing::TempHome;

TEST(AppConfigReader, ReadsValidFiles) {
  struct Case {
    std::string text;
    AppConfig want;
  };
  // Null reads the same as a missing field, and whitespace around the object is allowed.
  const Case cases[] = {
      {"{}", {}},
      {" \r\n\t{ } \n", {}},
      {R"({"server_url": "wss://a.example/ws", "db_path": null})", {"wss://a.example/ws", {}, {}, {}, {}}},
      {R"({"server_url":"s","db_path":"d","attachments_path":"a","logs_dir":"","silent_update":true})",
       {"s", "d", "a", "", true}},
      {R"({"silent_update": false})", {{}, {}, {}, {}, false}},
      // A null silent_update and a key of the file's own: absent, skipped.
      {R"({"silent_update": null, "theme": {"a": [1, 2.5, -3e2, "x\"]", true, null, {}]}, "n": -0})", {}},
      // Texts are kept unchanged, escapes decoded.
      {R"({"db_path": "  a\"b\\c\/\u00e9\ud83d\ude00\n\t "})",
       {{}, "  a\"b\\c/\xC3\xA9\xF0\x9F\x98\x80\n\t ", {}, {}, {}}},
      {R"({"server\u005furl": "x"})", {"x", {}, {}, {}, {}}},
      // Values of unknown keys are only checked for form.
      {R"({"other": "\udc00", "more": 1e999})", {}},
  };
  for (const auto& c : cases) {
    auto r = parse_app_config(c.text);
    ASSERT_TRUE(r.ok()) << c.text << " -> " << r.error();
    EXPECT_EQ(r.value(), c.want) << c.text;
  }
}

TEST(AppConfigReader, ReportsFaultsWithTheirPosition) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Columns count from 1 and name the last character read when the fault is found: in the first
  // case, after {, the 12-character quoted key, colon, space, "a", comma and space, the repeated
  // key's closing quote is character 32.
  const Case cases[] = {
      {R"({"server_url": "a", "server_url": "b"})", "duplicate field `server_url` at line 1 column 32"},
      {R"({"server_url":null,"server_url":"a"})", "duplicate field `server_url` at line 1 column 31"},
      {"{\n  \"server_url\": \"a\",\n  \"server_url\": \"b\"\n}",
       "duplicate field `server_url` at line 3 column 14"},
      {R"({"db_path": "é", "db_path": 1})", "duplicate field `db_path` at line 1 column 27"},
      {R"({"silent_update": "true"})",
       "invalid type: string \"true\", expected a boolean at line 1 column 24"},
      {R"({"silent_update": 1})", "invalid type: integer `1`, expected a boolean at line 1 column 19"},
      {R"({"silent_update": -0})",
       "invalid type: floating point `-0.0`, expected a boolean at line 1 column 20"},
      {R"({"server_url": 12})", "invalid type: integer `12`, expected a string at line 1 column 17"},
      {R"({"server_url": -7})", "invalid type: integer `-7`, expected a string at line 1 column 17"},
      {R"({"server_url": 2.50})",
       "invalid type: floating point `2.5`, expected a string at line 1 column 19"},
      {R"({"server_url": true})", "invalid type: boolean `true`, expected a string at line 1 column 19"},
      {R"({"db_path": ["a"]})", "invalid type: sequence, expected a string at line 1 column 13"},
      {R"({"db_path": {}})", "invalid type: map, expected a string at line 1 column 13"},
      {"5", "invalid type: integer `5`, expected struct AppConfig at line 1 column 1"},
      {"null", "invalid type: null, expected struct AppConfig at line 1 column 4"},
      {R"("cfg")", "invalid type: string \"cfg\", expected struct AppConfig at line 1 column 5"},
      {"[]", "invalid type: sequence, expected struct AppConfig at line 1 column 1"},
      {"{}\nx", "trailing characters at line 2 column 1"},
      {"{} {}", "trailing characters at line 1 column 4"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {R"({"server_url" "x"})", "expected `:` at line 1 column 15"},
      {R"({"server_url")", "EOF while parsing an object at line 1 column 13"},
      {"{1: 2}", "key must be a string at line 1 column 2"},
      {R"({"server_url": "a",})", "trailing comma at line 1 column 20"},
      {R"({"server_url": "a",)", "EOF while parsing a value at line 1 column 19"},
      {R"({"server_url": "a" "db_path": null})", "expected `,` or `}` at line 1 column 20"},
      {R"({"server_url": x})", "expected value at line 1 column 16"},
      {R"({"x": [1, 2})", "expected `,` or `]` at line 1 column 12"},
      {R"({"x": [1,]})", "expected value at line 1 column 10"},
      {R"({"x": {"a" 1}})", "expected `:` at line 1 column 12"},
      {R"({"x": {"a": 1,}})", "key must be a string at line 1 column 15"},
      {R"({"x": [)", "EOF while parsing a list at line 1 column 7"},
      {R"({"x": [1)", "EOF while parsing a list at line 1 column 8"},
      {R"({"x": tru})", "expected ident at line 1 column 10"},
      {R"({"x": -)", "invalid number at line 1 column 7"},
      {R"({"x": 01})", "invalid number at line 1 column 8"},
      {R"({"x": 1.})", "invalid number at line 1 column 9"},
      {R"({"server_url": -})", "invalid number at line 1 column 17"},
      {R"({"server_url": 1e)", "EOF while parsing a value at line 1 column 17"},
      {R"({"silent_update": 1e999})", "number out of range at line 1 column 23"},
      {R"({"silent_update": nul)", "EOF while parsing a value at line 1 column 21"},
      {R"({"server_url": "abc)", "EOF while parsing a string at line 1 column 19"},
      {R"({"server_url": "a\qb"})", "invalid escape at line 1 column 19"},
      {R"({"server_url": "\u12G4"})", "invalid escape at line 1 column 22"},
      {R"({"server_url": "\ud800"})", "unexpected end of hex escape at line 1 column 22"},
      {R"({"server_url": "\udc00"})", "lone leading surrogate in hex escape at line 1 column 22"},
      {"{\"server_url\": \"a\tb\"}",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 18"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
  };
  // A duplicate counts even after a null first value, -0 is reported as -0.0 and 2.50 as 2.5,
  // empty text gives column 0 because nothing was read, and a leading byte-order mark is refused.
  for (const auto& c : cases) {
    auto r = parse_app_config(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error(), c.error) << c.text;
  }
}

TEST(AppConfigWriters, WriteBothFormsByteForByte) {
  AppConfig only_url;
  only_url.server_url = "wss://velk.example/ws";
  // The pretty form indents by two spaces, writes null for absent fields and has no final newline.
  EXPECT_EQ(to_pretty_json(only_url),
            "{\n"
            "  \"server_url\": \"wss://velk.example/ws\",\n"
            "  \"db_path\": null,\n"
            "  \"attachments_path\": null,\n"
            "  \"logs_dir\": null,\n"
            "  \"silent_update\": null\n"
            "}");
  EXPECT_EQ(
      to_compact_json(only_url),
      R"({"server_url":"wss://velk.example/ws","db_path":null,"attachments_path":null,"logs_dir":null,"silent_update":null})");

  AppConfig full{"s", "d\"q\\b/\xC3\xA9", "\n\t\r\b\f\x01\x1f\x7f", "", false};
  EXPECT_EQ(to_compact_json(full),
            "{\"server_url\":\"s\",\"db_path\":\"d\\\"q\\\\b/\xC3\xA9\","
            "\"attachments_path\":\"\\n\\t\\r\\b\\f\\u0001\\u001f\x7f\",\"logs_dir\":\"\","
            "\"silent_update\":false}");
  EXPECT_EQ(
      to_compact_json(AppConfig{}),
      R"({"server_url":null,"db_path":null,"attachments_path":null,"logs_dir":null,"silent_update":null})");

  // What the writers write, the reader reads back unchanged.
  for (const auto& c : {AppConfig{}, only_url, full, AppConfig{{}, {}, {}, "x", true}}) {
    // Output of either writer parses back to an equal AppConfig, including empty strings and
    // false.
    EXPECT_EQ(parse_app_config(to_pretty_json(c)).value(), c);
    EXPECT_EQ(parse_app_config(to_compact_json(c)).value(), c);
  }
}

TEST(ConfigPaths, FollowHome) {
  TempHome home;
  EXPECT_EQ(home_dir(), home.path());
  EXPECT_EQ(early_config_path(), home.config_path());
  EXPECT_EQ(default_log_dir(), (home.path() / "Library/Logs/com.velk.web/logs").string());
  {
    // Without HOME, paths are built relative to the current directory, starting with ./.
    ScopedEnv unset("HOME", std::nullopt);
    EXPECT_EQ(early_config_path(), "./Library/Application Support/com.velk.web/config.json");
    EXPECT_EQ(default_log_dir(), "./Library/Logs/com.velk.web/logs");
  }
  {
    // A HOME value the code rejects also falls back to the current directory.
    ScopedEnv invalid("HOME", std::string("/tmp/\xFF"));
    EXPECT_EQ(home_dir(), ".");
  }
}

TEST(EarlyConfig, ReadsTheFileOrWarnsOnStandardError) {
  TempHome home;
  auto path = home.config_path().string();

  ::testing::internal::CaptureStderr();
  // A missing file gives nullopt and writes nothing to standard error.
  EXPECT_EQ(read_early_config(), std::nullopt);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  testing::write_file(home.config_path(), R"({"server_url": "wss://x/ws", "logs_dir": ""})");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(read_early_config(), (AppConfig{"wss://x/ws", {}, {}, "", {}}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  testing::write_file(home.config_path(), "{\"server_url\": \"a\",\n\"server_url\": \"b\"}");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(read_early_config(), std::nullopt);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[config] WARNING: ignoring corrupt config at " + path +
                ": duplicate field `server_url` at line 2 column 12\n");

  // Bytes that are not UTF-8 fail before parsing, so the warning says could not read rather than
  // corrupt.
  testing::write_file(home.config_path(), "{\"db_path\": \"\xFF\"}");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(read_early_config(), std::nullopt);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[config] WARNING: could not read config at " + path + ": stream did not contain valid UTF-8\n");

  std::filesystem::remove(home.config_path());
  // A directory at the config path yields the OS error text with its number.
  std::filesystem::create_directory(home.config_path());
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(read_early_config(), std::nullopt);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[config] WARNING: could not read config at " + path + ": Is a directory (os error 21)\n");
}

TEST(DefaultServerUrl, TrimmedVariableOrTheBuiltInDefault) {
  std::string builtin = build::kDefaultServerUrl;
  EXPECT_EQ(builtin.rfind("wss://", 0), 0u);
  EXPECT_TRUE(builtin.ends_with("/ws"));
  struct Case {
    std::optional<std::string> value;
    std::string want;
  };
  // A value that trims to nothing or that the code rejects falls back to the built-in URL; outer
  // whitespace is trimmed, while a space inside the URL is kept.
  const Case cases[] = {
      {std::nullopt, builtin},
      {"", builtin},
      {"  \t \n", builtin},
      {"\xC2\xA0", builtin},
      {"\xFFws://bad", builtin},
      {"  ws://127.0.0.1:2577/ws \t", "ws://127.0.0.1:2577/ws"},
      {"wss://a b/ws", "wss://a b/ws"},
  };
  for (const auto& c : cases) {
    ScopedEnv env("VELK_SERVER_URL", c.value);
    EXPECT_EQ(resolve_default_server_url(), c.want) << c.value.value_or("<unset>");
  }
}

TEST(AtomicWrite, ReplacesWholeAndKeepsPermissions) {
  TempDir dir;
  auto path = dir / "config.json";
  ASSERT_TRUE(write_file_atomically(path, "first").ok());
  EXPECT_EQ(testing::read_file(path), "first");
  ::chmod(path.c_str(), 0600);
  // Replacing the file keeps the 0600 mode set on the earlier one.
  ASSERT_TRUE(write_file_atomically(path, "second, longer").ok());
  EXPECT_EQ(testing::read_file(path), "second, longer");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Nothing but the file is left in the folder.
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);

  // A missing parent directory fails with the OS error text instead of being created.
  auto missing = write_file_atomically(dir / "no/such/config.json", "x");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace velk
