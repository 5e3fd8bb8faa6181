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

# True when the daily log holds this text.
in_log() { log_text | grep -qF -- "$1"; }

# Prints the closing line and answers whether every check passed.
finish_checks() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
