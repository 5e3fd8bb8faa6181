/*
 * Each test builds a headless platform, an App on a two-thread runtime and an InterfaceBridge,
 * then sends the bridge one Invocation per call. The Invocation names a command, its arguments,
 * the calling window and the page's origin, and carries a responder. CapturingResponder turns the
 * bridge's resolve or reject into an Outcome through a promise, and call() waits on it. The tests
 * cover refusals by command, window and origin, the application dispatcher, dialogs,
 * notifications, which links the shell may open, per-window event listeners, emitting, and the
 * app's identity strings.
 */
#include <gtest/gtest.h>

#include <future>

#include "app/app.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/interface_bridge.hpp"

namespace velk {
namespace {

// One settled call: ok tells resolve from reject, and only the matching field of value and error
// is filled.
struct Outcome {
  bool ok = false;
  Json value;
  std::string error;
};

// A std::promise can be set only once, so each responder serves a single call, which is why call()
// makes a new one every time.
class CapturingResponder : public Responder {
 public:
  std::promise<Outcome> promise;

 protected:
  void on_resolve(Json value) override { promise.set_value({true, std::move(value), {}}); }
  void on_reject(std::string error) override { promise.set_value({false, nullptr, std::move(error)}); }
};

class Bridge : public ::testing::Test {
 protected:
  // Members are built in declaration order, so runtime_ and platform_ exist before app_ takes them
  // and app_ exists before bridge_; reordering the fields below would hand half-built objects to
  // the constructors.
  Bridge() : platform_(std::nullopt), app_(platform_, runtime_), bridge_(app_) {}

  // Defaults stand for the main window on the embedded origin, so a test changes only the window
  // or origin it wants refused.
  Outcome call(std::string command, Json args = Json::object(), std::string window = "main",
               std::string origin = "velk://localhost") {
    auto responder = std::make_shared<CapturingResponder>();
    auto future = responder->promise.get_future();
    bridge_.handle(
        Invocation{std::move(command), std::move(args), std::move(window), std::move(origin), responder});
    // Waits at most five seconds for the bridge to settle the responder, so a call that is never
    // answered fails the expectation here.
    EXPECT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    return future.get();
  }

  // The runtime is given 2, so the bridge's work can run off the test thread while call() blocks
  // on the future.
  Runtime runtime_{2};
  HeadlessPlatform platform_;
  App app_;
  InterfaceBridge bridge_;
};

TEST_F(Bridge, RefusesCommandsOutsideTheGrantsBeforeRunningThem) {
  auto refused = call("plugin:window|set_title", {{"value", "x"}});
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error.find("not allowed"), std::string::npos) << refused.error;

  // A command the main window may use is still refused from the settings window.
  auto other_window = call("plugin:dialog|message", {{"message", "hi"}}, "settings");
  EXPECT_FALSE(other_window.ok);
  // The same shell command that succeeds later from the embedded origin is refused from a web
  // origin.
  auto remote = call("plugin:shell|open", {{"path", "https://example.com"}}, "main", "https://example.com");
  EXPECT_FALSE(remote.ok);
  // Refused calls must leave no trace on the platform, which shows the grant check runs before the
  // handler.
  EXPECT_TRUE(platform_.messages().empty());
  EXPECT_TRUE(platform_.opened().empty());
}

TEST_F(Bridge, ApplicationCommandsGoToTheDispatcherForTheEmbeddedPagesOnly) {
  auto unknown = call("no_such_command");
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.error, "command no_such_command not found");

  // Application commands are refused to any origin but the embedded one, with the origin quoted in
  // the reason.
  auto remote = call("get_server_port", Json::object(), "main", "https://example.com");
  EXPECT_FALSE(remote.ok);
  EXPECT_EQ(remote.error, "get_server_port not allowed: origin \"https://example.com\" holds no permissions");

  auto local = call("get_server_port");
  EXPECT_TRUE(local.ok) << local.error;
  EXPECT_TRUE(local.value.is_string());
}

TEST_F(Bridge, GrantedButUnimplementedCommandSaysSo) {
  // The command passes the grants but has no handler, which gives a different error from an
  // unknown or refused command.
  auto r = call("plugin:tray|new");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "plugin:tray|new is not available on this platform");
}

