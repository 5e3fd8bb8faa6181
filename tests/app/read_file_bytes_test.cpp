/*
 * Tests read_dropped_file, byte_array_json and DragDropTracker directly. Each test gets a fresh
 * temporary folder and its own DroppedFiles list, and a path must be recorded there before it can
 * be read. Large files are made sparse with resize_file, so size limits are exercised without
 * writing the bytes. A given maxBytes refuses with sizes in MB, and kMaxReadFileBytes applies
 * whether or not a limit is given.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "app/read_file_bytes.hpp"
#include "platform/drag_drop.hpp"

namespace velk {
namespace {

namespace fs = std::filesystem;

class ReadFileBytes : public ::testing::Test {
 protected:
  // The process id and test name keep the folders of concurrent runs and of different tests apart.
  // The destructor removes the folder again.
  ReadFileBytes() {
    dir_ = fs::temp_directory_path() / ("velk-read-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  ~ReadFileBytes() override { fs::remove_all(dir_); }

  // Writes in binary mode and returns the path as a string, the form in which DroppedFiles records
  // it.
  std::string write(const std::string& name, const std::string& bytes) {
    auto p = (dir_ / name).string();
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  fs::path dir_;
  DroppedFiles dropped_;
};

TEST_F(ReadFileBytes, ReadsDroppedFilesAsByteArrays) {
  auto statement = write("statement.xlsx", std::string("PK\x03\x04\xff\x00", 6));
  auto empty = write("empty.pdf", "");
  dropped_.record({statement, empty});
  auto r = read_dropped_file(dropped_, statement);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r.value().bytes, std::string("PK\x03\x04\xff\x00", 6));
  EXPECT_EQ(byte_array_json(r.value().bytes), "[80,75,3,4,255,0]");
  auto e = read_dropped_file(dropped_, empty);
  ASSERT_TRUE(e);
  EXPECT_EQ(byte_array_json(e.value().bytes), "[]");
}

// Two passes over all 256 values check that every byte, 128 and above included, is written as its
// unsigned number.
TEST_F(ReadFileBytes, WritesEveryByteValueAsItsNumber) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  auto every = write("every.bin", all + all);
  dropped_.record({every});
  auto r = read_dropped_file(dropped_, every);
  ASSERT_TRUE(r) << r.error();
  const std::string text = byte_array_json(r.value().bytes);
  Json parsed = Json::parse(text);
  ASSERT_EQ(parsed.size(), 512u);
  for (int i = 0; i < 512; ++i) EXPECT_EQ(parsed[i], i % 256) << i;
  // Plain decimal numbers, no blanks, no leading zeros.
  EXPECT_EQ(text.substr(0, 22), "[0,1,2,3,4,5,6,7,8,9,1");
  EXPECT_NE(text.find(",99,100,101,"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 12), "253,254,255]");
}

TEST_F(ReadFileBytes, AGivenLimitRefusesLargerFilesBeforeReadingThem) {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  auto at_limit = write("at-limit.xlsx", "");
  fs::resize_file(at_limit, 2 * kMiB);
  auto over = write("over.xlsx", "");
  fs::resize_file(over, 2 * kMiB + 1);
  // Sparse: reading it would take far longer than a stat, and more memory
  // than the test has.
  auto vast = write("vast scan.png", "");
  // 512 × 1024 MiB is shown as 524288.0 MB in the refusal.
  fs::resize_file(vast, 512ull * 1024 * kMiB);
  auto huge = write("huge.bin", "");
  fs::resize_file(huge, kMaxReadFileBytes + 1);
  dropped_.record({at_limit, over, vast, huge});

  struct Case {
    std::string path;
    std::optional<std::uint64_t> max_bytes;
    std::string error;  // empty: read
  };
  // A file at the limit is read and one byte over is refused. A given limit above
  // kMaxReadFileBytes still refuses at that maximum and reports it as the limit. Without a given
  // limit, an oversized file fails with the "Failed to read file" message instead.
  const Case cases[] = {
      {at_limit, 2 * kMiB, ""},
      {over, 2 * kMiB, "over.xlsx is too large (2.0 MB); the limit is 2.0 MB"},
      {over, 2 * kMiB + 1, ""},
      {vast, 50 * kMiB, "vast scan.png is too large (524288.0 MB); the limit is 50.0 MB"},
      {at_limit, 0, "at-limit.xlsx is too large (2.0 MB); the limit is 0.0 MB"},
      // Never more than without a limit.
      {huge, 200 * kMiB, "huge.bin is too large (100.0 MB); the limit is 100.0 MB"},
      {huge, std::nullopt, "Failed to read file '" + huge + "': the file is larger than 100 MiB"},
  };
  for (const auto& c : cases) {
    auto r = read_dropped_file(dropped_, c.path, c.max_bytes);
    if (c.error.empty()) {
      ASSERT_TRUE(r) << c.path << ": " << r.error();
      EXPECT_EQ(r.value().bytes.size(), fs::file_size(c.path)) << c.path;
    } else {
      ASSERT_FALSE(r) << c.path;
      EXPECT_EQ(r.error(), c.error);
    }
  }
}

// 1048576 + 52429 bytes is about 1.0500002 MiB, which is shown rounded to one decimal as 1.1.
TEST_F(ReadFileBytes, TheLimitCountsHalfTenthsOfAMegabyteUp) {
  auto file = write("a.pdf", "");
  fs::resize_file(file, 1024 * 1024 + 52429);  // just over 1.05 MiB
  dropped_.record({file});
  EXPECT_EQ(read_dropped_file(dropped_, file, 1024 * 1024).error(),
            "a.pdf is too large (1.1 MB); the limit is 1.0 MB");
}

// Membership is an exact match on the recorded text, so the same file reached through "/./" is
// refused.
TEST_F(ReadFileBytes, RefusesPathsThatWereNotDropped) {
  auto secret = write("secret.txt", "x");
  auto r = read_dropped_file(dropped_, secret);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Failed to read file '" + secret + "': only files dropped on the window can be read");
  // The same file under another spelling is not the dropped path either.
  dropped_.record({secret});
  auto other = (dir_ / "." / "secret.txt").string();
  EXPECT_FALSE(read_dropped_file(dropped_, other));
  EXPECT_TRUE(read_dropped_file(dropped_, secret));
}

// A recorded path that does not exist reports the system message with its error number.
TEST_F(ReadFileBytes, ReportsTheSystemErrorForMissingFiles) {
  auto gone = (dir_ / "gone.pdf").string();
  dropped_.record({gone});
  auto r = read_dropped_file(dropped_, gone);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Failed to read file '" + gone + "': No such file or directory (os error 2)");
}

TEST_F(ReadFileBytes, RefusesDirectoriesFifosAndHugeFiles) {
  auto folder = (dir_ / "folder").string();
  fs::create_directories(folder);
  auto fifo = (dir_ / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto huge = write("huge.bin", "");
  fs::resize_file(huge, kMaxReadFileBytes + 1);  // sparse
  auto limit = write("limit.bin", "");
  fs::resize_file(limit, 1024);
  dropped_.record({folder, fifo, huge, limit});
  EXPECT_EQ(read_dropped_file(dropped_, folder).error(),
            "Failed to read file '" + folder + "': not a regular file");
  EXPECT_EQ(read_dropped_file(dropped_, fifo).error(),
            "Failed to read file '" + fifo + "': not a regular file");
  EXPECT_EQ(read_dropped_file(dropped_, huge).error(),
            "Failed to read file '" + huge + "': the file is larger than 100 MiB");
  // A regular file of 1024 bytes, far under the maximum, is read in full.
  EXPECT_EQ(read_dropped_file(dropped_, limit).value().bytes.size(), 1024u);
}

// The tracker sends events to the callback as JSON and records dropped paths. A leave reported
// just before begin_drop is not delivered, so the drop follows the over event directly. A leave
// with no drop is sent on the first flush_leave and not again on the second. Positions come out as
// floating-point numbers, and contains matches exact paths only, not their folder.
TEST(DragDrop, DropIsNeverPrecededByLeaveAndRecordsPaths) {
  DroppedFiles dropped;
  std::vector<Json> seen;
  DragDropTracker tracker([&](const Json& p) { seen.push_back(p); }, dropped);
  tracker.motion(10, 20.5);
  // A toolkit reports leave right before the drop; the paths arrive later,
  // possibly after the pending leave was flushed.
  EXPECT_TRUE(tracker.leave());
  tracker.begin_drop();
  tracker.flush_leave();
  tracker.drop({"/home/u/a.pdf", "/home/u/b c.png"}, 11, 21);
  // A real leave (pointer left the window) is delivered once flushed.
  tracker.motion(1, 2);
  tracker.leave();
  tracker.flush_leave();
  tracker.flush_leave();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], (Json{{"type", "over"}, {"position", {{"x", 10.0}, {"y", 20.5}}}}));
  EXPECT_EQ(seen[1], (Json{{"type", "drop"},
                           {"paths", {"/home/u/a.pdf", "/home/u/b c.png"}},
                           {"position", {{"x", 11.0}, {"y", 21.0}}}}));
  EXPECT_EQ(seen[2]["type"], "over");
  EXPECT_EQ(seen[3], (Json{{"type", "leave"}}));
  EXPECT_TRUE(dropped.contains("/home/u/b c.png"));
  EXPECT_FALSE(dropped.contains("/home/u"));
}

}  // namespace
}  // namespace velk
