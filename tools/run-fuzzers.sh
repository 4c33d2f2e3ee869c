#!/usr/bin/env bash
# Runs each fuzz target for the given seconds, starting from the seeds kept in the repo and
# growing a working corpus beside the binaries. Stops at the first crash or broken property.
set -euo pipefail
bin="$1"
seconds="${2:-20}"
root="$(cd "$(dirname "$0")/.." && pwd)"

for target in fuzz_pronto fuzz_cells fuzz_library fuzz_waveform fuzz_prontolist fuzz_lirc \
    fuzz_lirc_includes fuzz_irdb fuzz_mode2 fuzz_gc fuzz_broadlink fuzz_flipper; do
    seeds="$root/fuzz/seeds/${target#fuzz_}"
    work="$bin/corpus/${target#fuzz_}"
    mkdir -p "$work" "$bin/artifacts"
    log="$bin/$target.log"
    if ! "$bin/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$bin/artifacts/$target-" "$work" "$seeds" >"$log" 2>&1; then
        tail -n 40 "$log"
        echo "$target: FAILED (log: $log)"
        exit 1
    fi
    runs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')
    echo "$target: ${runs:-?} runs in ${seconds}s, no crash, no broken property"
done
