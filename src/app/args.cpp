/*
 * Typed readers over a command's JSON arguments. Each one turns a missing key or a wrong JSON type
 * into an Error that names both the key and the command. The required readers fail when the key is
 * absent, while the optional ones treat an absent key and a null value alike and return an empty
 * optional.
 */
#include "app/args.hpp"

#include "config/json_text.hpp"

namespace velk {

// Arguments that are not an object behave as if every key were absent. The returned pointer refers
// into args_.
const Json* Args::find(std::string_view key) const {
  if (!args_.is_object()) return nullptr;
  auto it = args_.find(key);
  return it == args_.end() ? nullptr : &*it;
}

Error Args::invalid(std::string_view key, std::string_view reason) const {
  return Error{"invalid args `" + std::string(key) + "` for command `" + command_ +
               "`: " + std::string(reason)};
}

Error Args::missing(std::string_view key) const {
  // For key "fileName" of command "download_update" this gives: invalid args `fileName` for
  // command `download_update`: command download_update missing required key fileName.
  return invalid(key, "command " + command_ + " missing required key " + std::string(key));
}

Result<std::string> Args::text(std::string_view key) const {
  const Json* v = find(key);
  if (v == nullptr) return missing(key);
  if (!v->is_string())
    return invalid(key, json_text::invalid_type(json_text::describe_value(*v), "a string"));
  return v->get<std::string>();
}

Result<std::optional<std::string>> Args::optional_text(std::string_view key) const {
  const Json* v = find(key);
  if (v == nullptr || v->is_null()) return std::optional<std::string>();
  if (!v->is_string())
    return invalid(key, json_text::invalid_type(json_text::describe_value(*v), "a string"));
  return std::optional<std::string>(v->get<std::string>());
}

Result<std::optional<bool>> Args::optional_flag(std::string_view key) const {
  const Json* v = find(key);
  if (v == nullptr || v->is_null()) return std::optional<bool>();
  if (!v->is_boolean())
    return invalid(key, json_text::invalid_type(json_text::describe_value(*v), "a boolean"));
  return std::optional<bool>(v->get<bool>());
}

Result<std::uint64_t> Args::unsigned_integer(std::string_view key) const {
  const Json* v = find(key);
  if (v == nullptr) return missing(key);
  // A value stored as unsigned is returned as it is. A signed value passes only when it is not
  // negative, so -1 is refused with its own message, while floats, strings and other types fall
  // through to the type error below.
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  if (v->is_number_integer()) {
    auto n = v->get<std::int64_t>();
    if (n >= 0) return static_cast<std::uint64_t>(n);
    return invalid(key, "invalid value: " + json_text::describe_signed(n) + ", expected u64");
  }
  return invalid(key, json_text::invalid_type(json_text::describe_value(*v), "u64"));
}

Result<std::optional<std::uint64_t>> Args::optional_unsigned_integer(std::string_view key) const {
  const Json* v = find(key);
  if (v == nullptr || v->is_null()) return std::optional<std::uint64_t>();
  // Hands off to the required reader once null and absence are ruled out, so a present value is
  // checked and reported exactly as the required form would.
  auto n = unsigned_integer(key);
  if (!n.ok()) return Error{n.error()};
  return std::optional<std::uint64_t>(n.value());
}

}  // namespace velk
