/*
 * Runs one io_context on a pool of worker threads that a work guard keeps running until stop.
 */
#include "runtime/runtime.hpp"

#include <algorithm>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace velk {

Runtime::Runtime(unsigned threads) : work_(asio::make_work_guard(ctx_)) {
  if (threads == 0) threads = std::max(2u, std::thread::hardware_concurrency());
  workers_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { ctx_.run(); });
}

Runtime::~Runtime() { stop(); }

void Runtime::stop() {
  work_.reset();
  ctx_.stop();
  // A thread cannot join itself, so a worker that calls stop skips its own thread.
  for (auto& t : workers_)
    if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
  workers_.clear();
}

Runtime& Runtime::shared() {
  // Never destroyed: detached threads may still use it while the process ends.
  static Runtime* rt = new Runtime();
  return *rt;
}

asio::awaitable<void> sleep_for(std::chrono::milliseconds delay) {
  asio::steady_timer timer(co_await asio::this_coro::executor, delay);
  // as_tuple turns a cancellation into a value rather than an exception, so cancelling the timer
  // ends the wait quietly.
  co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
}

}  // namespace velk
