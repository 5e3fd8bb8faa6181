#include "asset_pack.hpp"

#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace velk::assets::pack {

namespace {

constexpr int kWindowBits = 22;

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

BrotliEncoderMode mode_for(std::string_view key) {
  std::string_view type = content_type_for(key);
  if (type.starts_with("font/")) return BROTLI_MODE_FONT;
  if (type.starts_with("text/") || type == "application/json" || type == "image/svg+xml" ||
      type == "application/xml")
    return BROTLI_MODE_TEXT;
  return BROTLI_MODE_GENERIC;
}

std::string compress(std::string_view data, int quality, BrotliEncoderMode mode) {
  std::size_t bound = BrotliEncoderMaxCompressedSize(data.size());
  if (bound == 0) bound = data.size() + 1024;
  std::string out(bound, '\0');
  std::size_t out_size = out.size();
  if (!BrotliEncoderCompress(quality, kWindowBits, mode, data.size(),
                             reinterpret_cast<const std::uint8_t*>(data.data()), &out_size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    throw std::runtime_error("Brotli compression failed");
  out.resize(out_size);
  return out;
}

// Runs fn(i) for i in [0, n) on a few threads.
template <class Fn>
void parallel_for(std::size_t n, Fn fn) {
  unsigned threads = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), 16));
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, n));
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  std::exception_ptr failure;
  std::mutex failure_mu;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (std::size_t i = next++; i < n; i = next++) {
        try {
          fn(i);
        } catch (...) {
          std::lock_guard lk(failure_mu);
          if (!failure) failure = std::current_exception();
        }
      }
    });
  }
  for (auto& th : pool) th.join();
  if (failure) std::rethrow_exception(failure);
}

// Places every key in its own slot: keys are grouped into buckets by one
// hash, and each bucket (largest first) gets the first seed that sends all of
// its keys to free slots.
void build_perfect_hash(const std::vector<std::string>& keys, std::vector<std::uint32_t>& seeds,
                        std::vector<std::size_t>& slot_of_key) {
  const std::size_t n = keys.size();
  const std::size_t buckets = std::max<std::size_t>(1, n);
  std::vector<std::vector<std::size_t>> members(buckets);
  for (std::size_t i = 0; i < n; ++i) members[bucket_of(keys[i], buckets)].push_back(i);
  std::vector<std::size_t> order(buckets);
  for (std::size_t b = 0; b < buckets; ++b) order[b] = b;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return members[a].size() > members[b].size(); });

  seeds.assign(buckets, 0);
  slot_of_key.assign(n, 0);
  std::vector<bool> taken(n, false);
  std::vector<std::size_t> trial;
  for (std::size_t b : order) {
    if (members[b].empty()) continue;
    bool placed = false;
    for (std::uint32_t seed = 1; seed < 50'000'000u && !placed; ++seed) {
      trial.clear();
      bool ok = true;
      for (std::size_t k : members[b]) {
        std::size_t s = slot_of(keys[k], seed, n);
        if (taken[s] || std::find(trial.begin(), trial.end(), s) != trial.end()) {
          ok = false;
          break;
        }
        trial.push_back(s);
      }
      if (!ok) continue;
      for (std::size_t j = 0; j < members[b].size(); ++j) {
        taken[trial[j]] = true;
        slot_of_key[members[b][j]] = trial[j];
      }
      seeds[b] = seed;
      placed = true;
    }
    if (!placed) throw std::runtime_error("no perfect hash seed found for a bucket");
  }
}

std::string cpp_string_literal(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c >= 0x20 && c < 0x7f && c != '?') {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  out.push_back('"');
  return out;
}

std::string assembler_string(std::string_view s) {
  std::string out = "\\\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += "\\\\\\";
    out.push_back(c);
  }
  out += "\\\"";
  return out;
}

}  // namespace

