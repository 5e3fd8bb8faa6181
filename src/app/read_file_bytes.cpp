// read_file_bytes: the bytes of a file the user dropped on the window.
//
// Only regular files whose paths the window delivered in a drop event of this
// run are read, up to 100 MiB; the interface cannot read arbitrary files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

Result<Json> read_dropped_file(const DroppedFiles& dropped, const std::string& path) {
  if (!dropped.contains(path)) return failure(path, "only files dropped on the window can be read");
  // Non-blocking open so that a FIFO put in the file's place cannot hang the
  // task; it is refused below as not a regular file.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) return failure(path, os_error_text(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return failure(path, os_error_text(errno));
  if (!S_ISREG(st.st_mode)) return failure(path, "not a regular file");
  if (static_cast<std::uint64_t>(st.st_size) > kMaxReadFileBytes)
    return failure(path, "the file is larger than 100 MiB");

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
    if (bytes.size() > kMaxReadFileBytes) return failure(path, "the file is larger than 100 MiB");
  }
  Json out = Json::array();
  out.get_ref<Json::array_t&>().reserve(bytes.size());
  for (unsigned char c : bytes) out.push_back(c);
  return out;
}

boost::asio::awaitable<Result<Json>> read_file_bytes(App& app, std::string path) {
  co_return read_dropped_file(app.platform().dropped_files(), path);
}

}  // namespace velk
