#pragma once
// Packing of the exported web interface into the asset table: Brotli
// compression (22-bit window), one stored value per distinct file content, a
// minimal perfect hash over the keys, and the digests of the pages' inline
// scripts. The build's generator writes the result as a C++ source file;
// tests pack small trees in memory.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/asset_store.hpp"

namespace velk::assets::pack {

struct InputFile {
  std::string key;  // "/" + the path inside the export, with "/" separators
  std::string bytes;
};

struct Packed {
  std::string blob;  // the stored values, back to back
  std::vector<StoredValue> values;
  std::vector<std::string> slot_keys;  // key of each slot
  std::vector<std::uint32_t> slot_values;
  std::vector<std::uint32_t> seeds;  // one per bucket
  std::vector<std::string> script_digests;
  std::uint64_t original_bytes = 0;  // sum of the sizes of all files
};

// Compresses and indexes the files. Keys must be distinct and begin with "/".
// quality is Brotli's (0..11); the build uses 11. Throws std::runtime_error
// on bad input.
Packed pack(const std::vector<InputFile>& files, int quality = 11);

// The inline scripts (script elements without a src attribute) of an HTML
// text, each as 'sha256-<Base64 of its SHA-256 digest>', in document order.
std::vector<std::string> inline_script_digests(std::string_view html);

// 'sha256-<Base64>' of some bytes.
std::string sha256_digest_text(std::string_view bytes);

// Every regular file under dir, keyed by its path relative to dir.
std::vector<InputFile> read_tree(const std::filesystem::path& dir);

// C++ source defining velk::assets::embedded() over the packed table; the
// blob itself is pulled in from blob_path by the assembler.
std::string emit_source(const Packed& packed, const std::filesystem::path& blob_path);

// A view of a packed table for lookups in the same process; the Packed must
// outlive it and must not change.
class PackedView {
 public:
  explicit PackedView(const Packed& packed);
  PackedView(const PackedView&) = delete;
  PackedView& operator=(const PackedView&) = delete;
  const AssetTable& table() const { return table_; }

 private:
  std::vector<Slot> slots_;
  std::vector<std::string_view> digests_;
  AssetTable table_;
};

}  // namespace velk::assets::pack
