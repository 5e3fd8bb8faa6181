#!/usr/bin/env bash
# Desktop notifications test: the real program under Xvfb with a real
# notification service (dunst) on a private D-Bus session bus. Two
# notifications sent before anyone signed in wait as pending; once the
# demonstration administrator signs in by PIN they reach the service as one
# summary. Then the stand-in server pushes a notification twice with one key
# and then another one; each must reach the notification service once, its
# text passed on as plain text (the service shows markup only where the
# program put it).
#
#   notifications.sh <velk-web> <source dir> <artifact dir> <key typing helper>
set -uo pipefail
PROGRAM=${1:?program}
SOURCE=${2:?source dir}
ARTIFACTS=${3:?artifact dir}
TYPE_KEYS=${4:?key typing helper}
mkdir -p "$ARTIFACTS"

# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
run_under_xvfb "$0" "$@"
# A session bus of this test's own, so that no notification leaves it.
if [ -z "${VELK_DESKTOP_TEST_IN_DBUS:-}" ]; then
  export VELK_DESKTOP_TEST_IN_DBUS=1
  exec dbus-run-session -- "$0" "$@"
fi

use_scratch_dir
SERVICE_PID="" MONITOR_PID=""
stop_service_and_clean() {
  [ -n "$MONITOR_PID" ] && kill -TERM "$MONITOR_PID" 2>/dev/null
  [ -n "$SERVICE_PID" ] && kill -TERM "$SERVICE_PID" 2>/dev/null
  stop_and_clean
}
trap stop_service_and_clean EXIT

# Every Notify call on the bus, as the service receives it.
dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" \
  >"$WORK/bus.txt" 2>&1 &
MONITOR_PID=$!

# The notification service: dunst with markup on, as a desktop would show it, and a long history.
cat >"$WORK/dunstrc" <<'EOF'
[global]
    markup = full
    history_length = 50
    sticky_history = yes
[urgency_normal]
    timeout = 0
EOF
dunst -config "$WORK/dunstrc" >"$WORK/dunst.txt" 2>&1 &
SERVICE_PID=$!

service_ready() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.freedesktop.Notifications 2>/dev/null | grep -q true
}
for _ in $(seq 1 40); do
  service_ready && break
  sleep 0.25
done
check "the notification service owns its bus name" service_ready

start_stand_in --demo --test-hooks
HTTP_URL=${WS_URL/#ws:/http:}
HTTP_URL=${HTTP_URL%/ws}

notify() {
  curl -sf -X POST -H 'Content-Type: application/json' --data "$1" "$HTTP_URL/__test/notification"
}
# Missed while away: nobody is signed in yet, so these wait for the administrator's catch-up.
check "the server kept a first notification for later" \
  notify '{"title":"Deposit slip missing","body":"Slip 14 has no scan","dedupKey":"slip:14"}'
check "the server kept a second notification for later" \
  notify '{"title":"Cheque unsigned","body":"PV-9 needs a signature","dedupKey":"sign:pv-9"}'

export VELK_LOG=debug
unset VELK_START_QUERY
start_program "$WS_URL"

type_pin_when_asked
# Signed in once the inbox of the navigation bar has loaded its items.
for _ in $(seq 1 60); do
  in_log "[WS] get_action_items finished" && break
  sleep 0.5
done
check "the administrator signed in and the inbox loaded" in_log "[WS] get_action_items finished"

notify_calls() { grep -c "string \"$1\"" "$WORK/bus.txt"; }
# The catch-up runs once the PIN is accepted, never on the sign-in page before it.
for _ in $(seq 1 40); do
  [ "$(notify_calls "2 items need action")" -ge 1 ] && break
  sleep 0.25
done
check "the notifications missed before the sign-in reached the service as one summary" \
  test "$(notify_calls "2 items need action")" = 1
check "the summary names the first missed notification" grep -qF 'string "Slip 14 has no scan' "$WORK/bus.txt"
check "the summary names the second missed notification" grep -qF 'PV-9 needs a signature' "$WORK/bus.txt"
catch_up_never_failed() { ! in_log "Catch-up failed"; }
check "the catch-up did not run before the sign-in" catch_up_never_failed
FIRST='{"title":"Cheque due","body":"PV-77 <b>today</b> & <a href=\"https://example.invalid/\">pay</a>","dedupKey":"cheque:pv-77"}'
check "the server took the first notification" notify "$FIRST"
check "the server took it again with the same key" notify "$FIRST"
check "the server took a second notification" notify '{"title":"Receipt bounced","body":"R-12 came back","dedupKey":"bounce:r-12"}'

for _ in $(seq 1 40); do
  [ "$(notify_calls "Receipt bounced")" -ge 1 ] && break
  sleep 0.25
done
sleep 1
check "the second notification reached the service" test "$(notify_calls "Receipt bounced")" = 1
check "the notification pushed twice with one key reached the service once ($(notify_calls "Cheque due") calls)" \
  test "$(notify_calls "Cheque due")" = 1
import -window root "$ARTIFACTS/desktop-notifications.png"
# Closing them moves the shown notifications into the service's history.
dunstctl close-all
sleep 0.5
dunstctl history >"$WORK/history.json"
history_has() { grep -qF -- "$1" "$WORK/history.json"; }
check "the service showed the first notification" history_has "Cheque due"
check "the service showed the second notification" history_has "R-12 came back"
# The body travels with its markup characters escaped, so the service shows them as typed.
check "the server's text reached the service as plain text" \
  grep -qF 'string "PV-77 &lt;b&gt;today&lt;/b&gt; &amp; &lt;a href=&quot;https://example.invalid/&quot;&gt;pay&lt;/a&gt;"' "$WORK/bus.txt"
check "the plain second body was passed on unchanged" grep -qF 'string "R-12 came back"' "$WORK/bus.txt"

cp "$WORK/history.json" "$ARTIFACTS/desktop-notifications-history.json"
cp "$WORK/bus.txt" "$ARTIFACTS/desktop-notifications-bus.txt"
log_text >"$ARTIFACTS/desktop-notifications.log"
finish_checks
