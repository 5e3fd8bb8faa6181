#pragma once
// Texts from outside the program (the server's frames, the page's messages)
// on their way into the log: cut to a bounded number of characters, with the
// full length noted, and every control character escaped, so that such a
// text can neither start a line of its own nor put terminal escape sequences
// into the console or the log file.
//
//   "\n", "\r", "\t"            -> \n \r \t
//   other C0 characters, DEL    -> \xNN        (ESC is \x1b)
//   C1 characters (U+0080..9F)  -> \u00NN
//   U+2028, U+2029              -> \u2028 \u2029
//   bytes that are not UTF-8    -> \xNN
//
// Every other character is kept as it is. Characters are counted as Unicode
// characters (a byte that is not UTF-8 counts as one), and the cut always
// falls between two characters.
#include <cstddef>
#include <string>
#include <string_view>

namespace velk::log {

inline constexpr std::size_t kSafeTextLimit = 2000;

// The text escaped and, when it holds more than `limit` characters, cut after
// the first `limit` with " [cut: N characters in all]" appended.
std::string safe_text(std::string_view text, std::size_t limit = kSafeTextLimit);

// The same, for a text that arrives in pieces (a value being serialised):
// only the first `limit` characters are kept, the rest is only counted.
class SafeTextBuilder {
 public:
  explicit SafeTextBuilder(std::size_t limit = kSafeTextLimit) : limit_(limit) {}

  // Takes the bytes up to an incomplete UTF-8 character at the end, and
  // returns how many it took; the caller passes the rest again with the
  // bytes that follow. At most three bytes are left.
  std::size_t add(std::string_view bytes);
  // Takes every byte (an incomplete character at the end is not UTF-8) and
  // returns the result.
  std::string finish(std::string_view rest = {});

 private:
  void take(std::string_view bytes, bool final, std::size_t& used);

  std::size_t limit_;
  std::size_t characters_ = 0;
  std::string out_;
};

}  // namespace velk::log