std::string sha256_digest_text(std::string_view bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int md_len = 0;
  if (!EVP_Digest(bytes.data(), bytes.size(), md, &md_len, EVP_sha256(), nullptr))
    throw std::runtime_error("SHA-256 failed");
  std::string b64(4 * ((md_len + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()), md, static_cast<int>(md_len));
  b64.resize(static_cast<std::size_t>(n));
  return "sha256-" + b64;
}

std::vector<std::string> inline_script_digests(std::string_view html) {
  std::vector<std::string> out;
  const std::string low = lower(html);
  std::size_t pos = 0;
  while ((pos = low.find("<script", pos)) != std::string::npos) {
    std::size_t p = pos + 7;
    if (p < low.size() && low[p] != '>' && low[p] != ' ' && low[p] != '\t' && low[p] != '\n' &&
        low[p] != '\r' && low[p] != '/') {
      pos = p;  // some other element, e.g. <scripts>
      continue;
    }
    // Scan the attributes up to the closing '>', minding quoted values.
    bool has_src = false;
    char quote = 0;
    std::size_t tag_end = std::string::npos;
    for (std::size_t i = p; i < low.size(); ++i) {
      char c = low[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        tag_end = i;
        break;
      } else if (c == 's' && low.compare(i, 3, "src") == 0) {
        char before = low[i - 1];
        std::size_t j = i + 3;
        while (j < low.size() && (low[j] == ' ' || low[j] == '\t' || low[j] == '\n')) ++j;
        if ((before == ' ' || before == '\t' || before == '\n' || before == '\r') && j < low.size() &&
            (low[j] == '=' || low[j] == '>' || low[j] == ' '))
          has_src = true;
      }
    }
    if (tag_end == std::string::npos) break;
    std::size_t close = low.find("</script", tag_end + 1);
    if (close == std::string::npos) break;
    if (!has_src) out.push_back(sha256_digest_text(html.substr(tag_end + 1, close - tag_end - 1)));
    pos = close + 8;
  }
  return out;
}

Packed pack(const std::vector<InputFile>& files, int quality) {
  std::vector<const InputFile*> sorted;
  for (const auto& f : files) {
    if (f.key.empty() || f.key.front() != '/')
      throw std::runtime_error("asset key must begin with '/': " + f.key);
    sorted.push_back(&f);
  }
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->key < b->key; });
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i]->key == sorted[i - 1]->key)
      throw std::runtime_error("duplicate asset key: " + sorted[i]->key);
  }

  Packed out;
  // Distinct contents, in order of first appearance.
  std::map<std::string_view, std::uint32_t> index_of_content;
  std::vector<const InputFile*> distinct;
  std::vector<std::uint32_t> value_of_key;
  std::set<std::string> digests;
  for (const InputFile* f : sorted) {
    out.original_bytes += f->bytes.size();
    auto [it, added] = index_of_content.emplace(f->bytes, static_cast<std::uint32_t>(distinct.size()));
    if (added) distinct.push_back(f);
    value_of_key.push_back(it->second);
    std::string_view type = content_type_for(f->key);
    if (type.starts_with("text/html")) {
      for (auto& d : inline_script_digests(f->bytes)) digests.insert(std::move(d));
    }
  }
  out.script_digests.assign(digests.begin(), digests.end());

  std::vector<std::string> compressed(distinct.size());
  parallel_for(distinct.size(), [&](std::size_t i) {
    compressed[i] = compress(distinct[i]->bytes, quality, mode_for(distinct[i]->key));
  });
  for (std::size_t i = 0; i < distinct.size(); ++i) {
    if (out.blob.size() + compressed[i].size() > 0xffffffffull)
      throw std::runtime_error("asset blob exceeds 4 GiB");
    out.values.push_back(StoredValue{static_cast<std::uint32_t>(out.blob.size()),
                                     static_cast<std::uint32_t>(compressed[i].size()),
                                     static_cast<std::uint32_t>(distinct[i]->bytes.size())});
    out.blob += compressed[i];
  }

  std::vector<std::string> keys;
  for (const InputFile* f : sorted) keys.push_back(f->key);
  std::vector<std::size_t> slot_of_key;
  build_perfect_hash(keys, out.seeds, slot_of_key);
  out.slot_keys.assign(keys.size(), {});
  out.slot_values.assign(keys.size(), 0);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    out.slot_keys[slot_of_key[i]] = keys[i];
    out.slot_values[slot_of_key[i]] = value_of_key[i];
  }
  return out;
}

