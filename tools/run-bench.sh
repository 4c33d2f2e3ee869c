#!/usr/bin/env bash
# Runs the core benchmarks, the conversion of a Pronto list against LIRC's pronto2lirc, then
# the window benchmark offscreen and under a real X server (Xvfb with the openbox window
# manager, started here), and prints their tables.
set -euo pipefail
build="$1"
root="$(cd "$(dirname "$0")/.." && pwd)"
echo "== core (Google Benchmark, 5 repetitions) =="
"$build/bench/tavrel_core_bench" --benchmark_min_time=0.2 --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true
echo
echo "== the first loadFile of a process =="
"$build/bench/tavrel_first_load"
echo
echo "== converting 1000 Pronto codes to LIRC, whole processes against pronto2lirc =="
"$root/tools/bench-convert.sh" "$build"
echo
echo "== windows =="
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
QT_QPA_PLATFORM="offscreen:configfile=$root/tests/support/offscreen-screen.json" \
    "$build/bench/tavrel_window_bench"

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $wm $xvfb 2>/dev/null || true' EXIT
sleep 1
DISPLAY="$display" openbox >/dev/null 2>&1 &
wm=$!
sleep 1
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$build/bench/tavrel_window_bench"
