/*
 * Checks AsyncMutex and AsyncLocked: coroutines on a two-thread Runtime take the lock with
 * co_await while the test thread takes it with lock_blocking, and the final count and peak number
 * of holders show holders never overlap. try_lock returns a guard whose owns() reports whether it
 * got the lock.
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
    // Holding the lock across a timer wait suspends the coroutine, not a worker; the
    // compare-exchange loop records the most holders seen at once.
    rt.spawn([&]() -> asio::awaitable<void> {
      auto ref = co_await counter.lock();
      int now = ++inside;
      int prev = max_inside.load();
      while (now > prev && !max_inside.compare_exchange_weak(prev, now)) {
      }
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
  // 50 coroutine increments plus 10 blocking ones give 60.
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

}  // namespace
}  // namespace velk
