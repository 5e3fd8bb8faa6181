#pragma once
// Routes the interface's calls on the native side: framework and plug-in
// commands ("plugin:<module>|<command>") are checked against the permission
// table and answered here (dialog, notification, shell, event and the
// application's identity); every other name goes to the application's
// dispatcher, and a name nobody knows is answered with "command <name> not
// found". Calls from pages other than the embedded interface are refused.
// Platforms feed every invocation of a web view through handle().
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "platform/platform.hpp"

namespace velk {

class InterfaceBridge {
 public:
  explicit InterfaceBridge(App& app) : app_(app) {}

  // Answers the invocation through its responder, now or later.
  void handle(Invocation invocation);

  // True when the window registered a listener for this event.
  bool listens(std::string_view window_label, std::string_view event) const;
  // Drops the window's listeners (its page was replaced or it closed).
  void forget_window(std::string_view window_label);

 private:
  void handle_plugin(std::string_view module, std::string_view command, Invocation& inv);
  void event_command(std::string_view command, Invocation& inv);

  App& app_;
  mutable std::mutex mu_;
  struct Listener {
    std::string window;
    std::string event;
    std::uint32_t id;
  };
  std::vector<Listener> listeners_;
  std::uint32_t next_listener_id_ = 1;
};

// Links the shell plug-in and new-window requests may hand to the system's
// browser: http, https, mailto and tel addresses.
bool is_openable_link(std::string_view url);

}  // namespace velk
