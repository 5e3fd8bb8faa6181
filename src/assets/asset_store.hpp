#pragma once
// The web interface embedded in the executable: a table fixed at build time
// from each exported file's path ("/index.html", "/_next/static/...") to its
// bytes compressed with Brotli. Identical files share one stored value. The
// keys sit in the slots of a minimal perfect hash, so a lookup hashes the path
// twice and compares one key; nothing is allocated until a file is requested.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velk::assets {

// One stored (compressed) value inside the blob.
struct StoredValue {
  std::uint32_t offset;
  std::uint32_t size;           // compressed bytes
  std::uint32_t original_size;  // bytes after decompression
};

// The key of one slot and the index of its value.
struct Slot {
  std::string_view path;
  std::uint32_t value;
};

struct AssetTable {
  const unsigned char* blob = nullptr;
  std::span<const Slot> slots;           // one per key, placed by the perfect hash
  std::span<const std::uint32_t> seeds;  // one per bucket
  std::span<const StoredValue> values;
  // 'sha256-<Base64>' digest of every distinct inline script of the pages.
  std::span<const std::string_view> script_digests;
};

// The hash both the generator and the lookup use (64-bit FNV-1a over the
// seed's bytes and then the key).
std::uint64_t slot_hash(std::string_view key, std::uint32_t seed);
inline std::size_t bucket_of(std::string_view key, std::size_t buckets) {
  return static_cast<std::size_t>(slot_hash(key, 0) % buckets);
}
inline std::size_t slot_of(std::string_view key, std::uint32_t seed, std::size_t slots) {
  return static_cast<std::size_t>(slot_hash(key, seed) % slots);
}

// Index of the stored value of this exact key, or nullopt.
std::optional<std::uint32_t> find_value(const AssetTable& table, std::string_view key);

// The key a request path is answered from: query string and fragment dropped,
// percent escapes decoded, "/" read as "/index.html" and a last segment
// without extension completed with ".html". Empty when the path is not
// absolute.
std::string key_for_request(std::string_view request_path);

// Content type of a key, from its extension.
std::string_view content_type_for(std::string_view key);

struct Asset {
  std::string key;  // the key that answered
  std::string bytes;
  std::string_view content_type;
};

// Looks a request path up and decompresses its value; nullopt for an unknown
// path or a value that does not decompress to its recorded size. An exact key
// is preferred, then the route rules of key_for_request.
std::optional<Asset> lookup(const AssetTable& table, std::string_view request_path);

// Decompresses one stored value; nullopt when the data is damaged.
std::optional<std::string> decompress(const AssetTable& table, std::uint32_t value);

// The interface the build embedded. Defined by the generated source of the
// asset library; only programs that show the interface link it.
const AssetTable& embedded();

}  // namespace velk::assets
