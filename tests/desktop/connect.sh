#!/usr/bin/env bash
# Desktop connection test: the real program under Xvfb against the stand-in
# server. The native side's start-up connection and the window's own socket
# (whose handshake asks the native side for the version) must both connect;
# then the demonstration administrator signs in at the keyboard and the
# signed-in pages follow in the same page load.
#
#   connect.sh <velk-web> <source dir> <artifact dir> <key typing helper>
set -uo pipefail
PROGRAM=${1:?program}
SOURCE=${2:?source dir}
ARTIFACTS=${3:?artifact dir}
TYPE_KEYS=${4:?key typing helper}
mkdir -p "$ARTIFACTS"

# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
run_under_xvfb "$0" "$@"

use_scratch_dir

start_stand_in --demo

# Debug lines name the interface's server commands (never their parameters).
export VELK_LOG=debug
unset VELK_START_QUERY
start_program "$WS_URL"

for _ in $(seq 1 120); do
  log_text | grep -q "\[WsProvider\] Interface socket connected automatically" && break
  kill -0 "$PID" 2>/dev/null || break
  sleep 0.5
done

check "the stand-in server started ($WS_URL)" test -n "$WS_URL"
check "the native side connected at start-up" in_log "[App] Successfully connected to server"
check "the window's socket completed its handshake" in_log "[WSClient] Server connection fully established"
check "the interface connected on its own" in_log "[WsProvider] Interface socket connected automatically"

# Sign in with the PIN once the login page offers its form.
type_pin_when_asked
for _ in $(seq 1 60); do
  in_log "[WS] get_user_shortcuts finished" && break
  sleep 0.5
done
page_loads=$(log_text | grep -cF "[WsProvider] Interface socket connected automatically")
check "the sign-in was accepted" in_log "[WS] login finished"
check "the signed-in pages followed" in_log "[WS] get_user_shortcuts finished"
check "the window did not load a page again after sign-in (page loads: $page_loads)" test "$page_loads" = 1
check "the router found the payload of every page it asked for" eval '! in_log "No embedded asset path=/index.html.txt"'
import -window root "$ARTIFACTS/desktop-connect.png"

log_text >"$ARTIFACTS/desktop-connect.log"
finish_checks
