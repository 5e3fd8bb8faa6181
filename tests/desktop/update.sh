#!/usr/bin/env bash
# Desktop update test: the real program under Xvfb against the stand-in
# server, which announces version 3.3.0 with an installer of its downloads
# folder. Silent updates are off, so the window offers the update and waits
# for a click: the test clicks the banner, the program downloads the
# installer from the server with progress, verifies it, and on the second
# click ("Install") hands it to the system opener, a stand-in `open` first on
# PATH that records its argument, and ends with status 0.
#
# The window is 800 by 600 at the top left of the screen (there is no window
# manager under Xvfb); the update banner sits at its bottom right.
#
#   update.sh <velk-web> <source dir> <artifact dir> <key typing helper> <click helper>
set -uo pipefail
PROGRAM=${1:?program}
SOURCE=${2:?source dir}
ARTIFACTS=${3:?artifact dir}
TYPE_KEYS=${4:?key typing helper}
CLICK=${5:?click helper}
mkdir -p "$ARTIFACTS"

# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
# shellcheck source=update_checks.sh
source "$(dirname "$0")/update_checks.sh"
run_under_xvfb "$0" "$@"

use_scratch_dir

# The installer the server offers: large enough for the download to report
# progress along the way.
mkdir -p "$WORK/downloads"
head -c $((96 * 1024 * 1024)) /dev/urandom >"$WORK/downloads/VELK-3.3.0.dmg"
SIZE=$(stat -c %s "$WORK/downloads/VELK-3.3.0.dmg")
SHA=$(sha256sum "$WORK/downloads/VELK-3.3.0.dmg" | cut -d' ' -f1)

# The system opener of this test records what it was asked to open.
stub_system_opener
start_update_server 3.3.0=VELK-3.3.0.dmg

export VELK_LOG=debug
unset VELK_START_QUERY
start_program "$WS_URL"
UPDATES="$WORK/home/Library/Caches/com.velk.web/updates"

type_pin_when_asked
check "the administrator signed in" wait_for_log "[WS] get_user_shortcuts finished"
check "the window offers the announced update" wait_for_log "[Updater] Offering v3.3.0 (VELK-3.3.0.dmg)"
sleep 1
import -window root "$ARTIFACTS/desktop-update-offered.png"
check "nothing is downloaded before the click" test ! -e "$UPDATES/VELK-3.3.0.dmg.part"

"$CLICK" 690 557
check "the click downloads from the server's downloads folder" \
  wait_for_log "[updater] Downloading VELK-3.3.0.dmg from $HTTP_URL/downloads/VELK-3.3.0.dmg"
check "the installer was downloaded and verified" wait_for_log "[updater] Downloaded + verified VELK-3.3.0.dmg ($SIZE bytes)"
progress=$(log_text | grep -c "\[updater\] Download progress")
echo "     ($progress progress reports)"
check "progress was reported along the way and at the end" \
  in_log "[updater] Download progress downloaded=$SIZE total=$SIZE"
check "the installer in the updates folder is the server's file" \
  cmp -s "$WORK/downloads/VELK-3.3.0.dmg" "$UPDATES/VELK-3.3.0.dmg"
check "its digest is recorded beside it" test "$(cat "$UPDATES/VELK-3.3.0.dmg.expected_sha256")" = "$SHA"
check "no part file is left" test ! -e "$UPDATES/VELK-3.3.0.dmg.part"
sleep 1
import -window root "$ARTIFACTS/desktop-update-ready.png"

"$CLICK" 690 557
check "the click launches the installer in window mode" \
  wait_for_log "[updater] Launching installer VELK-3.3.0.dmg (mode: gui)"
wait_for_program_end
check "the program ended with status 0 (${ENDED:-still running})" test "$ENDED" = 0
check "the system opener got the installer's path" \
  test "$(cat "$VELK_OPENED" 2>/dev/null)" = "$UPDATES/VELK-3.3.0.dmg"
check "no silent install was started" test ! -e "$UPDATES/silent_install.log"

log_text >"$ARTIFACTS/desktop-update.log"
finish_checks
