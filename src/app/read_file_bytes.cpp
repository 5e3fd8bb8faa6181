// read_file_bytes: the bytes of a file the user dropped on the window.
//
// Only regular files whose paths the window delivered in a drop event of this
// run are read, up to 100 MiB or the smaller limit the caller gives; the
// interface cannot read arbitrary files. The reply, a JSON array of byte
// values, is kept as the bytes until the platform hands it over: a file of
// 20 MiB would otherwise become 20 million JSON values first.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "app/file_commands.hpp"
#include "app/read_file_bytes.hpp"
#include "app/sys.hpp"

namespace velk {

namespace {

Error failure(const std::string& path, std::string_view why) {
  return Error{"Failed to read file '" + path + "': " + std::string(why)};
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// "12.5 MB": a size in mebibytes with one decimal, as the interface writes
// sizes (counted in whole tenths, whatever the locale's decimal sign).
std::string megabytes(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  const std::uint64_t tenths = (bytes * 10 + kMiB / 2) / kMiB;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

std::string file_name_of(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

Result<ByteArray> read_dropped_file(const DroppedFiles& dropped, const std::string& path,
                                    std::optional<std::uint64_t> max_bytes) {
  if (!dropped.contains(path)) return failure(path, "only files dropped on the window can be read");
  const std::uint64_t limit = std::min(max_bytes.value_or(kMaxReadFileBytes), kMaxReadFileBytes);
  auto too_large = [&](std::uint64_t size) -> Error {
    if (!max_bytes) return failure(path, "the file is larger than 100 MiB");
    return Error{file_name_of(path) + " is too large (" + megabytes(size) + "); the limit is " +
                 megabytes(limit)};
  };
  // Non-blocking open so that a FIFO put in the file's place cannot hang the
  // task; it is refused below as not a regular file.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) return failure(path, os_error_text(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return failure(path, os_error_text(errno));
  if (!S_ISREG(st.st_mode)) return failure(path, "not a regular file");
  if (static_cast<std::uint64_t>(st.st_size) > limit)
    return too_large(static_cast<std::uint64_t>(st.st_size));

  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failure(path, os_error_text(errno));
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
    // The file may grow while it is read.
    if (bytes.size() > limit) return too_large(bytes.size());
  }
  return ByteArray{std::move(bytes)};
}

boost::asio::awaitable<Result<ByteArray>> read_file_bytes(App& app, std::string path,
                                                          std::optional<std::uint64_t> max_bytes) {
  co_return read_dropped_file(app.platform().dropped_files(), path, max_bytes);
}

}  // namespace velk
