#!/usr/bin/env bash
# The browser build's logic + physics frame against the native one, side by
# side on this machine, in two parts:
#  1. the peer workload (bench/peer_workload.cpp: 100 boxes settling, a vehicle,
#     zones, timers and tweens, every frame timed) built natively (release) and
#     for node (emscripten, bench build in build/web-bench), run RUNS times in
#     turns on the same CORES (two: node compiles and collects on a thread of
#     its own); prints each run's mean frame (from the first frame, so for the web
#     build it includes the engine's warm-up, while code still runs in its baseline
#     tier), its median frame (the frame once warm) and physics part, and the ratios;
#     from each run's frame log also the mean of the first WARMUP frames (default
#     1000) and of the frames after them, which tells the engine's warm-up (code
#     compiled lazily, then optimised in the background) from the steady frame;
#  2. the game's headless autopilot over LEVELS (no drawing: game logic,
#     physics, scene loads and the frame loop), release vs the web build under
#     node, wall time per run, in turns.
# Also the size of what a browser downloads (wasm, script, packed content).
# Usage: bench/web-vs-native.sh [LEVELS] [RUNS]   (default: 1-3, 3 runs)
#        FRAMES (default 6000), WARMUP (default 1000) and CORES (default 2,3) as settings.
set -euo pipefail
cd "$(dirname "$0")/.."
levels=${1:-1-3}
runs=${2:-3}
frames=${FRAMES:-6000}
warmup=${WARMUP:-1000}
cores=${CORES:-2,3}
export NODE_PATH=/usr/share/nodejs
cmake --preset release >/dev/null
cmake --build --preset release --target roadcrew bench_peer_workload >/dev/null
cmake --preset web >/dev/null && cmake --build --preset web >/dev/null
cmake --preset web -B build/web-bench -DRC_BUILD_BENCH=ON >/dev/null
cmake --build build/web-bench --target bench_peer_workload >/dev/null
native=$PWD/build/release/src/app/roadcrew
site=$PWD/build/web/site
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mean() { printf '%s\n' "$@" | awk '{s+=$1} END {printf "%.1f", s/NR}'; }
ratio() { echo "scale=2; $1 / $2" | bc; }

# 1. the peer workload
field() { grep -oE " $2=[0-9.]+" "$1" | head -1 | cut -d= -f2; } # FILE KEY: the first KEY=value
# FILE FROM TO: the mean frame time of frame log lines FROM..TO
logMean() { awk -v a="$2" -v b="$3" '$1 >= a && $1 <= b {s += $2; n++} END {printf "%.1f", n ? s / n : 0}' "$1"; }
nf=() np=() wf=() wp=() nm=() wm=() n0=() n1=() w0=() w1=()
for i in $(seq "$runs"); do
  FRAMES=$frames FRAME_LOG=$work/ln$i taskset -c "$cores" build/release/bench/bench_peer_workload >"$work/pn$i"
  (cd build/web-bench/bench && FRAMES=$frames FRAME_LOG=$work/lw$i taskset -c "$cores" node --no-experimental-fetch \
    bench_peer_workload.js) >"$work/pw$i"
  n0+=("$(logMean "$work/ln$i" 1 "$warmup")") n1+=("$(logMean "$work/ln$i" $((warmup + 1)) "$frames")")
  w0+=("$(logMean "$work/lw$i" 1 "$warmup")") w1+=("$(logMean "$work/lw$i" $((warmup + 1)) "$frames")")
  nf+=("$(field "$work/pn$i" mean)") np+=("$(field "$work/pn$i" phys_part_us_mean)")
  wf+=("$(field "$work/pw$i" mean)") wp+=("$(field "$work/pw$i" phys_part_us_mean)")
  nm+=("$(field "$work/pn$i" median)") wm+=("$(field "$work/pw$i" median)")
done
echo "peer workload, $frames frames, $runs runs each in turns on cores $cores"
echo "native frame us: ${nf[*]}   physics us: ${np[*]}"
echo "web    frame us: ${wf[*]}   physics us: ${wp[*]}"
echo "native median frame us: ${nm[*]}   web: ${wm[*]}"
echo "web / native: frame $(ratio "$(mean "${wf[@]}")" "$(mean "${nf[@]}")")" \
  "physics $(ratio "$(mean "${wp[@]}")" "$(mean "${np[@]}")")" \
  "median frame $(ratio "$(mean "${wm[@]}")" "$(mean "${nm[@]}")")"
echo "first $warmup frames, mean us: native ${n0[*]}   web ${w0[*]}   web / native $(ratio "$(mean "${w0[@]}")" "$(mean "${n0[@]}")")"
echo "frames after them, mean us:  native ${n1[*]}   web ${w1[*]}   web / native $(ratio "$(mean "${w1[@]}")" "$(mean "${n1[@]}")")"

# 2. the autopilot
args=(--headless --autopilot --levels "$levels" --quiet)
nat=() web=()
for i in $(seq "$runs"); do
  s=$(date +%s.%N)
  "$native" "${args[@]}" --data-dir "$work/n$i" --trace "$work/n$i.jsonl"
  e=$(date +%s.%N); nat+=("$(echo "$e - $s" | bc)")
  s=$(date +%s.%N)
  (cd "$site" && node --no-experimental-fetch roadcrew.js "${args[@]}" --data-dir "/host$work/w$i" --trace "/host$work/w$i.jsonl")
  e=$(date +%s.%N); web+=("$(echo "$e - $s" | bc)")
done
n=$(tail -1 "$work/n1.jsonl" | sed -E 's/.*"frame":([0-9]+).*/\1/')
echo "autopilot, levels $levels, $n frames a run, $runs runs each in turns (start-up and scene loads included)"
echo "native release: ${nat[*]} s"
echo "web under node: ${web[*]} s"
echo "autopilot web / native: $(ratio "$(mean "${web[@]}")" "$(mean "${nat[@]}")")"
for f in roadcrew.wasm roadcrew.js roadcrew.data; do
  echo "$f: $(stat -c %s "$site/$f") bytes, gzipped $(gzip -9c "$site/$f" | wc -c)"
done
echo "all three gzipped: $(cat "$site"/roadcrew.{wasm,js,data} | gzip -9c | wc -c) bytes"
