#pragma once
// The script that installs an update silently once the application has
// ended. It is given to `sh -c` with its data as positional parameters, never
// written into its text:
//   $0 velk-updater (the script's name)
//   $1 the disk image   $2 the installed bundle   $3 the log file
//   $4 the application's process id
// It waits for the application to end, mounts the image on a private
// temporary folder, copies the bundle found at the image's top level over
// the installed one and starts it; when any step fails it opens the image
// instead so that the user can install by hand. Everything the tools print
// is appended to the log; the mount folder is left in place.
#include <string_view>

namespace velk::updater {

inline constexpr std::string_view kSilentInstallScriptName = "velk-updater";

inline constexpr std::string_view kSilentInstallScript =
    R"(while kill -0 "$4" 2>/dev/null; do sleep 0.3; done
ok=0
mnt=$(mktemp -d /tmp/velk-update.XXXXXX)
if hdiutil attach -nobrowse -quiet -mountpoint "$mnt" "$1" >>"$3" 2>&1; then
  app=$(find "$mnt" -maxdepth 1 -name '*.app' -print -quit)
  if [ -n "$app" ] && ditto "$app" "$2" >>"$3" 2>&1; then ok=1; fi
  hdiutil detach -quiet "$mnt" >>"$3" 2>&1
fi
if [ "$ok" = 1 ]; then open "$2" >>"$3" 2>&1; else open "$1" >>"$3" 2>&1; fi
)";

}  // namespace velk::updater
