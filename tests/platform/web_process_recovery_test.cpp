/*
 * Tests the pure rules used when a window's web content process ends. WebProcessEnds gets each end
 * with its reason and time, and answers whether to reload the interface, show a plain error page
 * or do nothing. A crash or a memory-limit end counts. When another counted end comes less than a
 * minute after the last one, the error page is chosen instead of a reload. The tests also pin the
 * fixed log word for each reason and the error page's HTML: no script, a strict content policy and
 * an escaped reload address.
 */
#include "platform/web_process_recovery.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velk {
namespace {

using std::chrono::milliseconds;
using Recovery = WebProcessRecovery;
using End = WebProcessEnd;

// One end to feed in, with the recovery it must produce; at is an offset added to a fixed base
// time.
struct Ending {
  End reason;
  milliseconds at;  // since the window opened
  Recovery expected;
};

TEST(WebProcessEnds, ReloadsOnceAMinuteAndShowsThePlainPageForAnotherEndWithinIt) {
  struct Case {
    const char* name;
    std::vector<Ending> ends;
  };
  // The limit is strict: ends at 5000 and 64999 ms are 59999 ms apart and give the error page,
  // while 65000 ms is exactly 60000 ms after the first end and reloads again. In the last case
  // each end is measured from the one before it: 50000 ms after 0, then 50000 ms after that, keep
  // the error page, and 60000 ms after 100000 reloads.
  const Case cases[] = {
      {"a first crash loads the interface again", {{End::Crashed, milliseconds(5'000), Recovery::Reload}}},
      {"a first memory-limit end loads it again",
       {{End::ExceededMemoryLimit, milliseconds(5'000), Recovery::Reload}}},
      {"an end the program asked for needs nothing",
       {{End::TerminatedByApi, milliseconds(5'000), Recovery::None}}},
      {"a second crash within the minute shows the plain page",
       {{End::Crashed, milliseconds(5'000), Recovery::Reload},
        {End::Crashed, milliseconds(64'999), Recovery::ErrorPage}}},
      {"a second crash a minute later loads the interface again",
       {{End::Crashed, milliseconds(5'000), Recovery::Reload},
        {End::Crashed, milliseconds(65'000), Recovery::Reload}}},
      {"the two reasons count together",
       {{End::Crashed, milliseconds(5'000), Recovery::Reload},
        {End::ExceededMemoryLimit, milliseconds(6'000), Recovery::ErrorPage}}},
      {"ends the program asked for are not counted",
       {{End::TerminatedByApi, milliseconds(5'000), Recovery::None},
        {End::Crashed, milliseconds(6'000), Recovery::Reload},
        {End::TerminatedByApi, milliseconds(7'000), Recovery::None},
        {End::Crashed, milliseconds(70'000), Recovery::Reload}}},
      {"the minute runs from the last end, the plain page's own included",
       {{End::Crashed, milliseconds(0), Recovery::Reload},
        {End::Crashed, milliseconds(50'000), Recovery::ErrorPage},
        {End::Crashed, milliseconds(100'000), Recovery::ErrorPage},
        {End::Crashed, milliseconds(160'000), Recovery::Reload}}},
  };
  // The base lies an hour past the clock's zero, so an offset of 0 ms is still a real time point
  // and not the default value.
  const auto opened = WebProcessEnds::Clock::time_point{} + std::chrono::hours(1);
  for (const auto& c : cases) {
    // A new tracker for each case keeps ends from one case out of the next.
    WebProcessEnds ends;
    for (std::size_t i = 0; i < c.ends.size(); ++i) {
      const auto& e = c.ends[i];
      // Ends are fed in order, and the message names the case and the 1-based end that differed.
      EXPECT_EQ(ends.on_end(e.reason, opened + e.at), e.expected) << c.name << ", end " << i + 1;
    }
  }
}

// The log words are pinned exactly, so a renamed enumerator cannot change what the log shows.
TEST(WebProcessEnds, ReasonsAreLoggedAsFixedWords) {
  EXPECT_EQ(web_process_end_word(End::Crashed), "crashed");
  EXPECT_EQ(web_process_end_word(End::ExceededMemoryLimit), "exceeded_memory_limit");
  EXPECT_EQ(web_process_end_word(End::TerminatedByApi), "terminated_by_api");
}

TEST(WebProcessErrorPage, ShowsTheReasonAndAReloadButtonToTheInterfaceWithoutScript) {
  struct Case {
    End reason;
    const char* sentence;
  };
  const Case cases[] = {
      {End::Crashed, "It crashed."},
      {End::ExceededMemoryLimit, "It used more memory than it may."},
  };
  for (const auto& c : cases) {
    // The reload address is given as an argument; the page links back to it with a plain GET form.
    const std::string page = web_process_error_page(c.reason, "velk://localhost/");
    EXPECT_NE(page.find(c.sentence), std::string::npos) << page;
    EXPECT_NE(page.find("<form method=\"get\" action=\"velk://localhost/\">"
                        "<button type=\"submit\" autofocus>Reload</button></form>"),
              std::string::npos)
        << page;
    // The policy allows inline style and nothing else, which matches the page carrying no script.
    EXPECT_NE(page.find("content=\"default-src 'none'; style-src 'unsafe-inline'\""), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
  }
}

TEST(WebProcessErrorPage, TheReloadAddressStaysInsideItsAttribute) {
  // Quotes, angle brackets and ampersands in the address are written as HTML entities inside the
  // action attribute, so the injected text cannot close it or open a script tag.
  const std::string page = web_process_error_page(End::Crashed, "velk://localhost/?a=\"><script>&b");
  EXPECT_NE(page.find("action=\"velk://localhost/?a=&quot;&gt;&lt;script&gt;&amp;b\""), std::string::npos)
      << page;
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

}  // namespace
}  // namespace velk
