#!/usr/bin/env bash
# Runs the core benchmarks and the window benchmark and prints their tables.
set -euo pipefail
build="$1"
echo "== core (Google Benchmark) =="
"$build/bench/tavrel_core_bench" --benchmark_min_time=0.2
echo
echo "== windows (offscreen, medians) =="
"$build/bench/tavrel_window_bench"
