#!/usr/bin/env bash
# Desktop select theme test: the real program under Xvfb against the stand-in
# server with its demonstration data, on a desktop that prefers light. The
# administrator signs in at the keyboard, opens the settings and the pop-up
# list of the backup's "Upload copies to SFTP server" select under each theme
# of the theme menu: the list is drawn by the window, not the page, and must
# be dark under Dark and light again under Light and System.
#
# The window is 800 by 600 at the top left of the screen (there is no window
# manager under Xvfb); the points below are those of the sidebar's
# "Settings", of the theme menu and its entries, and of the select once the
# page is scrolled down by five wheel steps.
#
#   select_theme.sh <velk-web> <source dir> <artifact dir> <key typing helper> <click helper>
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

start_stand_in --demo

export VELK_LOG=debug
# A theme named in the environment would fix the light or dark variant for good.
unset VELK_START_QUERY GTK_THEME
start_program "$WS_URL"

# brightness FILE WIDTHxHEIGHT+X+Y: the mean brightness (0 to 1) of that part of the screenshot.
brightness() { convert "$1" -crop "$2" +repage -colorspace Gray -format "%[fx:mean]" info:; }

# The pop-up list's first entry ("Enabled") right of its text, and the page's
# card beside the select.
POPUP=200x8+380+337
PAGE=120x20+620+270
popup_is() {
  local want=$1 level
  level=$(brightness "$2" "$POPUP")
  echo "     pop-up list brightness: $level"
  if [ "$want" = dark ]; then awk -v l="$level" 'BEGIN { exit !(l < 0.3) }'; else awk -v l="$level" 'BEGIN { exit !(l > 0.8) }'; fi
}
page_is_light() { awk -v l="$(brightness "$1" "$PAGE")" 'BEGIN { exit !(l > 0.8) }'; }

# choose_theme ENTRY-Y TIMES: picks an entry of the theme menu and waits
# until the window was told the theme for the TIMES-th time.
choose_theme() {
  "$CLICK" 700 230  # somewhere inert first: the click that ends a pop-up is its own
  "$CLICK" 765 53
  sleep 1
  "$CLICK" 684 "$1"
  wait_for_log "[Native] set_window_theme finished" "$2"
}

# open_popup NAME: opens the select's pop-up list and keeps a screenshot of it as NAME.
open_popup() {
  "$CLICK" 448 311
  for _ in $(seq 1 20); do
    sleep 0.5
    import -window root "$WORK/shot.png"
    # The list is open once its first entry covers the help text below the select.
    [ "$(brightness "$WORK/shot.png" 60x4+310+339)" != "$(brightness "$WORK/before.png" 60x4+310+339)" ] && break
  done
  import -window root "$ARTIFACTS/desktop-select-theme-$1.png"
}
close_popup() { "$TYPE_KEYS" "VELK App" Escape; sleep 0.5; }

check "the stand-in server started ($WS_URL)" test -n "$WS_URL"
wait_for_log "[WS] check_admin finished"
check "the window was told the stored theme (System) at start" wait_for_log "[Native] set_window_theme finished"
type_pin_when_asked
check "the administrator signed in" wait_for_log "[WS] get_user_shortcuts finished"
sleep 1
check "the settings page loaded" click_until "[WS] get_backup_settings finished" 79 500
sleep 1
"$CLICK" 530 400 5 5
sleep 1

choose_theme 128 2
import -window root "$WORK/before.png"
open_popup dark
check "under Dark the select's pop-up list is dark" popup_is dark "$ARTIFACTS/desktop-select-theme-dark.png"
close_popup

choose_theme 96 3
import -window root "$WORK/before.png"
open_popup light
check "under Light the select's pop-up list is light" popup_is light "$ARTIFACTS/desktop-select-theme-light.png"
close_popup

choose_theme 160 4
import -window root "$WORK/before.png"
open_popup system
check "under System (a light desktop) the pop-up list is light" popup_is light "$ARTIFACTS/desktop-select-theme-system.png"
check "under System the page follows the light desktop" page_is_light "$ARTIFACTS/desktop-select-theme-system.png"
close_popup

log_text >"$ARTIFACTS/desktop-select-theme.log"
finish_checks
