/*
 * Decides how a window reacts when its web-content process ends, and builds the fallback page for
 * repeated ends. on_end compares each unexpected end with the previous one. The page is built from
 * fixed sentences and an escaped reload address.
 */
#include "platform/web_process_recovery.hpp"

namespace velk {

WebProcessRecovery WebProcessEnds::on_end(WebProcessEnd reason, Clock::time_point now) {
  // An end the program asked for neither triggers recovery nor updates the remembered time, so it
  // cannot make a later crash look repeated.
  if (reason == WebProcessEnd::TerminatedByApi) return WebProcessRecovery::None;
  // Example: ends at 0 s and 45 s give Reload, then ErrorPage. A third end at 120 s is 75 s after
  // the last and gives Reload again, because the time is updated on every unexpected end.
  const bool again = last_unexpected_ && now - *last_unexpected_ < kRepeatWindow;
  last_unexpected_ = now;
  return again ? WebProcessRecovery::ErrorPage : WebProcessRecovery::Reload;
}

std::string_view web_process_end_word(WebProcessEnd reason) {
  switch (reason) {
    case WebProcessEnd::Crashed: return "crashed";
    case WebProcessEnd::ExceededMemoryLimit: return "exceeded_memory_limit";
    case WebProcessEnd::TerminatedByApi: return "terminated_by_api";
  }
  // Reached only for a value outside the enumeration.
  return "unknown";
}

namespace {

std::string_view reason_sentence(WebProcessEnd reason) {
  switch (reason) {
    case WebProcessEnd::Crashed: return "It crashed.";
    case WebProcessEnd::ExceededMemoryLimit: return "It used more memory than it may.";
    case WebProcessEnd::TerminatedByApi: return "The program ended it.";
  }
  return "";
}

// Text for a double-quoted attribute value.
std::string attribute_text(std::string_view text) {
  std::string out;
  // Escaping &, ", < and > keeps the address from closing the action attribute or adding markup.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string web_process_error_page(WebProcessEnd reason, std::string_view reload_address) {
  // No script may run in it (the policy allows none), and it needs none: the
  // button submits a form that leads to the interface.
  constexpr std::string_view kPolicy = "default-src 'none'; style-src 'unsafe-inline'";
  std::string page =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  page += kPolicy;
  page +=
      "\">"
      "<title>VELK App</title>"
      "<style>"
      ":root{color-scheme:light dark;font-family:sans-serif}"
      "body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center}"
      "main{max-width:32rem;padding:2rem;text-align:center}"
      "button{font:inherit;padding:0.5rem 1.5rem}"
      "</style></head><body><main>"
      "<h1>The window stopped showing the interface</h1>"
      "<p>The process that shows the window's content ended twice within a minute. ";
  page += reason_sentence(reason);
  page +=
      "</p>"
      "<form method=\"get\" action=\"";
  page += attribute_text(reload_address);
  page +=
      "\"><button type=\"submit\" autofocus>Reload</button></form>"
      "</main></body></html>\n";
  return page;
}

}  // namespace velk
