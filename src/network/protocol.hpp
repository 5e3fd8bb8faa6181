#pragma once
// The wire records of the server protocol as the native client reads and
// writes them, the address rules that turn a configured server URL into the
// socket URL and the HTTP base, and the SERVER_CONNECTION_STATUS payloads.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/result.hpp"
#include "platform/platform.hpp"

namespace velk {

struct WsError {
  std::int32_t code = 0;
  std::string message;
  Json data;  // null when absent
};

// The reply to one request.
struct WsResponse {
  std::string id;
  std::string status;  // exactly "success" means success
  Json result;         // null when absent
  std::optional<WsError> error;

  bool succeeded() const { return status == "success"; }
};

// One incoming text frame, classified.
struct IncomingFrame {
  // The parsed value; absent when the text is not JSON.
  std::optional<Json> json;
  // The text `id` of a JSON object frame, when it has one: the frame may be
  // the reply to that request.
  std::optional<std::string> reply_id;
  // The frame read as a reply, or why it cannot be one.
  Result<WsResponse> response = Error{"not a reply"};
};

// Never throws, whatever the text.
IncomingFrame parse_incoming_frame(std::string_view text);

// {"id":..,"command":..,"params":..}: compact, keys in that order.
std::string request_frame_text(std::string_view id, std::string_view command, const Json& params);

// A new request id: a random UUID version 4, lower-case with hyphens.
std::string new_request_id();

// Compact JSON text; invalid UTF-8 in texts is replaced instead of throwing.
std::string compact_json(const Json& value);
// The compact JSON text as log::safe_text would give it, made without ever
// holding the whole text: a value of any size costs the log a few kilobytes.
std::string safe_json_text(const Json& value);

// The configured server URL as a socket URL: "ws://" in front of a text that
// begins with neither "ws://" nor "wss://", then "/ws" at the end unless it
// is already there.
std::string normalize_url(std::string_view url);
// The HTTP base of a socket URL: ws:// becomes http://, wss:// https://, and
// a trailing "/ws" is removed.
std::string retrieve_wss_to_http(std::string_view socket_url);
// As retrieve_wss_to_http, but nullopt for a URL that begins with neither
// "ws://" nor "wss://".
std::optional<std::string> http_base_of_ws_url(std::string_view url);

// Every text in the value that begins with "/attachments/" gets the HTTP base
// in front; arrays and object values are walked, keys stay.
Json transform_attachment_urls(Json value, std::string_view http_base);

// The address of a stored file on the server of a configured URL: the URL's
// HTTP base, "/attachments/" and the path with each segment percent-encoded.
// nullopt for a URL that begins with neither "ws://" nor "wss://".
std::optional<std::string> attachment_url(std::string_view server_url, std::string_view path);

// Percent-encodes each "/"-separated segment of a stored path (everything
// but ASCII letters, digits and "-._~"); the separators stay.
std::string encode_path_segments(std::string_view path);

// The SERVER_CONNECTION_STATUS payloads; their keys are written sorted.
namespace status_payload {
Json connected(std::string_view url);
Json disconnected(std::string_view url);
Json reconnected(std::string_view url);
Json reconnect_failed(std::string_view url, std::string_view error, long long retry_delay_ms);
Json connect_failed(std::string_view url, std::string_view error);
}  // namespace status_payload

inline constexpr std::string_view kServerConnectionStatusEvent = "SERVER_CONNECTION_STATUS";

}  // namespace velk
