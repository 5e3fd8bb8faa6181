#!/usr/bin/env bash
# Desktop PDF thumbnail test: starts the real program under Xvfb with the
# page's PDF self-check, which draws the first page of a small PDF through the
# renderer's worker script. The worker must load from the app's own scheme
# inside the window; the page reports the picture it got through the bridge
# into the daily log.
#
#   pdf_thumbnail.sh <velk-web>
set -uo pipefail
PROGRAM=${1:?program}

# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
run_under_xvfb "$0" "$@"

WORK=$(mktemp -d)
PID=""
cleanup() {
  [ -n "$PID" ] && kill -TERM "$PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

export HOME="$WORK/home" VELK_LOG_DIR="$WORK/logs" VELK_START_QUERY="pdfcheck=1"
export VELK_SERVER_URL="ws://127.0.0.1:9/ws" NO_COLOR=1
unset VELK_TZ
mkdir -p "$HOME"

"$PROGRAM" >"$WORK/console.txt" 2>&1 &
PID=$!

reported=0
for _ in $(seq 1 120); do
  if [ "$(log_text | grep -c '\[PdfCheck\]')" -ge 2 ] || log_text | grep -q '\[PdfCheck\] \(failed\|no thumbnail\)'; then
    reported=1
    break
  fi
  kill -0 "$PID" 2>/dev/null || break
  sleep 0.5
done

check "the page reported its PDF check" test "$reported" = 1
# The 100-point page at twice the target width of 64, its middle square dark.
dark=$(log_text | sed -n 's/.*\[PdfCheck\] thumbnail 128x128 with \([0-9]*\) dark pixels.*/\1/p' | head -1)
check "the first page was drawn as a 128x128 picture (dark pixels: ${dark:-none})" \
  awk -v d="${dark:-0}" 'BEGIN { exit !(d > 4900 && d < 6900) }'
check "the worker script loaded from the app's own scheme" in_log "[PdfCheck] worker script on the page's origin velk:"
no_failure() { ! log_text | grep -q '\[PdfCheck\] \(failed\|no thumbnail\)'; }
check "no PDF check failed" no_failure

if [ "$failed" -ne 0 ]; then
  echo "--- log"
  log_text | tail -40
  echo "--- console"
  tail -20 "$WORK/console.txt"
fi
finish_checks
