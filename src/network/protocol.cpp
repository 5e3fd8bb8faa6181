/*
 * Reads server frames, writes request frames, and builds the client's addresses and status
 * payloads. parse_incoming_frame drives nlohmann's SAX parser into DomBuilder, which builds the
 * value and notes keys repeated at the top level or in its "error" object. read_ws_response and
 * read_ws_error then check the reply's shape against those notes. safe_json_text streams a value
 * through SafeTextSink into a SafeTextBuilder in buffer-sized pieces. The URL helpers derive
 * socket, HTTP-base and attachment addresses.
 */
#include "network/protocol.hpp"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <limits>
#include <ostream>
#include <set>
#include <streambuf>
#include <vector>

#include "log/safe_text.hpp"

namespace velk {
namespace {

// Deeper values are refused: printing or walking them must not exhaust the
// stack, and no frame of the protocol comes close.
constexpr std::size_t kMaxDepth = 128;

// Builds the DOM like nlohmann's own parser (a repeated key keeps its last
// value) and also remembers the keys repeated in the top-level object and in
// its "error" object, so that the reply reader can refuse them.
class DomBuilder : public nlohmann::json_sax<Json> {
 public:
  // The parsed value is written into the caller's root, so that Json must outlive the builder.
  explicit DomBuilder(Json& root) : root_(root) {}

