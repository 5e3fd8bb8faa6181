#!/usr/bin/env bash
# Benchmark (not a test): the cost of one logging call while the log file's
# worker is stalled (median and 99th percentile), and the resident memory of
# the program after start-up, headless.
#   bench/run logging [CALLS]
#
# Started by bench/run once the program and velk_bench_logging are built.
set -euo pipefail
cd "$(dirname "$0")/../../.."
ROOT=$(pwd)
BUILD_DIR=${VELK_BUILD_DIR:-$ROOT/build}

echo "== cost of one logging call while the file worker is stalled (console to /dev/null)"
"$BUILD_DIR/velk_bench_logging" "${1:-300000}" >/dev/null

echo "== resident memory after start-up, headless"
# The program without its window (built beside velk-web when velk-web has
# one; otherwise velk-web itself has none), so no display is needed.
PROGRAM="$BUILD_DIR/velk-web-headless"
[ -x "$PROGRAM" ] || PROGRAM="$BUILD_DIR/velk-web"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
OUT="$TMP/console.log"
(cd "$TMP" && HOME="$TMP/home" VELK_LOG_DIR="$TMP/logs" VELK_SERVER_URL="ws://127.0.0.1:9/ws" NO_COLOR=1 \
  exec "$PROGRAM" >"$OUT" 2>&1) &
PID=$!
for _ in $(seq 1 100); do
  grep -q "Will attempt connection to server" "$OUT" 2>/dev/null && break
  sleep 0.05
done
sleep 1  # let the start-up connection task settle
if kill -0 "$PID" 2>/dev/null; then
  grep -E '^(VmRSS|VmHWM|Threads)' "/proc/$PID/status" | sed 's/^/  /'
  kill -TERM "$PID"
  wait "$PID" || true
else
  echo "  $(basename "$PROGRAM") ended early:" >&2
  cat "$OUT" >&2
  exit 1
fi
