#!/usr/bin/env bash
# Dropped-file benchmark: a file (20 MiB by default, random bytes) dragged
# from another window onto the program's window under Xvfb and read by the
# page through read_file_bytes into a byte array, as the statement and attach
# dialogs read dropped files: the time from the drop reaching the page to the
# bytes being there, and how much the web process and the program grew
# (their peak resident memory during the read over their memory before it);
# beside a plain read of the same file (cat, from the page cache as well).
#
#   bench/run drop-read [size-mib] [runs]      (default 20 MiB, 3 runs)
#
# Started by bench/run inside Xvfb, once the program and the drag helper are
# built.
set -euo pipefail
cd "$(dirname "$0")/../../.."
ROOT=$(pwd)
BUILD_DIR=${VELK_BUILD_DIR:-$ROOT/build}
SIZE_MIB=${1:-20}
RUNS=${2:-3}
DRAG="$BUILD_DIR/velk_drag_files"

WORK=$(mktemp -d)
PID=
cleanup() {
  [ -n "$PID" ] && kill -TERM "$PID" 2>/dev/null && wait "$PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
now_ms() { date +%s%3N; }
kib() { awk -v k="$2" '$1 == k ":" { print $2 }' "/proc/$1/status"; }

# A temporary home, so that the program writes nothing into the user's own.
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_CACHE_HOME="$WORK/home/.cache" \
  XDG_DATA_HOME="$WORK/home/.local/share" XDG_STATE_HOME="$WORK/home/.local/state"
mkdir -p "$HOME"
FILE="$WORK/statement.xlsx"
head -c "$((SIZE_MIB * 1024 * 1024))" /dev/urandom >"$FILE"

VELK_LOG_DIR="$WORK/logs" VELK_START_QUERY="dropbench=1" VELK_SERVER_URL="ws://127.0.0.1:9/ws" NO_COLOR=1 \
  "$BUILD_DIR/velk-web" >"$WORK/app.txt" 2>&1 &
PID=$!
log_text() { cat "$WORK"/logs/velk-*.log 2>/dev/null || true; }
for _ in $(seq 1 600); do
  log_text | grep -q '\[Bench\] drop listener ready' && break
  kill -0 "$PID" 2>/dev/null || break
  sleep 0.1
done
if ! log_text | grep -q '\[Bench\] drop listener ready'; then
  echo "the page did not start listening for drops" >&2
  cat "$WORK/app.txt" >&2
  exit 1
fi
# The page's web process: the largest WebKitWebProcess among the program's
# descendants (the engine may start it through its sandbox).
descendants() {
  local child
  for child in $(ps -o pid= --ppid "$1"); do
    echo "$child"
    descendants "$child"
  done
}
WEB=$(for p in $(descendants "$PID"); do ps -o pid=,rss=,comm= -p "$p"; done |
  awk '$3 ~ /^WebKitWebProc/ && $2 > best { best = $2; pid = $1 } END { print pid }')
if [ -z "$WEB" ]; then
  echo "no web process found under the program" >&2
  exit 1
fi

times=() web_growth=() app_growth=() plain=()
for run in $(seq 1 "$RUNS"); do
  # The peaks count from here (resets VmHWM of the two processes this script started).
  echo 5 >"/proc/$WEB/clear_refs"
  echo 5 >"/proc/$PID/clear_refs"
  web_before=$(kib "$WEB" VmRSS)
  app_before=$(kib "$PID" VmRSS)
  "$DRAG" 400 300 "$FILE" >/dev/null 2>&1 &
  drag=$!
  deadline=$(($(now_ms) + 180000))
  while [ "$(now_ms)" -lt "$deadline" ]; do
    [ "$(log_text | grep -c '\[Bench\] dropped file')" -ge "$run" ] && break
    sleep 0.1
  done
  line=$(log_text | grep '\[Bench\] dropped file' | sed -n "${run}p")
  wait "$drag" || true
  case "$line" in
    *"dropped file read: "*) ;;
    *)
      echo "run $run: ${line:-no report from the page}" >&2
      exit 1
      ;;
  esac
  times+=("$(echo "$line" | grep -o 'in [0-9]* ms' | grep -o '[0-9]*')")
  web_growth+=("$((($(kib "$WEB" VmHWM) - web_before) / 1024))")
  app_growth+=("$((($(kib "$PID" VmHWM) - app_before) / 1024))")
  start=$(now_ms)
  cat "$FILE" >/dev/null
  plain+=("$(($(now_ms) - start))")
done

summarise() {  # NAME UNIT VALUES...
  local name=$1 unit=$2
  shift 2
  printf '%s\n' "$@" | sort -n | awk -v n="$name" -v u="$unit" '
    { v[NR] = $1 }
    END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
          printf "%-52s median %6.0f %s  min %6.0f  max %6.0f  (%d runs)\n", n, m, u, v[1], v[NR], NR }'
}

echo "a dropped file of $SIZE_MIB MiB read by the page (Xvfb):"
summarise "drop reaching the page to its bytes in the page" ms "${times[@]}"
summarise "plain read of the same file (cat, page cache)" ms "${plain[@]}"
summarise "web process: peak resident memory growth" MiB "${web_growth[@]}"
summarise "program: peak resident memory growth" MiB "${app_growth[@]}"
