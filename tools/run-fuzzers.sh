#!/usr/bin/env bash
# Runs the fuzz targets built into BIN: one for each fuzz/fuzz_NAME.cpp, its seeds in
# fuzz/seeds/NAME/, the inputs that once failed and now pass in fuzz/regressions/NAME/, the
# findings not mended yet in fuzz/open/NAME/.
#
#   run-fuzzers.sh check BIN          (make fuzz, CI) every seed and regression run once, then
#                                     FUZZ_RUNS inputs mutated from them with the fixed seed
#                                     FUZZ_SEED: the same commit always gives the same result.
#   run-fuzzers.sh long BIN SECONDS   (make fuzz-long) open-ended: SECONDS each from a seed of
#                                     the clock, growing a working corpus in BIN/corpus/NAME.
#   run-fuzzers.sh open BIN           (make fuzz-open) the open findings, each run once: which
#                                     still fail and which pass now.
#
# FUZZ_TARGETS="flipper mode2" runs only those; FUZZ_JOBS targets run at once (default 2).
# A crash or broken property leaves its input in BIN/artifacts/NAME-*; docs/HACKING.md says
# how it becomes a regression seed.
set -euo pipefail
mode="${1:?usage: run-fuzzers.sh check|long|open BIN [SECONDS]}"
bin="${2:?usage: run-fuzzers.sh check|long|open BIN [SECONDS]}"
seconds="${3:-600}"
root="$(cd "$(dirname "$0")/.." && pwd)"
case "$mode" in
check | long | open) ;;
*)
    echo "run-fuzzers.sh: no mode $mode (check, long or open)"
    exit 2
    ;;
esac
runs="${FUZZ_RUNS:-3000}"
seed="${FUZZ_SEED:-1}"
parallel="${FUZZ_JOBS:-2}"
# Bounded time and memory on every input; mutated inputs no longer than a long real file.
bounds=(-timeout=10 -rss_limit_mb=2048)
mutated=(-max_len=4096)

# The targets are the sources: a new fuzz/fuzz_NAME.cpp is built and run with no list to edit.
if [[ -n "${FUZZ_TARGETS:-}" ]]; then
    read -r -a names <<<"$FUZZ_TARGETS"
else
    names=()
    for source in "$root"/fuzz/fuzz_*.cpp; do
        name="${source##*/fuzz_}"
        names+=("${name%.cpp}")
    done
fi

# The files of the given folders under fuzz/ for one target, in a fixed order.
inputs() {
    local name="$1" kind
    shift
    for kind in "$@"; do
        if [[ -d "$root/fuzz/$kind/$name" ]]; then
            find "$root/fuzz/$kind/$name" -type f | LC_ALL=C sort
        fi
    done
}

# Prints what a failed run found: the property or the sanitizer's report with its stack, and
# the input (libFuzzer gives it in base64 when it is short).
failed() {
    local log="$1" what="$2" input="$3"
    sed -n -E '/^(property failed|==[0-9]+==|INFO: libFuzzer|.*ERROR: libFuzzer|SUMMARY)/,$p' "$log" |
        grep -v -E '^\s+NEW_FUNC' | head -n 80
    echo "$what: FAILED on $input (log: $log)"
}

