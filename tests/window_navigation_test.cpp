#include <gtest/gtest.h>

#include "platform/window_navigation.hpp"

namespace velk {
namespace {

TEST(WindowNavigation, TheWindowStartsAtTheRouteOfItsStartPage) {
  struct Case {
    const char* page;
    const char* query;
    const char* url;
  };
  const Case cases[] = {
      {"index.html", "", "velk://localhost/"},
      {"index.html", "smoke=1", "velk://localhost/?smoke=1"},
      {"admin/index.html", "", "velk://localhost/admin/"},
      {"login", "bench=1", "velk://localhost/login?bench=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(start_address(c.page, c.query), c.url) << c.page << " " << c.query;
}

}  // namespace
}  // namespace velk
