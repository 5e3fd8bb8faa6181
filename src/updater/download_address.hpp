#pragma once
// Which addresses an installer may be downloaded from: https on any host;
// plain http only from the host of the configured server; a redirect only to
// an address that passes the same rule, and never from https to http.
// Addresses are read by libcurl's own parser, so the host checked here is
// the host the download connects to.
#include <optional>
#include <string>
#include <string_view>

namespace velk::updater {

struct DownloadAddress {
  std::string url;     // as the parser writes it back
  std::string scheme;  // "http" or "https"
  std::string host;    // lower case
};

// The host of the configured server's URL (ws, wss, http or https), lower
// case; nullopt when it has none.
std::optional<std::string> server_host(std::string_view server_url);

// The address when it passes the rule; nullopt otherwise. http_host is the
// configured server's host (nullopt: no server configured, no plain http).
std::optional<DownloadAddress> allowed_address(std::string_view url,
                                               const std::optional<std::string>& http_host);

// The redirect target when it may be followed from an address of this scheme.
std::optional<DownloadAddress> allowed_redirect(std::string_view from_scheme, std::string_view to_url,
                                                const std::optional<std::string>& http_host);

}  // namespace velk::updater
