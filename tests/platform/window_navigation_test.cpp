/*
 * Tests the choices a window makes about addresses. choose_navigation decides whether a URL loads
 * in the window, opens outside the app or is refused. is_interface_address recognises the embedded
 * origin. start_address builds the window's first address from a start page and a query.
 */
#include <gtest/gtest.h>

#include "platform/window_navigation.hpp"

namespace velk {
namespace {

TEST(WindowNavigation, StaysOnTheInterfaceAndSendsOtherPlacesOutside) {
  struct Case {
    const char* url;
    NavigationChoice choice;
  };
  const Case cases[] = {
      {"velk://localhost/", NavigationChoice::Load},
      {"velk://localhost", NavigationChoice::Load},
      {"velk://localhost/dashboard", NavigationChoice::Load},
      {"velk://localhost/login?returnUrl=%2Fdashboard", NavigationChoice::Load},
      {"velk://localhost#top", NavigationChoice::Load},
      {"about:blank", NavigationChoice::Load},
      {"about:srcdoc", NavigationChoice::Load},
      {"blob:velk://localhost/0f8fad5b-d9cb-469f-a165-70867728950e", NavigationChoice::Load},
      {"blob:http://127.0.0.1:8080/0f8fad5b", NavigationChoice::Refuse},
      {"blob:velk://localhost.example.com/0f8fad5b", NavigationChoice::Refuse},
      // Another host, port or user part is another place.
      {"velk://localhost.example.com/", NavigationChoice::Refuse},
      {"velk://localhost:8080/", NavigationChoice::Refuse},
      {"velk://localhost@example.com/", NavigationChoice::Refuse},
      {"velk://other/", NavigationChoice::Refuse},
      {"https://example.com/", NavigationChoice::OpenOutside},
      {"http://127.0.0.1:8080/nav.html", NavigationChoice::OpenOutside},
      {"HTTPS://EXAMPLE.COM/", NavigationChoice::OpenOutside},
      {"mailto:office@example.com", NavigationChoice::OpenOutside},
      {"tel:+15550100", NavigationChoice::OpenOutside},
      {"https://", NavigationChoice::Refuse},
      {"file:///etc/passwd", NavigationChoice::Refuse},
      {"data:text/html,<p>x</p>", NavigationChoice::Refuse},
      {"javascript:alert(1)", NavigationChoice::Refuse},
      {"about:config", NavigationChoice::Refuse},
      {"ws://127.0.0.1:9/ws", NavigationChoice::Refuse},
      {"", NavigationChoice::Refuse},
  };
  // The failing URL is printed with each mismatch, so a single run lists every case that broke.
  for (const auto& c : cases) EXPECT_EQ(choose_navigation(c.url), c.choice) << c.url;
}

TEST(WindowNavigation, InterfaceAddressesAreThoseOfTheEmbeddedOrigin) {
  EXPECT_TRUE(is_interface_address("velk://localhost/index.html"));
  // The host must match as a whole: a longer host that only starts with localhost, or another
  // scheme, is not the interface.
  EXPECT_FALSE(is_interface_address("velk://localhostx/"));
  EXPECT_FALSE(is_interface_address("http://localhost/"));
}

TEST(WindowNavigation, TheWindowStartsAtTheRouteOfItsStartPage) {
  struct Case {
    const char* page;
    const char* query;
    const char* url;
  };
  // A page named index.html becomes the route of its directory, with a trailing slash; another
  // page stays as its name. The query follows a "?" only when it is not empty.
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
