// The config.json reader. A small hand-written JSON reader bound to the
// AppConfig record, so that every error carries the position of its fault:
// the line and column of the last character consumed when it was found
// (columns count bytes from 1; a fault found by looking at the next character
// points at that character).
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/app_config.hpp"
#include "config/json_text.hpp"

namespace velk {
namespace {

// Thrown by Reader and caught only in parse_app_config. consumed counts bytes up to and including
// the blamed character, so 0 means before the first one.
struct Fault {
  std::string message;
  size_t consumed;  // the position is that of text[consumed - 1]
};

// Which EOF message appears depends on the construct open when the text ran out: a value, an
// object, a list or a string.
constexpr const char* kEofValue = "EOF while parsing a value";
constexpr const char* kEofObject = "EOF while parsing an object";
constexpr const char* kEofList = "EOF while parsing a list";
constexpr const char* kEofString = "EOF while parsing a string";
constexpr const char* kInvalidNumber = "invalid number";
constexpr const char* kInvalidEscape = "invalid escape";

// Each name's index is the field number read_fields switches on, and kSilentUpdate marks the one
// boolean among them.
constexpr const char* kFieldNames[] = {"server_url", "db_path", "attachments_path", "logs_dir",
                                       "silent_update"};
constexpr int kSilentUpdate = 4;

// A single-pass reader over a borrowed view. i_ only moves forward, and each method consumes what
// it recognises. It throws a Fault at the first problem, so no partial record is returned. Values
// of unknown keys are checked for JSON form and discarded.
class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  AppConfig read_document() {
    // One object with optional white space around it is accepted. E.g. "[]" is an invalid type
    // naming a sequence, and "{} x" fails with trailing characters at the x.
    skip_ws();
    if (at_end()) throw peek_fault(kEofValue);
    if (peek() != '{') throw invalid_type("struct AppConfig");
    ++i_;
    AppConfig config = read_fields();
    skip_ws();
    if (!at_end()) throw peek_fault("trailing characters");
    return config;
  }

  std::string position_text(size_t consumed) const {
    size_t line = 1, column = 0;
    for (size_t k = 0; k < consumed && k < s_.size(); ++k) {
      if (s_[k] == '\n') {
        ++line;
        column = 0;
      } else {
        ++column;
      }
    }
    return " at line " + std::to_string(line) + " column " + std::to_string(column);
  }

 private:
  // ---- cursor ---------------------------------------------------------------
  bool at_end() const { return i_ >= s_.size(); }
  // No bounds check here: every caller tests at_end first.
  unsigned char peek() const { return static_cast<unsigned char>(s_[i_]); }
  // Only the four JSON white-space bytes count here, unlike the Unicode set that trim_white_space
  // removes.
  void skip_ws() {
    while (!at_end() && (peek() == ' ' || peek() == '\n' || peek() == '\t' || peek() == '\r')) ++i_;
  }
  // A fault at the last character consumed.
  Fault fault(std::string message) const { return {std::move(message), i_}; }
  // A fault at the character looked at (or the last one, at the end).
  Fault peek_fault(std::string message) const { return {std::move(message), std::min(i_ + 1, s_.size())}; }

  // ---- the record -----------------------------------------------------------
  AppConfig read_fields() {
    // Called after '{'. seen marks each known field once read, so a second occurrence fails even
    // if the first was null, while unknown keys may repeat. A comma must separate members and may
    // not precede the brace, so {"db_path":null,} fails with "trailing comma" at the brace.
    AppConfig config;
    bool seen[5] = {};
    bool first = true;
    for (;;) {
      skip_ws();
      if (at_end()) throw peek_fault(kEofObject);
      unsigned char c = peek();
      if (c == '}') {
        ++i_;
        return config;
      }
      if (!first) {
        if (c != ',') throw peek_fault("expected `,` or `}`");
        ++i_;
        skip_ws();
        if (at_end()) throw peek_fault(kEofValue);
        c = peek();
        if (c == '}') throw peek_fault("trailing comma");
      }
      first = false;
      if (c != '"') throw peek_fault("key must be a string");
      ++i_;
      std::string key = read_string(true);
      int field = -1;
      for (int f = 0; f < 5; ++f)
        if (key == kFieldNames[f]) field = f;
      if (field >= 0 && seen[field]) {
        skip_ws();
        // White space after the key is consumed first, so the position is the last character
        // before the next token, usually the colon.
        throw fault(std::string("duplicate field `") + kFieldNames[field] + "`");
      }
      read_colon();
      if (field < 0) {
        // Values of unknown keys are still read for syntax, so an ill-formed one fails the whole
        // file.
        skip_value();
        continue;
      }
      seen[field] = true;
      if (field == kSilentUpdate) {
        config.silent_update = read_optional_bool();
      } else {
        auto value = read_optional_string();
        switch (field) {
          case 0: config.server_url = std::move(value); break;
          case 1: config.db_path = std::move(value); break;
          case 2: config.attachments_path = std::move(value); break;
          // Case 3 is logs_dir; field 4 went to the boolean branch above.
          default: config.logs_dir = std::move(value); break;
        }
      }
    }
  }

