#pragma once
// Decoding the arguments of a command: a JSON object with camelCase keys.
// Keys a command does not read are ignored; a missing or mistyped required
// key, or a mistyped optional one, is an error that names the command and
// the key. An optional key may be missing or null.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/result.hpp"
#include "platform/platform.hpp"

namespace velk {

class Args {
 public:
  Args(std::string_view command, const Json& args) : command_(command), args_(args) {}

  Result<std::string> text(std::string_view key) const;
  Result<std::optional<std::string>> optional_text(std::string_view key) const;
  Result<std::optional<bool>> optional_flag(std::string_view key) const;
  Result<std::uint64_t> unsigned_integer(std::string_view key) const;
  Result<std::optional<std::uint64_t>> optional_unsigned_integer(std::string_view key) const;

  const std::string& command() const { return command_; }

 private:
  // The value under key; nullptr when the key is missing.
  const Json* find(std::string_view key) const;
  Error invalid(std::string_view key, std::string_view reason) const;
  Error missing(std::string_view key) const;

  std::string command_;
  const Json& args_;
};

}  // namespace velk
