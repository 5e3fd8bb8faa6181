#pragma once
// The non-blocking file writer: a bounded queue of lines that any thread
// offers to without ever waiting, and one worker thread that writes them to
// the file in order. A line offered while the queue is full is dropped.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

#include "app/result.hpp"

namespace velk::log {

// Bounded multi-producer single-consumer queue of byte strings. Producers
// claim a cell with one compare-and-swap; a full queue refuses at once.
// The cells are zeroed memory, so untouched capacity costs no resident pages.
class LineQueue {
 public:
  explicit LineQueue(std::size_t capacity);
  ~LineQueue();
  LineQueue(const LineQueue&) = delete;
  LineQueue& operator=(const LineQueue&) = delete;

  // Copies the line in; false when the queue is full.
  bool try_push(std::string_view line);

  struct Line {
    char* data = nullptr;
    std::uint32_t size = 0;
  };
  // Consumer side: takes the oldest line; the caller frees it with release().
  bool try_pop(Line& out);
  static void release(Line& line);

  std::size_t capacity() const { return capacity_; }

 private:
  struct Cell {
    std::uint64_t seq;  // sequence number minus the cell index (zero initially)
    char* data;
    std::uint32_t size;
  };
  std::size_t capacity_;
  Cell* cells_;
  alignas(64) std::atomic<std::uint64_t> enqueue_pos_{0};
  alignas(64) std::uint64_t dequeue_pos_ = 0;
};

class FileWriter {
 public:
  using WriteFn = std::function<Result<std::size_t>(std::string_view)>;
  static constexpr std::size_t kDefaultCapacity = 128000;

  // Starts the worker thread; the error is the reason it could not start.
  static Result<std::unique_ptr<FileWriter>> start(WriteFn write, std::size_t capacity = kDefaultCapacity);
  ~FileWriter();  // stops the worker after it has written what was queued

  // Offers a line (with its newline) to the file; false when it was dropped.
  // Never waits.
  bool offer(std::string_view line);

  // Waits until every accepted line was written or the time ran out.
  bool flush(std::chrono::milliseconds timeout);
  // Writes what was queued, then ends the worker.
  void stop();

  std::uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }
  std::uint64_t written() const { return written_.load(std::memory_order_acquire); }

 private:
  FileWriter(WriteFn write, std::size_t capacity) : write_(std::move(write)), queue_(capacity) {}
  void run();
  void write_line(LineQueue::Line& line);
  void wake();

  WriteFn write_;
  LineQueue queue_;
  std::thread worker_;
  std::atomic<bool> sleeping_{false};
  std::atomic<bool> stop_{false};
  std::atomic<std::uint32_t> wake_{0};
  std::atomic<std::uint64_t> accepted_{0};
  std::atomic<std::uint64_t> written_{0};
  std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace velk::log
