#!/usr/bin/env bash
# First-paint benchmark: the time from process start to the first paint of
# the embedded page under Xvfb, for the program (assets served from the
# compressed in-memory store) and for a bare WebKitGTK window serving the same
# export from disk; and the asset store's stored versus original bytes.
#
#   bench/run first-paint [runs]      (default 5 runs each)
#
# Started by bench/run inside Xvfb, once the program and velk_bare_webview
# are built.
set -euo pipefail
cd "$(dirname "$0")/../../.."
ROOT=$(pwd)
BUILD_DIR=${VELK_BUILD_DIR:-$ROOT/build}
RUNS=${1:-5}

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
now_ms() { date +%s%3N; }

# The environment of a temporary home: HOME and the XDG folders inside it, so
# that neither window writes into the user's own.
home_env() {
  printf '%s\n' "HOME=$1" "XDG_CONFIG_HOME=$1/.config" "XDG_CACHE_HOME=$1/.cache" \
    "XDG_DATA_HOME=$1/.local/share" "XDG_STATE_HOME=$1/.local/state"
}
mapfile -t APP_HOME < <(home_env "$WORK/home")
mapfile -t BARE_HOME < <(home_env "$WORK/bare-home")

# measure NAME COMMAND... : prints the milliseconds from start to first paint
measure() {
  local out="$WORK/out.txt" start line
  start=$(now_ms)
  "$@" >"$out" 2>&1 || true
  line=$(grep -o '\[Bench\] first paint at [0-9.]*' "$out" | head -n 1 || true)
  if [ -z "$line" ]; then
    echo "no first-paint report" >&2
    cat "$out" >&2
    return 1
  fi
  awk -v s="$start" -v p="${line##* }" 'BEGIN { printf "%.0f\n", p - s }'
}

app_run() {
  # The program ends itself after reporting: it is stopped once the line is in
  # its console output.
  local log="$WORK/app.txt"
  env "${APP_HOME[@]}" VELK_LOG_DIR="$WORK/logs" VELK_START_QUERY="bench=1" VELK_SERVER_URL="ws://127.0.0.1:9/ws" \
    NO_COLOR=1 "$BUILD_DIR/velk-web" >"$log" 2>&1 &
  local pid=$!
  for _ in $(seq 1 240); do
    grep -q '\[Bench\] first paint at' "$log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  cat "$log"
}
bare_run() { env "${BARE_HOME[@]}" timeout 60 "$BUILD_DIR/velk_bare_webview" "$ROOT/web/out" "bench=1"; }

summarise() {  # NAME VALUES...
  local name=$1
  shift
  printf '%s\n' "$@" | sort -n | awk -v n="$name" '
    { v[NR] = $1; s += $1 }
    END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
          printf "%-44s median %5.0f ms  min %5.0f ms  max %5.0f ms  (%d runs)\n", n, m, v[1], v[NR], NR }'
}

mkdir -p "$WORK/home" "$WORK/bare-home"
app_times=() bare_times=()
measure app_run >/dev/null || true  # warm the file cache and the web process binaries
for _ in $(seq 1 "$RUNS"); do
  app_times+=("$(measure app_run)")
  bare_times+=("$(measure bare_run)")
done

echo "first paint after process start (Xvfb):"
summarise "velk-web, embedded compressed assets" "${app_times[@]}"
summarise "bare WebKitGTK window, same export from disk" "${bare_times[@]}"
echo "asset store: $(cat "$BUILD_DIR/generated/assets/embedded_assets.stats" 2>/dev/null || echo "no figures (build first)")"
