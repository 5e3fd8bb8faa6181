#pragma once
// One GET of an installer with libcurl: redirects followed here, one hop at a
// time, so that every target passes the address rule before it is contacted;
// the body handed on chunk by chunk and never held in memory.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/result.hpp"
#include "updater/download_address.hpp"

namespace velk::updater {

struct FetchOptions {
  // The configured server's host: the only host plain http may reach.
  std::optional<std::string> http_host;
  // For the whole exchange, redirects and body included.
  std::chrono::milliseconds timeout = std::chrono::seconds(600);
  // An extra certificate authority file; only tests set it.
  std::optional<std::filesystem::path> ca_file;
  int max_redirects = 10;
};

// What becomes of the final response. Each returns an error text (the
// command's reply) to stop the transfer, or nothing to go on.
struct FetchSink {
  // The headers of a successful response arrived; content_length is nullopt
  // when the server announced none.
  std::function<std::optional<std::string>(std::optional<std::uint64_t> content_length)> on_headers;
  std::function<std::optional<std::string>(const char* data, std::size_t size)> on_chunk;
  // Asked now and then while the exchange runs, also while nothing arrives;
  // a text stops the transfer with it as the reply. May be left empty.
  std::function<std::optional<std::string>()> on_wait;
};

// Runs the exchange on the calling thread. Errors are the command's replies:
// "Could not build HTTP client: {}", "Download request failed: {}",
// "Download failed (HTTP {})", "Download interrupted: {}", or the sink's own.
Result<void> fetch(const DownloadAddress& address, const FetchOptions& options, FetchSink& sink);

// "404 Not Found": the status code and its reason.
std::string describe_status(long code);

}  // namespace velk::updater
