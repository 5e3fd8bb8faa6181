#pragma once
// The asynchronous runtime: one io_context driven by a pool of worker threads.
// Asynchronous commands, the connection tasks and the clients' read and write
// tasks run here as C++20 coroutines.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace velk {

namespace asio = boost::asio;

class Runtime {
 public:
  // threads == 0 picks the number of hardware threads (at least two).
  explicit Runtime(unsigned threads = 0);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  asio::any_io_executor executor() { return ctx_.get_executor(); }
  asio::io_context& context() { return ctx_; }

  // Starts a task without keeping a handle to it.
  template <class Awaitable>
  void spawn(Awaitable&& task) {
    asio::co_spawn(ctx_, std::forward<Awaitable>(task), asio::detached);
  }

  // Runs a task on the workers and blocks the calling thread until it ends.
  // Must not be called from a worker thread.
  template <class T>
  T block_on(asio::awaitable<T> task) {
    return asio::co_spawn(ctx_, std::move(task), asio::use_future).get();
  }

  // Stops the workers and joins them. Pending tasks are abandoned.
  void stop();

  // The process-wide runtime, created on first use.
  static Runtime& shared();

 private:
  asio::io_context ctx_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::vector<std::thread> workers_;
};

// Waits for the delay on the current coroutine's executor. Ends quietly when
// its timer is cancelled.
asio::awaitable<void> sleep_for(std::chrono::milliseconds delay);

}  // namespace velk
