#!/usr/bin/env bash
# Desktop PDF thumbnail test: starts the stand-in server with a PDF in its
# storage, then the real program under Xvfb with the page's PDF self-check,
# which draws the first page of a PDF made in the page and of the stored one
# (fetched over HTTP from the server) through the renderer's worker script.
# The worker must load from the app's own scheme inside the window; the page
# reports the pictures it got through the bridge into the daily log.
#
#   pdf_thumbnail.sh <velk-web> <source dir>
set -uo pipefail
PROGRAM=${1:?program}
SOURCE=${2:?source dir}

# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
run_under_xvfb "$0" "$@"

use_scratch_dir

# The square PDF the page also makes, stored under a name with a blank.
mkdir -p "$WORK/storage/pdfcheck"
(cd "$SOURCE/test-server" && node --import tsx -e \
  'import("../web/lib/documents/squarePdf.ts").then((m) => process.stdout.write((m.makeSquarePdf ?? m.default.makeSquarePdf)()))') \
  >"$WORK/storage/pdfcheck/square page.pdf"

start_stand_in --storage "$WORK/storage"
HTTP_BASE=${WS_URL/#ws:/http:}
HTTP_BASE=${HTTP_BASE%/ws}
STORED="$HTTP_BASE/attachments/pdfcheck/square%20page.pdf"

export VELK_START_QUERY="pdfcheck=1&pdfsrc=${STORED//%/%25}"
start_program "$WS_URL"

for _ in $(seq 1 120); do
  log_text | grep -q '\[PdfCheck\] worker script' && break
  kill -0 "$PID" 2>/dev/null || break
  sleep 0.5
done

# The 100-point page at twice the target width of 64, its middle square dark.
dark_pixels() { log_text | sed -n "s/.*\[PdfCheck\] $1: thumbnail 128x128 with \([0-9]*\) dark pixels.*/\1/p" | head -1; }
square_drawn() { awk -v d="${1:-0}" 'BEGIN { exit !(d > 4900 && d < 6900) }'; }
made=$(dark_pixels "made here")
stored=$(dark_pixels "stored")

check "the stand-in server started ($WS_URL)" test -n "$WS_URL"
check "the PDF was stored for the server" test -s "$WORK/storage/pdfcheck/square page.pdf"
check "the page reported its PDF check" in_log "[PdfCheck] worker script"
check "a PDF made in the page was drawn as a 128x128 picture (dark pixels: ${made:-none})" square_drawn "$made"
check "the stored PDF was fetched and drawn the same (dark pixels: ${stored:-none})" square_drawn "$stored"
check "the worker script loaded from the app's own scheme" in_log "[PdfCheck] worker script on the page's origin velk:"

if [ "$failed" -ne 0 ]; then
  echo "--- log"
  log_text | grep -v "DEBUG" | tail -40
  echo "--- console"
  tail -20 "$WORK/console.txt"
fi
finish_checks