  void read_colon() {
    skip_ws();
    if (at_end()) throw peek_fault(kEofObject);
    if (peek() != ':') throw peek_fault("expected `:`");
    ++i_;
  }

  // Reads the rest of a literal whose first letter was consumed.
  void read_ident(std::string_view rest) {
    // Each letter is consumed before it is compared, so a mismatch is reported at the wrong letter
    // itself. Text ending early, as in "nul", gives "EOF while parsing a value".
    for (char expected : rest) {
      if (at_end()) throw fault(kEofValue);
      char c = s_[i_++];
      if (c != expected) throw fault("expected ident");
    }
  }

  // null, or a value read by the given function.
  bool read_null() {
    // When the next token is not 'n', only white space has been consumed, and the caller reads the
    // value from there.
    skip_ws();
    if (!at_end() && peek() == 'n') {
      ++i_;
      read_ident("ull");
      return true;
    }
    return false;
  }

  std::optional<std::string> read_optional_string() {
    if (read_null()) return std::nullopt;
    skip_ws();
    if (at_end()) throw peek_fault(kEofValue);
    // A non-null value of another kind, e.g. 42 for server_url, becomes an invalid-type error
    // naming what was found.
    if (peek() != '"') throw invalid_type("a string");
    ++i_;
    return read_string(true);
  }

  std::optional<bool> read_optional_bool() {
    if (read_null()) return std::nullopt;
    skip_ws();
    if (at_end()) throw peek_fault(kEofValue);
    if (peek() == 't') {
      ++i_;
      read_ident("rue");
      return true;
    }
    if (peek() == 'f') {
      ++i_;
      read_ident("alse");
      return false;
    }
    // Anything other than null, true or false, e.g. a number or a string, is an invalid-type
    // error.
    throw invalid_type("a boolean");
  }

  // Reads the value at the cursor to name it in an "invalid type" error.
  Fault invalid_type(std::string_view expected) {
    // The unexpected value is consumed first, a scalar whole or only a container's opening
    // bracket, so the fault lands on its last character. A byte that begins no value gives
    // "expected value" at that byte. A malformed literal or string throws its own fault from this
    // reading instead.
    std::string unexpected;
    unsigned char c = peek();
    switch (c) {
      case 'n':
        ++i_;
        read_ident("ull");
        unexpected = json_text::describe_null();
        break;
      case 't':
        ++i_;
        read_ident("rue");
        unexpected = json_text::describe_bool(true);
        break;
      case 'f':
        ++i_;
        read_ident("alse");
        unexpected = json_text::describe_bool(false);
        break;
      case '"':
        ++i_;
        unexpected = json_text::describe_string(read_string(true));
        break;
      case '[':
        ++i_;
        unexpected = "sequence";
        break;
      case '{':
        ++i_;
        unexpected = "map";
        break;
      default:
        if (c == '-' || (c >= '0' && c <= '9')) {
          unexpected = read_number_description();
          break;
        }
        return peek_fault("expected value");
    }
    return fault(json_text::invalid_type(unexpected, expected));
  }

