#pragma once
// What a window does when the process that runs its web content ends. An
// unexpected end (a crash, or going over the memory limit) loads the
// interface again; another one within a minute of the last shows a plain page
// with the reason and a Reload button instead, so that a page that takes its
// process down at once is not loaded over and over. An end the program asked
// for itself needs nothing.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace velk {

enum class WebProcessEnd { Crashed, ExceededMemoryLimit, TerminatedByApi };

enum class WebProcessRecovery {
  None,       // the program ended the process itself
  Reload,     // load the interface again
  ErrorPage,  // show the plain page with the reason and a Reload button
};

// Remembers when the window's web process last ended unexpectedly; the time
// of each end is given by the caller.
class WebProcessEnds {
 public:
  using Clock = std::chrono::steady_clock;
  // Two unexpected ends less than this apart show the plain page.
  static constexpr std::chrono::seconds kRepeatWindow{60};

  WebProcessRecovery on_end(WebProcessEnd reason, Clock::time_point now);

 private:
  std::optional<Clock::time_point> last_unexpected_;
};

// The reason as one fixed word for the log: "crashed",
// "exceeded_memory_limit" or "terminated_by_api".
std::string_view web_process_end_word(WebProcessEnd reason);

// The plain page shown after a repeated end: the reason as a fixed sentence
// and a Reload button that loads reload_address. It runs no script.
std::string web_process_error_page(WebProcessEnd reason, std::string_view reload_address);

}  // namespace velk
