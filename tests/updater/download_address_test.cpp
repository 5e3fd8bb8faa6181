/*
 * Table tests for the updater's address checks. allowed_address accepts https from any host, but
 * plain http only when the parsed host equals the server host, ignoring case. allowed_redirect
 * never allows a step from https down to http. server_host extracts the lowercased host of a
 * configured URL. Each failing row prints its URL, so the failing case is named.
 */
#include "updater/download_address.hpp"

#include <gtest/gtest.h>

namespace velk::updater {
namespace {

TEST(DownloadAddress, HttpsAnywhereAndPlainHttpOnlyFromTheServersHost) {
  const std::optional<std::string> server = "updates.example.com";
  struct Case {
    const char* url;
    std::optional<std::string> http_host;
    bool allowed;
  };
  // Rows with no server host show that plain http is refused when none is known, even for the
  // server's own name; ftp, file, empty-host, space-in-host and scheme-less addresses are refused
  // outright.
  const Case cases[] = {
      {"https://cdn.example.net/VELK.dmg", server, true},
      {"https://cdn.example.net/VELK.dmg", std::nullopt, true},
      {"http://updates.example.com:2577/downloads/VELK.dmg", server, true},
      {"http://UPDATES.example.com/downloads/VELK.dmg", server, true},
      {"http://cdn.example.net/VELK.dmg", server, false},
      {"http://updates.example.com/VELK.dmg", std::nullopt, false},
      // The host is what the address connects to, not text that merely
      // starts like the server's host.
      {"http://updates.example.com@evil.example/VELK.dmg", server, false},
      {"http://updates.example.com.evil.example/VELK.dmg", server, false},
      {"ftp://updates.example.com/VELK.dmg", server, false},
      {"file:///etc/passwd", server, false},
      {"https://", server, false},
      {"https://host name/VELK.dmg", server, false},
      {"updates.example.com/VELK.dmg", server, false},
  };
  for (const auto& c : cases) EXPECT_EQ(allowed_address(c.url, c.http_host).has_value(), c.allowed) << c.url;

  // The result lowercases the host but keeps url exactly as given, with port, percent-escape and
  // query intact.
  auto a = allowed_address("https://CDN.example.net:8443/a%20b/VELK.dmg?x=1", server);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->scheme, "https");
  EXPECT_EQ(a->host, "cdn.example.net");
  EXPECT_EQ(a->url, "https://CDN.example.net:8443/a%20b/VELK.dmg?x=1");
}

TEST(DownloadAddress, RedirectsNeverLeaveHttps) {
  const std::optional<std::string> server = "127.0.0.1";
  struct Case {
    const char* from;
    const char* to;
    bool allowed;
  };
  const Case cases[] = {
      {"https", "https://mirror.example/VELK.dmg", true},
      {"https", "http://127.0.0.1/VELK.dmg", false},
      {"http", "https://mirror.example/VELK.dmg", true},
      {"http", "http://127.0.0.1:9/VELK.dmg", true},
      {"http", "http://localhost/VELK.dmg", false},
      {"http", "ftp://127.0.0.1/VELK.dmg", false},
      {"https", "data:text/plain,x", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(allowed_redirect(c.from, c.to, server).has_value(), c.allowed) << c.from << " -> " << c.to;
}

TEST(DownloadAddress, ServerHostOfTheConfiguredUrl) {
  // Bracketed IPv6 hosts keep their brackets, and strings without a scheme, the empty one
  // included, yield nullopt.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"ws://127.0.0.1:2577/ws", "127.0.0.1"},
      {"wss://Velk.Example.com/ws", "velk.example.com"},
      {"http://[::1]:2577", "[::1]"},
      {"not a url", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [url, host] : cases) EXPECT_EQ(server_host(url), host) << url;
}

}  // namespace
}  // namespace velk::updater
