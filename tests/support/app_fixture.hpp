#pragma once
// An application on the headless platform in a temporary HOME, with its own
// runtime, for tests of set-up and commands.
#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/commands.hpp"
#include "platform/headless/headless_platform.hpp"
#include "support/test_env.hpp"

namespace velk::testing {

class AppFixture : public ::testing::Test {
 protected:
  AppFixture()
      : env_("VELK_SERVER_URL", std::string("ws://127.0.0.1:1/ws")),
        platform_(home_.config_dir()),
        app_(platform_, runtime_) {
    env_.set("PORT", std::nullopt);
  }
  void TearDown() override { runtime_.stop(); }

  std::filesystem::path config_path() const { return home_.config_path(); }
  std::string config_text() const { return read_file(config_path()); }
  void write_config(const std::string& text) { write_file(config_path(), text); }

  // Runs the set-up step as the event loop would.
  void setup(std::optional<AppConfig> early = std::nullopt) { app_setup(app_, std::move(early)); }

  InvokeOutcome invoke(const std::string& command, Json args = Json::object()) {
    return invoke_and_wait(app_, command, std::move(args), std::chrono::seconds(20));
  }

  AppConfig state_config() { return *app_.state()->config.lock_blocking(); }

  TempHome home_;
  ScopedEnv env_;
  Runtime runtime_{2};
  HeadlessPlatform platform_;
  App app_;
};

}  // namespace velk::testing
