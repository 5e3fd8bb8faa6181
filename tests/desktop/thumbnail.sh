#!/usr/bin/env bash
# Desktop thumbnail test: the real program under Xvfb against the stand-in
# server. The administrator signs in at the keyboard and opens the bank
# payments, whose one payment holds a red picture as its document, scrolls
# the table sideways to its end with the mouse wheel (the documents column
# is its last but one) and clicks the picture's thumbnail: the document
# preview opens and shows the picture large in the middle of the window.
#
# The window is 800 by 600 at the top left of the screen (there is no window
# manager under Xvfb); the points below are those of the sidebar's "Bank
# Payments", of the table and of the first row's thumbnail in that window.
#
#   thumbnail.sh <velk-web> <source dir> <artifact dir> <key typing helper> <click helper>
set -uo pipefail
PROGRAM=${1:?program}
SOURCE=${2:?source dir}
ARTIFACTS=${3:?artifact dir}
TYPE_KEYS=${4:?key typing helper}
CLICK=${5:?click helper}
mkdir -p "$ARTIFACTS"

# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
run_under_xvfb "$0" "$@"

use_scratch_dir

convert -size 320x240 xc:red "$WORK/red.png"
(cd "$SOURCE/test-server" && exec node --import tsx ../tests/desktop/thumbnail_server.mts "$WORK/red.png") \
  >"$WORK/server.txt" 2>&1 &
SERVER_PID=$!
wait_for_socket_url

export VELK_LOG=debug
unset VELK_START_QUERY
start_program "$WS_URL"

# red_middle FILE: true when the middle of the window in the screenshot is the red picture.
red_middle() {
  local colour
  colour=$(convert "$1" -crop 80x40+360+280 +repage -format "%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]" info:)
  echo "     middle of the window (r g b): $colour"
  awk -v c="$colour" 'BEGIN { split(c, v, " "); exit !(v[1] > 0.8 && v[2] < 0.2 && v[3] < 0.2) }'
}
not_red_middle() { ! red_middle "$1"; }

check "the stand-in server started ($WS_URL)" test -n "$WS_URL"
type_pin_when_asked
check "the administrator signed in" wait_for_log "[WS] get_user_shortcuts finished"
sleep 1

check "the bank payments page loaded" click_until "[WS] get_bank_payments finished" 127 175
check "the page asked for its documents' details" wait_for_log "[WS] get_documents_by_paths finished"
sleep 2
import -window root "$ARTIFACTS/desktop-thumbnail-table.png"
check "no preview before the click" not_red_middle "$ARTIFACTS/desktop-thumbnail-table.png"

# Wheel steps to the right (pointer button 7) over the table.
"$CLICK" 500 400 7 40
sleep 1
import -window root "$ARTIFACTS/desktop-thumbnail-scrolled.png"
"$CLICK" 524 285
for _ in $(seq 1 20); do
  sleep 0.5
  import -window root "$WORK/shot.png"
  red_middle "$WORK/shot.png" >/dev/null && break
done
import -window root "$ARTIFACTS/desktop-thumbnail-preview.png"
check "the click on the thumbnail opened the preview with the picture" red_middle "$ARTIFACTS/desktop-thumbnail-preview.png"

log_text >"$ARTIFACTS/desktop-thumbnail.log"
finish_checks
