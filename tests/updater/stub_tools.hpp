#pragma once
// Stand-ins for the disk-image tools the silent install uses (hdiutil, ditto,
// open, find), written into a folder the test puts first on PATH. Each
// appends its command line to the file named by VELK_STUB_CALLS and prints a
// line to standard output or error. What they do depends on:
//   VELK_STUB_MOUNT_FAILS  hdiutil attach fails
//   VELK_STUB_IMAGE_APP    the mounted image holds Velk.app at its top level
//   VELK_STUB_DITTO_FAILS  ditto fails
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_env.hpp"

namespace velk::testing {

class StubTools {
 public:
  StubTools() {
    put("hdiutil", R"(echo "hdiutil $*" >> "$VELK_STUB_CALLS"
echo "hdiutil out: $1"
if [ "$1" = attach ] && [ -n "$VELK_STUB_MOUNT_FAILS" ]; then echo "hdiutil err: attach failed" >&2; exit 1; fi
exit 0
)");
    put("find", R"(echo "find $*" >> "$VELK_STUB_CALLS"
if [ -n "$VELK_STUB_IMAGE_APP" ]; then echo "$1/Velk.app"; fi
)");
    put("ditto", R"(echo "ditto $*" >> "$VELK_STUB_CALLS"
echo "ditto err: copying" >&2
if [ -n "$VELK_STUB_DITTO_FAILS" ]; then exit 1; fi
)");
    put("open", R"(echo "open $*" >> "$VELK_STUB_CALLS"
echo "open out: opened $1"
)");
  }

  const std::filesystem::path& dir() const { return dir_.path(); }
  std::filesystem::path calls_file() const { return dir_ / "calls.txt"; }
  // PATH with the stand-ins first and the system's tools after them.
  std::string path_variable() const { return dir_.path().string() + ":/usr/bin:/bin"; }
  // The recorded command lines.
  std::vector<std::string> calls() const {
    std::vector<std::string> lines;
    std::string text = read_file(calls_file()), line;
    for (char c : text) {
      if (c == '\n') lines.push_back(std::exchange(line, {}));
      else line += c;
    }
    return lines;
  }

 private:
  void put(const std::string& name, const std::string& body) {
    write_file(dir_ / name, "#!/bin/sh\n" + body);
    ::chmod((dir_ / name).c_str(), 0755);
  }
  TempDir dir_;
};

}  // namespace velk::testing
