/*
 * Covers the network protocol helpers without sockets: URL normalization and the ws-to-http
 * conversion behind attachment addresses, and the rewriting of "/attachments/" strings inside JSON
 * values. It also checks request frame text, status payloads and request ids. Finally it tests how
 * parse_incoming_frame sorts raw text into replies, malformed replies and other frames. A JSON
 * fixture pins the path encoding, and a fixed-seed fuzz loop checks that damaged replies never
 * read as a success.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <random>
#include <regex>
#include <set>

#include "network/protocol.hpp"

namespace velk {
namespace {

TEST(UrlRules, NormalizeUrl) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"192.168.1.10:2577", "ws://192.168.1.10:2577/ws"},
      {"wss://example.test/", "wss://example.test/ws"},
      {"ws://h/ws", "ws://h/ws"},
      {"ws://h", "ws://h/ws"},
      {"ws://h:2577/api", "ws://h:2577/api/ws"},
      {"ws://h/ws/", "ws://h/ws/ws"},
      {"localhost", "ws://localhost/ws"},
      // Other schemes and letter cases get "ws://" in front like any host.
      {"http://h", "ws://http://h/ws"},
      {"WSS://h", "ws://WSS://h/ws"},
      {"", "ws://ws"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_url(c.in), c.out) << c.in;
}

TEST(UrlRules, HttpBase) {
  struct Case {
    const char* in;
    const char* retrieved;      // retrieve_wss_to_http
    const char* base_or_empty;  // http_base_of_ws_url, "" for none
  };
  const Case cases[] = {
      {"wss://wsbox.test/ws", "https://wsbox.test", "https://wsbox.test"},
      {"ws://10.0.0.5:2577/ws", "http://10.0.0.5:2577", "http://10.0.0.5:2577"},
      {"ws://h/ws/ws", "http://h/ws", "http://h/ws"},
      {"wss://10.0.0.5/wsgate/ws", "https://10.0.0.5/wsgate", "https://10.0.0.5/wsgate"},
      {"ws://h:1", "http://h:1", "http://h:1"},
      {"http://h/ws", "http://h", ""},
      {"h:2577/ws", "h:2577", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(retrieve_wss_to_http(c.in), c.retrieved) << c.in;
    EXPECT_EQ(http_base_of_ws_url(c.in).value_or(""), c.base_or_empty) << c.in;
  }
}

TEST(UrlRules, AttachmentUrl) {
  struct Case {
    const char* url;
    const char* path;
    const char* out;  // "" when there is no address
  };
  // The address is the HTTP base, then "/attachments/", then the path, and without a base there is
  // no address. Letters, digits and "~_-." stay as they are, and each other byte becomes "%" plus
  // two uppercase hex digits, so a space becomes %20, "#" %23, "?" %3F and "%" %25.
  const Case cases[] = {
      {"ws://10.0.0.5:2577/ws", "2026/PV-12.pdf", "http://10.0.0.5:2577/attachments/2026/PV-12.pdf"},
      {"wss://10.0.0.5/wsgate/ws", "a.pdf", "https://10.0.0.5/wsgate/attachments/a.pdf"},
      {"ws://h:1", "x.png", "http://h:1/attachments/x.png"},
      // Each segment is encoded; the separators stay.
      {"ws://h/ws", "2026/Bank slip #3?.pdf", "http://h/attachments/2026/Bank%20slip%20%233%3F.pdf"},
      {"ws://h/ws", "r\xC3\xA9\x63u 100%.jpg", "http://h/attachments/r%C3%A9cu%20100%25.jpg"},
      {"ws://h/ws", "a~b_c-d.e", "http://h/attachments/a~b_c-d.e"},
      // A URL saved without a scheme has no HTTP base.
      {"10.0.0.5:2577", "a.pdf", ""},
      {"http://h/ws", "a.pdf", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(attachment_url(c.url, c.path).value_or(""), c.out) << c.url << " " << c.path;
}

// The same table the web side runs for its addresses of stored files.
TEST(UrlRules, AttachmentUrlEncodesLikeTheWebSide) {
  // The fixture lives under the source directory. ASSERT stops with a clear message if it is
  // absent.
  std::ifstream in(VELK_SOURCE_DIR "/tests/fixtures/stored_path_encoding.json");
  ASSERT_TRUE(in) << "missing fixture";
  const Json fixture = Json::parse(in);
  // Requiring more than five cases makes a nearly empty fixture fail.
  ASSERT_GT(fixture.at("cases").size(), 5u);
  for (const auto& c : fixture.at("cases")) {
    // Each case is a two-element array: the stored path, then its expected encoded form.
    const auto path = c.at(0).get<std::string>();
    const auto encoded = c.at(1).get<std::string>();
    EXPECT_EQ(attachment_url("ws://h:1/ws", path).value_or(""), "http://h:1/attachments/" + encoded) << path;
  }
}

TEST(UrlRules, TransformAttachmentUrls) {
  // Only string values that start with "/attachments/" gain the base, while "/attachment/a.pdf"
  // and "x/attachments/a" stay as they are. Object keys are left alone even when they match, and
  // numbers, booleans and null pass through unchanged.
  Json in = {{"doc", {{"files", {"/attachments/a.pdf", "/attachment/a.pdf", "x/attachments/a"}}}},
             {"/attachments/key", "/attachments/"},
             {"n", 5},
             {"flag", true},
             {"nothing", nullptr}};
  Json want = {{"doc", {{"files", {"http://h/attachments/a.pdf", "/attachment/a.pdf", "x/attachments/a"}}}},
               {"/attachments/key", "http://h/attachments/"},
               {"n", 5},
               {"flag", true},
               {"nothing", nullptr}};
  EXPECT_EQ(transform_attachment_urls(in, "http://h"), want);
  // A bare string and null at the top level follow the same rules.
  EXPECT_EQ(transform_attachment_urls("/attachments/x", "https://s"), "https://s/attachments/x");
  EXPECT_EQ(transform_attachment_urls(nullptr, "http://h"), nullptr);
}

TEST(Frames, RequestFrameIsCompactWithKeysInOrder) {
  // Frames are compact, with keys in the order id, command, params rather than sorted. Inside
  // params the keys are sorted, so b then a comes out as a then b, and the quote is escaped.
  EXPECT_EQ(request_frame_text("1", "auth", Json::object()), R"({"id":"1","command":"auth","params":{}})");
  EXPECT_EQ(request_frame_text("x", "c", {{"b", 1}, {"a", "t\"q"}}),
            R"({"id":"x","command":"c","params":{"a":"t\"q","b":1}})");
}

TEST(Frames, RequestIdsAreFreshUuidV4) {
  // Lowercase hex with version digit 4 and variant digit 8, 9, a or b.
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  // All 500 ids must match the form and be distinct.
  for (int i = 0; i < 500; ++i) {
    std::string id = new_request_id();
    ASSERT_TRUE(std::regex_match(id, form)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 500u);
}

TEST(Frames, StatusPayloadsHaveSortedKeys) {
  // Payload keys come out alphabetically. reconnect_failed wraps its error in the "Reconnection
  // failed: ... Retrying in N ms..." text.
  EXPECT_EQ(status_payload::connected("ws://h").dump(), R"({"connected":true,"url":"ws://h"})");
  EXPECT_EQ(status_payload::disconnected("h").dump(), R"({"connected":false,"url":"h"})");
  EXPECT_EQ(status_payload::reconnected("ws://h").dump(),
            R"({"connected":true,"reconnected":true,"url":"ws://h"})");
  EXPECT_EQ(
      status_payload::reconnect_failed("ws://h", "refused", 2000).dump(),
      R"({"connected":false,"error":"Reconnection failed: refused. Retrying in 2000 ms...","reconnecting":true,"url":"ws://h"})");
  EXPECT_EQ(status_payload::connect_failed("ws://h", "refused").dump(),
            R"({"connected":false,"error":"refused","url":"ws://h"})");
}

// Frames that read as replies.
TEST(Frames, ReadsWellFormedReplies) {
  struct Case {
    const char* text;
    bool succeeded;
    Json result;
    std::optional<std::pair<int, std::string>> error;
  };
  // A repeated unknown top-level key such as "extra" is tolerated, and nested repeats keep the
  // last value, so k is 2. Only status "success" exactly counts as success, and a null error
  // counts as no error. Extra fields inside error are ignored, and codes at both 32-bit limits are
  // read.
  const Case cases[] = {
      {R"({"id":"a","status":"success","result":{"x":1}})", true, {{"x", 1}}, std::nullopt},
      {R"({"id":"a","status":"success"})", true, nullptr, std::nullopt},
      {R"({"status":"success","id":"a","extra":1,"extra":2})", true, nullptr, std::nullopt},
      // Repeated keys below the top level are the result's own business.
      {R"({"id":"a","status":"success","result":{"k":1,"k":2,"error":{"code":1,"code":2}}})",
       true,
       {{"k", 2}, {"error", {{"code", 2}}}},
       std::nullopt},
      {R"({"id":"a","status":"Success"})", false, nullptr, std::nullopt},
      {R"({"id":"a","status":"error","error":null})", false, nullptr, std::nullopt},
      {R"({"id":"a","status":"error","error":{"code":5,"message":"Bad","data":[1],"more":0}})", false,
       nullptr, std::pair{5, std::string("Bad")}},
      {R"({"id":"a","status":"error","error":{"code":-2147483648,"message":""}})", false, nullptr,
       std::pair{-2147483647 - 1, std::string("")}},
      {R"({"id":"a","status":"error","error":{"code":2147483647,"message":"m"}})", false, nullptr,
       std::pair{2147483647, std::string("m")}},
  };
  for (const auto& c : cases) {
    IncomingFrame f = parse_incoming_frame(c.text);
    // A readable reply is ok even when it reports failure, and succeeded() then tells success
    // apart.
    ASSERT_TRUE(f.response.ok()) << c.text << ": " << f.response.error();
    EXPECT_EQ(f.reply_id.value_or(""), "a") << c.text;
    const WsResponse& r = f.response.value();
    EXPECT_EQ(r.succeeded(), c.succeeded) << c.text;
    EXPECT_EQ(r.result, c.result) << c.text;
    ASSERT_EQ(r.error.has_value(), c.error.has_value()) << c.text;
    if (c.error) {
      EXPECT_EQ(r.error->code, c.error->first) << c.text;
      EXPECT_EQ(r.error->message, c.error->second) << c.text;
    }
  }
}

// Frames that carry an `id` but cannot be read as a reply: never a success.
TEST(Frames, RefusesMalformedReplies) {
  struct Case {
    const char* text;
    const char* why;
  };
  // Each case keeps a readable string id, so the frame is JSON with a reply id, yet the response
  // is an error naming the problem. The code must be an integer within 32 bits written without a
  // fraction, so 5.0 and 2147483648 fail just like 1.5 and "5".
  const Case cases[] = {
      {R"({"id":"a"})", "missing field `status`"},
      {R"({"id":"a","status":1})", "field `status` is not a text"},
      {R"({"id":"a","status":null})", "field `status` is not a text"},
      {R"({"id":"a","status":"success","status":"success"})", "duplicate field `status`"},
      {R"({"id":"a","id":"a","status":"success"})", "duplicate field `id`"},
      {R"({"id":"a","status":"success","result":1,"result":2})", "duplicate field `result`"},
      {R"({"id":"a","status":"error","error":null,"error":null})", "duplicate field `error`"},
      {R"({"id":"a","status":"success","error":"oops"})", "field `error` is not an object"},
      {R"({"id":"a","status":"success","error":{"code":1}})", "missing field `error.message`"},
      {R"({"id":"a","status":"error","error":{"message":"m"}})", "missing field `error.code`"},
      {R"({"id":"a","status":"error","error":{"code":1.5,"message":"m"}})",
       "field `error.code` is not a 32-bit integer"},
      {R"({"id":"a","status":"error","error":{"code":5.0,"message":"m"}})",
       "field `error.code` is not a 32-bit integer"},
      {R"({"id":"a","status":"error","error":{"code":2147483648,"message":"m"}})",
       "field `error.code` is not a 32-bit integer"},
      {R"({"id":"a","status":"error","error":{"code":-2147483649,"message":"m"}})",
       "field `error.code` is not a 32-bit integer"},
      {R"({"id":"a","status":"error","error":{"code":"5","message":"m"}})",
       "field `error.code` is not a 32-bit integer"},
      {R"({"id":"a","status":"error","error":{"code":1,"message":7}})",
       "field `error.message` is not a text"},
      {R"({"id":"a","status":"error","error":{"code":1,"code":1,"message":"m"}})",
       "duplicate field `error.code`"},
      {R"({"id":"a","status":"error","error":{"code":1,"message":"m","message":"n"}})",
       "duplicate field `error.message`"},
  };
  for (const auto& c : cases) {
    IncomingFrame f = parse_incoming_frame(c.text);
    EXPECT_TRUE(f.json.has_value()) << c.text;
    EXPECT_EQ(f.reply_id.value_or(""), "a") << c.text;
    ASSERT_FALSE(f.response.ok()) << c.text;
    // The error is a fixed prefix followed by the reason.
    EXPECT_EQ(f.response.error(), std::string("Invalid reply from server: ") + c.why) << c.text;
  }
}

TEST(Frames, ClassifiesFramesThatAreNotReplies) {
  struct Case {
    std::string text;
    bool json;
  };
  // A numeric id is JSON but not a reply, and so are arrays and bare strings. Truncated text,
  // invalid UTF-8 and 200 levels of nesting are not read as JSON at all.
  const Case cases[] = {
      {R"({"event":"DATA_CHANGED","data":{}})", true},
      {R"({"id":5,"status":"success"})", true},
      {R"([1,2,3])", true},
      {R"("text")", true},
      {"not json", false},
      {"", false},
      {R"({"id":"a",)", false},
      {"{\"id\":\"a\xFF\",\"status\":\"success\"}", false},    // not UTF-8
      {std::string(200, '[') + std::string(200, ']'), false},  // nested too deep
  };
  for (const auto& c : cases) {
    IncomingFrame f = parse_incoming_frame(c.text);
    EXPECT_EQ(f.json.has_value(), c.json) << c.text;
    EXPECT_FALSE(f.reply_id.has_value()) << c.text;
    EXPECT_FALSE(f.response.ok()) << c.text;
  }
  // Nesting within the limit is read.
  EXPECT_TRUE(parse_incoming_frame(std::string(100, '[') + std::string(100, ']')).json.has_value());
}

// Random damage to replies never crashes the reader, and whatever it reads as
// a success is one: an object whose "status" is exactly "success", with a
// text id and, if any, a well-formed error.
TEST(Frames, FuzzedRepliesNeverPassForSuccess) {
  // The third seed nests a success-looking object under "data", so a mutation must not make the
  // reader take nested fields as the frame's own.
  const std::string seeds[] = {
      R"({"id":"a","status":"success","result":{"x":[1,2,"/attachments/a"]}})",
      R"({"id":"a","status":"error","error":{"code":-32603,"message":"Unknown error","data":null}})",
      R"({"event":"DATA_CHANGED","data":{"id":"a","status":"success"}})",
  };
  // The alphabet holds JSON punctuation, digits, letters of the literals, a backslash and high
  // bytes, so mutated text often stays close to valid JSON.
  const std::string alphabet = "{}[]\":,0123456789.-eE truefalsnul\\\x80\xC3\xA9";
  // The fixed seed makes every run apply the same mutations, so a failure reproduces.
  std::mt19937 rng(20240607);
  int successes = 0;
  for (int i = 0; i < 30000; ++i) {
    std::string text = seeds[rng() % std::size(seeds)];
    // Each text gets one to four edits: replace one byte, erase one to three bytes, or insert one.
    // The loop stops early if the text becomes empty.
    int edits = 1 + rng() % 4;
    for (int e = 0; e < edits && !text.empty(); ++e) {
      std::size_t pos = rng() % text.size();
      switch (rng() % 3) {
        case 0: text[pos] = alphabet[rng() % alphabet.size()]; break;
        case 1: text.erase(pos, 1 + rng() % 3); break;
        default: text.insert(pos, 1, alphabet[rng() % alphabet.size()]); break;
      }
    }
    IncomingFrame f;
    // A throw fails the test here, and the text is printed for replay.
    ASSERT_NO_THROW(f = parse_incoming_frame(text)) << text;
    if (!f.response.ok() || !f.response.value().succeeded()) continue;
    ++successes;
    // A separate non-throwing parse re-checks each claimed success. The text must be an object
    // with status exactly "success" and a string id equal to reply_id, and any non-null error must
    // be well formed.
    Json plain = Json::parse(text, nullptr, false);
    ASSERT_FALSE(plain.is_discarded()) << text;
    ASSERT_TRUE(plain.is_object()) << text;
    ASSERT_EQ(plain.value("status", Json()), "success") << text;
    ASSERT_TRUE(plain["id"].is_string()) << text;
    ASSERT_EQ(f.reply_id, plain["id"].get<std::string>()) << text;
    if (plain.contains("error") && !plain["error"].is_null()) {
      ASSERT_TRUE(plain["error"].is_object()) << text;
      ASSERT_TRUE(plain["error"]["message"].is_string()) << text;
      ASSERT_TRUE(plain["error"]["code"].is_number_integer()) << text;
    }
  }
  // Some mutations leave a valid success (e.g. a changed result): the check
  // above did run.
  EXPECT_GT(successes, 0);
}

}  // namespace
}  // namespace velk