  // ---- strings ----------------------------------------------------------------
  // Reads a string whose opening quote was consumed. When validating, \u
  // escapes must form whole characters (surrogates in pairs).
  std::string read_string(bool validate) {
    // Runs of plain bytes are copied in one append, and bytes of 0x80 and above pass through
    // unchanged. A raw byte below 0x20 ends with an error. The closing quote is consumed before
    // returning.
    std::string out;
    for (;;) {
      size_t start = i_;
      while (!at_end() && peek() != '"' && peek() != '\\' && peek() >= 0x20) ++i_;
      out.append(s_.substr(start, i_ - start));
      if (at_end()) throw fault(kEofString);
      unsigned char c = s_[i_++];
      if (c == '"') return out;
      if (c != '\\') throw fault("control character (\\u0000-\\u001F) found while parsing a string");
      if (at_end()) throw fault(kEofString);
      char e = s_[i_++];
      switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': read_unicode_escape(out, validate); break;
        default: throw fault(kInvalidEscape);
      }
    }
  }

  std::uint32_t read_hex4() {
    // With fewer than four bytes left, the cursor jumps to the end, so the EOF fault points at the
    // last character. A bad digit is reported only after all four are consumed.
    if (s_.size() - i_ < 4) {
      i_ = s_.size();
      throw fault(kEofString);
    }
    std::uint32_t v = 0;
    bool ok = true;
    for (int k = 0; k < 4; ++k) {
      char c = s_[i_ + k];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<std::uint32_t>(c - 'A' + 10);
      else ok = false;
    }
    i_ += 4;
    if (!ok) throw fault(kInvalidEscape);
    return v;
  }

