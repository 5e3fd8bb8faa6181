#pragma once
// A mutex whose waiters suspend their coroutine instead of blocking a thread.
// Ownership passes directly from the releasing holder to the oldest waiter.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <utility>

namespace velk {

class AsyncMutex {
 public:
  class Guard {
   public:
    Guard() = default;
    explicit Guard(AsyncMutex* m) : m_(m) {}
    Guard(Guard&& o) noexcept : m_(std::exchange(o.m_, nullptr)) {}
    Guard& operator=(Guard&& o) noexcept {
      if (this != &o) {
        release();
        m_ = std::exchange(o.m_, nullptr);
      }
      return *this;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { release(); }
    void release() {
      if (m_) std::exchange(m_, nullptr)->unlock();
    }
    bool owns() const { return m_ != nullptr; }

   private:
    AsyncMutex* m_ = nullptr;
  };

  AsyncMutex() = default;
  AsyncMutex(const AsyncMutex&) = delete;
  AsyncMutex& operator=(const AsyncMutex&) = delete;

  // Suspends the calling coroutine until the mutex is held.
  boost::asio::awaitable<Guard> lock() {
    auto ex = co_await boost::asio::this_coro::executor;
    // Named, not written inside the co_await: g++ 12 destroys a capturing
    // lambda that is a temporary of a co_await expression twice.
    auto initiation = [this, ex](auto handler) {
      std::unique_lock lk(mu_);
      if (!locked_) {
        locked_ = true;
        lk.unlock();
        boost::asio::post(ex, std::move(handler));
        return;
      }
      waiters_.push_back(
          make_waiter([h = std::move(handler), ex]() mutable { boost::asio::post(ex, std::move(h)); }));
    };
    co_await boost::asio::async_initiate<decltype(boost::asio::use_awaitable), void()>(
        std::move(initiation), boost::asio::use_awaitable);
    co_return Guard(this);
  }

  // Blocks the calling thread until the mutex is held. For threads that do not
  // run coroutines (the main thread, tests).
  Guard lock_blocking() {
    std::promise<void> acquired;
    {
      std::unique_lock lk(mu_);
      if (!locked_) {
        locked_ = true;
        return Guard(this);
      }
      waiters_.push_back(make_waiter([&acquired] { acquired.set_value(); }));
    }
    acquired.get_future().wait();
    return Guard(this);
  }

  Guard try_lock() {
    std::lock_guard lk(mu_);
    if (locked_) return Guard();
    locked_ = true;
    return Guard(this);
  }

 private:
  struct Waiter {
    virtual ~Waiter() = default;
    virtual void resume() = 0;
  };
  template <class F>
  static std::unique_ptr<Waiter> make_waiter(F&& f) {
    struct Impl : Waiter {
      explicit Impl(F&& fn) : fn(std::move(fn)) {}
      void resume() override { fn(); }
      std::decay_t<F> fn;
    };
    return std::make_unique<Impl>(std::forward<F>(f));
  }

  void unlock() {
    std::unique_ptr<Waiter> next;
    {
      std::lock_guard lk(mu_);
      if (waiters_.empty()) {
        locked_ = false;
        return;
      }
      next = std::move(waiters_.front());
      waiters_.pop_front();
    }
    next->resume();  // ownership passes to the waiter; locked_ stays true
  }

  std::mutex mu_;
  bool locked_ = false;
  std::deque<std::unique_ptr<Waiter>> waiters_;
};

// A value that is only reached while its own AsyncMutex is held.
template <class T>
class AsyncLocked {
 public:
  class Ref {
   public:
    Ref(AsyncMutex::Guard g, T* v) : g_(std::move(g)), v_(v) {}
    T& operator*() const { return *v_; }
    T* operator->() const { return v_; }
    void release() {
      g_.release();
      v_ = nullptr;
    }

   private:
    AsyncMutex::Guard g_;
    T* v_;
  };

  AsyncLocked() = default;
  explicit AsyncLocked(T v) : value_(std::move(v)) {}

  boost::asio::awaitable<Ref> lock() {
    auto g = co_await mutex_.lock();
    co_return Ref(std::move(g), &value_);
  }
  Ref lock_blocking() { return Ref(mutex_.lock_blocking(), &value_); }

 private:
  AsyncMutex mutex_;
  T value_{};
};

}  // namespace velk
