/*
 * Checks three small parts of the updater's download reporting: when the pacing clock says a
 * progress event is due, the JSON keys of a progress payload, and the text that an HTTP status
 * code becomes inside an error message.
 */
#include "updater/download_progress.hpp"

#include <gtest/gtest.h>

#include "updater/http_fetch.hpp"

namespace velk::updater {
namespace {

TEST(ProgressPace, ReportsAtMostOncePer250ms) {
  using std::chrono::milliseconds;
  // Times of the chunks after the body starts at 0, and whether each is due.
  const std::vector<std::pair<int, bool>> chunks = {
      {0, false},   {100, false}, {249, false}, {250, true},   {251, false},
      {499, false}, {500, true},  {1200, true}, {1449, false}, {1450, true},
  };
  std::chrono::steady_clock::time_point t0{}, now = t0;
  ProgressPace pace([&] { return now; });
  pace.start();
  // Each report is due 250 ms after the previous report, not on a fixed grid: after the report at
  // 1200 ms, 1449 is early and 1450 is due.
  for (const auto& [at, due] : chunks) {
    now = t0 + milliseconds(at);
    EXPECT_EQ(pace.due(), due) << at << " ms";
  }
}

TEST(ProgressPace, PayloadKeys) {
  EXPECT_EQ(download_progress("VELK.dmg", 10, 20),
            Json::parse(R"({"file_name":"VELK.dmg","downloaded":10,"total":20})"));
}

TEST(HttpStatus, NamesCodeAndReason) {
  const std::pair<long, const char*> cases[] = {{404, "404 Not Found"},
                                                {500, "500 Internal Server Error"},
                                                {403, "403 Forbidden"},
                                                {499, "499 <unknown status code>"}};
  for (const auto& [code, text] : cases) EXPECT_EQ(describe_status(code), text);
}

}  // namespace
}  // namespace velk::updater
