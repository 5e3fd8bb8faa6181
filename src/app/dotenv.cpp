/*
 * Reads a .env-style file into ordered key/value pairs and puts them into the process environment.
 * EnvParser walks the text with one cursor: parse() alternates between skipping blank and comment
 * lines and calling parse_entry(), which reads a key, an '=' and a value in one of three forms,
 * and the whole parse stops at the first entry that fails. Substitution looks at the real
 * environment first and then at entries parsed earlier in the same file. find_env_file searches
 * upward from a directory, and load_env_file parses the whole file before it sets any variable,
 * never overwriting one that already exists.
 */
#include "app/dotenv.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>

#include "app/sys.hpp"

namespace velk {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// '.' is allowed in keys but substitute() leaves it out of names, so "$A.B" expands A and keeps
// ".B" as literal text.
bool is_key_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}
// Only space and tab count; '\r' is handled separately at each place that must accept CRLF line
// endings.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

class EnvParser {
 public:
  explicit EnvParser(std::string_view s) : s_(s) {}

  Entries parse() {
    Entries out;
    for (;;) {
      skip_blank_lines_and_comments();
      if (at_end()) return out;
      auto entry = parse_entry(out);
      // A malformed line ends parsing, so valid lines after it are dropped too: "A=1\nB\nC=3"
      // yields only A.
      if (!entry) return out;  // stop at the first line that does not parse
      out.push_back(std::move(*entry));
    }
  }

 private:
  bool at_end() const { return i_ >= s_.size(); }
  char peek() const { return s_[i_]; }

  void skip_blank_lines_and_comments() {
    while (!at_end()) {
      size_t line_start = i_;
      while (!at_end() && (is_blank(peek()) || peek() == '\r')) ++i_;
      if (at_end()) return;
      if (peek() == '\n') {
        ++i_;
        continue;
      }
      if (peek() == '#') {
        skip_line();
        continue;
      }
      // Rewinds past the blanks to the line start; parse_entry skips leading blanks itself.
      i_ = line_start;
      return;
    }
  }

  void skip_line() {
    while (!at_end() && peek() != '\n') ++i_;
    // Also consumes the newline, so the cursor ends at the start of the next line.
    if (!at_end()) ++i_;
  }

  // Rest of the line after a value: white space or a comment only.
  bool end_of_line() {
    while (!at_end() && (is_blank(peek()) || peek() == '\r')) ++i_;
    if (at_end()) return true;
    if (peek() == '#') {
      skip_line();
      return true;
    }
    if (peek() == '\n') {
      ++i_;
      return true;
    }
    return false;
  }

