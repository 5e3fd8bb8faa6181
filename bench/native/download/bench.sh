#!/usr/bin/env bash
# Benchmark (not a test): downloading an installer of SIZE_MIB (default 512)
# from a local HTTP server, by the download_update command and by curl -o in
# the same run: throughput of each, and the command's resident memory growth
# during the download (target: under 16 MiB).
#   bench/run download [SIZE_MIB] [RUNS]
#
# Started by bench/run once velk_bench_download is built.
set -euo pipefail
cd "$(dirname "$0")/../../.."
ROOT=$(pwd)
BUILD_DIR=${VELK_BUILD_DIR:-$ROOT/build}
SIZE_MIB=${1:-512}
RUNS=${2:-1}

TMP=$(mktemp -d)
SERVER_PID=
cleanup() {
  if [ -n "$SERVER_PID" ]; then kill "$SERVER_PID" 2>/dev/null || true; fi
  rm -rf "$TMP"
}
trap cleanup EXIT

mkdir -p "$TMP/served"
head -c "$((SIZE_MIB * 1024 * 1024))" /dev/urandom >"$TMP/served/VELK-bench.dmg"
SIZE=$(stat -c %s "$TMP/served/VELK-bench.dmg")
hash_start=$(date +%s.%N)
SHA=$(sha256sum "$TMP/served/VELK-bench.dmg" | cut -d' ' -f1)
hash_end=$(date +%s.%N)

PORT_FILE="$TMP/port"
python3 - "$TMP/served" "$PORT_FILE" <<'PY' &
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
handler.func.log_message = lambda *a: None
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
open(sys.argv[2], "w").write(str(server.server_address[1]))
server.serve_forever()
PY
SERVER_PID=$!
for _ in $(seq 1 100); do [ -s "$PORT_FILE" ] && break; sleep 0.05; done
URL="http://127.0.0.1:$(cat "$PORT_FILE")/VELK-bench.dmg"
export no_proxy=127.0.0.1 NO_PROXY=127.0.0.1 NO_COLOR=1 VELK_LOG=warn

mib_per_s() { awk -v b="$SIZE" -v s="$1" 'BEGIN { printf "%.0f", b / 1048576 / s }'; }

echo "== download of $SIZE_MIB MiB from a local HTTP server ($RUNS run(s))"
echo "   sha256sum of the file alone: $(awk -v a="$hash_start" -v b="$hash_end" 'BEGIN { printf "%.2f", b - a }') s"
for run in $(seq 1 "$RUNS"); do
  rm -rf "$TMP/work" "$TMP/curl.out"
  start=$(date +%s.%N)
  curl -s --noproxy '*' -o "$TMP/curl.out" "$URL"
  end=$(date +%s.%N)
  curl_s=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
  rm -f "$TMP/curl.out"

  mkdir -p "$TMP/work"
  out=$("$BUILD_DIR/velk_bench_download" "$URL" "$SHA" "$SIZE" "$TMP/work")
  velk_s=$(echo "$out" | awk '/^seconds/ { print $2 }')
  transfer_s=$(echo "$out" | awk '/^transfer_seconds/ { print $2 }')
  before=$(echo "$out" | awk '/^rss_before_kib/ { print $2 }')
  peak=$(echo "$out" | awk '/^rss_peak_kib/ { print $2 }')
  events=$(echo "$out" | awk '/^progress_events/ { print $2 }')
  growth=$((peak - before))
  echo "-- run $run"
  echo "   curl -o:          ${curl_s} s  $(mib_per_s "$curl_s") MiB/s"
  echo "   download_update:  ${transfer_s} s  $(mib_per_s "$transfer_s") MiB/s to the last progress report;" \
    "${velk_s} s  $(mib_per_s "$velk_s") MiB/s with the SHA-256 check of the file and the rename"
  echo "   progress events:  $events"
  echo "   resident memory:  before ${before} KiB, peak ${peak} KiB, growth ${growth} KiB" \
    "($(awk -v g="$growth" 'BEGIN { printf "%.1f", g / 1024 }') MiB; target under 16 MiB:" \
    "$([ "$growth" -lt 16384 ] && echo met || echo MISSED))"
done
