/*
 * Checks that get_updater_info reports a fixed version and platform plus a silentUpdate flag, true
 * only when the configuration file holds the boolean true. The flag is read again at each call,
 * and an app with no managed state reports false.
 */
#include <gtest/gtest.h>

#include "support/app_fixture.hpp"
#include "updater/updater_commands.hpp"

namespace velk {
namespace {

class UpdaterInfo : public testing::AppFixture {
 protected:
  void SetUp() override { setup(); }
};

// One fixture app serves every case while the file is rewritten or removed between calls. Null, a
// missing key, broken JSON, a string "true" and a missing file all give false.
TEST_F(UpdaterInfo, ReportsVersionPlatformAndTheSilentFlagReadAtEachCall) {
  struct Case {
    const char* file;  // nullptr: no file
    bool silent;
  };
  const Case cases[] = {
      {R"({"server_url": "ws://s/ws", "silent_update": true})", true},
      {R"({"server_url": "ws://s/ws", "silent_update": false})", false},
      {R"({"server_url": "ws://s/ws", "silent_update": null})", false},
      {R"({"server_url": "ws://s/ws"})", false},
      {R"({"silent_update": true,)", false},    // broken JSON
      {R"({"silent_update": "true"})", false},  // wrong type
      {nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "(no file)");
    if (c.file) write_config(c.file);
    else std::filesystem::remove(config_path());
    auto reply = invoke("get_updater_info");
    ASSERT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(reply.value,
              Json::parse(std::string(R"({"version":"3.2.8","platform":"darwin","silentUpdate":)") +
                          (c.silent ? "true" : "false") + "}"));
  }
}

// There is no config directory and no managed AppState, yet both configured_silent_update and
// get_updater_info answer with false.
TEST(UpdaterInfoBeforeSetUp, SilentIsFalseWithoutState) {
  Runtime rt(1);
  HeadlessPlatform platform(std::nullopt);
  App app(platform, rt);
  EXPECT_FALSE(configured_silent_update(app));
  auto info = get_updater_info(app);
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info.value()["silentUpdate"], false);
  rt.stop();
}

}  // namespace
}  // namespace velk
