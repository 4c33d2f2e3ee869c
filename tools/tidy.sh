#!/usr/bin/env bash
# clang-tidy with the repo's .clang-tidy over the program's own sources (not the tests), using
# the build folder's compile commands. Any finding fails.
set -euo pipefail
build="$1"
cd "$(dirname "$0")/.."
files=$(git ls-files 'signal/*.cpp' 'library/*.cpp' 'graph/*.cpp' 'ui/*.cpp' 'cli/*.cpp' \
    'formats/*.cpp' 'protocols/*.cpp' 'document/*.cpp' 'devices/*.cpp')
printf '%s\n' $files | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>&1 |
    grep -v -E '^[0-9]+ warnings( and [0-9]+ errors)? generated|^Suppressed [0-9]+ warnings|header-filter|system-headers' |
    tee "$build/tidy.log" || true
if grep -q -E 'error:|warning:' "$build/tidy.log"; then
    echo "clang-tidy: findings above"
    exit 1
fi
echo "clang-tidy: clean"
