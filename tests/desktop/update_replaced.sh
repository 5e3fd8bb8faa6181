#!/usr/bin/env bash
# Desktop test of one download at a time per installer: the real program under
# Xvfb against the stand-in server.
#
# Silent mode first: the handshake announces version 3.3.0 as VELK.dmg and the
# program downloads it at once; the server holds that download part way (a
# test control, so nothing here depends on how fast the machine is). While it
# waits, the server's file becomes version 3.3.1 under the same name and 3.3.1
# is announced: the program starts the newer download, the first one stops and
# deletes its part file, and the newer one ends with its installer and sidecar.
#
# Then window mode, after a restart: the sidecar is gone (as when writing it
# failed), the window offers 3.3.1, the click on Update reuses the verified
# copy and writes its sidecar again, and the click on Install hands it to the
# system opener (a stand-in `open` that records its argument).
#
#   update_replaced.sh <velk-web> <source dir> <artifact dir> <key typing helper> <click helper>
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

mkdir -p "$WORK/downloads"
head -c $((8 * 1024 * 1024)) /dev/urandom >"$WORK/downloads/VELK.dmg"
head -c $((8 * 1024 * 1024 + 512)) /dev/urandom >"$WORK/newer.dmg"
NEWER_SIZE=$(stat -c %s "$WORK/newer.dmg")
NEWER_SHA=$(sha256sum "$WORK/newer.dmg" | cut -d' ' -f1)

stub_system_opener
start_update_server 3.3.0=VELK.dmg

# control NAME JSON: posts a test control to the stand-in server.
control() {
  curl -sf --noproxy '*' -X POST -H 'Content-Type: application/json' -d "$2" "$HTTP_URL/__test/$1" >/dev/null
}

# write_config SILENT: the configuration the program starts with.
write_config() {
  local dir="$WORK/home/Library/Application Support/com.velk.web"
  mkdir -p "$dir"
  printf '{"server_url":"%s","db_path":null,"attachments_path":null,"logs_dir":null,"silent_update":%s}\n' \
    "$WS_URL" "$1" >"$dir/config.json"
}

# wait_for COMMAND...: waits until the command succeeds (30 s at most).
wait_for() {
  for _ in $(seq 1 60); do
    "$@" && return 0
    sleep 0.5
  done
  return 1
}

part_file_holds() { test "$(stat -c %s "$UPDATES/VELK.dmg.part" 2>/dev/null || echo 0)" -ge "$1"; }

sign_in() {
  type_pin_when_asked
  check "the administrator signed in" wait_for_log "[WS] get_user_shortcuts finished"
}

no_part_files() { ! compgen -G "$UPDATES/*.part" >/dev/null; }

export VELK_LOG=debug
unset VELK_START_QUERY
UPDATES="$WORK/home/Library/Caches/com.velk.web/updates"

# --- Silent mode: a newer announcement during a download.
check "the next download is held part way" control downloads '{"holdNextAfter":1048576}'
write_config true
start_program "$WS_URL"
sign_in
check "the announced update downloads at once" \
  wait_for_log "[updater] Downloading VELK.dmg from $HTTP_URL/downloads/VELK.dmg"
check "the held download has its first megabyte" wait_for part_file_holds 1048576

cp "$WORK/newer.dmg" "$WORK/downloads/VELK.dmg.new"
mv -f "$WORK/downloads/VELK.dmg.new" "$WORK/downloads/VELK.dmg"
check "3.3.1 is announced under the same name" control update '{"fileName":"VELK.dmg","version":"3.3.1"}'
check "the first download stops for the newer one" \
  wait_for_log "[updater] Download of VELK.dmg stopped: a newer download replaced it"
check "the newer one was downloaded and verified" \
  wait_for_log "[updater] Downloaded + verified VELK.dmg ($NEWER_SIZE bytes)"
check "the window waits for the idle restart of 3.3.1" \
  wait_for_log "[Updater] Silent mode — v3.3.1 ready; waiting for idle restart"
check "the installer is the newer file" cmp -s "$WORK/newer.dmg" "$UPDATES/VELK.dmg"
check "its digest is recorded beside it" test "$(cat "$UPDATES/VELK.dmg.expected_sha256")" = "$NEWER_SHA"
check "no part file is left" no_part_files
check "no download failure reached the window" bash -c "! grep -qF '[Updater] Download failed' \"\$VELK_LOG_DIR\"/velk-*.log"
control downloads '{"release":true}'
sleep 1
check "the stopped download left the installer alone" cmp -s "$WORK/newer.dmg" "$UPDATES/VELK.dmg"
import -window root "$ARTIFACTS/desktop-update-replaced-silent.png"

kill -TERM "$PID" 2>/dev/null
wait "$PID" 2>/dev/null
PID=""

# --- Window mode: the verified copy without its sidecar is reused, then installed.
rm -f "$UPDATES/VELK.dmg.expected_sha256"
write_config false
start_program "$WS_URL"
sign_in
check "the window offers 3.3.1" wait_for_log "[Updater] Offering v3.3.1 (VELK.dmg)"
sleep 1
"$CLICK" 690 557
check "the click reuses the verified copy" wait_for_log "[updater] Reusing cached installer VELK.dmg"
check "its sidecar is written again" test "$(cat "$UPDATES/VELK.dmg.expected_sha256" 2>/dev/null)" = "$NEWER_SHA"
sleep 1
import -window root "$ARTIFACTS/desktop-update-replaced-ready.png"
"$CLICK" 690 557
check "the click launches the installer in window mode" \
  wait_for_log "[updater] Launching installer VELK.dmg (mode: gui)"
wait_for_program_end
check "the program ended with status 0 (${ENDED:-still running})" test "$ENDED" = 0
check "the system opener got the installer's path" test "$(cat "$VELK_OPENED" 2>/dev/null)" = "$UPDATES/VELK.dmg"

log_text >"$ARTIFACTS/desktop-update-replaced.log"
finish_checks