  bool null() override { return put(Json(nullptr)); }
  bool boolean(bool v) override { return put(Json(v)); }
  bool number_integer(number_integer_t v) override { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
  bool string(string_t& v) override { return put(Json(std::move(v))); }
  bool binary(binary_t& v) override { return put(Json::binary(std::move(v))); }

  bool start_object(std::size_t) override { return open(Json::object()); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  // A key the current object already holds is noted only when that object is the root or its
  // "error" member. For {"id":"a","id":"b"}, "id" lands in root_dups_ and place then overwrites
  // "a" with "b".
  bool key(string_t& k) override {
    Frame& top = stack_.back();
    if (top.scope != Scope::Other && top.node->contains(k))
      (top.scope == Scope::Root ? root_dups_ : error_dups_).insert(k);
    top.pending_key = std::move(k);
    return true;
  }

  // Returning false makes sax_parse stop and return false.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

  bool repeated_at_top(const std::string& key) const { return root_dups_.count(key) > 0; }
  bool repeated_in_error(const std::string& key) const { return error_dups_.count(key) > 0; }

 private:
  enum class Scope { Root, RootError, Other };
  // node stays valid because values go only into the innermost open container, so no container
  // still on the stack is moved.
  struct Frame {
    Json* node;
    Scope scope;
    std::string pending_key;
  };

  // Puts a value where the parser is; returns it and the scope it opens.
  std::pair<Json*, Scope> place(Json v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return {&root_, Scope::Root};
    }
    Frame& top = stack_.back();
    if (top.node->is_array()) {
      top.node->push_back(std::move(v));
      return {&top.node->back(), Scope::Other};
    }
    // operator[] reuses an existing member, so a repeated key replaces the earlier value.
    Json& slot = (*top.node)[top.pending_key];
    slot = std::move(v);
    // Only the "error" member directly under the root object is tracked; an "error" deeper down
    // gets Scope::Other.
    bool error_object = top.scope == Scope::Root && top.pending_key == "error";
    return {&slot, error_object ? Scope::RootError : Scope::Other};
  }

  bool put(Json v) {
    place(std::move(v));
    return true;
  }

  bool open(Json container) {
    // With 128 containers open, the 129th is refused and the parse fails.
    if (stack_.size() >= kMaxDepth) return false;
    auto [node, scope] = place(std::move(container));
    stack_.push_back({node, scope, {}});
    return true;
  }

  bool close() {
    // The parser ends only containers it opened, so there is a frame to pop.
    stack_.pop_back();
    return true;
  }

  Json& root_;
  std::vector<Frame> stack_;
  std::set<std::string> root_dups_;
  std::set<std::string> error_dups_;
};

std::string invalid(std::string_view why) { return "Invalid reply from server: " + std::string(why); }

// Called only for a non-null "error" member of the root, whose duplicate notes it reads.
Result<WsError> read_ws_error(const Json& v, const DomBuilder& dom) {
  if (!v.is_object()) return Error{invalid("field `error` is not an object")};
  // Repeats are refused before reading, since the DOM keeps only the last value.
  for (const char* key : {"code", "message", "data"})
    if (dom.repeated_in_error(key)) return Error{invalid(std::string("duplicate field `error.") + key + "`")};
  WsError e;
  auto code = v.find("code");
  if (code == v.end()) return Error{invalid("missing field `error.code`")};
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  // nlohmann counts unsigned numbers as integers too, hence this branch first and its exclusion
  // below; 4294967295 and the float 1.0 fail both, -32603 passes the second.
  if (code->is_number_unsigned() && code->get<std::uint64_t>() <= std::uint64_t(kMax)) {
    e.code = static_cast<std::int32_t>(code->get<std::uint64_t>());
  } else if (code->is_number_integer() && !code->is_number_unsigned() && code->get<std::int64_t>() >= kMin &&
             code->get<std::int64_t>() <= kMax) {
    e.code = static_cast<std::int32_t>(code->get<std::int64_t>());
  } else {
    return Error{invalid("field `error.code` is not a 32-bit integer")};
  }
  auto message = v.find("message");
  if (message == v.end()) return Error{invalid("missing field `error.message`")};
  if (!message->is_string()) return Error{invalid("field `error.message` is not a text")};
  e.message = message->get<std::string>();
  if (auto data = v.find("data"); data != v.end()) e.data = *data;
  return e;
}

// id and status must be texts; result and error may be missing.
Result<WsResponse> read_ws_response(const Json& v, const DomBuilder& dom) {
  if (!v.is_object()) return Error{invalid("not an object")};
  for (const char* key : {"id", "status", "result", "error"})
    if (dom.repeated_at_top(key)) return Error{invalid(std::string("duplicate field `") + key + "`")};
  WsResponse r;
  // Both required texts are read by one loop through pointers to their members.
  for (auto [key, out] : {std::pair{"id", &r.id}, std::pair{"status", &r.status}}) {
    auto it = v.find(key);
    if (it == v.end()) return Error{invalid(std::string("missing field `") + key + "`")};
    if (!it->is_string()) return Error{invalid(std::string("field `") + key + "` is not a text")};
    *out = it->get<std::string>();
  }
  if (auto it = v.find("result"); it != v.end()) r.result = *it;
  // An explicit null error counts as absent.
  if (auto it = v.find("error"); it != v.end() && !it->is_null()) {
    auto e = read_ws_error(*it, dom);
    if (!e) return Error{e.error()};
    r.error = std::move(e).value();
  }
  return r;
}

}  // namespace

// On any failure the frame keeps its defaults: no json, no reply_id, "not a reply".
IncomingFrame parse_incoming_frame(std::string_view text) {
  IncomingFrame frame;
  try {
    Json value;
    DomBuilder dom(value);
    if (!Json::sax_parse(text.begin(), text.end(), &dom)) return frame;
    if (value.is_object()) {
      // reply_id is taken even when the rest of the reply is malformed, so its request can still
      // be found.
      if (auto id = value.find("id"); id != value.end() && id->is_string())
        frame.reply_id = id->get<std::string>();
    }
    // A value that is not an object yields the "not an object" error here.
    frame.response = read_ws_response(value, dom);
    frame.json = std::move(value);
  } catch (const std::exception&) {
    // Anything the parser throws makes the text unreadable; nothing escapes.
    frame = IncomingFrame{};
  }
  return frame;
}

std::string compact_json(const Json& value) {
  // Indent -1 gives compact text; replace puts U+FFFD in place of invalid UTF-8 instead of
  // throwing.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

// Passes what is written to it on to a SafeTextBuilder in pieces.
class SafeTextSink : public std::streambuf {
 public:
  SafeTextSink() { setp(buffer_, buffer_ + sizeof buffer_); }

  // The bytes still in the buffer, an incomplete trailing character included, go to the builder
  // last.
  std::string finish() { return builder_.finish({pbase(), static_cast<std::size_t>(pptr() - pbase())}); }

 protected:
  int_type overflow(int_type c) override {
    // Called when the buffer is full; after drain only an unfinished character's bytes remain, so
    // c fits.
    drain();
    // An eof argument only drains; not_eof reports success to the stream.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }
  int sync() override {
    drain();
    return 0;
  }

 private:
  // Hands over the buffer, keeping an incomplete character at its end.
  void drain() {
    const auto filled = static_cast<std::size_t>(pptr() - pbase());
    // add returns how many bytes it took: with 4096 filled and 4094 taken, the 2 leftover bytes
    // move to the front and pbump(2) makes the next write follow them.
    const std::size_t used = builder_.add({pbase(), filled});
    const std::size_t kept = filled - used;
    std::char_traits<char>::move(buffer_, pbase() + used, kept);
    setp(buffer_, buffer_ + sizeof buffer_);
    pbump(static_cast<int>(kept));
  }

  char buffer_[4096];
  log::SafeTextBuilder builder_;
};

}  // namespace

std::string safe_json_text(const Json& value) {
  SafeTextSink sink;
  std::ostream out(&sink);
  try {
    out << value;  // compact: the stream's width is 0
  } catch (const std::exception&) {
    // Only texts that are not UTF-8 make the stream writer throw.
    return log::safe_text(compact_json(value));
  }
  return sink.finish();
}

// Built by hand because a Json object would write its keys sorted; compact_json escapes each part.
std::string request_frame_text(std::string_view id, std::string_view command, const Json& params) {
  std::string out = "{\"id\":";
  out += compact_json(Json(std::string(id)));
  out += ",\"command\":";
  out += compact_json(Json(std::string(command)));
  out += ",\"params\":";
  out += compact_json(params);
  out += "}";
  return out;
}

std::string new_request_id() {
  // The generator draws from the operating system's random source.
  boost::uuids::random_generator gen;
  return boost::uuids::to_string(gen());
}

std::string normalize_url(std::string_view url) {
  std::string out(url);
  if (!out.starts_with("ws://") && !out.starts_with("wss://")) out.insert(0, "ws://");
  if (out.ends_with("/ws")) return out;
  out += out.ends_with("/") ? "ws" : "/ws";
  return out;
}

namespace {
std::string strip_ws_suffix(std::string url) {
  if (url.ends_with("/ws")) url.resize(url.size() - 3);
  return url;
}
}  // namespace

std::optional<std::string> http_base_of_ws_url(std::string_view url) {
  if (url.starts_with("ws://")) return strip_ws_suffix("http://" + std::string(url.substr(5)));
  if (url.starts_with("wss://")) return strip_ws_suffix("https://" + std::string(url.substr(6)));
  return std::nullopt;
}

std::string retrieve_wss_to_http(std::string_view socket_url) {
  if (auto base = http_base_of_ws_url(socket_url)) return *base;
  // A URL with neither scheme only loses a trailing "/ws": "host/ws" gives "host".
  return strip_ws_suffix(std::string(socket_url));
}

Json transform_attachment_urls(Json value, std::string_view http_base) {
  // Walked with an explicit stack so that no value can exhaust the call stack.
  std::vector<Json*> todo{&value};
  // Pointers into value stay valid: only strings are replaced, and no container is resized during
  // the walk.
  while (!todo.empty()) {
    Json* v = todo.back();
    todo.pop_back();
    if (v->is_string()) {
      const auto& s = v->get_ref<const std::string&>();
      // Only texts that begin with exactly "/attachments/" change; "/attachments" without the
      // slash stays.
      if (s.starts_with("/attachments/")) *v = std::string(http_base) + s;
    } else if (v->is_array() || v->is_object()) {
      for (auto& child : *v) todo.push_back(&child);
    }
  }
  return value;
}

std::string encode_path_segments(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  // Bytes are handled one by one: "a b/ü" gives "a%20b/%C3%BC", and "%" gives "%25".
  for (unsigned char c : path) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                c == '.' || c == '_' || c == '~' || c == '/';
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::optional<std::string> attachment_url(std::string_view server_url, std::string_view path) {
  std::optional<std::string> base = http_base_of_ws_url(server_url);
  if (!base) return std::nullopt;
  return *base + "/attachments/" + encode_path_segments(path);
}

namespace status_payload {
// nlohmann's object keeps its keys sorted, which is the order these payloads
// are written in.
Json connected(std::string_view url) { return {{"connected", true}, {"url", url}}; }
Json disconnected(std::string_view url) { return {{"connected", false}, {"url", url}}; }
Json reconnected(std::string_view url) { return {{"connected", true}, {"reconnected", true}, {"url", url}}; }
// For error "timeout" and 2000 ms the text is "Reconnection failed: timeout. Retrying in 2000
// ms...".
Json reconnect_failed(std::string_view url, std::string_view error, long long retry_delay_ms) {
  std::string text = "Reconnection failed: " + std::string(error) + ". Retrying in " +
                     std::to_string(retry_delay_ms) + " ms...";
  return {{"connected", false}, {"error", text}, {"reconnecting", true}, {"url", url}};
}
Json connect_failed(std::string_view url, std::string_view error) {
  return {{"connected", false}, {"error", error}, {"url", url}};
}
}  // namespace status_payload

}  // namespace velk
