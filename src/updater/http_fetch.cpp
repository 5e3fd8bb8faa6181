/*
 * Performs one GET as a chain of single hops on one libcurl handle, with libcurl's own redirect
 * following off. For each hop a Hop receives the header, body and progress callbacks. The status
 * at the end of the final headers decides whether the hop is a redirect, an HTTP error or the
 * body, and only the body reaches the FetchSink. A callback's refusal is kept in Hop::stopped,
 * aborts the transfer and becomes fetch's error. Otherwise a redirect target passes
 * allowed_redirect before the next hop, and all hops share one deadline.
 */
#include "updater/http_fetch.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace velk::updater {
namespace {

struct EasyFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// curl_global_init runs once per process, on whichever thread calls fetch first; call_once keeps
// concurrent first calls from racing.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Other 3xx codes, such as 304, are not redirects here and go on to the body phase.
bool is_redirect(long code) {
  return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

// Where the exchange of one hop stands.
enum class Phase { Headers, RedirectBody, Body };

// State of one hop, reached by the callbacks through their user pointer; a fresh one per hop makes
// phase, code and has_location start over.
struct Hop {
  CURL* curl = nullptr;
  FetchSink* sink = nullptr;
  Phase phase = Phase::Headers;
  long code = 0;
  bool has_location = false;           // the response being read names a Location
  std::optional<std::string> stopped;  // the reply when a callback stopped the transfer

  void headers_ended() {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    if (code < 200) return;  // an interim response; the real one follows
    // A redirect status without a Location header is not followed: a 302 with no Location falls
    // through and reaches the sink as a body.
    if (is_redirect(code) && has_location) {
      phase = Phase::RedirectBody;
      return;
    }
    if (code >= 400 && code <= 599) {
      // Stopping here makes on_header return 0, so a 404 ends with "Download failed (HTTP 404 Not
      // Found)" before any body byte is read.
      stopped = "Download failed (HTTP " + describe_status(code) + ")";
      return;
    }
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // The phase is set before asking the sink; a refusal returns 0 from on_header, so no body byte
    // reaches on_chunk.
    phase = Phase::Body;
    stopped = sink->on_headers(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                                           : std::nullopt);
  }

  static size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* hop = static_cast<Hop*>(user);
    size_t len = size * count;
    if (hop->phase != Phase::Headers) return len;  // trailers
    std::string_view line(data, len);
    if (line.starts_with("HTTP/")) hop->has_location = false;  // a new response begins
    if (starts_with_ignoring_case(line, "location:")) hop->has_location = true;
    // The blank line ends a response's headers; returning anything but len, here 0, makes libcurl
    // abort the transfer with a write error.
    if (line == "\r\n" || line == "\n") {
      hop->headers_ended();
      if (hop->stopped) return 0;
    }
    return len;
  }

  static size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* hop = static_cast<Hop*>(user);
    size_t len = size * count;
    if (hop->phase != Phase::Body) return len;  // a redirect's own body
    hop->stopped = hop->sink->on_chunk(data, len);
    return hop->stopped ? 0 : len;
  }

  // libcurl calls this periodically, also while no data flows, so on_wait can stop an idle
  // transfer; a nonzero return aborts it.
  static int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* hop = static_cast<Hop*>(user);
    if (hop->stopped) return 1;  // already stopped by a callback; keep its reply
    if (hop->sink->on_wait) hop->stopped = hop->sink->on_wait();
    return hop->stopped ? 1 : 0;
  }
};

