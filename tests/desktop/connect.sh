#!/usr/bin/env bash
# Desktop connection test: the real program under Xvfb against the stand-in
# server. The native side's start-up connection and the window's own socket
# (whose handshake asks the native side for the version) must both connect.
#
#   connect.sh <velk-web> <source dir> <artifact dir>
set -uo pipefail
PROGRAM=${1:?program}
SOURCE=${2:?source dir}
ARTIFACTS=${3:?artifact dir}
mkdir -p "$ARTIFACTS"

# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
run_under_xvfb "$0" "$@"

WORK=$(mktemp -d)
SERVER_PID="" PID=""
cleanup() {
  [ -n "$PID" ] && kill -TERM "$PID" 2>/dev/null
  [ -n "$SERVER_PID" ] && kill -TERM "$SERVER_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

(cd "$SOURCE/test-server" && exec node --import tsx src/cli.ts --host 127.0.0.1 --port 0 --demo) \
  >"$WORK/server.txt" 2>&1 &
SERVER_PID=$!
WS_URL=""
for _ in $(seq 1 60); do
  WS_URL=$(grep -o 'socket ws://[^)]*' "$WORK/server.txt" | head -n 1 | cut -d' ' -f2)
  [ -n "$WS_URL" ] && break
  sleep 0.25
done

export HOME="$WORK/home" VELK_LOG_DIR="$WORK/logs" VELK_SERVER_URL="$WS_URL" NO_COLOR=1
unset VELK_TZ VELK_START_QUERY
mkdir -p "$HOME"
"$PROGRAM" >"$WORK/console.txt" 2>&1 &
PID=$!

for _ in $(seq 1 120); do
  log_text | grep -q "\[WsProvider\] Interface socket connected automatically" && break
  kill -0 "$PID" 2>/dev/null || break
  sleep 0.5
done


check "the stand-in server started ($WS_URL)" test -n "$WS_URL"
check "the native side connected at start-up" in_log "[App] Successfully connected to server"
check "the window's socket completed its handshake" in_log "[WSClient] Server connection fully established"
check "the interface connected on its own" in_log "[WsProvider] Interface socket connected automatically"
import -window root "$ARTIFACTS/desktop-connect.png"

log_text >"$ARTIFACTS/desktop-connect.log"
finish_checks