check_one() {
    local name="$1" target="$bin/fuzz_$1" log="$bin/check-$1.log"
    local files work start=$SECONDS
    mapfile -t files < <(inputs "$name" seeds regressions)
    if ((${#files[@]} == 0)); then
        echo "fuzz_$name: no seeds in fuzz/seeds/$name/"
        return 1
    fi
    # Each seed and regression as it is, whatever its length.
    "$target" "${bounds[@]}" -artifact_prefix="$bin/artifacts/$name-" "${files[@]}" \
        >"$log" 2>&1 || {
        failed "$log" "fuzz_$name (replay)" "$(grep -E '^Running: ' "$log" | tail -n 1 | cut -c10-)"
        return 1
    }
    # Then mutated from them: a fresh working folder, so no earlier run's finds steer this one.
    work="$bin/check-corpus/$name"
    rm -rf "$work"
    mkdir -p "$work"
    local folders=("$work")
    for kind in seeds regressions; do
        [[ -d "$root/fuzz/$kind/$name" ]] && folders+=("$root/fuzz/$kind/$name")
    done
    "$target" "${bounds[@]}" "${mutated[@]}" -seed="$seed" -runs="$runs" -use_cmp=0 -reload=0 -print_final_stats=1 \
        -artifact_prefix="$bin/artifacts/$name-" "${folders[@]}" >>"$log" 2>&1 || {
        failed "$log" "fuzz_$name (seed $seed)" "$(sed -n 's/.*Test unit written to //p' "$log" | tail -n 1)"
        return 1
    }
    local coverage open note=""
    coverage=$(grep -E '^#[0-9]+\s+DONE' "$log" | grep -o -E 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+' || true)
    open=$(inputs "$name" open | wc -l)
    ((open == 0)) || note="; open findings left out: $open (make fuzz-open)"
    echo "fuzz_$name: ${#files[@]} inputs replayed, $runs runs from seed $seed (${coverage:-?})," \
        "no crash, no broken property ($((SECONDS - start)) s)$note"
}

long_one() {
    local name="$1" target="$bin/fuzz_$1" log="$bin/long-$1.log"
    local work="$bin/corpus/$name" folders=()
    mkdir -p "$work"
    folders=("$work")
    for kind in seeds regressions; do
        [[ -d "$root/fuzz/$kind/$name" ]] && folders+=("$root/fuzz/$kind/$name")
    done
    "$target" "${bounds[@]}" "${mutated[@]}" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$bin/artifacts/$name-" "${folders[@]}" >"$log" 2>&1 || {
        failed "$log" "fuzz_$name" "$(sed -n 's/.*Test unit written to //p' "$log" | tail -n 1)"
        return 1
    }
    local executed
    executed=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')
    echo "fuzz_$name: ${executed:-?} runs in ${seconds} s, no crash, no broken property"
}

open_one() {
    local name="$1" file
    local files=()
    mapfile -t files < <(inputs "$name" open)
    for file in "${files[@]}"; do
        if "$bin/fuzz_$name" "${bounds[@]}" "$file" >/dev/null 2>&1; then
            echo "fuzz_$name: ${file#"$root"/} passes now: move it to fuzz/regressions/$name/"
        else
            echo "fuzz_$name: ${file#"$root"/} still fails"
        fi
    done
}

mkdir -p "$bin/artifacts" "$bin/results"
for name in "${names[@]}"; do
    if [[ ! -f "$root/fuzz/fuzz_$name.cpp" ]]; then
        echo "run-fuzzers.sh: no fuzz target $name (fuzz/fuzz_$name.cpp)"
        exit 2
    elif [[ ! -x "$bin/fuzz_$name" ]]; then
        echo "fuzz_$name: not built in $bin"
        exit 1
    fi
done

# FUZZ_JOBS targets at a time; each says what it did once it ends, in the targets' order.
status=0
pending=()
for name in "${names[@]}"; do
    while (($(jobs -rp | wc -l) >= parallel)); do
        wait -n || true
    done
    rm -f "$bin/results/$name"
    (
        case "$mode" in
        check) check_one "$name" ;;
        long) long_one "$name" ;;
        open) open_one "$name" ;;
        esac >"$bin/results/$name.out" 2>&1 && touch "$bin/results/$name"
    ) &
    pending+=("$name")
done
wait || true
said=0
for name in "${pending[@]}"; do
    [[ -s "$bin/results/$name.out" ]] && said=1
    cat "$bin/results/$name.out"
    [[ -e "$bin/results/$name" ]] || status=1
done
((said)) || echo "no open findings in fuzz/open/"
exit "$status"