std::string curl_error(CURLcode rc, const char* detail) {
  std::string text = curl_easy_strerror(rc);
  if (detail != nullptr && *detail != '\0' && text != detail) text += ": " + std::string(detail);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

std::string describe_status(long code) {
  struct Reason {
    long code;
    const char* text;
  };
  static constexpr Reason kReasons[] = {
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {402, "Payment Required"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"},
      {408, "Request Timeout"},
      {409, "Conflict"},
      {410, "Gone"},
      {411, "Length Required"},
      {412, "Precondition Failed"},
      {413, "Payload Too Large"},
      {414, "URI Too Long"},
      {415, "Unsupported Media Type"},
      {416, "Range Not Satisfiable"},
      {417, "Expectation Failed"},
      {418, "I'm a teapot"},
      {421, "Misdirected Request"},
      {422, "Unprocessable Entity"},
      {423, "Locked"},
      {424, "Failed Dependency"},
      {425, "Too Early"},
      {426, "Upgrade Required"},
      {428, "Precondition Required"},
      {429, "Too Many Requests"},
      {431, "Request Header Fields Too Large"},
      {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
      {505, "HTTP Version Not Supported"},
      {506, "Variant Also Negotiates"},
      {507, "Insufficient Storage"},
      {508, "Loop Detected"},
      {510, "Not Extended"},
      {511, "Network Authentication Required"},
  };
  for (const auto& r : kReasons)
    if (r.code == code) return std::to_string(code) + " " + r.text;
  return std::to_string(code) + " <unknown status code>";
}

Result<void> fetch(const DownloadAddress& address, const FetchOptions& options, FetchSink& sink) {
  global_init();
  std::unique_ptr<CURL, EasyFree> curl(curl_easy_init());
  if (!curl) return Error{"Could not build HTTP client: could not create a transfer handle"};
  char detail[CURL_ERROR_SIZE] = {0};
  CURL* c = curl.get();
  // FOLLOWLOCATION is off so that each redirect returns to the loop below and is checked first;
  // NOSIGNAL keeps libcurl from using signals in a threaded process; NOPROGRESS 0 enables the
  // progress callback.
  bool built = curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
               curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
               curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
               curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
               curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail) == CURLE_OK &&
               curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK &&
               curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 256L * 1024) == CURLE_OK &&
               curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Hop::on_header) == CURLE_OK &&
               curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Hop::on_body) == CURLE_OK &&
               curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Hop::on_progress) == CURLE_OK &&
               curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
  if (built && options.ca_file)
    built = curl_easy_setopt(c, CURLOPT_CAINFO, options.ca_file->c_str()) == CURLE_OK;
  if (!built) return Error{"Could not build HTTP client: " + curl_error(CURLE_FAILED_INIT, detail)};

  // One budget covers every hop: with the default 600 s and a first hop that took 2 s, the next
  // hop gets about 598000 ms.
  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  DownloadAddress current = address;
  for (int redirects = 0;; ++redirects) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return Error{"Download request failed: " + curl_error(CURLE_OPERATION_TIMEDOUT, "")};
    Hop hop;
    hop.curl = c;
    hop.sink = &sink;
    detail[0] = '\0';
    curl_easy_setopt(c, CURLOPT_URL, current.url.c_str());
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    // The handle is reused, so its user pointers must be aimed at this hop's Hop each time; that
    // Hop lives only for this iteration.
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &hop);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &hop);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &hop);
    CURLcode rc = curl_easy_perform(c);
    // Checked before rc because aborting from a callback makes rc an error; the callback's text is
    // the reply the caller should see.
    if (hop.stopped) return Error{*hop.stopped};
    if (rc != CURLE_OK) {
      std::string why = curl_error(rc, detail);
      if (hop.phase == Phase::Body) return Error{"Download interrupted: " + why};
      return Error{"Download request failed: " + why};
    }
    if (hop.phase == Phase::Body) return {};
    if (hop.phase == Phase::Headers)  // no response at all
      return Error{"Download request failed: " + curl_error(CURLE_GOT_NOTHING, "")};
    char* location = nullptr;
    // libcurl resolves the Location against the current URL without following it; nullptr when it
    // could not.
    curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
    // redirects counts those already followed, so with max_redirects 10, ten are followed and an
    // eleventh redirect response fails.
    if (redirects >= options.max_redirects)
      return Error{"Download request failed: " + curl_error(CURLE_TOO_MANY_REDIRECTS, "")};
    auto next = location ? allowed_redirect(current.scheme, location, options.http_host) : std::nullopt;
    if (!next) return Error{"Download request failed: redirect to an address that is not allowed"};
    current = std::move(*next);
  }
}

}  // namespace velk::updater
