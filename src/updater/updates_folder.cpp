/*
 * Keeps the updates directory's bookkeeping: allowed installer names, the directory under the
 * platform cache, and per installer a sidecar named by its name plus kSidecarSuffix that holds the
 * expected digest. Writing and reading the sidecar both trim white space.
 */
#include "updater/updates_folder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "app/sys.hpp"

namespace velk::updater {

Result<void> validate_file_name(std::string_view name) {
  // ".x.dmg" is rejected for its leading dot, "a..b.dmg" for ".." anywhere, "a/b.dmg" for a
  // separator.
  bool unsafe = name.empty() || name.size() > kMaxFileNameBytes || name.find('/') != std::string_view::npos ||
                name.find('\\') != std::string_view::npos || name.find("..") != std::string_view::npos ||
                name.front() == '.' || name.find('\0') != std::string_view::npos;
  if (unsafe) return Error{"Rejected unsafe installer file name: " + std::string(name)};
  return {};
}

Result<std::filesystem::path> updates_dir(App& app) {
  auto cache = app.platform().cache_dir();
  if (!cache) return Error{"Could not resolve cache dir: the platform names no cache directory"};
  auto dir = *cache / "updates";
  if (auto made = create_dir_all(dir); !made) return Error{"Could not create updates dir: " + made.error()};
  return dir;
}

void remember_expected_hash(const std::filesystem::path& dir, std::string_view file_name,
                            std::string_view expected) {
  auto path = dir / (std::string(file_name) + std::string(kSidecarSuffix));
  std::string_view text = trim_white_space(expected);
  // The sidecar is replaced, not appended; if it can't be opened the function returns without a
  // report, and a short write continues where it stopped.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
}

std::optional<std::string> read_expected_hash(const std::filesystem::path& dir, std::string_view file_name) {
  auto text = read_text_file(dir / (std::string(file_name) + std::string(kSidecarSuffix)));
  if (!text) return std::nullopt;
  return std::string(trim_white_space(text.value()));
}

// Either letter case passes; the text must be exactly 64 hex digits after trimming.
bool is_sha256_hex(std::string_view expected) {
  std::string_view t = trim_white_space(expected);
  if (t.size() != 64) return false;
  for (char c : t)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

bool digest_matches(std::string_view expected, std::string_view actual) {
  std::string_view e = trim_white_space(expected);
  // Only expected is trimmed; an empty expected never matches, and case is ignored on both sides,
  // so "AB…" equals "ab…".
  if (e.empty() || e.size() != actual.size()) return false;
  for (std::size_t i = 0; i < e.size(); ++i) {
    char a = e[i], b = actual[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

std::string utf8_lossy(std::string_view text) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // The longest prefix of at most four bytes that is one UTF-8 character.
    std::size_t len = 0;
    // Tries 1 to 4 bytes and keeps the first prefix is_valid_utf8 accepts; if none is accepted,
    // one byte becomes kReplacement and the scan advances by one.
    for (std::size_t n = 1; n <= 4 && i + n <= text.size(); ++n) {
      if (is_valid_utf8(text.substr(i, n))) {
        len = n;
        break;
      }
    }
    if (len == 0) {
      out += kReplacement;
      ++i;
    } else {
      out.append(text.substr(i, len));
      i += len;
    }
  }
  return out;
}

}  // namespace velk::updater