TEST_F(Bridge, DialogMessageAnswersWhetherOkWasChosen) {
  // The headless platform answers the next confirmation with Cancel, and an OkCancel message needs
  // that answer.
  platform_.set_confirm_answer(false);
  auto cancelled = call(
      "plugin:dialog|message",
      {{"message", "Delete 3 rows?"}, {"title", "Confirm"}, {"kind", "warning"}, {"buttons", "OkCancel"}});
  EXPECT_EQ(cancelled.value, "Cancel");
  platform_.set_confirm_answer(true);
  auto ok = call("plugin:dialog|message", {{"message", "Saved"}});
  EXPECT_EQ(ok.value, "Ok");
  auto messages = platform_.messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].title, "Confirm");
  EXPECT_EQ(messages[0].kind, MessageKind::Warning);
  EXPECT_TRUE(messages[0].confirm);
  // With no title given, the dialog gets the app's own name as its title.
  EXPECT_EQ(messages[1].title, "VELK App");
  EXPECT_FALSE(messages[1].confirm);

  // A message that is not a string is rejected by argument parsing, naming both the field and the
  // command.
  auto bad = call("plugin:dialog|message", {{"message", 5}});
  EXPECT_NE(bad.error.find("invalid args `message` for command `message`"), std::string::npos) << bad.error;
}

TEST_F(Bridge, NotificationsGoToTheSystem) {
  EXPECT_EQ(call("plugin:notification|is_permission_granted").value, true);
  EXPECT_EQ(call("plugin:notification|request_permission").value, "granted");
  EXPECT_TRUE(call("plugin:notification|notify", {{"title", "Reminder"}, {"body", "PDC due"}}).ok);
  // A notification without a title fails, and it is not counted in the sent list.
  EXPECT_FALSE(call("plugin:notification|notify", {{"body", "no title"}}).ok);
  auto sent = platform_.notifications();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (std::pair<std::string, std::string>{"Reminder", "PDC due"}));
}

TEST_F(Bridge, ShellOpensOnlyWebMailAndPhoneLinks) {
  // The scheme check ignores case, as the upper-case HTTP link shows.
  for (const char* url : {"https://example.com/a", "HTTP://example.com", "mailto:a@b.c", "tel:+971"})
    EXPECT_TRUE(call("plugin:shell|open", {{"path", url}}).ok) << url;
  for (const char* url :
       {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "https://", "smb://host/share"}) {
    auto r = call("plugin:shell|open", {{"path", url}});
    EXPECT_FALSE(r.ok) << url;
  }
  // Only the four accepted links reached the platform.
  EXPECT_EQ(platform_.opened().size(), 4u);
}

TEST_F(Bridge, EventListenersAreKeptPerWindowUntilUnlistened) {
  // listen answers with a listener id, which unlisten must match.
  auto id = call("plugin:event|listen", {{"event", "DATA_CHANGED"}});
  ASSERT_TRUE(id.ok);
  EXPECT_TRUE(bridge_.listens("main", "DATA_CHANGED"));
  EXPECT_FALSE(bridge_.listens("main", "NOTIFICATION"));
  EXPECT_FALSE(call("plugin:event|listen", {{"event", "bad name!"}}).ok);

  // An unlisten with the wrong id succeeds but removes nothing.
  EXPECT_TRUE(
      call("plugin:event|unlisten", {{"event", "DATA_CHANGED"}, {"eventId", id.value.get<int>() + 1}}).ok);
  EXPECT_TRUE(bridge_.listens("main", "DATA_CHANGED"));
  EXPECT_TRUE(call("plugin:event|unlisten", {{"event", "DATA_CHANGED"}, {"eventId", id.value}}).ok);
  EXPECT_FALSE(bridge_.listens("main", "DATA_CHANGED"));

  call("plugin:event|listen", {{"event", "X"}});
  // Forgetting a window drops all of its listeners at once.
  bridge_.forget_window("main");
  EXPECT_FALSE(bridge_.listens("main", "X"));
}

TEST_F(Bridge, EmitFromTheInterfaceReachesTheWindows) {
  EXPECT_TRUE(call("plugin:event|emit", {{"event", "ACTIVITY_REFRESH"}, {"payload", {{"a", 1}}}}).ok);
  // emit_to with a target other than a known window succeeds but delivers nothing, so only the
  // first event is recorded.
  EXPECT_TRUE(call("plugin:event|emit_to", {{"target", "elsewhere"}, {"event", "IGNORED"}}).ok);
  auto events = platform_.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "ACTIVITY_REFRESH");
  EXPECT_EQ(events[0].payload, (Json{{"a", 1}}));
}

TEST_F(Bridge, AppIdentity) {
  EXPECT_EQ(call("plugin:app|version").value, "3.2.8");
  EXPECT_EQ(call("plugin:app|name").value, "velk-web");
  EXPECT_EQ(call("plugin:app|identifier").value, "com.velk.web");
}

}  // namespace
}  // namespace velk
