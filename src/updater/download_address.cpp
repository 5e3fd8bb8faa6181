/*
 * Reads URLs with libcurl's own parser and applies the download address rule to what it yields.
 * Scheme and host are lower-cased, and the URL kept is the one libcurl writes back. server_host
 * only accepts more schemes, and allowed_redirect reuses allowed_address.
 */
#include "updater/download_address.hpp"

#include <curl/curl.h>

#include <memory>

namespace velk::updater {
namespace {

struct UrlFree {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlFree>;

// Copies one component out of the handle and frees libcurl's copy; a component the URL lacks
// yields nullopt.
std::optional<std::string> part(CURLU* u, CURLUPart which) {
  char* out = nullptr;
  if (curl_url_get(u, which, &out, 0) != CURLUE_OK || out == nullptr) return std::nullopt;
  std::string text(out);
  curl_free(out);
  return text;
}

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::optional<DownloadAddress> parse(std::string_view url, unsigned flags) {
  UrlHandle u(curl_url());
  if (!u) return std::nullopt;
  std::string text(url);
  // c_str() would end the text at the first NUL, so libcurl would parse a shorter address than the
  // one given; such input is refused.
  if (text.find('\0') != std::string::npos) return std::nullopt;
  if (curl_url_set(u.get(), CURLUPART_URL, text.c_str(), flags) != CURLUE_OK) return std::nullopt;
  auto scheme = part(u.get(), CURLUPART_SCHEME);
  auto host = part(u.get(), CURLUPART_HOST);
  auto full = part(u.get(), CURLUPART_URL);
  if (!scheme || !host || !full || host->empty()) return std::nullopt;
  return DownloadAddress{*full, lower(*scheme), lower(*host)};
}

}  // namespace

std::optional<std::string> server_host(std::string_view server_url) {
  auto a = parse(server_url, CURLU_NON_SUPPORT_SCHEME);
  if (!a) return std::nullopt;
  return a->host;
}

std::optional<DownloadAddress> allowed_address(std::string_view url,
                                               const std::optional<std::string>& http_host) {
  auto a = parse(url, 0);
  if (!a) return std::nullopt;
  if (a->scheme == "https") return a;
  // The configured host is lowered here too, so "Example.COM" from a caller matches a parsed
  // "example.com".
  if (a->scheme == "http" && http_host && a->host == lower(*http_host)) return a;
  return std::nullopt;
}

std::optional<DownloadAddress> allowed_redirect(std::string_view from_scheme, std::string_view to_url,
                                                const std::optional<std::string>& http_host) {
  auto a = allowed_address(to_url, http_host);
  // From https only https may follow, even to the configured http host; from http either scheme
  // may follow.
  if (!a || (from_scheme == "https" && a->scheme != "https")) return std::nullopt;
  return a;
}

}  // namespace velk::updater
