#pragma once
// The paths of the files the user dropped on a window during this run. Only
// these may be read back by the interface (read_file_bytes).
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velk {

class DroppedFiles {
 public:
  void record(const std::vector<std::string>& paths);
  bool contains(std::string_view path) const;

 private:
  mutable std::mutex mu_;
  std::set<std::string, std::less<>> paths_;
};

}  // namespace velk
