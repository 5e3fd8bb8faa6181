#pragma once
// The application handle: the platform, the runtime and the managed state.
#include <memory>
#include <mutex>

#include "app/app_state.hpp"
#include "platform/platform.hpp"
#include "runtime/runtime.hpp"

namespace velk {

class App {
 public:
  App(Platform& platform, Runtime& runtime) : platform_(platform), runtime_(runtime) {}

  Platform& platform() { return platform_; }
  Runtime& runtime() { return runtime_; }

  // Registers the state once at set-up; later calls are ignored.
  void manage(std::shared_ptr<AppState> state) {
    std::lock_guard lk(mu_);
    if (!state_) state_ = std::move(state);
  }
  // Null before set-up has registered the state.
  std::shared_ptr<AppState> state() const {
    std::lock_guard lk(mu_);
    return state_;
  }

  EmitResult emit(std::string_view event, const Json& payload) {
    if (!is_valid_event_name(event)) return {false, "invalid event name"};
    return platform_.emit_event(event, payload);
  }

 private:
  Platform& platform_;
  Runtime& runtime_;
  mutable std::mutex mu_;
  std::shared_ptr<AppState> state_;
};

}  // namespace velk
