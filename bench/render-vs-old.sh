#!/usr/bin/env bash
# The game's scenes rendered off-screen by an older commit and by this tree, side by side in one
# run: bench_game_scenes (the main menu and each level as the autopilot plays it, 1280x720,
# frame = tick + glFinish) of both builds, alternately per scene and pinned to one core, then
# the ratio new / old of the median frame time per scene.
#
#   bench/render-vs-old.sh [rounds]     rounds per scene (default 3), each: old, then new
#
# Environment: OLD (the commit compared against, default 16e9cfa), CPU (core to pin, default
# the last one), BUILD (this tree's release build, default build/release), OLD_BUILD (where the
# old commit is unpacked and built, default build/bench-old), JOBS (build jobs, default 5),
# LIMIT (largest ratio allowed, default 1.10: the script fails when a scene is slower), SCENES (the scenes to
# run, e.g. "1 5"; 0 is the menu; default all).
# The old commit is unpacked with `git archive` (no worktree) and only bench_game_scenes is built.
# The last lines: one "scene ... ratio R" per scene and "worst ratio R (scene)".
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
rounds="${1:-3}"
old_ref="${OLD:-16e9cfa}"
cpu="${CPU:-$(($(nproc) - 1))}"
build="${BUILD:-$root/build/release}"
old_build="${OLD_BUILD:-$root/build/bench-old}"
jobs="${JOBS:-5}"
limit="${LIMIT:-1.10}"

old_commit="$(git -C "$root" rev-parse --verify "$old_ref^{commit}")"
if [ "$(cat "$old_build/commit" 2>/dev/null || true)" != "$old_commit" ]; then
    rm -rf "$old_build/src"
    mkdir -p "$old_build/src"
    git -C "$root" archive "$old_commit" | tar -x -C "$old_build/src"
    echo "$old_commit" >"$old_build/commit"
fi
cmake -S "$old_build/src" -B "$old_build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$old_build/release" -j "$jobs" --target bench_game_scenes >/dev/null
cmake --build "$build" -j "$jobs" --target bench_game_scenes >/dev/null
old="$old_build/release/bench/bench_game_scenes"
new="$build/bench/bench_game_scenes"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
scenes="${SCENES:-$("$new" --benchmark_list_tests | sed -n 's|^BM_Scene/\([0-9]*\).*|\1|p')}"
echo "old: $old_ref ($old_commit); new: $(git -C "$root" rev-parse --short HEAD) + working tree; core $cpu; $rounds rounds"
for scene in $scenes; do
    for i in $(seq 1 "$rounds"); do
        for side in old new; do
            bin="$old"
            [ "$side" = new ] && bin="$new"
            taskset -c "$cpu" "$bin" --benchmark_filter="^BM_Scene/$scene/" --benchmark_format=json \
                >"$work/$side.$scene.$i.json" 2>"$work/$side.$scene.$i.err" ||
                { echo "render-vs-old.sh: $side scene $scene failed:" >&2; cat "$work/$side.$scene.$i.err" >&2; exit 1; }
        done
    done
done

python3 - "$work" "$rounds" "$limit" $scenes <<'EOF'
import json, statistics, sys
work, rounds, limit, scenes = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), sys.argv[4:]

def frame_ms(side, scene, i):
    with open(f"{work}/{side}.{scene}.{i}.json") as f:
        runs = [b for b in json.load(f)["benchmarks"] if b.get("run_type", "iteration") == "iteration"]
    if not runs or runs[0].get("error_occurred"):
        why = runs[0].get("error_message", "") if runs else "no run"
        sys.exit(f"render-vs-old.sh: {side} scene {scene} gave no time: {why}")
    return runs[0]["real_time"]  # milliseconds (the benchmark's unit)

worst = (0.0, "")
for scene in scenes:
    old = statistics.median(frame_ms("old", scene, i) for i in range(1, rounds + 1))
    new = statistics.median(frame_ms("new", scene, i) for i in range(1, rounds + 1))
    name = "menu" if scene == "0" else f"level {scene}"
    ratio = new / old
    worst = max(worst, (ratio, name))
    print(f"scene {name:>8}: old {old:7.2f} ms  new {new:7.2f} ms  ratio {ratio:.3f}")
print(f"worst ratio {worst[0]:.3f} ({worst[1]})")
sys.exit(0 if worst[0] <= limit else 1)
EOF
