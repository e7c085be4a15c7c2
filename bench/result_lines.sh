#!/usr/bin/env bash
# Prints the result line of every packaged stage and mode played headless by
# the game itself, plus two runs steered by a fixed input script. Run it
# before and after a change to the engine and diff the two outputs:
#   bench/result_lines.sh build/game_app > before.txt
set -uo pipefail
game="${1:-build/game_app}"
here="$(cd "$(dirname "$0")/.." && pwd)"
resources="${RESOURCES:-$here/resources}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

all() {
stages=$(tail -n +2 "$resources/stage_list.csv" | cut -d, -f2)
run() {
    local name="$1"; shift
    local line
    line=$("$game" --headless --resources "$resources" --data-dir "$work/data-$name" "$@" 2>/dev/null | tail -n 1)
    echo "$name $line"
}

for stage in $stages; do
    for mode in Easy Medium Hard Expert; do
        run "$stage-$mode-auto" --stage "$stage" --mode "$mode" --auto &
    done
    wait
done

# A tap on the panel every second and a drag across the lanes every other one.
script="$work/steer.txt"
for ((f = 30; f < 12000; f += 60)); do
    echo "$f touch Began 0 540 960"
    echo "$((f + 1)) touch Ended 0 540 960"
    echo "$((f + 20)) touch Began 1 300 600"
    echo "$((f + 30)) touch Moved 1 $((300 + (f % 7) * 70)) 600"
    echo "$((f + 40)) touch Ended 1 $((300 + (f % 7) * 70)) 600"
done > "$script"
for stage in sunrise_run neon_drift; do
    run "$stage-Easy-script" --stage "$stage" --mode Easy --input-script "$script" --frames 12000 &
done
wait
}
all | sort
