/*
 * Answers request paths from the build-time asset table. A request is cut at its query or fragment
 * and percent-decoded. It is then hashed into the two-level perfect hash: a seed-0 hash picks a
 * bucket, and that bucket's seed picks a slot. The slot's stored key is compared to confirm the
 * match, and when the exact key misses, the route rules of key_for_request supply a second key.
 * The slot's value index selects a Brotli stream in the blob. That stream is decoded into a buffer
 * of its recorded size and paired with a content type from the answering key's extension. Every
 * function takes the table as const and only reads it.
 */
#include "assets/asset_store.hpp"

#include <brotli/decode.h>

#include <array>

namespace velk::assets {

namespace {

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Each %XX with two hex digits becomes one byte, and any other %, lone or followed by non-hex, is
// copied as is. E.g. "/a%20b%zz" becomes "/a b%zz".
std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%' && i + 2 < in.size()) {
      int hi = hex_value(in[i + 1]);
      int lo = hex_value(in[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(in[i]);
  }
  return out;
}

// Only the last path segment is searched, so "/v1.2/app" has no extension while "/app.JS" has
// "JS".
std::string_view extension_of(std::string_view key) {
  auto slash = key.rfind('/');
  std::string_view last = slash == std::string_view::npos ? key : key.substr(slash + 1);
  auto dot = last.rfind('.');
  if (dot == std::string_view::npos) return {};
  return last.substr(dot + 1);
}

// Case folding covers ASCII letters only, which is all the extension table holds.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::uint64_t slot_hash(std::string_view key, std::uint32_t seed) {
  std::uint64_t h = kFnvOffset;
  // Seed bytes are fed low byte first. bucket_of's seed 0 still pushes four zero bytes through the
  // multiply before the key.
  for (int i = 0; i < 4; ++i) {
    h ^= (seed >> (8 * i)) & 0xffu;
    h *= kFnvPrime;
  }
  for (unsigned char c : key) {
    h ^= c;
    h *= kFnvPrime;
  }
  // Final mix so that nearby seeds spread keys over unrelated slots.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

std::optional<std::uint32_t> find_value(const AssetTable& table, std::string_view key) {
  // Empty spans return early; without this the modulo in bucket_of and slot_of would divide by
  // zero.
  if (table.slots.empty() || table.seeds.empty()) return std::nullopt;
  std::uint32_t seed = table.seeds[bucket_of(key, table.seeds.size())];
  const Slot& slot = table.slots[slot_of(key, seed, table.slots.size())];
  // A perfect hash sends any string, known or not, to some slot, so the stored key is compared to
  // reject paths that were never in the table.
  if (slot.path != key) return std::nullopt;
  return slot.value;
}

std::string key_for_request(std::string_view request_path) {
  auto cut = request_path.find_first_of("?#");
  if (cut != std::string_view::npos) request_path = request_path.substr(0, cut);
  std::string key = percent_decode(request_path);
  // Empty means not absolute, e.g. "" or "index.html", or a path whose first decoded byte is not
  // '/'.
  if (key.empty() || key.front() != '/') return {};
  if (key == "/") return "/index.html";
  // Paths ending in '/' and last segments with an extension are kept, so "/docs/" and "/app.js"
  // stay as they are. "/docs/guide" becomes "/docs/guide.html".
  if (key.back() != '/' && extension_of(key).empty()) key += ".html";
  return key;
}

std::string_view content_type_for(std::string_view key) {
  struct Type {
    std::string_view ext;
    std::string_view type;
  };
  static constexpr std::array<Type, 22> kTypes{{
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"txt", "text/plain; charset=utf-8"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"ico", "image/x-icon"},
      {"woff2", "font/woff2"},
      {"woff", "font/woff"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"wasm", "application/wasm"},
      {"pdf", "application/pdf"},
      {"xml", "application/xml"},
  }};
  // A key without an extension, or with one not listed, matches nothing and falls through to the
  // octet-stream type.
  std::string_view ext = extension_of(key);
  for (const auto& t : kTypes) {
    if (iequals(t.ext, ext)) return t.type;
  }
  return "application/octet-stream";
}

std::optional<std::string> decompress(const AssetTable& table, std::uint32_t value) {
  // An index past the value table gives nullopt instead of reading out of range.
  if (value >= table.values.size()) return std::nullopt;
  const StoredValue& v = table.values[value];
  // The buffer is sized from original_size, the exact length the stream must decode to.
  std::string out(v.original_size, '\0');
  std::size_t out_size = out.size();
  // An empty file still has a (tiny) compressed stream; decode it anyway so a
  // damaged value is never mistaken for an empty one.
  std::uint8_t sink = 0;
  auto* dst = out.empty() ? &sink : reinterpret_cast<std::uint8_t*>(out.data());
  std::size_t dst_size = out.empty() ? 1 : out_size;
  auto rc = BrotliDecoderDecompress(v.size, table.blob + v.offset, &dst_size, dst);
  if (rc != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  // The decoded length must equal the recorded one, and for an empty value the one-byte sink must
  // stay unused (decoded size 0).
  if ((out.empty() && dst_size != 0) || (!out.empty() && dst_size != out_size)) return std::nullopt;
  return out;
}

std::optional<Asset> lookup(const AssetTable& table, std::string_view request_path) {
  auto cut = request_path.find_first_of("?#");
  std::string_view bare = cut == std::string_view::npos ? request_path : request_path.substr(0, cut);
  std::string key = percent_decode(bare);
  // The exact decoded path is tried first, so a stored key such as "/about" is served as is before
  // the route rules would turn it into "/about.html".
  auto value = find_value(table, key);
  if (!value) {
    // key_for_request cuts the query and fragment from the full path again, so both attempts start
    // from the same bare path.
    key = key_for_request(request_path);
    if (key.empty()) return std::nullopt;
    value = find_value(table, key);
    if (!value) return std::nullopt;
  }
  auto bytes = decompress(table, *value);
  if (!bytes) return std::nullopt;
  // The type follows the key that answered, so "/docs/guide" served from "/docs/guide.html" is
  // sent as text/html.
  std::string_view type = content_type_for(key);
  return Asset{std::move(key), std::move(*bytes), type};
}

}  // namespace velk::assets
