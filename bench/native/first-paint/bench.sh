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

# run_once OUT COMMAND... : starts COMMAND in a process group of its own with
# its output in OUT, waits for its first-paint line (up to two minutes, so
# that a loaded machine slows the figures rather than ending the run), then
# ends the whole group, the program and the engine's web and network
# processes alike, and waits until none of them is left: nothing of one run
# outlives it or writes into another's output.
run_once() {
  local out=$1 pid deadline
  shift
  setsid "$@" >"$out" 2>&1 &
  pid=$!
  deadline=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$deadline" ]; do
    grep -q '\[Bench\] first paint at' "$out" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -TERM -- "-$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  deadline=$((SECONDS + 30))
  while kill -0 -- "-$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.05; done
  kill -KILL -- "-$pid" 2>/dev/null || true
}

# measure COMMAND... : prints the milliseconds from the launch to the first
# paint the page reports. Both are read from the wall clock (the page's
# paint entry is converted to it), so a report that does not lie between the
# launch and the end of the run, which a step of the clock during the run
# gives, is not counted: the run is named on stderr and measure fails.
measure() {
  local out start end paint
  out=$(mktemp "$WORK/run.XXXXXX")
  start=$(now_ms)
  run_once "$out" "$@"
  end=$(now_ms)
  paint=$(grep -o '\[Bench\] first paint at [0-9.]*' "$out" | head -n 1 | awk '{ print $NF }' || true)
  if [ -z "$paint" ]; then
    echo "no first-paint report" >&2
    cat "$out" >&2
    return 1
  fi
  if ! awk -v s="$start" -v p="$paint" -v e="$end" 'BEGIN { exit !(p >= s && p <= e) }'; then
    echo "run not counted: its first paint at $paint lies outside the run (launched at $start, ended at $end)" >&2
    return 1
  fi
  awk -v s="$start" -v p="$paint" 'BEGIN { printf "%.0f\n", p - s }'
}

# The program is stopped once its line is in; the bare window quits by itself.
APP_RUN=(env "${APP_HOME[@]}" VELK_LOG_DIR="$WORK/logs" VELK_START_QUERY="bench=1" VELK_SERVER_URL="ws://127.0.0.1:9/ws"
  NO_COLOR=1 "$BUILD_DIR/velk-web")
BARE_RUN=(env "${BARE_HOME[@]}" "$BUILD_DIR/velk_bare_webview" "$ROOT/web/out" "bench=1")

summarise() {  # NAME VALUES...
  local name=$1
  shift
  if [ "$#" -eq 0 ]; then
    printf '%-44s no run counted (of %d)\n' "$name" "$RUNS"
    return
  fi
  printf '%s\n' "$@" | sort -n | awk -v n="$name" -v runs="$RUNS" '
    { v[NR] = $1; s += $1 }
    END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
          printf "%-44s median %5.0f ms  min %5.0f ms  max %5.0f ms  (%d of %d runs)\n", n, m, v[1], v[NR], NR, runs }'
}

mkdir -p "$WORK/home" "$WORK/bare-home"
app_times=() bare_times=()
measure "${APP_RUN[@]}" >/dev/null || true  # warm the file cache and the web process binaries
for _ in $(seq 1 "$RUNS"); do
  if figure=$(measure "${APP_RUN[@]}"); then app_times+=("$figure"); fi
  if figure=$(measure "${BARE_RUN[@]}"); then bare_times+=("$figure"); fi
done

echo "first paint after process start (Xvfb):"
summarise "velk-web, embedded compressed assets" "${app_times[@]}"
summarise "bare WebKitGTK window, same export from disk" "${bare_times[@]}"
echo "asset store: $(cat "$BUILD_DIR/generated/assets/embedded_assets.stats" 2>/dev/null || echo "no figures (build first)")"
