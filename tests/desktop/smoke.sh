#!/usr/bin/env bash
# Desktop smoke test: starts the real program under Xvfb with a temporary
# HOME, waits for the embedded page to report through the bridge into the
# daily log, checks the window and the refused plug-in command, that frames
# of other origins and a site elsewhere cannot reach the native side and the
# window does not leave the interface, and keeps a screenshot and the log as
# artifacts.
#
#   smoke.sh <velk-web> <artifact dir> <drag helper>
set -uo pipefail
PROGRAM=${1:?program}
ARTIFACTS=${2:?artifact dir}
DRAG=${3:?drag helper}
mkdir -p "$ARTIFACTS"

# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
run_under_xvfb "$0" "$@"

WORK=$(mktemp -d)
SITE_PID=""
cleanup() {
  [ -n "$SITE_PID" ] && kill -TERM "$SITE_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

# A site elsewhere (on this machine) whose page tries the native side.
node "$(dirname "$0")/remote_site.mjs" >"$WORK/site.txt" 2>&1 &
SITE_PID=$!
SITE=""
for _ in $(seq 1 40); do
  SITE=$(grep -o 'listening http://[^ ]*' "$WORK/site.txt" | cut -d' ' -f2)
  [ -n "$SITE" ] && break
  sleep 0.25
done
site_requested() { grep -qF "request GET $1" "$WORK/site.txt"; }

# The system's opener, replaced by one that only notes what it was given.
mkdir -p "$WORK/bin"
printf '#!/bin/sh
printf "%%s\n" "$*" >>"%s/opened.txt"
' "$WORK" >"$WORK/bin/xdg-open"
chmod +x "$WORK/bin/xdg-open"
export PATH="$WORK/bin:$PATH"

export HOME="$WORK/home" VELK_LOG_DIR="$WORK/logs" VELK_START_QUERY="smoke=1&remote=$SITE"
export VELK_SERVER_URL="ws://127.0.0.1:9/ws" NO_COLOR=1
unset VELK_TZ
mkdir -p "$HOME"
CONFIG="$HOME/Library/Application Support/com.velk.web/config.json"

"$PROGRAM" >"$WORK/console.txt" 2>&1 &
PID=$!

done=0
for _ in $(seq 1 120); do
  if log_text | grep -q "\[Smoke\] done"; then done=1; break; fi
  kill -0 "$PID" 2>/dev/null || break
  sleep 0.5
done


check "the page finished its bridge calls" test "$done" = 1
window_shown() {
  local id
  for id in $(xwininfo -root -tree 2>/dev/null | awk '/"VELK App"/ { print $1 }'); do
    xwininfo -id "$id" | grep -q "Map State: IsViewable" && return 0
  done
  return 1
}
check "the window titled VELK App is shown" window_shown
import -window root "$ARTIFACTS/desktop-smoke.png"
check "a screenshot was kept" test -s "$ARTIFACTS/desktop-smoke.png"
mean=$(convert "$ARTIFACTS/desktop-smoke.png" -format "%[fx:mean]" info: 2>/dev/null || echo 0)
check "the screen shows the painted page (mean brightness $mean)" awk -v m="$mean" 'BEGIN { exit !(m > 0.2) }'
check "the page loaded from the custom scheme" in_log "[Smoke] page loaded from velk://localhost"
check "log_message reached the daily log" in_log " INFO [Smoke] page loaded"
check "get_app_config answered through the bridge" in_log "[Smoke] get_app_config answered server_url=ws://127.0.0.1:9/ws"
check "get_app_config kept the record's key order" in_log "[Smoke] get_app_config keys server_url,db_path,attachments_path,logs_dir,silent_update"
check "a forbidden plug-in command is refused" \
  in_log "[Smoke] forbidden command refused: plugin:window|set_title not allowed"
check "the refusal is logged natively" in_log "[App] Refused command command=plugin:window|set_title window=main"
check "a granted plug-in command answers" in_log "[Smoke] granted command answered 3.2.8"
check "a native event reaches the page's listener" in_log '[Smoke] event delivered {"n":1}'

check "a route payload is served with its content type" in_log "[Smoke] route payload 200 text/plain; charset=utf-8"
check "a path that was not dropped is not read" \
  in_log "[Smoke] undropped file refused: Failed to read file '/etc/hostname': only files dropped on the window can be read"

check "the stand-in remote site started ($SITE)" test -n "$SITE"
check "a frame of another origin finds no bridge" in_log "[Smoke] foreign frame answered: no bridge"
check "a remote frame is refused by the pages' policy" in_log "[Smoke] remote frame blocked by frame-src"
check "the remote frame's page was never fetched" eval '! site_requested /frame.html'
check "nothing of the remote page reached the log" eval '! in_log "[Remote]"'
config_unchanged() { grep -qF '"ws://127.0.0.1:9/ws"' "$CONFIG" && ! grep -q invalid "$CONFIG"; }
check "the configuration kept its server address" config_unchanged
check "the window stayed on the interface" in_log "[Smoke] window stayed at velk://localhost/?smoke=1"
check "the remote address was not loaded in the window" eval '! site_requested /nav.html'
check "the remote address went to the system's opener" grep -qxF "${SITE}nav.html" "$WORK/opened.txt"

# Drag a file from another window onto the page: in, out, in again, drop.
printf 'PK\003\004data' >"$WORK/statement.xlsx"
"$DRAG" 400 300 "$WORK/statement.xlsx" >/dev/null 2>&1
for _ in $(seq 1 40); do
  log_text | grep -q "\[Smoke\] dropped" && break
  sleep 0.25
done
drag_sequence=$(log_text | grep -o '\[Smoke\] drag [a-z]*' | awk '{ print $3 }' | paste -sd' ')
check "the drag arrives as over, leave, over, drop (got: $drag_sequence)" test "$drag_sequence" = "over leave over drop"
check "the dropped file is read through the bridge" in_log "[Smoke] dropped $WORK/statement.xlsx read 8 bytes"

kill -TERM "$PID" 2>/dev/null
status=0
for _ in $(seq 1 40); do kill -0 "$PID" 2>/dev/null || break; sleep 0.25; done
if kill -0 "$PID" 2>/dev/null; then
  kill -KILL "$PID"
  status=timeout
else
  wait "$PID"
  status=$?
fi
check "the program ends cleanly on SIGTERM (status $status)" test "$status" = 0

cp "$WORK/console.txt" "$ARTIFACTS/desktop-smoke-console.txt"
log_text >"$ARTIFACTS/desktop-smoke.log"
finish_checks
