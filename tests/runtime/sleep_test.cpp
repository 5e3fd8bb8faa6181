#include <gtest/gtest.h>

#include <chrono>

#include "runtime/runtime.hpp"

namespace velk {
namespace {

// The one pause the connection loops use between attempts: it waits its whole
// delay and hands control back without blocking a worker.
TEST(RuntimeSleep, WaitsItsDelayOnTheWorkers) {
  Runtime rt(1);
  using Clock = std::chrono::steady_clock;
  for (auto delay : {std::chrono::milliseconds(0), std::chrono::milliseconds(15)}) {
    auto start = Clock::now();
    bool other_ran = false;
    rt.block_on([&]() -> asio::awaitable<void> {
      // A second task on the single worker runs while this one sleeps.
      rt.spawn([&]() -> asio::awaitable<void> {
        other_ran = true;
        co_return;
      });
      co_await sleep_for(delay + std::chrono::milliseconds(5));
    }());
    EXPECT_GE(Clock::now() - start, delay) << delay.count();
    EXPECT_TRUE(other_ran) << delay.count();
  }
}

}  // namespace
}  // namespace velk
