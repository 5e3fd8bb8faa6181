/*
 * Passes log lines from any number of threads to one worker thread, which writes them through a
 * supplied function. LineQueue is a fixed ring of cells, each holding a malloc'd copy of a line
 * and a sequence number that says whose turn the cell is. Producers claim positions by
 * compare-exchange, and a single consumer, the worker, pops them. offer counts accepted and
 * dropped lines and wakes the worker when it sleeps. flush waits until the written count reaches
 * the accepted count.
 */
#include "log/file_queue.hpp"

#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

namespace velk::log {

// A capacity of 0 becomes 1 so the modulo never divides by zero. calloc's zeros work because seq
// is stored minus the cell index, so each cell starts ready for the push at its own position.
LineQueue::LineQueue(std::size_t capacity) : capacity_(capacity == 0 ? 1 : capacity) {
  cells_ = static_cast<Cell*>(std::calloc(capacity_, sizeof(Cell)));
  if (cells_ == nullptr) throw std::bad_alloc();
}

LineQueue::~LineQueue() {
  Line l;
  while (try_pop(l)) release(l);
  std::free(cells_);
}

bool LineQueue::try_push(std::string_view line) {
  // At least one byte, so an empty line does not depend on what malloc returns for size zero.
  char* copy = static_cast<char*>(std::malloc(line.size() == 0 ? 1 : line.size()));
  if (copy == nullptr) return false;
  std::memcpy(copy, line.data(), line.size());
  std::uint64_t pos = enqueue_pos_.load(std::memory_order_relaxed);
  Cell* cell;
  std::uint64_t index;
  for (;;) {
    index = pos % capacity_;
    cell = &cells_[index];
    std::uint64_t seq = std::atomic_ref<std::uint64_t>(cell->seq).load(std::memory_order_acquire) + index;
    // A diff of 0 means the cell is free for this position. A negative diff means it still holds a
    // line from one lap earlier, so the queue is full. A positive diff means another producer took
    // pos, so pos is reloaded.
    auto diff = static_cast<std::int64_t>(seq - pos);
    if (diff == 0) {
      if (enqueue_pos_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) break;
    } else if (diff < 0) {
      std::free(copy);
      return false;  // full
    } else {
      pos = enqueue_pos_.load(std::memory_order_relaxed);
    }
  }
  cell->data = copy;
  cell->size = static_cast<std::uint32_t>(line.size());
  // Effective seq pos+1 marks the cell filled; the release store makes data and size visible to
  // try_pop's acquire load.
  std::atomic_ref<std::uint64_t>(cell->seq).store(pos + 1 - index, std::memory_order_release);
  return true;
}

bool LineQueue::try_pop(Line& out) {
  std::uint64_t pos = dequeue_pos_;
  std::uint64_t index = pos % capacity_;
  Cell* cell = &cells_[index];
  std::uint64_t seq = std::atomic_ref<std::uint64_t>(cell->seq).load(std::memory_order_acquire) + index;
  if (static_cast<std::int64_t>(seq - (pos + 1)) < 0) return false;  // empty, or still being filled
  out.data = cell->data;
  out.size = cell->size;
  dequeue_pos_ = pos + 1;
  // With capacity 4, popping position 2 finds seq 3 and stores a value whose effective seq is 6,
  // so the cell is ready for the push at position 6.
  std::atomic_ref<std::uint64_t>(cell->seq).store(pos + capacity_ - index, std::memory_order_release);
  return true;
}

void LineQueue::release(Line& line) {
  std::free(line.data);
  line = {};
}

Result<std::unique_ptr<FileWriter>> FileWriter::start(WriteFn write, std::size_t capacity) {
  std::unique_ptr<FileWriter> w(new FileWriter(std::move(write), capacity));
  try {
    w->worker_ = std::thread([p = w.get()] { p->run(); });
  } catch (const std::system_error& e) {
    return Error{std::string("failed to spawn the log file worker thread: ") + e.what()};
  }
  return w;
}

FileWriter::~FileWriter() { stop(); }

bool FileWriter::offer(std::string_view line) {
  if (!queue_.try_push(line)) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  accepted_.fetch_add(1, std::memory_order_relaxed);
  // Pairs with the worker's fence after it sets sleeping_: either this load sees true, or the
  // worker's second try_pop finds the line.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (sleeping_.load(std::memory_order_relaxed)) wake();
  return true;
}

void FileWriter::wake() {
  wake_.fetch_add(1, std::memory_order_release);
  wake_.notify_one();
}

void FileWriter::write_line(LineQueue::Line& line) {
  std::string_view rest(line.data, line.size);
  while (!rest.empty()) {
    auto n = write_(rest);
    // A lost line still counts as written, so flush does not wait on it.
    if (!n.ok() || n.value() == 0) break;  // the line is lost; go on with the next
    rest.remove_prefix(std::min(n.value(), rest.size()));
  }
  LineQueue::release(line);
  written_.fetch_add(1, std::memory_order_release);
}

void FileWriter::run() {
  LineQueue::Line line;
  for (;;) {
    if (queue_.try_pop(line)) {
      write_line(line);
      continue;
    }
    // stop is checked only once the queue is empty, so queued lines are written before the worker
    // returns.
    if (stop_.load()) return;
    // seen is read before the final check, so a wake after it changes the counter and the wait
    // returns at once.
    std::uint32_t seen = wake_.load(std::memory_order_acquire);
    sleeping_.store(true, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (queue_.try_pop(line)) {
      sleeping_.store(false, std::memory_order_relaxed);
      write_line(line);
      continue;
    }
    if (!stop_.load()) wake_.wait(seen, std::memory_order_acquire);
    sleeping_.store(false, std::memory_order_relaxed);
  }
}

bool FileWriter::flush(std::chrono::milliseconds timeout) {
  // Lines offered after this snapshot do not extend the wait. The counter is polled every
  // millisecond until the deadline.
  auto target = accepted_.load();
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (written_.load(std::memory_order_acquire) < target) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void FileWriter::stop() {
  if (!worker_.joinable()) return;
  stop_.store(true);
  wake();
  // A thread cannot join itself, so a stop from the worker thread detaches it instead.
  if (worker_.get_id() != std::this_thread::get_id()) worker_.join();
  else worker_.detach();
}

}  // namespace velk::log
