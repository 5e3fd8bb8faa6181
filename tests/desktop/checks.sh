# shellcheck shell=bash
# Shared helpers of the desktop tests (sourced). Expects VELK_LOG_DIR to name
# the program's log directory.

passed=0 failed=0

# run_under_xvfb SCRIPT ARGS...: runs the calling script again on a virtual
# display, once; returns at once when it already runs there.
run_under_xvfb() {
  [ -n "${VELK_DESKTOP_TEST_IN_XVFB:-}" ] && return 0
  export VELK_DESKTOP_TEST_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$@"
}

# check DESCRIPTION COMMAND...: counts and prints the outcome of one check.
check() {
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1)); echo "ok   - $what"
  else
    failed=$((failed + 1)); echo "FAIL - $what"
  fi
}

# The text of the program's daily log files.
log_text() { cat "$VELK_LOG_DIR"/velk-*.log 2>/dev/null; }

# True when the daily log holds this text. grep reads the files itself: behind
# a pipe, its stop at the first match would end the reader with SIGPIPE while
# the log still grows or is longer than the pipe holds, a failure under
# pipefail.
in_log() { grep -qsF -- "$1" "$VELK_LOG_DIR"/velk-*.log; }

# wait_for_log TEXT [COUNT]: waits up to 30 s until the daily log holds TEXT
# (COUNT times, once by default); fails at once when the program (PID) ended.
wait_for_log() {
  for _ in $(seq 1 60); do
    [ "$(log_text | grep -cF -- "$1")" -ge "${2:-1}" ] && return 0
    kill -0 "$PID" 2>/dev/null || return 1
    sleep 0.5
  done
  return 1
}

# type_pin_when_asked: waits (up to 60 s) until the login page shows its
# sign-in form, whose PIN field then holds the focus, and types the
# administrator's PIN and Enter into the window (TYPE_KEYS).
type_pin_when_asked() {
  for _ in $(seq 1 120); do
    in_log "[Login] Sign-in form ready" && break
    kill -0 "$PID" 2>/dev/null || return 1
    sleep 0.5
  done
  "$TYPE_KEYS" "VELK App" 1 2 3 4 Return
}

# click_until TEXT X Y: clicks the point (CLICK) until the daily log holds TEXT:
# a click the page was not ready for yet (a busy machine may still be drawing
# it) is repeated, up to three times, 15 s apart. Only for clicks that do no
# harm when repeated, such as the sidebar's links.
click_until() {
  local text=$1
  shift
  for _ in 1 2 3; do
    "$CLICK" "$@"
    for _ in $(seq 1 30); do
      in_log "$text" && return 0
      kill -0 "$PID" 2>/dev/null || return 1
      sleep 0.5
    done
  done
  return 1
}

# Prints the closing line and answers whether every check passed.
finish_checks() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

# use_scratch_dir: makes WORK, a scratch folder; on exit the program (PID) and
# the stand-in server (SERVER_PID) the test started are stopped and WORK goes.
use_scratch_dir() {
  WORK=$(mktemp -d)
  SERVER_PID="" PID=""
  trap stop_and_clean EXIT
}
stop_and_clean() {
  [ -n "$PID" ] && kill -TERM "$PID" 2>/dev/null
  [ -n "$SERVER_PID" ] && kill -TERM "$SERVER_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}

# start_stand_in [ARGS...]: starts the stand-in server from SOURCE on a free
# loopback port with the given options (its output in $WORK/server.txt, its
# pid in SERVER_PID) and waits for its socket address in WS_URL.
start_stand_in() {
  (cd "$SOURCE/test-server" && exec node --import tsx src/cli.ts --host 127.0.0.1 --port 0 "$@") \
    >"$WORK/server.txt" 2>&1 &
  SERVER_PID=$!
  wait_for_socket_url
}

# wait_for_socket_url: sets WS_URL to the socket address the stand-in server
# printed into $WORK/server.txt ("socket ws://…"); empty after 15 s.
wait_for_socket_url() {
  WS_URL=""
  for _ in $(seq 1 60); do
    WS_URL=$(grep -o 'socket ws://[^ )]*' "$WORK/server.txt" | head -n 1 | cut -d' ' -f2)
    [ -n "$WS_URL" ] && return 0
    sleep 0.25
  done
  return 1
}

# start_program URL: starts the program (PROGRAM) against a server with a fresh
# HOME, its logs in $WORK/logs and its console in $WORK/console.txt.
start_program() {
  export HOME="$WORK/home" VELK_LOG_DIR="$WORK/logs" VELK_SERVER_URL="$1" NO_COLOR=1
  unset VELK_TZ
  mkdir -p "$HOME"
  "$PROGRAM" >"$WORK/console.txt" 2>&1 &
  PID=$!
}
