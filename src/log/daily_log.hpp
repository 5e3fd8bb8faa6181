#pragma once
// The writer behind the log file output: one file per local calendar day,
// "<prefix>-YYYY-MM-DD.log" in a folder, opened for appending. The first
// write after local midnight switches to the new day's file.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/result.hpp"

namespace velk {

class DailyLogFile {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // Opens today's file (created when missing with permission bits 0o666,
  // appended to). The error is the operating system's description.
  static Result<std::unique_ptr<DailyLogFile>> open(std::filesystem::path dir, std::string prefix,
                                                    Clock clock = {});
  ~DailyLogFile();
  DailyLogFile(const DailyLogFile&) = delete;
  DailyLogFile& operator=(const DailyLogFile&) = delete;

  // One write call to today's file; returns the number of bytes the system
  // accepted. When the day's file cannot be opened, the previous day's file
  // stays in use and the switch is tried again at the next write.
  Result<size_t> write(std::string_view bytes);

  const std::filesystem::path& dir() const { return dir_; }
  const std::string& prefix() const { return prefix_; }
  const std::string& current_date() const { return current_date_; }
  std::filesystem::path current_path() const { return path_for(current_date_); }

 private:
  DailyLogFile(std::filesystem::path dir, std::string prefix, Clock clock)
      : dir_(std::move(dir)), prefix_(std::move(prefix)), clock_(std::move(clock)) {}
  std::filesystem::path path_for(const std::string& date) const;
  std::chrono::system_clock::time_point now() const;

  std::filesystem::path dir_;
  std::string prefix_;
  Clock clock_;
  std::string current_date_;
  int fd_ = -1;
};

// The date of a moment in the system's local time zone, as YYYY-MM-DD.
std::string local_date(std::chrono::system_clock::time_point t);

}  // namespace velk
