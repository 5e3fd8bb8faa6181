// The process-wide log stream: filter, console output and the file queue.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "log/line_format.hpp"
#include "log/log.hpp"
#include "log/stream.hpp"

namespace velk::log {

// Wrapping the options in one object lets a single pointer store replace the whole stream.
struct StreamState {
  StreamOptions options;
};

namespace {

std::mutex g_stdout_mu;

// Streams are never freed: a thread may still be writing through one that a
// test has since replaced.
StreamState* default_stream() {
  // Default options: the INFO filter, offset 0, no colour, standard output, no file and the system
  // clock.
  static auto* s = new StreamState{};
  return s;
}

// Null until install or a ScopedStream stores a state; current() then uses the default.
std::atomic<StreamState*> g_stream{nullptr};
// Only install sets this flag, and a ScopedStream changes g_stream without it.
std::atomic<bool> g_installed{false};

// Streams a ScopedStream has put back, kept (reachable, never freed) for the
// same reason.
std::mutex g_retired_mu;
std::vector<StreamState*>& retired_streams() {
  static auto* v = new std::vector<StreamState*>();
  return *v;
}

StreamState* current() {
  // Acquire pairs with the release stores, so the options written before publishing are seen
  // complete.
  auto* s = g_stream.load(std::memory_order_acquire);
  return s ? s : default_stream();
}

// Records kept for live Capture objects.
std::mutex g_capture_mu;
std::atomic<int> g_capture_count{0};
std::vector<Record> g_records;

// The count is checked again under the lock because write tests it without one, and the last
// Capture may have ended in between.
void capture(Level level, std::string_view target, std::string_view message,
             const std::vector<Field>& fields) {
  std::lock_guard lk(g_capture_mu);
  if (g_capture_count.load() > 0)
    g_records.push_back({level, std::string(target), std::string(message), fields});
}

}  // namespace

void write_stdout(std::string_view line) {
  std::lock_guard lk(g_stdout_mu);
  while (!line.empty()) {
    // write may take only part of the line, so the loop resends the remainder; the lock keeps
    // lines from different threads from interleaving.
    ssize_t n = ::write(STDOUT_FILENO, line.data(), line.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // a closed or broken standard output loses the line
    }
    line.remove_prefix(static_cast<size_t>(n));
  }
}

bool enabled(Level level, std::string_view target) {
  return current()->options.filter.enabled(level, target);
}

void write(Level level, std::string_view target, std::string_view message, std::vector<Field> fields) {
  // Capturing comes before the filter, so tests also see records the filter hides.
  if (g_capture_count.load(std::memory_order_relaxed) > 0) capture(level, target, message, fields);
  const auto& o = current()->options;
  if (!o.filter.enabled(level, target)) return;
  auto now = o.clock ? o.clock() : std::chrono::system_clock::now();
  std::string ts = format_timestamp(now, o.offset_seconds);
  std::string plain;
  plain.reserve(64 + message.size());
  append_line(plain, ts, level, message, fields, false);
  // The console gets the coloured line when colour is on, while the file always gets the plain
  // one.
  if (o.colour) {
    std::string coloured;
    coloured.reserve(96 + message.size());
    append_line(coloured, ts, level, message, fields, true);
    if (o.console) o.console(coloured);
    else write_stdout(coloured);
  } else {
    if (o.console) o.console(plain);
    else write_stdout(plain);
  }
  // offer never waits; when the queue is full, the line is lost to the file and only counted by
  // the writer.
  if (o.file) o.file->offer(plain);
}

Result<void> install(StreamOptions options) {
  bool expected = false;
  // Only the first call wins; a later one allocates nothing and returns the error.
  if (!g_installed.compare_exchange_strong(expected, true))
    return Error{"failed to set global default subscriber"};
  g_stream.store(new StreamState{std::move(options)}, std::memory_order_release);
  return {};
}

bool flush(std::chrono::milliseconds timeout) {
  auto* s = current();
  // Without a file, nothing can be pending, so it reports success at once.
  if (!s->options.file) return true;
  return s->options.file->flush(timeout);
}

bool colour_from_env() {
  const char* v = std::getenv("NO_COLOR");
  // A NO_COLOR that is set but empty still leaves colour on.
  return v == nullptr || *v == '\0';
}

ScopedStream::ScopedStream(StreamOptions options)
    : previous_(g_stream.load()), mine_(new StreamState{std::move(options)}) {
  g_stream.store(mine_, std::memory_order_release);
}

ScopedStream::~ScopedStream() {
  // The state stays allocated (and its file writer alive): another thread
  // may still be writing through it.
  g_stream.store(previous_, std::memory_order_release);
  std::lock_guard lk(g_retired_mu);
  retired_streams().emplace_back(mine_);
}

std::string Record::field(std::string_view name) const {
  for (const auto& f : fields)
    if (f.name == name) return f.value;
  return {};
}

Capture::Capture() {
  std::lock_guard lk(g_capture_mu);
  // Records are cleared only when no other Capture is alive, so overlapping Captures share one
  // list and a later one also sees the earlier records.
  if (g_capture_count.load() == 0) g_records.clear();
  g_capture_count.fetch_add(1);
}

Capture::~Capture() {
  std::lock_guard lk(g_capture_mu);
  // Records stay after the last Capture ends, until the next first Capture clears them.
  g_capture_count.fetch_sub(1);
}

std::vector<Record> Capture::records() const {
  std::lock_guard lk(g_capture_mu);
  return g_records;
}

std::vector<Record> Capture::with_message(std::string_view message) const {
  std::lock_guard lk(g_capture_mu);
  std::vector<Record> out;
  for (const auto& r : g_records)
    if (r.message == message) out.push_back(r);
  return out;
}

}  // namespace velk::log