  std::optional<std::pair<std::string, std::string>> parse_entry(const Entries& earlier) {
    while (!at_end() && is_blank(peek())) ++i_;
    // The prefix must be followed by a blank, so a key literally named export, as in "export=1",
    // still parses as a key.
    if (s_.substr(i_, 7) == "export " || s_.substr(i_, 7) == "export\t") {
      i_ += 7;
      while (!at_end() && is_blank(peek())) ++i_;
    }
    size_t key_start = i_;
    while (!at_end() && is_key_char(peek())) ++i_;
    std::string key(s_.substr(key_start, i_ - key_start));
    // An empty key, as in a line starting with "=" or "-", fails the entry.
    if (key.empty()) return std::nullopt;
    while (!at_end() && is_blank(peek())) ++i_;
    if (at_end() || peek() != '=') return std::nullopt;
    ++i_;
    while (!at_end() && is_blank(peek())) ++i_;
    std::string value;
    if (!at_end() && peek() == '\'') {
      ++i_;
      // The closing quote may be on a later line; everything between, newlines included, is taken
      // literally with no escapes or substitution.
      size_t end = s_.find('\'', i_);
      if (end == std::string_view::npos) return std::nullopt;
      value = std::string(s_.substr(i_, end - i_));
      i_ = end + 1;
      if (!end_of_line()) return std::nullopt;
    } else if (!at_end() && peek() == '"') {
      ++i_;
      for (;;) {
        if (at_end()) return std::nullopt;
        char c = s_[i_++];
        if (c == '"') break;
        if (c == '\\') {
          if (at_end()) return std::nullopt;
          char e = s_[i_++];
          switch (e) {
            case 'n': value += '\n'; break;
            case 'r': value += '\r'; break;
            case 't': value += '\t'; break;
            case '"':
            case '\\':
            case '$':
            case '\'': value += e; break;
            // Any other escape, such as "\x", fails the whole entry instead of keeping the
            // backslash.
            default: return std::nullopt;
          }
        } else if (c == '$') {
          if (!substitute(value, earlier)) return std::nullopt;
        } else {
          value += c;
        }
      }
      if (!end_of_line()) return std::nullopt;
    } else {
      while (!at_end() && peek() != '\n') {
        char c = peek();
        // '#' starts a comment only at the start of the value or after a blank: "A=x#y" gives
        // "x#y", while "A=x #y" gives "x".
        if (c == '#' && (value.empty() || is_blank(value.back()))) break;
        ++i_;
        if (c == '$') {
          if (!substitute(value, earlier)) return std::nullopt;
        } else if (c == '\\' && !at_end() && (peek() == '$' || peek() == '\\')) {
          value += s_[i_++];
        } else {
          value += c;
        }
      }
      // Steps past the newline (or the comment) that ended the loop.
      skip_line();
      while (!value.empty() && (is_blank(value.back()) || value.back() == '\r')) value.pop_back();
    }
    return std::make_pair(std::move(key), std::move(value));
  }

  // After a "$": appends the value of $NAME or ${NAME}; a lone "$" stays.
  bool substitute(std::string& out, const Entries& earlier) {
    bool braced = !at_end() && peek() == '{';
    if (braced) ++i_;
    size_t start = i_;
    while (!at_end() && (is_key_char(peek()) && peek() != '.')) ++i_;
    std::string name(s_.substr(start, i_ - start));
    if (braced) {
      if (at_end() || peek() != '}') return false;
      ++i_;
    }
    // A "$" followed by a non-name character stays as "$", whereas "${}" or an unclosed "${A"
    // fails the entry.
    if (name.empty()) {
      if (braced) return false;
      out += '$';
      return true;
    }
    // The environment wins over the file: with A set to "x" outside, "A=y\nB=$A" gives B the value
    // "x".
    if (const char* v = std::getenv(name.c_str())) {
      out += v;
      return true;
    }
    // Searches backwards so the latest earlier definition wins; an unknown name expands to nothing
    // and still succeeds.
    for (auto it = earlier.rbegin(); it != earlier.rend(); ++it)
      if (it->first == name) {
        out += it->second;
        break;
      }
    return true;
  }

  std::string_view s_;
  size_t i_ = 0;
};

}  // namespace

std::vector<std::pair<std::string, std::string>> parse_env_file(std::string_view text) {
  return EnvParser(text).parse();
}

std::optional<std::filesystem::path> find_env_file(const std::filesystem::path& start) {
  std::error_code ec;
  auto dir = std::filesystem::absolute(start, ec);
  if (ec) return std::nullopt;
  for (;;) {
    auto candidate = dir / ".env";
    struct stat st {};
    // stat follows symlinks, and only a regular file counts, so a directory named .env is passed
    // over and the search goes on upward.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return candidate;
    auto parent = dir.parent_path();
    // At the root, parent_path() returns the same path, which ends the walk.
    if (parent == dir || parent.empty()) return std::nullopt;
    dir = parent;
  }
}

void load_env_file() {
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  if (ec) return;
  auto file = find_env_file(cwd);
  if (!file) return;
  auto text = read_text_file(*file);
  if (!text) return;
  // Parsing finishes before any setenv, so substitutions see only the environment as it was and
  // earlier entries. With overwrite 0, a key repeated in the file keeps its first value in the
  // environment, even though substitutions inside the file use the latest one.
  for (const auto& [key, value] : parse_env_file(text.value()))
    ::setenv(key.c_str(), value.c_str(), /*overwrite=*/0);
}

}  // namespace velk
