/*
 * Tests the helpers behind installer handling: file name validation, digest form and comparison,
 * the expected_sha256 sidecar files, file hashing, creation of the updates folder and lossy UTF-8
 * conversion. Each is a free function checked against table cases, and error messages are compared
 * as exact text.
 */
#include "updater/updates_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/headless/headless_platform.hpp"
#include "support/test_env.hpp"
#include "updater/sha256.hpp"

namespace velk::updater {
namespace {

using velk::testing::read_file;
using velk::testing::TempDir;
using velk::testing::write_file;

// Accepted names are 1 to 128 bytes with no leading dot, no '..' anywhere, no slash, no backslash
// and no NUL. The six-character literal keeps its NUL inside the string, and a.b.dmg shows a
// single inner dot is allowed. The error repeats the name as given.
TEST(InstallerFileName, RefusesUnsafeNamesAndAcceptsUpTo128Bytes) {
  struct Case {
    std::string name;
    bool ok;
  };
  const Case cases[] = {
      {"VELK-3.3.0.dmg", true},
      {std::string(128, 'a'), true},
      {std::string(124, 'a') + ".dmg", true},
      {"a.b.dmg", true},
      {"", false},
      {std::string(129, 'a'), false},
      {".hidden.dmg", false},
      {".", false},
      {"..", false},
      {"a..dmg", false},
      {"dir/a.dmg", false},
      {"dir\\a.dmg", false},
      {"/a.dmg", false},
      {std::string("a\0.dmg", 6), false},
  };
  for (const auto& c : cases) {
    auto r = validate_file_name(c.name);
    EXPECT_EQ(r.ok(), c.ok) << c.name;
    if (!c.ok) {
      EXPECT_EQ(r.error(), "Rejected unsafe installer file name: " + c.name);
    }
  }
}

// A well-formed expectation is exactly 64 hex digits after whitespace is trimmed, in either case.
// Anything malformed never matches, and 64 zeros is well formed but does not match.
TEST(ExpectedDigest, FormAndComparison) {
  const std::string digest = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
  std::string upper = digest;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  struct Case {
    std::string expected;
    bool well_formed;
    bool matches;
  };
  const Case cases[] = {
      {digest, true, true},
      {upper + "\n", true, true},
      {"  " + digest + "\t", true, true},
      {"", false, false},
      {"   ", false, false},
      {digest.substr(1), false, false},
      {digest + "0", false, false},
      {digest.substr(1) + "g", false, false},
      {std::string(64, '0'), true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_sha256_hex(c.expected), c.well_formed) << c.expected;
    EXPECT_EQ(digest_matches(c.expected, digest), c.matches) << c.expected;
  }
}

// The sidecar name is the file name plus .expected_sha256. The digest is written trimmed with its
// case kept and read back trimmed. Whitespace alone reads as an empty string, while a missing file
// or non-UTF-8 content reads as nullopt.
TEST(Sidecar, WritesTheTrimmedDigestAndReadsItBack) {
  TempDir dir;
  remember_expected_hash(dir.path(), "a.dmg", "  ABCdef\n");
  EXPECT_EQ(read_file(dir / "a.dmg.expected_sha256"), "ABCdef");
  EXPECT_EQ(read_expected_hash(dir.path(), "a.dmg"), "ABCdef");

  write_file(dir / "b.dmg.expected_sha256", "\n  \n");
  EXPECT_EQ(read_expected_hash(dir.path(), "b.dmg"), "");
  EXPECT_EQ(read_expected_hash(dir.path(), "missing.dmg"), std::nullopt);
  write_file(dir / "c.dmg.expected_sha256", "\xff\xfe");
  EXPECT_EQ(read_expected_hash(dir.path(), "c.dmg"), std::nullopt);

  // A folder that cannot be written to: silently nothing.
  remember_expected_hash(dir / "no-such-folder", "a.dmg", "abc");
  EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));
}

// sha256_of returns lowercase hex. Changing only the last byte of the large file must change its
// digest, so the bytes after every whole read are hashed. Errors take the form of the OS message
// followed by its error number.
TEST(Sha256Of, DigestsFilesAndReportsReadErrors) {
  TempDir dir;
  write_file(dir / "empty", "");
  write_file(dir / "abc", "abc");
  EXPECT_EQ(sha256_of(dir / "empty").value(),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_of(dir / "abc").value(),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Larger than one read of the file.
  std::string big(3 * (1 << 20) + 17, 'x');
  write_file(dir / "big", big);
  auto first = sha256_of(dir / "big");
  big.back() = 'y';
  write_file(dir / "big", big);
  ASSERT_TRUE(first.ok());
  EXPECT_NE(sha256_of(dir / "big").value(), first.value());

  EXPECT_EQ(sha256_of(dir / "missing").error(),
            "Could not read file: No such file or directory (os error 2)");
  EXPECT_EQ(sha256_of(dir.path()).error(), "Could not read file: Is a directory (os error 21)");
}

// updates_dir appends updates to the platform cache directory and creates it. A missing cache
// directory and a regular file in the way give distinct errors, the second one prefixed and
// followed by the OS message.
TEST(UpdatesDir, CreatedInTheCacheDirectory) {
  TempDir dir;
  Runtime rt(1);
  {
    HeadlessPlatform platform(std::nullopt, dir / "cache" / "com.velk.web");
    App app(platform, rt);
    auto made = updates_dir(app);
    ASSERT_TRUE(made.ok()) << made.error();
    EXPECT_EQ(made.value(), dir / "cache" / "com.velk.web" / "updates");
    EXPECT_TRUE(std::filesystem::is_directory(made.value()));
  }
  {
    HeadlessPlatform platform(std::nullopt, std::nullopt);
    App app(platform, rt);
    EXPECT_EQ(updates_dir(app).error(), "Could not resolve cache dir: the platform names no cache directory");
  }
  {
    write_file(dir / "file", "x");  // a file where a folder is needed
    HeadlessPlatform platform(std::nullopt, dir / "file");
    App app(platform, rt);
    auto made = updates_dir(app);
    ASSERT_FALSE(made.ok());
    EXPECT_TRUE(made.error().starts_with("Could not create updates dir: ")) << made.error();
  }
  rt.stop();
}

// Valid UTF-8 passes through unchanged. Each invalid byte becomes the three-byte replacement
// sequence, so a lone 0xC3 gives one replacement and the cut-off 0xE2 0x82 gives two.
TEST(Utf8Lossy, ReplacesOnlyWhatIsNotUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/ü/a.dmg", "/home/ü/a.dmg"},
      {"/a\xff/b", "/a\xEF\xBF\xBD/b"},
      {"\xc3", "\xEF\xBF\xBD"},
      {"€\xe2\x82", "€\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(utf8_lossy(in), out) << in;
}

}  // namespace
}  // namespace velk::updater
