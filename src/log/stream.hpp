#pragma once
// Installing the process-wide log stream. Until a stream is installed, lines
// at INFO and above go to standard output without colour, in UTC.
#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

#include "app/result.hpp"
#include "log/file_queue.hpp"
#include "log/filter.hpp"

namespace velk::log {

struct StreamOptions {
  Filter filter;
  int offset_seconds = 0;
  bool colour = false;
  // Receives each console line with its newline; empty: standard output.
  std::function<void(std::string_view)> console;
  // The file output; empty: no file.
  std::shared_ptr<FileWriter> file;
  // The time of the timestamps; empty: the system clock.
  std::function<std::chrono::system_clock::time_point()> clock;
};

// Installs the stream for the whole process. Only the first call succeeds;
// later ones fail with "failed to set global default subscriber".
Result<void> install(StreamOptions options);

// Waits until the lines offered to the file were written, at most timeout.
bool flush(std::chrono::milliseconds timeout);

// Console colour: on unless NO_COLOR is set to a non-empty value.
bool colour_from_env();

// Writes a line to standard output whole, under the output's lock.
void write_stdout(std::string_view line);

// For tests: a stream that replaces the current one while the object lives.
struct StreamState;

class ScopedStream {
 public:
  explicit ScopedStream(StreamOptions options);
  ~ScopedStream();
  ScopedStream(const ScopedStream&) = delete;
  ScopedStream& operator=(const ScopedStream&) = delete;

 private:
  StreamState* previous_;
  StreamState* mine_;
};

}  // namespace velk::log
