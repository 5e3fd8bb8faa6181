# shellcheck shell=bash
# SERVER_PID and ENDED are read by the scripts that source this file.
# shellcheck disable=SC2034
# Shared helpers of the desktop update tests (sourced after checks.sh, once
# use_scratch_dir has made WORK).

# stub_system_opener: a stand-in `open` first on PATH that records its
# arguments in $VELK_OPENED.
stub_system_opener() {
  export VELK_OPENED="$WORK/opened.txt"
  mkdir -p "$WORK/stubs"
  cat >"$WORK/stubs/open" <<'STUB'
#!/bin/sh
printf '%s\n' "$@" >>"$VELK_OPENED"
STUB
  chmod +x "$WORK/stubs/open"
  export PATH="$WORK/stubs:$PATH"
}

# start_update_server VERSION=FILE: the stand-in server with its test controls,
# serving $WORK/downloads and announcing FILE as VERSION; sets SERVER_PID,
# WS_URL and HTTP_URL.
start_update_server() {
  start_stand_in --demo --test-hooks --downloads "$WORK/downloads" --announce-update "$1"
  check "the stand-in server started ($WS_URL)" test -n "$WS_URL"
  HTTP_URL=${WS_URL/#ws:/http:}
  HTTP_URL=${HTTP_URL%/ws}
}

# wait_for_program_end: waits up to 10 s for the program (PID) to end; ENDED
# is then its exit status (empty while it still runs), and PID is forgotten.
wait_for_program_end() {
  ENDED=""
  for _ in $(seq 1 40); do
    kill -0 "$PID" 2>/dev/null || {
      wait "$PID"
      ENDED=$?
      break
    }
    sleep 0.25
  done
  PID=""
}
