/*
 * Builds the progress event's JSON object from the file name and the byte counts as given.
 */
#include "updater/download_progress.hpp"

namespace velk::updater {

Json download_progress(const std::string& file_name, std::uint64_t downloaded, std::uint64_t total) {
  return Json{{"file_name", file_name}, {"downloaded", downloaded}, {"total", total}};
}

}  // namespace velk::updater
