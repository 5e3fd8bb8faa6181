/*
 * Checks the async mutex three ways. Fifty coroutines on a two-worker runtime and a blocking
 * holder on the test thread all increment one guarded counter, and the widest overlap seen inside
 * the lock must stay at one. try_lock must fail while a guard owns the mutex and succeed after
 * release. Locking repeatedly from a coroutine whose executor counts its own copies must leave
 * that count at zero once everything is destroyed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/steady_timer.hpp>

#include "runtime/async_mutex.hpp"
#include "runtime/runtime.hpp"

namespace velk {
namespace {

TEST(AsyncMutex, SerialisesCoroutinesWithoutBlockingWorkers) {
  Runtime rt(2);
  AsyncLocked<int> counter(0);
  std::atomic<int> inside{0};
  std::atomic<int> max_inside{0};
  std::atomic<int> done{0};
  constexpr int kTasks = 50;
  for (int i = 0; i < kTasks; ++i) {
    rt.spawn([&]() -> asio::awaitable<void> {
      auto ref = co_await counter.lock();
      // The compare-exchange loop raises max_inside to now unless a higher value is already
      // recorded; a failed exchange reloads prev, so the loop ends once prev is at least now.
      int now = ++inside;
      int prev = max_inside.load();
      while (now > prev && !max_inside.compare_exchange_weak(prev, now)) {
      }
      // The timer suspends the coroutine while it still holds the lock, so a mutex that let a
      // second task in during this wait would push max_inside to 2.
      asio::steady_timer t(co_await asio::this_coro::executor, std::chrono::microseconds(200));
      co_await t.async_wait(asio::use_awaitable);
      ++*ref;
      --inside;
      ++done;
    });
  }
  // A blocking holder on this thread interleaves with the coroutines.
  for (int i = 0; i < 10; ++i) {
    auto ref = counter.lock_blocking();
    ++*ref;
  }
  while (done.load() < kTasks) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Expected total is 50 coroutine increments plus 10 from the blocking loop, so 60.
  EXPECT_EQ(*counter.lock_blocking(), kTasks + 10);
  EXPECT_EQ(max_inside.load(), 1);
}

TEST(AsyncMutex, TryLockFailsWhileHeld) {
  AsyncMutex m;
  auto g = m.try_lock();
  ASSERT_TRUE(g.owns());
  EXPECT_FALSE(m.try_lock().owns());
  g.release();
  EXPECT_TRUE(m.try_lock().owns());
}

// An executor that counts its live copies, so that a copy destroyed twice
// shows as a negative count.
struct CountingExecutor {
  asio::io_context* ctx;
  std::atomic<int>* live;
  CountingExecutor(asio::io_context& c, std::atomic<int>& l) : ctx(&c), live(&l) { ++*live; }
  CountingExecutor(const CountingExecutor& o) noexcept : ctx(o.ctx), live(o.live) { ++*live; }
  CountingExecutor& operator=(const CountingExecutor& o) noexcept = default;
  ~CountingExecutor() { --*live; }
  asio::execution_context& query(asio::execution::context_t) const noexcept { return *ctx; }
  static constexpr asio::execution::blocking_t::never_t query(asio::execution::blocking_t) noexcept {
    return {};
  }
  CountingExecutor require(asio::execution::blocking_t::never_t) const { return *this; }
  template <class F>
  void execute(F f) const {
    asio::post(*ctx, std::move(f));
  }
  bool operator==(const CountingExecutor& o) const noexcept { return ctx == o.ctx; }
  bool operator!=(const CountingExecutor& o) const noexcept { return ctx != o.ctx; }
};

TEST(AsyncMutex, LockKeepsTheCallersExecutorIntact) {
  std::atomic<int> live{0};
  {
    asio::io_context ctx;
    AsyncMutex m;
    int locked = 0;
    asio::co_spawn(
        asio::any_io_executor(CountingExecutor(ctx, live)),
        [&]() -> asio::awaitable<void> {
          for (int i = 0; i < 10; ++i) {
            auto g = co_await m.lock();
            ++locked;
          }
        },
        asio::detached);
    ctx.run();
    EXPECT_EQ(locked, 10);
  }
  // Checked after ctx is destroyed, so copies held by handlers still queued at that point are
  // counted too.
  EXPECT_EQ(live.load(), 0);
}

}  // namespace
}  // namespace velk
