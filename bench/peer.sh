#!/usr/bin/env bash
# The peer engine's frame workload (bench/peer/godot, on Debian's godot3-server) and ours
# (bench_peer_workload) run alternately on one pinned core, then the ratios of the two.
#
#   bench/peer.sh [pairs]        pairs of runs (default 5), each pair: peer all, ours all,
#                                peer physics, ours physics
# Environment: CPU (core to pin, default the last one), FRAMES (default 600), NOSLEEP,
# BUILD (our release build folder, default build/release), LOGS (default a temporary folder).
# Needs: apt-get install godot3-server (by hand, for this benchmark only), and
#   cmake --preset release && cmake --build --preset release --target bench_peer_workload
#
# Ratios are ours / peer of the mean frame time (wall time / frames, every frame from the
# first): "frame" with all parts, "physics" with PARTS=physics; and each side's p99 over
# its median frame (all parts). The last line is the median of each over the pairs.
# A single run's p99 also holds whatever the machine did to that core meanwhile, so two more
# lines read it: the same p99/median of frames of constant work as long as our median frame
# (run after each of ours: the core's own spread), and ours over the per-frame minimum of all
# our runs (what stays is what our frames do every time, e.g. the settling frames).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
pairs="${1:-5}"
cpu="${CPU:-$(($(nproc) - 1))}"
build="${BUILD:-$root/build/release}"
ours="$build/bench/bench_peer_workload"
peer="$(command -v godot3-server || true)"
export FRAMES="${FRAMES:-600}"
[ -x "$ours" ] || { echo "peer.sh: no $ours (build the release preset first)" >&2; exit 1; }
[ -n "$peer" ] || { echo "peer.sh: godot3-server is not installed (apt-get install godot3-server)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
logs="${LOGS:-$work/logs}"
mkdir -p "$logs" "$work/home/.local/share"
cp -r "$here/peer/godot" "$work/project" # the engine writes next to its project

run_peer() { # parts log
    PARTS="$1" HOME="$work/home" LANG=C.UTF-8 taskset -c "$cpu" "$peer" --path "$work/project" --fixed-fps 60 \
        >"$2" 2>&1
}
run_ours() { # parts log [frame log]
    PARTS="$1" FRAME_LOG="${3:-}" taskset -c "$cpu" "$ours" >"$2" 2>&1
}
run_noise() { # log, of as many frames of constant work as long as the median frame of ours.all.$i
    local median
    median="$(grep -o 'median=[0-9]*' "$logs/ours.all.$i.log" | head -1 | cut -d= -f2)"
    NOISE_US="$median" taskset -c "$cpu" "$ours" >"$1" 2>&1
}

echo "peer: $peer; ours: $ours; core $cpu; FRAMES=$FRAMES${NOSLEEP:+ NOSLEEP=$NOSLEEP}; $pairs pairs"
for i in $(seq 1 "$pairs"); do
    run_peer all "$logs/peer.all.$i.log"
    run_ours all "$logs/ours.all.$i.log" "$logs/ours.frames.$i.txt"
    run_noise "$logs/noise.$i.log"
    run_peer physics "$logs/peer.physics.$i.log"
    run_ours physics "$logs/ours.physics.$i.log"
done

python3 - "$logs" "$pairs" <<'EOF'
import re, statistics, sys
logs, pairs = sys.argv[1], int(sys.argv[2])

def read(side, parts, i):
    text = open(f"{logs}/{side}{'.' + parts if parts else ''}.{i}.log").read()
    lines = " ".join(l for l in text.splitlines() if l.startswith("RESULT"))
    d = {k: float(v) for k, v in re.findall(r"(\w+)=([-\d.]+)", lines)}
    if "mean" not in d:
        sys.exit(f"peer.sh: no RESULT lines in {logs}/{side}.{parts}.{i}.log")
    return d

rows = []
for i in range(1, pairs + 1):
    pa, oa = read("peer", "all", i), read("ours", "all", i)
    pp, op = read("peer", "physics", i), read("ours", "physics", i)
    na = read("noise", "", i)
    rows.append({"frame": oa["mean"] / pa["mean"], "physics": op["mean"] / pp["mean"],
                 "ours-p99/median": oa["p99"] / oa["median"], "peer-p99/median": pa["p99"] / pa["median"],
                 "noise-p99/median": na["p99"] / na["median"]})
    print(f"pair {i}: frame us ours {oa['mean']:.1f} peer {pa['mean']:.1f}; physics us ours {op['mean']:.1f} "
          f"peer {pp['mean']:.1f}; median/p99 us ours {oa['median']:.0f}/{oa['p99']:.0f} "
          f"peer {pa['median']:.0f}/{pa['p99']:.0f}")

checks = ["process_calls", "timer_fires", "zone_enter", "zone_exit", "boxes_asleep"]
pa, oa = read("peer", "all", 1), read("ours", "all", 1)
print("checks (peer / ours): " + ", ".join(f"{k} {pa[k]:.0f}/{oa[k]:.0f}" for k in checks) +
      f", vehicle_z {pa['vehicle_z']:.1f}/{oa['vehicle_z']:.1f}")
if any(pa[k] != oa[k] for k in checks):
    print("peer.sh: the check counts differ: the two runs do not do the same work")
for k in rows[0]:
    vals = [r[k] for r in rows]
    print(f"{k}: median {statistics.median(vals):.2f}, range {min(vals):.2f}-{max(vals):.2f}")
runs = [[float(l.split()[1]) for l in open(f"{logs}/ours.frames.{i}.txt") if l.strip()]
         for i in range(1, pairs + 1)]
least = [min(f) for f in zip(*runs)]
ordered = sorted(least)
median = ordered[len(ordered) // 2]
spikes = [f"{n + 1} ({us:.0f} us)" for n, us in enumerate(least) if us > 2 * median]
print(f"ours per-frame minimum over {pairs} runs: p99/median {ordered[int(len(ordered) * 0.99)] / median:.2f}; "
      f"frames over twice the median ({median:.0f} us): {', '.join(spikes) or 'none'}")
m = {k: statistics.median(r[k] for r in rows) for k in rows[0]}
print(f"peer ratios: frame {m['frame']:.2f} physics {m['physics']:.2f} "
      f"ours-p99/median {m['ours-p99/median']:.2f} peer-p99/median {m['peer-p99/median']:.2f}")
EOF
