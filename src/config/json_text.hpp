#pragma once
// JSON text helpers shared by the configuration reader and the argument
// decoding of the commands: string escaping and the descriptions used in
// "invalid type: ..., expected ..." messages.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace velk::json_text {

// Appends text as a JSON string: quotes, backslash and control characters
// escaped, everything else (UTF-8 included) written unchanged.
void append_string(std::string& out, std::string_view text);

// The text between double quotes with quotes, backslashes and control
// characters escaped the way diagnostic messages show them.
std::string quoted(std::string_view text);

// Shortest round-trip text of a finite float, with a decimal point or an
// exponent ("1.0", "0.5", "1e21").
std::string float_text(double value);

// Descriptions of an unexpected value: "null", "boolean `true`",
// "integer `5`", "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe_null();
std::string describe_bool(bool value);
std::string describe_unsigned(std::uint64_t value);
std::string describe_signed(std::int64_t value);
std::string describe_float(double value);
std::string describe_string(std::string_view value);
std::string describe_value(const nlohmann::json& value);

// "invalid type: <unexpected>, expected <expected>"
std::string invalid_type(std::string_view unexpected, std::string_view expected);

}  // namespace velk::json_text
