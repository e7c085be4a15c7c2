#!/usr/bin/env bash
# Instruction counts under callgrind, which unlike wall times do not move
# with the load of a shared machine:
#   play   the three-minute headless run's played frames (the benchmark
#          toggles collection around them)
#   whole  the whole benchmark run: its frames outside play plus play
#   start  a later headless `game_app --frames 1` start, on a data folder
#          an earlier start left
# Usage: bench/instructions.sh [build folder]
set -euo pipefail
build="${1:-build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

collected() {
    valgrind --tool=callgrind --callgrind-out-file="$work/out" "$@" 2>&1 >/dev/null |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p' | tail -n 1
}

run="$build/bench_headless_run --benchmark_filter=BM_HeadlessRunThreeMinuteSong"
# Collection starts off and the benchmark turns it on for play alone; started
# on, the same toggles leave play out.
play=$(collected --collect-atstart=no $run)
rest=$(collected --collect-atstart=yes $run)
"$build/game_app" --headless --frames 1 --data-dir "$work/data" >/dev/null 2>&1
start=$(collected "$build/game_app" --headless --frames 1 --data-dir "$work/data")

millions() { awk -v n="$1" 'BEGIN { printf "%.1f M", n / 1e6 }'; }
echo "play   $(millions "$play")"
echo "whole  $(millions $((play + rest)))"
echo "start  $(millions "$start")"
