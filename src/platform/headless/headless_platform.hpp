#pragma once
// A platform without a window: the program's event loop waits until exit is
// requested, events and notifications are recorded. Tests use it to invoke
// commands and capture what the program emits.
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/platform.hpp"

namespace velk {

class HeadlessPlatform : public Platform {
 public:
  struct Event {
    std::string name;
    Json payload;
  };
  struct Started {
    std::string program;
    std::vector<std::string> args;
  };
  struct Message {
    std::string title;
    std::string text;
    MessageKind kind;
    bool confirm;
  };

  // config_dir: the application configuration directory to report; nullopt
  // makes config_dir() fail (as a platform without one would).
  explicit HeadlessPlatform(std::optional<std::filesystem::path> config_dir,
                            std::optional<std::filesystem::path> cache_dir = std::nullopt);

  std::optional<std::filesystem::path> config_dir() override;
  std::optional<std::filesystem::path> cache_dir() override;
  bool show_window(std::string_view label) override;
  EmitResult emit_event(std::string_view name, const Json& payload) override;
  int run(App& app, std::function<void()> setup) override;
  void exit(int status) override;
  void restart() override;
  bool notify(std::string_view title, std::string_view body) override;
  void message_box(std::string_view title, std::string_view text, MessageKind kind, bool confirm,
                   std::function<void(bool)> on_answer) override;
  bool open_with_system(std::string_view target) override;
  // Records the theme.
  void set_window_theme(WindowTheme theme) override;
  // Records the start; starts the program for real only after
  // set_start_processes(true).
  StartOutcome start_process(const std::string& program, const std::vector<std::string>& args) override;
  std::uint32_t process_id() override;
  std::optional<std::filesystem::path> executable_path() override;
  // Records the delay and sleeps it multiplied by the sleep scale (1 unless
  // a test sets another).
  void sleep_for(std::chrono::milliseconds delay) override;

  // --- inspection for tests -------------------------------------------------
  std::vector<Event> events() const;
  std::vector<Event> events_named(std::string_view name) const;
  // Waits until at least count events of this name were emitted.
  bool wait_for_events(std::string_view name, size_t count, std::chrono::milliseconds timeout) const;
  std::vector<std::string> shown_windows() const;
  std::vector<Message> messages() const;
  std::vector<std::pair<std::string, std::string>> notifications() const;
  std::vector<std::string> opened() const;
  std::vector<WindowTheme> window_themes() const;
  int restart_requests() const;
  void set_confirm_answer(bool ok);
  std::vector<Started> started() const;
  std::vector<std::chrono::milliseconds> sleeps() const;
  // The status exit() was called with; nullopt when it was not called.
  std::optional<int> exit_status() const;
  void set_start_processes(bool really);
  void set_sleep_scale(double scale);
  // Stand-ins for the process id and the executable's path.
  void set_process_id(std::uint32_t pid);
  void set_executable_path(std::optional<std::filesystem::path> path);

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::optional<std::filesystem::path> config_dir_;
  std::optional<std::filesystem::path> cache_dir_;
  std::vector<Event> events_;
  std::vector<std::string> shown_;
  std::vector<Message> messages_;
  std::vector<std::pair<std::string, std::string>> notifications_;
  std::vector<std::string> opened_;
  std::vector<WindowTheme> window_themes_;
  int restarts_ = 0;
  bool confirm_answer_ = true;
  std::vector<Started> started_;
  std::vector<std::chrono::milliseconds> sleeps_;
  bool start_processes_ = false;
  double sleep_scale_ = 1.0;
  std::optional<std::uint32_t> process_id_;
  bool executable_path_set_ = false;
  std::optional<std::filesystem::path> executable_path_;
  bool exit_requested_ = false;
  int exit_status_ = 0;
};

// Invokes a command the way the interface would and waits for its answer.
struct InvokeOutcome {
  bool handled = false;  // false when no handler knew the command
  bool ok = false;       // resolved (true) or rejected (false)
  Json value;            // the resolved value
  std::string text;      // the resolved value as the text the page would get
  std::string error;     // the rejection text
};
InvokeOutcome invoke_and_wait(App& app, std::string command, Json args,
                              std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace velk
