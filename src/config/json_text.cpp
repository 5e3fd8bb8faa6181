#include "config/json_text.hpp"

#include <charconv>
#include <cstdio>

namespace velk::json_text {

void append_string(std::string& out, std::string_view text) {
  static const char* kHex = "0123456789abcdef";
  out.push_back('"');
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    const char* esc = nullptr;
    switch (c) {
      case '"': esc = "\\\""; break;
      case '\\': esc = "\\\\"; break;
      case '\b': esc = "\\b"; break;
      case '\f': esc = "\\f"; break;
      case '\n': esc = "\\n"; break;
      case '\r': esc = "\\r"; break;
      case '\t': esc = "\\t"; break;
      default:
        // This continue applies to the for loop, so bytes from 0x20 up stay in the pending run,
        // including 0x7F and UTF-8 bytes of 0x80 and above.
        if (c >= 0x20) continue;
    }
    out.append(text.substr(start, i - start));
    if (esc) {
      out.append(esc);
    } else {
      out.append("\\u00");
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
    start = i + 1;
  }
  out.append(text.substr(start));
  out.push_back('"');
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\0': out += "\\0"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7F) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u{%x}", c);
      out += buf;
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // C1 control characters U+0080..U+009F
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned char>(text[i + 1]));
      out += buf;
      ++i;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out += "\"";
  return out;
}

std::string float_text(double value) {
  // Shortest digits in scientific form, then laid out: plain digits with
  // ".0" for integers up to 16 digits, a decimal point inside or a few
  // leading zeros for small exponents, else "d.ddde<exp>".
  char buf[64];
  // Shortest scientific form, for example 0.5 gives "5e-01" and 123.45 gives "1.2345e+02"; 64
  // bytes hold any double.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string sci(buf, end);
  std::string out;
  if (!sci.empty() && sci[0] == '-') {
    out.push_back('-');
    sci.erase(0, 1);
  }
  auto epos = sci.find('e');
  std::string mant = sci.substr(0, epos);
  int exp10 = std::stoi(sci.substr(epos + 1));
  std::string digits;
  for (char c : mant)
    if (c != '.') digits.push_back(c);
  // Both zeros end here: 0.0 gives "0.0" and -0.0 gives "-0.0".
  if (digits == "0") return out + "0.0";
  int length = static_cast<int>(digits.size());
  int kk = exp10 + 1;  // position of the decimal point relative to the digits
  // With 123.45 the digits are "12345" and kk is 3, so k is -2 and the second branch gives
  // "123.45". With 1e21 kk is 22 and the fourth branch gives "1e21". With 0.001 kk is -2, giving
  // "0.001". With 1.5e-7 kk is -6, giving "1.5e-7".
  int k = kk - length;
  if (k >= 0 && kk <= 16) {
    out += digits;
    out.append(static_cast<size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    out += digits.substr(0, static_cast<size_t>(kk));
    out += ".";
    out += digits.substr(static_cast<size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-kk), '0');
    out += digits;
  } else if (length == 1) {
    out += digits;
    out += "e" + std::to_string(kk - 1);
  } else {
    out += digits.substr(0, 1);
    out += ".";
    out += digits.substr(1);
    out += "e" + std::to_string(kk - 1);
  }
  return out;
}

std::string describe_null() { return "null"; }
std::string describe_bool(bool value) { return value ? "boolean `true`" : "boolean `false`"; }
std::string describe_unsigned(std::uint64_t value) { return "integer `" + std::to_string(value) + "`"; }
std::string describe_signed(std::int64_t value) { return "integer `" + std::to_string(value) + "`"; }
std::string describe_float(double value) { return "floating point `" + float_text(value) + "`"; }
std::string describe_string(std::string_view value) { return "string " + quoted(value); }

std::string describe_value(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return describe_null();
    case nlohmann::json::value_t::boolean: return describe_bool(value.get<bool>());
    case nlohmann::json::value_t::number_unsigned: return describe_unsigned(value.get<std::uint64_t>());
    case nlohmann::json::value_t::number_integer: return describe_signed(value.get<std::int64_t>());
    case nlohmann::json::value_t::number_float: return describe_float(value.get<double>());
    case nlohmann::json::value_t::string: return describe_string(value.get_ref<const std::string&>());
    case nlohmann::json::value_t::array: return "sequence";
    case nlohmann::json::value_t::object: return "map";
    case nlohmann::json::value_t::binary: return "byte array";
    // Covers the discarded type and any other value the cases above miss.
    default: return "unknown value";
  }
}

// Joins two descriptions; for example ("string \"x\"", "a number") gives invalid type: string "x",
// expected a number.
std::string invalid_type(std::string_view unexpected, std::string_view expected) {
  std::string out = "invalid type: ";
  out += unexpected;
  out += ", expected ";
  out += expected;
  return out;
}

}  // namespace velk::json_text
