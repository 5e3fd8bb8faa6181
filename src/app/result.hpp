/*
 * Result<T> holds either a T (variant index 0) or an Error (index 1), and both constructors are
 * implicit so functions can return either directly. value() on a failed Result throws
 * std::bad_variant_access, so callers test ok() first. Result<void> keeps just a failure flag and
 * the text, and a default-constructed one is success.
 */
#pragma once
// A value or an error text. Native code reports failures as values, never by
// throwing across module boundaries.
#include <string>
#include <utility>
#include <variant>

namespace velk {

struct Error {
  std::string message;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const std::string& error() const { return std::get<1>(v_).message; }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error.message)), failed_(true) {}
  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }

 private:
  std::string error_;
  bool failed_ = false;
};

}  // namespace velk
