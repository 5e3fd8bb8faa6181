#!/usr/bin/env bash
# Desktop test of the end of the web content process: the real program under
# Xvfb against the stand-in server. Killing the process that runs the page
# loads the interface again (its sign-in form comes back); killing it again
# within a minute shows the plain page instead, whose Reload button (focused,
# so Enter presses it) brings the sign-in form back once more.
#
#   web_process.sh <velk-web> <source dir> <artifact dir> <key typing helper>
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

# The login page logs its ready form at debug level.
export VELK_LOG=debug
unset VELK_START_QUERY
start_program "$WS_URL"

FORM="[Login] Sign-in form ready"
ENDED="[App] Web content process ended reason=crashed"
RELOADED="[App] Loading the interface again"
PLAIN_PAGE="[App] Web content process ended twice within a minute, showing the reload page"

# wait_for_form COUNT: waits (up to 60 s) until the sign-in form was ready
# COUNT times.
wait_for_form() {
  for _ in $(seq 1 120); do
    [ "$(log_text | grep -cF -- "$FORM")" -ge "$1" ] && return 0
    kill -0 "$PID" 2>/dev/null || return 1
    sleep 0.5
  done
  return 1
}

# The program's web content process (a child of its own), once one runs.
web_process() { pgrep -P "$PID" -f WebKitWebProcess | head -n 1; }

# kill_web_process: kills the web content process that runs now, once there
# is one other than the one killed last (KILLED).
KILLED=""
kill_web_process() {
  local pid=""
  for _ in $(seq 1 60); do
    pid=$(web_process)
    [ -n "$pid" ] && [ "$pid" != "$KILLED" ] && break
    pid=""
    sleep 0.25
  done
  [ -n "$pid" ] || return 1
  KILLED=$pid
  kill -KILL "$pid"
}

check "the stand-in server started ($WS_URL)" test -n "$WS_URL"
check "the sign-in form is shown" wait_for_form 1

check "the web content process is killed" kill_web_process
check "its end is logged with the reason" wait_for_log "$ENDED"
check "the interface is loaded again" wait_for_log "$RELOADED"
check "the sign-in form is shown again" wait_for_form 2
if [ "$failed" -gt 0 ]; then
  log_text >"$ARTIFACTS/desktop-web-process.log"
  finish_checks
  exit
fi

# Killed again within a minute: the plain page. On a machine slow enough to
# take a minute over the sign-in page, the first of these kills loads the
# interface once more, and the one after it shows the page.
outcomes() { log_text | grep -cF -e "$RELOADED" -e "$PLAIN_PAGE"; }
for _ in 1 2; do
  before=$(outcomes)
  kill_web_process || break
  for _ in $(seq 1 60); do
    [ "$(outcomes)" -gt "$before" ] && break
    sleep 0.5
  done
  in_log "$PLAIN_PAGE" && break
done
check "an end within a minute of the last shows the plain page" wait_for_log "$PLAIN_PAGE"
forms=$(log_text | grep -cF -- "$FORM")
reloads=$(log_text | grep -cF -- "$RELOADED")

# Its Reload button holds the focus, so Enter presses it: pressed again, up to
# three times 15 s apart, while the page may still be loading.
reload_by_enter() {
  for _ in 1 2 3; do
    import -window root "$ARTIFACTS/desktop-web-process.png"
    "$TYPE_KEYS" "VELK App" Return
    for _ in $(seq 1 30); do
      [ "$(log_text | grep -cF -- "$FORM")" -gt "$forms" ] && return 0
      kill -0 "$PID" 2>/dev/null || return 1
      sleep 0.5
    done
  done
  return 1
}
check "the plain page's Reload button brings back the sign-in form" reload_by_enter
check "the program did not load the interface itself ($reloads times)" \
  test "$(log_text | grep -cF -- "$RELOADED")" = "$reloads"
check "the program still runs" kill -0 "$PID"

log_text >"$ARTIFACTS/desktop-web-process.log"
finish_checks
