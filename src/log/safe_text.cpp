#include "log/safe_text.hpp"

#include <cstdint>

namespace velk::log {
namespace {

constexpr int kIncomplete = -1;
constexpr int kNotUtf8 = 0;

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the UTF-8 character at the start of `s` (1 to 4), kNotUtf8
// when its first byte does not begin one, or kIncomplete when `s` ends
// inside a character that could still be valid.
int character_length(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return 1;
  int length;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) low = 0xA0;        // no overlong forms
    else if (b0 == 0xED) high = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) low = 0x90;
    else if (b0 == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return kNotUtf8;
  }
  for (int i = 1; i < length; ++i) {
    if (static_cast<std::size_t>(i) >= s.size()) return kIncomplete;
    const auto b = static_cast<unsigned char>(s[i]);
    if (i == 1 ? (b < low || b > high) : !continuation(b)) return kNotUtf8;
  }
  return length;
}

void append_hex(std::string& out, const char* prefix, std::uint32_t value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += prefix;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

// Appends one character (`length` bytes, or one byte that is not UTF-8).
void append_escaped(std::string& out, std::string_view c, int length) {
  const auto b0 = static_cast<unsigned char>(c[0]);
  if (length == kNotUtf8) return append_hex(out, "\\x", b0, 2);
  if (length == 1) {
    if (b0 == '\n') out += "\\n";
    else if (b0 == '\r') out += "\\r";
    else if (b0 == '\t') out += "\\t";
    else if (b0 < 0x20 || b0 == 0x7F) append_hex(out, "\\x", b0, 2);
    else out += static_cast<char>(b0);
    return;
  }
  const auto b1 = static_cast<unsigned char>(c[1]);
  if (length == 2 && b0 == 0xC2 && b1 <= 0x9F) return append_hex(out, "\\u", b1, 4);  // C1
  if (length == 3 && b0 == 0xE2 && b1 == 0x80) {
    const auto b2 = static_cast<unsigned char>(c[2]);
    if (b2 == 0xA8 || b2 == 0xA9) return append_hex(out, "\\u", 0x2000u | (b2 - 0x80u), 4);
  }
  out.append(c.data(), static_cast<std::size_t>(length));
}

}  // namespace

void SafeTextBuilder::take(std::string_view bytes, bool final, std::size_t& used) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::string_view rest = bytes.substr(i);
    int length = character_length(rest);
    if (length == kIncomplete) {
      if (!final) break;
      length = kNotUtf8;
    }
    if (characters_ < limit_) append_escaped(out_, rest, length);
    ++characters_;
    i += length == kNotUtf8 ? 1 : static_cast<std::size_t>(length);
  }
  used = i;
}

std::size_t SafeTextBuilder::add(std::string_view bytes) {
  std::size_t used = 0;
  take(bytes, false, used);
  return used;
}

std::string SafeTextBuilder::finish(std::string_view rest) {
  std::size_t used = 0;
  take(rest, true, used);
  if (characters_ > limit_) out_ += " [cut: " + std::to_string(characters_) + " characters in all]";
  return std::move(out_);
}

std::string safe_text(std::string_view text, std::size_t limit) {
  SafeTextBuilder builder(limit);
  return builder.finish(text);
}

}  // namespace velk::log