std::vector<InputFile> read_tree(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::vector<InputFile> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + entry.path().string());
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string key = "/" + fs::relative(entry.path(), dir).generic_string();
    files.push_back({std::move(key), std::move(ss).str()});
  }
  return files;
}

std::string emit_source(const Packed& packed, const std::filesystem::path& blob_path) {
  std::ostringstream o;
  o << "// Generated by the asset embedding tool of the build; do not edit.\n"
    << "// blob " << sha256_digest_text(packed.blob) << "\n"
    << "#include <cstdint>\n#include <string_view>\n\n#include \"assets/asset_store.hpp\"\n\n";
  o << "__asm__(\".pushsection .rodata.velk_assets,\\\"a\\\",@progbits\\n\"\n"
    << "        \".balign 16\\n\"\n"
    << "        \".globl velk_embedded_asset_blob\\n\"\n"
    << "        \".type velk_embedded_asset_blob, @object\\n\"\n"
    << "        \"velk_embedded_asset_blob:\\n\"\n"
    << "        \".incbin " << assembler_string(std::filesystem::absolute(blob_path).string()) << "\\n\"\n"
    << "        \".byte 0\\n\"\n"
    << "        \".size velk_embedded_asset_blob, " << packed.blob.size() + 1 << "\\n\"\n"
    << "        \".popsection\\n\");\n\n";
  o << "extern \"C\" const unsigned char velk_embedded_asset_blob[];\n\n"
    << "namespace velk::assets {\nnamespace {\n\n"
    << "using namespace std::string_view_literals;\n\n";
  o << "constexpr Slot kSlots[] = {\n";
  for (std::size_t i = 0; i < packed.slot_keys.size(); ++i)
    o << "    {" << cpp_string_literal(packed.slot_keys[i]) << "sv, " << packed.slot_values[i] << "},\n";
  if (packed.slot_keys.empty()) o << "    {\"\"sv, 0},\n";
  o << "};\n\nconstexpr std::uint32_t kSeeds[] = {";
  for (std::size_t i = 0; i < packed.seeds.size(); ++i)
    o << (i % 12 == 0 ? "\n    " : " ") << packed.seeds[i] << ",";
  if (packed.seeds.empty()) o << "0";
  o << "\n};\n\nconstexpr StoredValue kValues[] = {\n";
  for (const auto& v : packed.values)
    o << "    {" << v.offset << ", " << v.size << ", " << v.original_size << "},\n";
  if (packed.values.empty()) o << "    {0, 0, 0},\n";
  o << "};\n\nconstexpr std::string_view kScriptDigests[] = {\n";
  for (const auto& d : packed.script_digests) o << "    " << cpp_string_literal(d) << "sv,\n";
  if (packed.script_digests.empty()) o << "    \"\"sv,\n";
  o << "};\n\n}  // namespace\n\nconst AssetTable& embedded() {\n"
    << "  static const AssetTable table{velk_embedded_asset_blob,\n"
    << "                                std::span<const Slot>(kSlots, " << packed.slot_keys.size() << "),\n"
    << "                                std::span<const std::uint32_t>(kSeeds, " << packed.seeds.size()
    << "),\n"
    << "                                std::span<const StoredValue>(kValues, " << packed.values.size()
    << "),\n"
    << "                                std::span<const std::string_view>(kScriptDigests, "
    << packed.script_digests.size() << ")};\n"
    << "  return table;\n}\n\n}  // namespace velk::assets\n";
  return o.str();
}

PackedView::PackedView(const Packed& packed) {
  for (std::size_t i = 0; i < packed.slot_keys.size(); ++i)
    slots_.push_back({packed.slot_keys[i], packed.slot_values[i]});
  for (const auto& d : packed.script_digests) digests_.push_back(d);
  table_ = AssetTable{reinterpret_cast<const unsigned char*>(packed.blob.data()), slots_, packed.seeds,
                      packed.values, digests_};
}

}  // namespace velk::assets::pack
