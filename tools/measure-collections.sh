#!/bin/sh
# Builds and runs tools/measure_collections.cpp: the share of IRDB's rows and of Flipper-IRDB's
# parsed entries Tavrel reads and renders, with the reasons for the rest. Each argument is a
# bare git clone (git clone --bare https://github.com/probonopd/irdb, and
# .../Lucaslhm/Flipper-IRDB); leave one out with "-".
#   tools/measure-collections.sh IRDB_GIT_DIR FLIPPER_GIT_DIR [TOP]
set -eu
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { echo "usage: $0 IRDB_GIT_DIR FLIPPER_GIT_DIR [TOP]" >&2; exit 2; }
[ -f build/CMakeCache.txt ] || make build
built=$(cmake --build build --target tavrel_measure_collections 2>&1) || {
    printf '%s\n' "$built" >&2
    exit 1
}
set --  $( [ "$1" = - ] || echo --irdb "$1" ) $( [ "$2" = - ] || echo --flipper "$2" ) --top "${3:-15}"
exec build/tools/tavrel_measure_collections "$@"