  void read_unicode_escape(std::string& out, bool validate) {
    std::uint32_t n = read_hex4();
    // Without validation, as when skipping a value, the escape is consumed and nothing is
    // appended.
    if (!validate) return;
    if (n >= 0xDC00 && n <= 0xDFFF) throw fault("lone leading surrogate in hex escape");
    if (n >= 0xD800 && n <= 0xDBFF) {
      for (char expected : {'\\', 'u'}) {
        if (at_end()) throw fault(kEofString);
        if (s_[i_] != expected) throw fault("unexpected end of hex escape");
        ++i_;
      }
      std::uint32_t n2 = read_hex4();
      if (n2 < 0xDC00 || n2 > 0xDFFF) throw fault("lone leading surrogate in hex escape");
      n = (((n - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000;
    }
    append_utf8(out, n);
  }

  // E.g. U+00E9 falls in the two-byte range: 0xC0 | 3 = C3 and 0x80 | 0x29 = A9.
  static void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  // ---- numbers ----------------------------------------------------------------
  // Scans a number at the cursor. A value being read reports a number cut
  // short by the end of the text as "EOF while parsing a value"; a skipped
  // one as "invalid number".
  void scan_number(bool skipping, bool& integral) {
    // Follows the JSON number grammar. It takes an optional minus, then a lone 0 or a digit run
    // starting 1–9. Then come an optional fraction and an optional exponent, each needing a digit.
    // integral stays true only without fraction and exponent. "01" fails at its second digit.
    integral = true;
    if (!at_end() && peek() == '-') ++i_;
    if (at_end()) {
      if (skipping) throw fault(kInvalidNumber);
      throw fault(kEofValue);
    }
    unsigned char c = s_[i_++];
    if (c == '0') {
      if (!at_end() && peek() >= '0' && peek() <= '9') throw peek_fault(kInvalidNumber);
    } else if (c >= '1' && c <= '9') {
      while (!at_end() && peek() >= '0' && peek() <= '9') ++i_;
    } else {
      throw fault(kInvalidNumber);
    }
    if (!at_end() && peek() == '.') {
      integral = false;
      ++i_;
      bool digit = false;
      while (!at_end() && peek() >= '0' && peek() <= '9') {
        ++i_;
        digit = true;
      }
      // E.g. "1." at the end of the text gives "EOF while parsing a value" for a value being read,
      // and "invalid number" for a skipped one.
      if (!digit) throw peek_fault(at_end() && !skipping ? kEofValue : kInvalidNumber);
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      integral = false;
      ++i_;
      if (!at_end() && (peek() == '+' || peek() == '-')) ++i_;
      if (at_end()) throw fault(skipping ? kInvalidNumber : kEofValue);
      unsigned char d = s_[i_++];
      if (d < '0' || d > '9') throw fault(kInvalidNumber);
      while (!at_end() && peek() >= '0' && peek() <= '9') ++i_;
    }
  }

  // Its only caller is invalid_type, so the text is parsed just far enough to describe the number
  // in that error.
  std::string read_number_description() {
    size_t start = i_;
    bool integral;
    scan_number(false, integral);
    std::string text(s_.substr(start, i_ - start));
    bool negative = text[0] == '-';
    if (integral) {
      std::string digits = negative ? text.substr(1) : text;
      errno = 0;
      char* end = nullptr;
      unsigned long long magnitude = std::strtoull(digits.c_str(), &end, 10);
      if (errno == 0) {
        if (!negative) return json_text::describe_unsigned(magnitude);
        // A negative integer is described as signed when its magnitude fits. 0 - magnitude wraps
        // modulo 2^64, and the cast yields the negative value, down to -2^63. "-0" and integers
        // that strtoull reports out of range fall through to the float description.
        if (magnitude > 0 && magnitude <= (1ULL << 63))
          return json_text::describe_signed(static_cast<std::int64_t>(0 - magnitude));
      }
    }
    double value = std::strtod(text.c_str(), nullptr);
    // E.g. "1e400" parses to HUGE_VAL and fails as "number out of range" at its last digit.
    if (value == HUGE_VAL || value == -HUGE_VAL) throw fault("number out of range");
    return json_text::describe_float(value);
  }

  // ---- skipping the value of a key the record does not have -------------------
  void skip_value() {
    // Skips one complete value of any depth without recursion, with open holding the brackets not
    // yet closed. Each pass reads one value, then closes the containers that end after it. Inside
    // an object, it then reads the next member's key and colon before looping.
    std::vector<char> open;  // enclosing '[' and '{'
    for (;;) {
      // One value at the cursor.
      skip_ws();
      if (at_end()) throw peek_fault(kEofValue);
      unsigned char c = peek();
      bool opened = false;
      switch (c) {
        case 'n':
          ++i_;
          read_ident("ull");
          break;
        case 't':
          ++i_;
          read_ident("rue");
          break;
        case 'f':
          ++i_;
          read_ident("alse");
          break;
        case '"':
          ++i_;
          read_string(false);
          break;
        case '[':
        case '{':
          ++i_;
          open.push_back(static_cast<char>(c));
          opened = true;
          break;
        default:
          if (c == '-' || (c >= '0' && c <= '9')) {
            bool integral;
            scan_number(true, integral);
            break;
          }
          throw peek_fault("expected value");
      }
      // After a value: close the containers that end here, then find where
      // the next value starts.
      bool accept_comma = !opened;
      // Right after an opening bracket a comma is refused but a matching close is taken, which is
      // how "[]" and "{}" pass as empty.
      for (;;) {
        if (open.empty()) return;
        char frame = open.back();
        skip_ws();
        if (at_end()) throw peek_fault(frame == '[' ? kEofList : kEofObject);
        unsigned char n = peek();
        if (n == ',' && accept_comma) {
          ++i_;
          break;
        }
        if ((n == ']' && frame == '[') || (n == '}' && frame == '{')) {
          ++i_;
          open.pop_back();
          accept_comma = true;
          continue;
        }
        if (accept_comma) throw peek_fault(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
        // Reaching this point without a comma means a container has just opened, so its first
        // value follows directly.
        break;
      }
      // Inside an object, what follows '{' or ',' is a key and colon, read and dropped here so
      // that the next pass reads the member's value.
      if (open.back() == '{') {
        skip_ws();
        if (at_end()) throw peek_fault(kEofObject);
        if (peek() != '"') throw peek_fault("key must be a string");
        ++i_;
        read_string(false);
        skip_ws();
        if (at_end()) throw peek_fault(kEofObject);
        if (peek() != ':') throw peek_fault("expected `:`");
        ++i_;
      }
    }
  }

  // A view only: the text given to the constructor must stay alive while the Reader is used.
  std::string_view s_;
  size_t i_ = 0;
};

}  // namespace

Result<AppConfig> parse_app_config(std::string_view text) {
  Reader reader(text);
  try {
    return reader.read_document();
  } catch (const Fault& f) {
    // Only the message and the line and column of the blamed character reach the caller; the
    // Reader's state is dropped.
    return Error{f.message + reader.position_text(f.consumed)};
  }
}

}  // namespace velk
