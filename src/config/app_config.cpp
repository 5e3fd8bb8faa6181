/*
 * Surrounds AppConfig with its file I/O. Two JSON writers share one walk over the fields and
 * differ only in separators. A reader joins the whole-file reader to the parser, and the fixed
 * paths sit under HOME's Library folder. A tolerant early read runs before logging, beside the
 * default record and a writer that replaces the file by rename. The early read turns every problem
 * into absence plus a warning on standard error. The other reader and the writer return the error
 * text to their caller.
 */
#include "config/app_config.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include "app/sys.hpp"
#include "build_config.hpp"
#include "config/json_text.hpp"
#include "manifest/identity.hpp"

namespace velk {
namespace {

// Exactly one of text and flag is set in each entry, which is how append_value tells a string
// field from the boolean. The pointers refer into the record given to fields_of, so a view is
// valid only while that record lives.
struct FieldView {
  const char* key;
  const std::optional<std::string>* text;
  const std::optional<bool>* flag;
};

// The order here fixes the key order of both writers.
std::array<FieldView, 5> fields_of(const AppConfig& c) {
  return {{{"server_url", &c.server_url, nullptr},
           {"db_path", &c.db_path, nullptr},
           {"attachments_path", &c.attachments_path, nullptr},
           {"logs_dir", &c.logs_dir, nullptr},
           {"silent_update", nullptr, &c.silent_update}}};
}

void append_value(std::string& out, const FieldView& f) {
  if (f.text) {
    if (*f.text) json_text::append_string(out, **f.text);
    else out += "null";
  } else if (*f.flag) {
    out += **f.flag ? "true" : "false";
  } else {
    out += "null";
  }
}

// Writes the five fields with the given separators around each key.
std::string write_fields(const AppConfig& config, const char* open, const char* indent, const char* colon,
                         const char* comma, const char* close) {
  std::string out = open;
  bool first = true;
  for (const auto& f : fields_of(config)) {
    // The separator goes before every entry except the first, so no comma follows the last field.
    if (!first) out += comma;
    first = false;
    out += indent;
    json_text::append_string(out, f.key);
    out += colon;
    append_value(out, f);
  }
  out += close;
  return out;
}

}  // namespace

std::string to_compact_json(const AppConfig& config) { return write_fields(config, "{", "", ":", ",", "}"); }

std::string to_pretty_json(const AppConfig& config) {
  return write_fields(config, "{\n", "  ", ": ", ",\n", "\n}");
}

Result<AppConfig> read_app_config_file(const std::filesystem::path& path) {
  auto text = read_text_file(path);
  if (!text) return Error{text.error()};
  return parse_app_config(text.value());
}

std::filesystem::path home_dir() {
  auto home = env_text("HOME");
  // An unset or non-UTF-8 HOME falls back to the working directory, which makes the paths below
  // relative.
  if (!home) return ".";
  return *home;
}

std::filesystem::path early_config_path() {
  return home_dir() / "Library" / "Application Support" / identity::kIdentifier / "config.json";
}

std::string default_log_dir() {
  return (home_dir() / "Library" / "Logs" / identity::kIdentifier / "logs").string();
}

std::optional<AppConfig> read_early_config() {
  auto path = early_config_path();
  struct stat st {};
  // Any stat failure, a missing file included, yields nullopt silently. Only a file that exists
  // but cannot be read or parsed draws a warning.
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  auto text = read_text_file(path);
  if (!text) {
    std::fprintf(stderr, "[config] WARNING: could not read config at %s: %s\n", path.c_str(),
                 text.error().c_str());
    return std::nullopt;
  }
  auto config = parse_app_config(text.value());
  if (!config) {
    std::fprintf(stderr, "[config] WARNING: ignoring corrupt config at %s: %s\n", path.c_str(),
                 config.error().c_str());
    return std::nullopt;
  }
  return std::move(config).value();
}

std::optional<std::string> resolve_default_server_url() {
  if (auto v = env_text("VELK_SERVER_URL")) {
    // A blank value such as "  " trims to empty and falls back to the built-in URL, so both paths
    // return a value.
    auto trimmed = trim_white_space(*v);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return std::string(build::kDefaultServerUrl);
}

AppConfig default_app_config() {
  AppConfig c;
  c.server_url = resolve_default_server_url();
  return c;
}

Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view text) {
  // The process id and a process-wide counter give each temporary name a distinct suffix, across
  // processes and across calls in this one. O_EXCL below refuses a name that already exists.
  static std::atomic<unsigned> counter{0};
  auto dir = path.parent_path();
  auto tmp_name = "." + path.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                  std::to_string(counter.fetch_add(1));
  auto tmp = dir.empty() ? std::filesystem::path(tmp_name) : dir / tmp_name;

  // Keep the permission bits of the file being replaced.
  struct stat old {};
  mode_t mode = 0666;
  // Only a regular file's bits are kept. A missing path or another file type gets 0666, reduced by
  // the file-creation mask.
  bool keep_mode = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if (keep_mode) mode = old.st_mode & 07777;

  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return Error{os_error_text(errno)};
  // Each failure after the open closes the descriptor and removes the temporary file, leaving the
  // target as it was.
  auto fail = [&](int e) -> Result<void> {
    ::close(fd);
    ::unlink(tmp.c_str());
    return Error{os_error_text(e)};
  };
  // The mode given to open is reduced by the file-creation mask, so fchmod restores the old bits
  // exactly.
  if (keep_mode && ::fchmod(fd, mode) != 0) return fail(errno);
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    done += static_cast<size_t>(n);
  }
  // The data is synced before the rename, so once the new name is in place its contents are
  // already on disk.
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    return Error{os_error_text(e)};
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    return Error{os_error_text(e)};
  }
  // Make the rename itself durable.
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failing to open or sync the directory is ignored; the file is already in place by then.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

}  // namespace velk
