#!/usr/bin/env bash
# The browser build's logic + physics frame against the native one, side by
# side on this machine: the same headless autopilot run (no drawing: game
# logic, physics and the frame loop only) with the release build and with the
# web build under node, each run RUNS times in turns; prints the wall time of
# each run, the mean frame cost and the ratio. Also the size of what a browser
# downloads (wasm, script and packed content), raw and gzipped.
# Usage: bench/web-vs-native.sh [LEVELS] [RUNS]     (default: 1-3, 3 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
levels=${1:-1-3}
runs=${2:-3}
export NODE_PATH=/usr/share/nodejs
cmake --preset release >/dev/null && cmake --build --preset release --target roadcrew >/dev/null
cmake --preset web >/dev/null && cmake --build --preset web >/dev/null
native=$PWD/build/release/src/app/roadcrew
site=$PWD/build/web/site
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
args=(--headless --autopilot --levels "$levels" --quiet)
frames() { # frames of a run, from its trace's last line
  tail -1 "$1" | sed -E 's/.*"frame":([0-9]+).*/\1/'
}
nat=() web=()
for i in $(seq "$runs"); do
  s=$(date +%s.%N)
  "$native" "${args[@]}" --data-dir "$work/n$i" --trace "$work/n$i.jsonl"
  e=$(date +%s.%N); nat+=("$(echo "$e - $s" | bc)")
  s=$(date +%s.%N)
  (cd "$site" && node --no-experimental-fetch roadcrew.js "${args[@]}" --data-dir "/host$work/w$i" --trace "/host$work/w$i.jsonl")
  e=$(date +%s.%N); web+=("$(echo "$e - $s" | bc)")
done
n=$(frames "$work/n1.jsonl")
mean() { printf '%s\n' "$@" | awk '{s+=$1} END {printf "%.3f", s/NR}'; }
mn=$(mean "${nat[@]}") mw=$(mean "${web[@]}")
echo "levels $levels, $n frames a run, $runs runs each"
echo "native release: ${nat[*]} s  (mean $mn s, $(echo "scale=3; $mn * 1000 / $n" | bc) ms a frame)"
echo "web under node: ${web[*]} s  (mean $mw s, $(echo "scale=3; $mw * 1000 / $n" | bc) ms a frame)"
echo "web / native: $(echo "scale=2; $mw / $mn" | bc)"
for f in roadcrew.wasm roadcrew.js roadcrew.data; do
  echo "$f: $(stat -c %s "$site/$f") bytes, gzipped $(gzip -9c "$site/$f" | wc -c)"
done
echo "all three gzipped: $(cat "$site"/roadcrew.{wasm,js,data} | gzip -9c | wc -c) bytes"
