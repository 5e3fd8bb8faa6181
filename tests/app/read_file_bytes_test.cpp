#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/read_file_bytes.hpp"
#include "platform/drag_drop.hpp"

namespace velk {
namespace {

namespace fs = std::filesystem;

class ReadFileBytes : public ::testing::Test {
 protected:
  ReadFileBytes() {
    dir_ = fs::temp_directory_path() / ("velk-read-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  ~ReadFileBytes() override { fs::remove_all(dir_); }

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
  EXPECT_EQ(r.value(), (Json{80, 75, 3, 4, 255, 0}));
  EXPECT_EQ(r.value().dump(), "[80,75,3,4,255,0]");
  auto e = read_dropped_file(dropped_, empty);
  ASSERT_TRUE(e);
  EXPECT_EQ(e.value(), Json::array());
}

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
  EXPECT_EQ(read_dropped_file(dropped_, limit).value().size(), 1024u);
}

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
