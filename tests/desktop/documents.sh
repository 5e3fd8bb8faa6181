#!/usr/bin/env bash
# Desktop documents test: the real program under Xvfb against the stand-in
# server. The administrator signs in at the keyboard, opens the bank
# payments, adds a row and opens its attach dialog from the keyboard, drags a
# file over the page limit onto the dialog's tile (refused at once, before it
# is read), then a real picture, and presses Upload: the picture is read
# through the native drop, uploaded, and the new payment is created with it
# as its document.
#
# The window is 800 by 600 at the top left of the screen (there is no window
# manager under Xvfb); the points clicked below are those of the sidebar's
# "Bank Payments", the empty table's "Add Record", the single tile of the
# attach dialog and its Upload button in that window.
#
#   documents.sh <velk-web> <source dir> <artifact dir> <key typing helper> <click helper> <drag helper>
set -uo pipefail
PROGRAM=${1:?program}
SOURCE=${2:?source dir}
ARTIFACTS=${3:?artifact dir}
TYPE_KEYS=${4:?key typing helper}
CLICK=${5:?click helper}
DRAG=${6:?drag helper}
mkdir -p "$ARTIFACTS"

# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
run_under_xvfb "$0" "$@"

use_scratch_dir

(cd "$SOURCE/test-server" && exec node --import tsx ../tests/desktop/documents_server.mts) >"$WORK/server.txt" 2>&1 &
SERVER_PID=$!
wait_for_socket_url

# Debug lines name the interface's server commands (never their parameters).
export VELK_LOG=debug
unset VELK_START_QUERY
start_program "$WS_URL"

check "the stand-in server started ($WS_URL)" test -n "$WS_URL"
type_pin_when_asked
check "the administrator signed in" wait_for_log "[WS] get_user_shortcuts finished"
sleep 1

check "the bank payments page loaded" click_until "[WS] get_bank_payments finished" 127 175
# Its empty table (and so the "Add Record" clicked next) is on screen once the page says so.
check "the bank payments table is shown" wait_for_log "[BankPayments] Year "
sleep 0.5
"$CLICK" 561 157
check "a new row asked for its serial number" wait_for_log "[WS] get_next_slno finished"
sleep 0.5

# From the row's first field, Tab moves through its fields to the attach button.
"$TYPE_KEYS" "VELK App" Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Return
check "the attach dialog loaded the document types" wait_for_log "[WS] get_document_configs finished" 2
sleep 1
import -window root "$ARTIFACTS/desktop-documents-dialog.png"

# A scan over the 50 MiB a page takes (sparse: nothing of it is on the disk)
# is refused by the native side before a byte of it is read.
truncate -s 60M "$WORK/big scan.png"
"$DRAG" 259 346 "$WORK/big scan.png" >/dev/null 2>&1
check "the file over the limit is refused with its size and the limit" \
  wait_for_log "Error reading dropped file: big scan.png is too large (60.0 MB); the limit is 50.0 MB"
refused_ms=$(log_text | grep -o '\[Native\] read_file_bytes failed after [0-9.]*ms' | head -n 1 | grep -o '[0-9.]*ms' | tr -d ms)
check "the refusal reached the page within a second (${refused_ms:-no figure} ms)" \
  awk -v ms="${refused_ms:-100000}" 'BEGIN { exit !(ms < 1000) }'
import -window root "$ARTIFACTS/desktop-documents-refused.png"

# A real picture in a folder of this computer, dragged onto the tile.
convert -size 40x60 xc:steelblue "$WORK/voucher.png"
size=$(stat -c %s "$WORK/voucher.png")
"$DRAG" 259 346 "$WORK/voucher.png" >/dev/null 2>&1
sleep 1.5
import -window root "$ARTIFACTS/desktop-documents-dropped.png"
"$CLICK" 635 500

for _ in $(seq 1 40); do
  grep -q "^attached " "$WORK/server.txt" && break
  sleep 0.25
done
check "the dropped file was uploaded" wait_for_log "[WS] create_bank_payment finished"
check "the new payment holds the dropped file as its payment voucher ($(grep '^attached ' "$WORK/server.txt" | paste -sd' '))" \
  grep -qxF "attached PAYMENT_VOUCHER $size" "$WORK/server.txt"
check "nothing else was attached" test "$(grep -c '^attached ' "$WORK/server.txt")" = 1
import -window root "$ARTIFACTS/desktop-documents.png"

log_text >"$ARTIFACTS/desktop-documents.log"
cp "$WORK/server.txt" "$ARTIFACTS/desktop-documents-server.txt"
finish_checks
