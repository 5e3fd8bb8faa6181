/*
 * Unit tests for the logging pieces: how the UTC offset is chosen from VELK_TZ, TZ and the system
 * and library fallbacks, the per-target level filter read from VELK_LOG, how one line is
 * formatted, the stream that sends each line to a console sink and a background file writer,
 * record capture including forwarded spdlog records, the daily log file and the bounded file
 * queue. Tests fix the local zone through ScopedLocalZone and pass in clocks, so timestamps and
 * file names are the same on every run. Stream tests install a ScopedStream for their own scope
 * only. FileWriter tests must flush before reading what the worker wrote.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

#include <spdlog/spdlog.h>
#include "log/daily_log.hpp"
#include "log/file_queue.hpp"
#include "log/filter.hpp"
#include "log/line_format.hpp"
#include "log/log.hpp"
#include "log/spdlog_bridge.hpp"
#include "log/stream.hpp"
#include "log/time_offset.hpp"
#include "support/test_env.hpp"

namespace velk {
namespace {

using namespace std::chrono;
using testing::ScopedEnv;
using testing::TempDir;

// The local time zone for a test: a POSIX rule, so no zone files are needed.
class ScopedLocalZone {
 public:
  // Calling tzset right after setting TZ makes mktime and localtime read the new rule at once
  // instead of a cached zone.
  explicit ScopedLocalZone(const char* rule) : env_("TZ", std::string(rule)) { ::tzset(); }
  ~ScopedLocalZone() { ::tzset(); }

 private:
  ScopedEnv env_;
};

// Builds a time point from local calendar fields through mktime, with tm_isdst -1 so the C library
// decides daylight saving; under the rule "XYZ-3" a local 23:59:59 is 20:59:59 UTC.
system_clock::time_point local_time(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&tm));
}

// Splits on '\n'. A trailing newline adds no empty last element, but an empty line in the middle
// does; "a\nb\n" gives {"a", "b"} and "" gives nothing.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    auto nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    out.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return out;
}

// Console lines collected by a test.
struct ConsoleLines {
  std::mutex mu;
  std::vector<std::string> lines;
  // The sink captures this, so the ConsoleLines must outlive any stream that uses it; the mutex
  // lets sinks called from several threads append at once.
  std::function<void(std::string_view)> sink() {
    return [this](std::string_view l) {
      std::lock_guard lk(mu);
      lines.emplace_back(l);
    };
  }
  std::vector<std::string> get() {
    std::lock_guard lk(mu);
    return lines;
  }
};

// VELK_TZ is tried first, then TZ, then the system offset. The cases show the accepted form is a
// sign, then hours with optional minutes, with every ':' removed. "UTC" and "gmt" in any case and
// with spaces give 0. "+15", a minute of 60 and a one-digit "+5" are rejected and fall through to
// the next source. The library lambda's 7 hours is never reached while the system answers 3 hours.
TEST(TimeOffset, VariablesThenSystemOffset) {
  const std::optional<long> system = 3 * 3600;
  auto sys = [&] { return system; };
  auto lib = [] { return std::optional<long>(7 * 3600); };
  struct Case {
    std::optional<std::string> velk_tz, tz;
    int want;
  };
  const Case cases[] = {
      {"+05:30", {}, 19800},
      {"+0530", {}, 19800},
      {"+530", {}, 19800},
      {"-08", {}, -28800},
      {"  +02 \t", {}, 7200},
      {"+14:00", {}, 14 * 3600},
      {"-00:45", {}, -2700},
      {"+:0:5:3:0", {}, 19800},  // every ":" is removed
      {"+-5", {}, -5 * 3600},    // a two-character field may carry its own sign
      {"UTC", "+09", 0},
      {"gmt", "+09", 0},
      {"Utc", "+09", 0},
      {" utc ", "+09", 0},
      {"+15", "+09", 9 * 3600},
      {"+05:60", "+09", 9 * 3600},
      {"+5", "+09", 9 * 3600},
      {"5:30", "+09", 9 * 3600},
      {"Asia/Kolkata", "-01:30", -5400},
      {"+05a0", "+09", 9 * 3600},
      {"+123456", "+09", 9 * 3600},
      {"UTC+1", "+09", 9 * 3600},
      {"", "+09", 9 * 3600},
      {"   ", "+09", 9 * 3600},
      {"+", "+09", 9 * 3600},
      {std::nullopt, "+09", 9 * 3600},
      {std::nullopt, "Europe/Berlin", 3 * 3600},  // a zone name is skipped: the system's offset
      {"bogus", std::nullopt, 3 * 3600},
      {std::nullopt, std::nullopt, 3 * 3600},
  };
  // Prints both inputs with each failure, so a failing row of the table can be told apart.
  for (const auto& c : cases)
    EXPECT_EQ(log::resolve_time_offset(c.velk_tz, c.tz, sys, lib), c.want)
        << c.velk_tz.value_or("<unset>") << " / " << c.tz.value_or("<unset>");

  // A system offset 26 hours or more away is not believed; then the date
  // library's, then UTC.
  auto far = [] { return std::optional<long>(26 * 3600); };
  auto none = [] { return std::optional<long>(); };
  // 26 hours is outside the accepted range, so the library's 7 hours is used.
  EXPECT_EQ(log::resolve_time_offset({}, {}, far, lib), 7 * 3600);
  EXPECT_EQ(log::resolve_time_offset({}, {}, none, lib), 7 * 3600);
  // With no source at all the offset is UTC, 0.
  EXPECT_EQ(log::resolve_time_offset({}, {}, none, none), 0);
  EXPECT_EQ(log::resolve_time_offset({}, {}, far, far), 0);
  // -25 h 59 s is still accepted, so the limit is strictly less than 26 hours either way.
  EXPECT_EQ(log::resolve_time_offset(
                {}, {}, [] { return std::optional<long>(-25 * 3600 - 59); }, none),
            -25 * 3600 - 59);
}

// In POSIX TZ syntax the sign is inverted: "XYZ-3" is three hours east, +10800 s. Both the system
// reader and the library reader must report it.
TEST(TimeOffset, ReadsTheEnvironmentAndTheSystemZone) {
  ScopedLocalZone zone("XYZ-3");  // three hours east of UTC
  EXPECT_EQ(log::system_utc_offset(), 3 * 3600);
  EXPECT_EQ(log::library_utc_offset(), 3 * 3600);
  {
    ScopedEnv env("VELK_TZ", std::string("+05:30"));
    EXPECT_EQ(log::time_offset_from_env(), 19800);
  }
  {
    ScopedEnv env("VELK_TZ", std::string("\xFF+01"));
    EXPECT_EQ(log::time_offset_from_env(), 3 * 3600);  // not text: skipped; TZ names a rule, not an offset
  }
}

// A directive is either a bare level, which sets the default, or target=level, which overrides it
// for that target. Spaces and case are ignored, and an empty directive between two commas is
// skipped.
TEST(LogFilter, DirectivesSelectLevelsPerTarget) {
  using log::Level;
  auto f = log::Filter::parse("info, client = DEBUG ,updater=off,,web=warn").value();
  EXPECT_TRUE(f.enabled(Level::Info, "app"));
  EXPECT_FALSE(f.enabled(Level::Debug, "app"));
  EXPECT_TRUE(f.enabled(Level::Debug, "client"));
  EXPECT_FALSE(f.enabled(Level::Trace, "client"));
  EXPECT_FALSE(f.enabled(Level::Error, "updater"));
  EXPECT_FALSE(f.enabled(Level::Info, "web"));
  EXPECT_TRUE(f.enabled(Level::Warn, "web"));
  EXPECT_FALSE(f.enabled(Level::Debug, "clients"));  // whole target names only

  // With only a target directive the default stays info.
  auto only_target = log::Filter::parse("client=trace").value();
  EXPECT_TRUE(only_target.enabled(Level::Info, "app"));
  EXPECT_FALSE(only_target.enabled(Level::Debug, "app"));
  EXPECT_TRUE(only_target.enabled(Level::Trace, "client"));

  EXPECT_TRUE(log::Filter::parse("error").value().enabled(Level::Error, "x"));
  EXPECT_FALSE(log::Filter::parse("error").value().enabled(Level::Warn, "x"));
  EXPECT_FALSE(log::Filter::parse("off").value().enabled(Level::Error, "x"));
  // "warning" is accepted as another spelling of warn.
  EXPECT_TRUE(log::Filter::parse("warning").value().enabled(Level::Warn, "x"));

  // A single bad directive, or an input with no directive at all, makes the whole parse fail.
  for (const char* bad : {"", "  ", ",", "verbose", "info,client=loud", "client="})
    EXPECT_FALSE(log::Filter::parse(bad).has_value()) << bad;

  // The variable: unset or unparsable gives "info".
  for (std::optional<std::string> v :
       {std::optional<std::string>(), std::optional<std::string>("nonsense")}) {
    ScopedEnv env("VELK_LOG", v);
    auto g = log::Filter::from_env();
    EXPECT_TRUE(g.enabled(Level::Info, "app"));
    EXPECT_FALSE(g.enabled(Level::Debug, "app"));
  }
  ScopedEnv env("VELK_LOG", std::string("debug"));
  EXPECT_TRUE(log::Filter::from_env().enabled(Level::Debug, "app"));
}

// The offset in seconds is added before the date is split into day/month/two-digit year and time,
// and milliseconds are dropped rather than rounded: 23:45:09.999 plus 19800 s (5 h 30) gives
// 05:15:09 on the next day. A -1 offset at midnight rolls back the day, month and year.
TEST(LogLine, FormatsTimestampLevelMessageAndFields) {
  auto t = sys_days{2025y / March / 7} + 23h + 45min + 9s + 999ms;
  EXPECT_EQ(log::format_timestamp(t, 0), "07/03/25 23:45:09");
  EXPECT_EQ(log::format_timestamp(t, 19800), "08/03/25 05:15:09");
  EXPECT_EQ(log::format_timestamp(t, -28800), "07/03/25 15:45:09");
  EXPECT_EQ(log::format_timestamp(sys_days{2000y / January / 1} + 0s, -1), "31/12/99 23:59:59");

  std::string out;
  // The level is right-aligned to five characters, so INFO and WARN get a leading space. Fields
  // follow the message as key=value pairs, separated by spaces.
  log::append_line(out, "07/03/25 23:45:09", log::Level::Info, "[App] Config path: /x", {}, false);
  log::append_line(out, "07/03/25 23:45:09", log::Level::Warn, "m", {{"url", "ws://h/ws"}, {"n", "2"}},
                   false);
  log::append_line(out, "07/03/25 23:45:09", log::Level::Error, "e", {}, false);
  log::append_line(out, "07/03/25 23:45:09", log::Level::Debug, "d", {}, false);
  EXPECT_EQ(out,
            "07/03/25 23:45:09  INFO [App] Config path: /x\n"
            "07/03/25 23:45:09  WARN m url=ws://h/ws n=2\n"
            "07/03/25 23:45:09 ERROR e\n"
            "07/03/25 23:45:09 DEBUG d\n");

  std::string coloured;
  // With colour on, the same parts are wrapped in escape sequences; the expected bytes pin them
  // exactly.
  log::append_line(coloured, "07/03/25 23:45:09", log::Level::Info, "hello", {{"k", "v"}}, true);
  EXPECT_EQ(coloured, "\x1b[2m07/03/25 23:45:09\x1b[0m \x1b[32m INFO\x1b[0m hello \x1b[3mk\x1b[0m=v\n");
}

TEST(LogStream, ConsoleAndFileGetTheSameLineFileWithoutColour) {
  ScopedLocalZone zone("UTC0");
  TempDir dir;
  // 20:00 UTC: with +05:30 the timestamp is already the next day, the file
  // name keeps the system's local date.
  auto now = sys_days{2025y / March / 7} + 20h + 1min + 2s;
  auto clock = [now] { return system_clock::time_point(now); };
  // The daily file takes its date from the same fixed clock, so the file name can be checked.
  auto file = DailyLogFile::open(dir.path(), "velk", clock);
  ASSERT_TRUE(file.ok());
  std::shared_ptr<DailyLogFile> daily = std::move(file).value();
  // The FileWriter calls this lambda on its own worker thread. The lambda holds a shared_ptr, so
  // the file lives as long as the writer does.
  auto writer = log::FileWriter::start([daily](std::string_view b) { return daily->write(b); });
  ASSERT_TRUE(writer.ok());
  std::shared_ptr<log::FileWriter> w = std::move(writer).value();

  // Both passes share one writer, so the file gets the lines of both passes, and neither pass
  // writes colour into the file.
  for (bool colour : {false, true}) {
    ConsoleLines console;
    log::StreamOptions o;
    o.filter = log::Filter::parse("info,client=debug").value();
    // 20:01:02 UTC plus 19800 s is 01:31:02 on the next day, as the expected lines show.
    o.offset_seconds = 19800;
    o.colour = colour;
    o.console = console.sink();
    o.file = w;
    o.clock = clock;
    log::ScopedStream stream(std::move(o));
    log::info(log::target::kApp, "[App] Started", {{"version", "3.2.8"}});
    // Filtered out: the app target is only enabled at info.
    log::debug(log::target::kApp, "hidden");
    log::debug(log::target::kClient, "[Client] shown");
    EXPECT_TRUE(log::enabled(log::Level::Debug, log::target::kClient));
    EXPECT_FALSE(log::enabled(log::Level::Debug, log::target::kApp));
    auto lines = console.get();
    ASSERT_EQ(lines.size(), 2u);
    if (colour) {
      EXPECT_EQ(
          lines[0],
          "\x1b[2m08/03/25 01:31:02\x1b[0m \x1b[32m INFO\x1b[0m [App] Started \x1b[3mversion\x1b[0m=3.2.8\n");
    } else {
      EXPECT_EQ(lines[0], "08/03/25 01:31:02  INFO [App] Started version=3.2.8\n");
      EXPECT_EQ(lines[1], "08/03/25 01:31:02 DEBUG [Client] shown\n");
    }
  }
  // Waits up to 10 s for the worker to empty the queue before the file is read.
  ASSERT_TRUE(w->flush(seconds(10)));
  // The name takes the system's local date, under UTC0 the earlier day, not the date shifted by
  // the offset.
  EXPECT_EQ(testing::read_file(dir / "velk-2025-03-07.log"),
            "08/03/25 01:31:02  INFO [App] Started version=3.2.8\n"
            "08/03/25 01:31:02 DEBUG [Client] shown\n"
            "08/03/25 01:31:02  INFO [App] Started version=3.2.8\n"
            "08/03/25 01:31:02 DEBUG [Client] shown\n");
}

// Only a non-empty NO_COLOR turns colour off; unset and empty both leave it on.
TEST(LogStream, NoColorMustBeNonEmptyToTurnColourOff) {
  {
    ScopedEnv env("NO_COLOR", std::nullopt);
    EXPECT_TRUE(log::colour_from_env());
  }
  {
    ScopedEnv env("NO_COLOR", std::string(""));
    EXPECT_TRUE(log::colour_from_env());
  }
  {
    ScopedEnv env("NO_COLOR", std::string("1"));
    EXPECT_FALSE(log::colour_from_env());
  }
}

// install can succeed only once per process, and the second call reports the error text.
// EXPECT_EXIT runs this in a child, so the global stream never reaches other tests.
TEST(LogStream, InstallsOnlyOnce) {
  // In a child process: the stream stays installed for the whole process.
  EXPECT_EXIT(
      {
        auto first = log::install(log::StreamOptions{});
        auto second = log::install(log::StreamOptions{});
        std::fprintf(stderr, "%d %d %s\n", first.ok(), second.ok(), second.error().c_str());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "1 0 failed to set global default subscriber");
}

// Capture keeps records the filter hides from the console: both records are captured, but only the
// error line reaches the console. field returns "" for a missing key.
TEST(LogCapture, KeepsRecordsWhateverTheFilter) {
  ConsoleLines console;
  log::StreamOptions o;
  o.filter = log::Filter::parse("error").value();
  o.console = console.sink();
  log::ScopedStream stream(std::move(o));
  log::Capture cap;
  log::debug("x", "quiet", {{"a", "1"}});
  log::error("x", "loud");
  auto recs = cap.records();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].level, log::Level::Debug);
  EXPECT_EQ(recs[0].field("a"), "1");
  EXPECT_EQ(recs[0].field("b"), "");
  EXPECT_EQ(cap.with_message("loud").size(), 1u);
  EXPECT_EQ(console.get().size(), 1u);
}

// forward_spdlog routes spdlog records into the stream under the target "lib". The debug record
// arrives as well, so spdlog's own level does not hide it.
TEST(LogCapture, SpdlogRecordsJoinTheStream) {
  log::forward_spdlog();
  log::Capture cap;
  spdlog::warn("from a library {}", 7);
  spdlog::debug("quiet");
  auto recs = cap.records();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].level, log::Level::Warn);
  EXPECT_EQ(recs[0].target, "lib");
  EXPECT_EQ(recs[0].message, "from a library 7");
  EXPECT_EQ(recs[1].level, log::Level::Debug);
}

// Open descriptors of this process that refer to path.
int open_descriptors_of(const std::filesystem::path& path) {
  int n = 0;
  // weakly_canonical resolves the path the same way the links in /proc/self/fd are resolved, so
  // the two can be compared.
  auto want = std::filesystem::weakly_canonical(path);
  for (auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    // A descriptor that closes during the scan, such as the iterator's own, fails read_symlink and
    // is not counted.
    auto target = std::filesystem::read_symlink(e.path(), ec);
    if (!ec && target == want) ++n;
  }
  return n;
}

// The clock lambda reads now by reference, so each new value given to now moves the file's time.
TEST(DailyLogFile, SwitchesToTheNewDayAtLocalMidnight) {
  ScopedLocalZone zone("XYZ-3");
  TempDir dir;
  auto now = local_time(2024, 12, 31, 23, 59, 59);
  auto file = DailyLogFile::open(dir.path(), "velk", [&] { return now; });
  ASSERT_TRUE(file.ok()) << file.error();
  auto& f = *file.value();
  auto first = dir / "velk-2024-12-31.log";
  EXPECT_EQ(f.current_date(), "2024-12-31");
  EXPECT_EQ(f.current_path(), first);
  // write returns the number of bytes written.
  EXPECT_EQ(f.write("before\n").value(), 7u);
  EXPECT_EQ(open_descriptors_of(first), 1);

  // The switch happens on the first write after local midnight; nothing changes until a write
  // comes.
  now = local_time(2025, 1, 1, 0, 0, 0);
  EXPECT_EQ(f.write("after\n").value(), 6u);
  auto second = dir / "velk-2025-01-01.log";
  EXPECT_EQ(f.current_date(), "2025-01-01");
  EXPECT_EQ(testing::read_file(first), "before\n");
  EXPECT_EQ(testing::read_file(second), "after\n");
  EXPECT_EQ(open_descriptors_of(first), 0);  // the previous day's file is closed
  EXPECT_EQ(open_descriptors_of(second), 1);

  // A day without lines has no file.
  now = local_time(2025, 1, 3, 8, 0, 0);
  ASSERT_TRUE(f.write("later\n").ok());
  EXPECT_FALSE(std::filesystem::exists(dir / "velk-2025-01-02.log"));
  EXPECT_TRUE(std::filesystem::exists(dir / "velk-2025-01-03.log"));
}

// An existing file for today is appended to, not truncated.
TEST(DailyLogFile, AppendsAndCreatesWithMode666) {
  TempDir dir;
  auto path = dir / ("velk-" + local_date(system_clock::now()) + ".log");
  testing::write_file(path, "old\n");
  {
    auto f = DailyLogFile::open(dir.path(), "velk");
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.value()->write("new\n").ok());
  }
  EXPECT_EQ(testing::read_file(path), "old\nnew\n");

  // With umask 0 the mode on disk is exactly the one the file is opened with.
  mode_t old_mask = ::umask(0);
  auto f = DailyLogFile::open(dir / "fresh", "velk");
  EXPECT_FALSE(f.ok());  // the folder is not created here
  std::filesystem::create_directory(dir / "fresh");
  f = DailyLogFile::open(dir / "fresh", "velk");
  ::umask(old_mask);
  // The umask was restored before this assertion, so a failure here cannot leave it at 0.
  ASSERT_TRUE(f.ok());
  struct stat st {};
  ASSERT_EQ(::stat(f.value()->current_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u);
}

// A directory with the next day's file name makes that file fail to open. The write still goes
// into the previous day's file, and the switch is tried again on the next write.
TEST(DailyLogFile, KeepsThePreviousFileWhenTheNewDayCannotBeOpened) {
  ScopedLocalZone zone("UTC0");
  TempDir dir;
  auto now = sys_days{2025y / June / 1} + 12h;
  auto clock = [&] { return system_clock::time_point(now); };
  auto f = DailyLogFile::open(dir.path(), "velk", clock);
  ASSERT_TRUE(f.ok());
  std::filesystem::create_directory(dir / "velk-2025-06-02.log");  // blocks the new day's file
  now += 24h;
  ASSERT_TRUE(f.value()->write("kept\n").ok());
  EXPECT_EQ(f.value()->current_date(), "2025-06-01");
  std::filesystem::remove(dir / "velk-2025-06-02.log");
  ASSERT_TRUE(f.value()->write("moved\n").ok());
  EXPECT_EQ(f.value()->current_date(), "2025-06-02");
  EXPECT_EQ(testing::read_file(dir / "velk-2025-06-01.log"), "kept\n");
  EXPECT_EQ(testing::read_file(dir / "velk-2025-06-02.log"), "moved\n");
}

// A file whose writes block until released.
struct StalledFile {
  std::mutex mu;
  std::condition_variable cv;
  bool released = false;
  bool entered = false;
  std::string written;
  // Sets entered and wakes wait_entered, then blocks until release, which holds the writer's
  // worker inside one write.
  Result<size_t> write(std::string_view b) {
    std::unique_lock lk(mu);
    entered = true;
    cv.notify_all();
    cv.wait(lk, [&] { return released; });
    written.append(b);
    return b.size();
  }
  void wait_entered() {
    std::unique_lock lk(mu);
    cv.wait(lk, [&] { return entered; });
  }
  void release() {
    std::lock_guard lk(mu);
    released = true;
    cv.notify_all();
  }
};

TEST(LogFileQueue, DropsForTheFileOnlyWhenFullAndNeverBlocksTheCaller) {
  StalledFile stalled;
  auto started = log::FileWriter::start([&](std::string_view b) { return stalled.write(b); });
  ASSERT_TRUE(started.ok());
  std::shared_ptr<log::FileWriter> w = std::move(started).value();

  std::atomic<long> console_lines{0};
  log::StreamOptions o;
  o.console = [&](std::string_view) { console_lines.fetch_add(1); };
  o.file = w;
  log::ScopedStream stream(std::move(o));

  log::info("bench", "line 0");
  stalled.wait_entered();  // the worker now holds line 0 and is stuck in write
  constexpr int kBurst = 130000;
  for (int i = 1; i <= kBurst; ++i) log::info("bench", "line " + std::to_string(i));
  // Every call returned while the writer was still stalled.
  EXPECT_EQ(console_lines.load(), kBurst + 1);
  EXPECT_EQ(w->dropped(), static_cast<uint64_t>(kBurst - 128000));

  stalled.release();
  ASSERT_TRUE(w->flush(seconds(60)));
  auto lines = lines_of(stalled.written);
  // The one line held by the worker plus the 128000 queued lines.
  ASSERT_EQ(lines.size(), 128001u);
  // The lines kept are the oldest, in order.
  for (size_t i = 0; i < lines.size(); i += 997)
    EXPECT_TRUE(lines[i].ends_with(" INFO line " + std::to_string(i))) << lines[i];
  EXPECT_TRUE(lines.back().ends_with(" INFO line 128000"));
}

// Four threads feed one writer whose file takes at most 7 bytes per call and fails every 50th
// call.
TEST(LogFileQueue, ManyThreadsKeepEachThreadsOrderAndFinishPartialWrites) {
  std::string file;
  std::mutex mu;
  // Accepts at most 7 bytes per call, fails every 50th call.
  int calls = 0;
  auto started = log::FileWriter::start(
      [&](std::string_view b) -> Result<size_t> {
        std::lock_guard lk(mu);
        if (++calls % 50 == 0) return Error{"disk hiccup"};
        size_t n = std::min<size_t>(7, b.size());
        file.append(b.substr(0, n));
        return n;
      },
      1000);
  ASSERT_TRUE(started.ok());
  auto w = std::move(started).value();
  constexpr int kThreads = 4, kLines = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i) {
        std::string line = "t" + std::to_string(t) + " " + std::to_string(i) + "\n";
        while (!w->offer(line)) std::this_thread::yield();
      }
    });
  for (auto& th : threads) th.join();
  ASSERT_TRUE(w->flush(seconds(60)));
  w->stop();
  // A failed call loses the rest of its line only; every complete line is in
  // order per thread.
  std::vector<int> next(kThreads, 0);
  int complete = 0;
  for (const auto& l : lines_of(file)) {
    int t, i;
    // Lines cut short by a failed call either fail to parse or, at the next check, do not match
    // their own text, and are skipped.
    if (std::sscanf(l.c_str(), "t%d %d", &t, &i) != 2 || t < 0 || t >= kThreads) continue;
    if (l != "t" + std::to_string(t) + " " + std::to_string(i)) continue;
    // GE rather than EQ: lost lines leave gaps, but a thread's lines never go backwards.
    EXPECT_GE(i, next[t]);
    next[t] = i + 1;
    ++complete;
  }
  // At least 80% of the 8000 lines must come through whole.
  EXPECT_GT(complete, kThreads * kLines * 8 / 10);
  // written counts every line taken, 4 × 2000 = 8000, including lines that a failed call cut
  // short.
  EXPECT_EQ(w->written(), static_cast<uint64_t>(kThreads * kLines));
}

}  // namespace
}  // namespace velk
