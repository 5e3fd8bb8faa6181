/*
 * Tests the packed asset table: pack::pack turns files into a blob with slot keys and deduplicated
 * compressed values, PackedView exposes it as an AssetTable, and lookup maps request paths to
 * stored files, refusing a value that fails to decompress. The fixture packs one sample export per
 * test and every lookup goes through its view. Further tests cover route rules, content types,
 * inline script digests, bad input and the table built into the program.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asset_pack.hpp"
#include "assets/asset_store.hpp"

namespace velk::assets {
namespace {

using pack::InputFile;

std::vector<InputFile> sample_export() {
  // 200,000 bytes of x with every seventh byte set to a letter chosen by position, repetitive
  // enough to compress far below its size.
  std::string big(200'000, 'x');
  for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  return {
      {"/index.html", "<html><script>self.a=1</script><script src=\"/_next/x.js\"></script>home</html>"},
      {"/404.html", "<html>not found</html>"},
      {"/dashboard.html", "<html><SCRIPT type=\"module\">self.a=1</SCRIPT>dash</html>"},
      {"/dashboard.txt", "payload"},
      {"/admin/settings.html", "<html>settings</html>"},
      {"/_next/static/chunks/main.js", "console.log(1)"},
      {"/_next/static/chunks/copy-of-main.js", "console.log(1)"},
      {"/_next/static/chunks/[root]__x._.js", "console.log(2)"},
      {"/pdf.worker.min.mjs", big},
      {"/empty.css", ""},
      {"/fonts/a.woff2", std::string("\0\1\2\3", 4)},
  };
}

class AssetStore : public ::testing::Test {
 protected:
  // view_ is declared after packed_, so it is built from an already packed table; swapping the
  // declarations would hand it an unbuilt one.
  AssetStore() : packed_(pack::pack(sample_export(), 5)), view_(packed_) {}
  const AssetTable& table() const { return view_.table(); }

  pack::Packed packed_;
  pack::PackedView view_;
};

TEST_F(AssetStore, EveryKeyFindsItsOwnBytes) {
  for (const auto& file : sample_export()) {
    auto asset = lookup(table(), file.key);
    ASSERT_TRUE(asset) << file.key;
    EXPECT_EQ(asset->key, file.key);
    EXPECT_EQ(asset->bytes, file.bytes) << file.key;
  }
}

TEST_F(AssetStore, IdenticalFilesShareOneStoredValue) {
  // Eleven keys but ten values: main.js and copy-of-main.js hold identical bytes and share one
  // stored value.
  EXPECT_EQ(packed_.slot_keys.size(), 11u);
  EXPECT_EQ(packed_.values.size(), 10u);
  EXPECT_EQ(find_value(table(), "/_next/static/chunks/main.js"),
            find_value(table(), "/_next/static/chunks/copy-of-main.js"));
  std::uint64_t original = 0;
  for (const auto& f : sample_export()) original += f.bytes.size();
  EXPECT_EQ(packed_.original_bytes, original);
  // The repetitive worker compresses well; stored bytes are far below the files'.
  EXPECT_LT(packed_.blob.size(), original / 4);
}

TEST_F(AssetStore, RequestPathsFollowTheRouteRules) {
  struct Case {
    const char* request;
    const char* key;  // nullptr: not found
  };
  // Query strings and fragments are dropped, / maps to /index.html, a path without extension gets
  // .html and percent escapes are decoded; a trailing slash, a missing leading slash or a change
  // of case finds nothing.
  const Case cases[] = {
      {"/", "/index.html"},
      {"/?smoke=1", "/index.html"},
      {"/index.html#top", "/index.html"},
      {"/dashboard", "/dashboard.html"},
      {"/dashboard?year=2025#row-4", "/dashboard.html"},
      {"/dashboard.txt?_rsc=abc", "/dashboard.txt"},
      {"/admin/settings", "/admin/settings.html"},
      {"/_next/static/chunks/%5Broot%5D__x._.js", "/_next/static/chunks/[root]__x._.js"},
      {"/missing", nullptr},
      {"/missing.js", nullptr},
      {"/dashboard.html/", nullptr},
      {"dashboard", nullptr},
      {"", nullptr},
      {"/INDEX.HTML", nullptr},
  };
  for (const auto& c : cases) {
    auto asset = lookup(table(), c.request);
    if (c.key == nullptr) {
      EXPECT_FALSE(asset) << c.request;
    } else {
      ASSERT_TRUE(asset) << c.request;
      EXPECT_EQ(asset->key, c.key) << c.request;
    }
  }
}

TEST_F(AssetStore, ContentTypeFollowsTheExtension) {
  EXPECT_EQ(lookup(table(), "/dashboard")->content_type, "text/html; charset=utf-8");
  EXPECT_EQ(lookup(table(), "/pdf.worker.min.mjs")->content_type, "text/javascript; charset=utf-8");
  EXPECT_EQ(lookup(table(), "/fonts/a.woff2")->content_type, "font/woff2");
  EXPECT_EQ(lookup(table(), "/empty.css")->content_type, "text/css; charset=utf-8");
  // Extension matching ignores case; a name without extension gets application/octet-stream.
  EXPECT_EQ(content_type_for("/x.PNG"), "image/png");
  EXPECT_EQ(content_type_for("/LICENSE"), "application/octet-stream");
}

TEST_F(AssetStore, DamagedValueIsNotServed) {
  pack::Packed broken = packed_;
  auto idx = *find_value(table(), "/pdf.worker.min.mjs");
  // Flips one byte in the middle of the worker's stored compressed bytes.
  broken.blob[broken.values[idx].offset + broken.values[idx].size / 2] ^= 0x5a;
  broken.values[idx].original_size += 1;  // and the recorded size no longer matches
  pack::PackedView view(broken);
  // Only the damaged value is refused; other values in the same blob are still served.
  EXPECT_FALSE(lookup(view.table(), "/pdf.worker.min.mjs"));
  EXPECT_TRUE(lookup(view.table(), "/index.html"));
}

TEST_F(AssetStore, InlineScriptDigestsAreRecordedOncePerContent) {
  // index.html and dashboard.html share "self.a=1"; the src script is not inline.
  ASSERT_EQ(packed_.script_digests.size(), 1u);
  // SHA-256 of "self.a=1", Base64.
  EXPECT_EQ(packed_.script_digests[0], pack::sha256_digest_text("self.a=1"));
  EXPECT_EQ(pack::sha256_digest_text(""), "sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
  // <scripts> is not a script tag, data-src does not count as src, a src after a newline still
  // marks an external script, and a JSON-typed script is inline; results keep document order.
  auto digests = pack::inline_script_digests(
      "<script>a</script><scripts>b</scripts><script data-src=\"x\">c</script>"
      "<script\nsrc='y'></script><script type=\"application/json\">{\"k\":\"</\"}</script>");
  EXPECT_EQ(digests, (std::vector<std::string>{pack::sha256_digest_text("a"), pack::sha256_digest_text("c"),
                                               pack::sha256_digest_text("{\"k\":\"</\"}")}));
}

TEST(AssetPack, RejectsBadKeysAndCopesWithTinyTables) {
  // A key without a leading slash, or the same key twice, makes pack throw.
  EXPECT_THROW(pack::pack({{"index.html", "x"}}), std::runtime_error);
  EXPECT_THROW(pack::pack({{"/a", "x"}, {"/a", "y"}}), std::runtime_error);
  auto empty = pack::pack({});
  pack::PackedView empty_view(empty);
  EXPECT_FALSE(lookup(empty_view.table(), "/"));
  auto one = pack::pack({{"/index.html", "hi"}});
  pack::PackedView one_view(one);
  EXPECT_EQ(lookup(one_view.table(), "/")->bytes, "hi");
}

TEST(AssetPack, PerfectHashPlacesManyKeys) {
  std::vector<InputFile> files;
  for (int i = 0; i < 2000; ++i)
    files.push_back({"/_next/static/chunks/" + std::to_string(i) + ".js", std::to_string(i % 300)});
  // 2000 keys over 300 distinct contents (i % 300) store 300 values, and every key still finds its
  // own bytes.
  auto packed = pack::pack(files, 0);
  pack::PackedView view(packed);
  EXPECT_EQ(packed.values.size(), 300u);
  for (const auto& f : files) ASSERT_EQ(lookup(view.table(), f.key)->bytes, f.bytes) << f.key;
}

TEST(EmbeddedAssets, HoldsTheExportedInterface) {
  const AssetTable& t = embedded();
  auto index = lookup(t, "/");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->key, "/index.html");
  EXPECT_NE(index->bytes.find("<html"), std::string::npos);
  EXPECT_TRUE(lookup(t, "/404.html"));
  EXPECT_FALSE(t.script_digests.empty());
  for (auto d : t.script_digests) EXPECT_TRUE(d.starts_with("sha256-")) << d;
  // Every stored value decompresses to its recorded size.
  for (std::uint32_t v = 0; v < t.values.size(); ++v) EXPECT_TRUE(decompress(t, v)) << v;
}

}  // namespace
}  // namespace velk::assets
