/*
 * Writes log output to one file per local calendar day. open records today's date and opens that
 * file. Each write works out the date from the injected clock, or the system clock when none is
 * given, and moves to the new day's file only once that file opens, closing the old descriptor.
 * local_date falls back to UTC when local conversion fails.
 */
#include "log/daily_log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "app/sys.hpp"

namespace velk {
namespace {

int open_append(const std::filesystem::path& path) {
  // O_APPEND puts each write at the end of the file, even when other descriptors also append to
  // it.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
}

}  // namespace

std::string local_date(std::chrono::system_clock::time_point t) {
  std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  if (::localtime_r(&secs, &tm) == nullptr) ::gmtime_r(&secs, &tm);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

Result<std::unique_ptr<DailyLogFile>> DailyLogFile::open(std::filesystem::path dir, std::string prefix,
                                                         Clock clock) {
  std::unique_ptr<DailyLogFile> f(new DailyLogFile(std::move(dir), std::move(prefix), std::move(clock)));
  f->current_date_ = local_date(f->now());
  f->fd_ = open_append(f->current_path());
  if (f->fd_ < 0) return Error{os_error_text(errno)};
  return f;
}

DailyLogFile::~DailyLogFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::filesystem::path DailyLogFile::path_for(const std::string& date) const {
  return dir_ / (prefix_ + "-" + date + ".log");
}

std::chrono::system_clock::time_point DailyLogFile::now() const {
  return clock_ ? clock_() : std::chrono::system_clock::now();
}

Result<size_t> DailyLogFile::write(std::string_view bytes) {
  std::string today = local_date(now());
  if (today != current_date_) {
    int fd = open_append(path_for(today));
    if (fd >= 0) {
      ::close(fd_);
      fd_ = fd;
      current_date_ = std::move(today);
    }
  }
  // Retries only on EINTR. A partial write returns the short count, and the caller writes the
  // rest.
  for (;;) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) return Error{os_error_text(errno)};
  }
}

}  // namespace velk
