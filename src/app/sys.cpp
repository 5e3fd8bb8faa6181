/*
 * Thin helpers over POSIX calls and UTF-8 text. A UTF-8 checker lets the environment reader and
 * the whole-file reader turn invalid bytes into absence or an error. A Unicode white-space trimmer
 * is built on two byte matchers that recognise characters forwards and backwards. errno formatting
 * is shared by every failure path, including the file reader and a recursive directory creator.
 * Errors travel as Result values holding os_error_text strings, and no function here logs.
 */
#include "app/sys.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace velk {

// Decodes one sequence at a time. The lead byte fixes the length: C2–DF gives two bytes, E0–EF
// three and F0–F4 four, while C0, C1, F5–FF and stray continuation bytes fail. Each continuation
// byte must be 10xxxxxx, and the decoded value must not be overlong, above U+10FFFF or a
// surrogate.
bool is_valid_utf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    char32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut short by the end of the text fails instead of reading past it.
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Examples: E0 80 80 decodes to 0 and is rejected as an overlong three-byte form. ED A0 80
    // decodes to 0xD800, a surrogate. F4 90 80 80 decodes to 0x110000, above the limit.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

namespace {

// Length of the white-space character that starts at text[i], or 0.
size_t white_space_at(std::string_view text, size_t i) {
  // Bytes past the end read as 0, which matches no pattern, so a truncated sequence at the tail is
  // not white space.
  auto b = [&](size_t k) -> unsigned {
    return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
  };
  unsigned c = b(0);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (c == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;  // U+0085, U+00A0
  if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;    // U+1680
  if (c == 0xE2 && b(1) == 0x80 &&
      ((b(2) >= 0x80 && b(2) <= 0x8A) ||  // U+2000..U+200A
       b(2) == 0xA8 || b(2) == 0xA9 ||    // U+2028, U+2029
       b(2) == 0xAF))                     // U+202F
    return 3;
  if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
  return 0;
}

// Length of the white-space character that ends at text[end - 1], or 0.
size_t white_space_before(std::string_view text, size_t end) {
  // Tries each length from 1 to 3 and accepts one only when a whole white-space character starts
  // exactly that far back. For example, text ending in C2 A0 fails at length 1 (A0 alone) and
  // matches at length 2.
  for (size_t len = 1; len <= 3 && len <= end; ++len)
    if (white_space_at(text, end - len) == len) return len;
  return 0;
}

}  // namespace

// Leading white space is skipped first, and the trailing pass stops at start, so all-white text
// yields an empty view. E.g. E3 80 80, space, "ab", tab gives "ab". The result is a view into text
// and lives only as long as its bytes.
std::string_view trim_white_space(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t n = white_space_at(text, start);
    if (n == 0) break;
    start += n;
  }
  size_t end = text.size();
  while (end > start) {
    size_t n = white_space_before(text, end);
    if (n == 0) break;
    end -= n;
  }
  return text.substr(start, end - start);
}

std::optional<std::string> env_text(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr) return std::nullopt;
  std::string s(v);
  // A value that is not valid UTF-8 is reported as if the variable were unset.
  if (!is_valid_utf8(s)) return std::nullopt;
  return s;
}

std::string os_error_text(int error_number) {
  char buf[256];
  const char* text = strerror_r(error_number, buf, sizeof buf);
  // The number is appended to the description, so the message keeps both the text and the raw
  // error number.
  return std::string(text) + " (os error " + std::to_string(error_number) + ")";
}

Result<std::string> read_text_file(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error{os_error_text(errno)};
  std::string out;
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      // A read interrupted by a signal is retried rather than reported.
      if (errno == EINTR) continue;
      // errno is saved before close, which may overwrite it.
      int e = errno;
      ::close(fd);
      return Error{os_error_text(e)};
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  // Validation runs once over the whole text, so a multi-byte character split between two reads is
  // still judged whole.
  if (!is_valid_utf8(out)) return Error{"stream did not contain valid UTF-8"};
  return out;
}

Result<void> create_dir_all(const std::filesystem::path& path) {
  // An empty path counts as done; this also ends the recursion for a relative path whose
  // parent_path is empty.
  if (path.empty()) return {};
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return Error{os_error_text(EEXIST)};
  }
  auto parent = path.parent_path();
  // The parent != path test stops the recursion at a root such as "/", whose parent_path is
  // itself.
  if (!parent.empty() && parent != path) {
    auto r = create_dir_all(parent);
    if (!r) return r;
  }
  if (::mkdir(path.c_str(), 0777) != 0) {
    int e = errno;
    // EEXIST is accepted when the path is now a directory, which covers another process creating
    // it between the stat above and this mkdir.
    if (e == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
    return Error{os_error_text(e)};
  }
  return {};
}

}  // namespace velk
