#!/usr/bin/env bash
# Installs the Debian packages Tavrel needs, in three sets, each holding the one before:
#   build  compiling the two programs (what `make install` needs)
#   run    also showing the window (the fonts it asks for, Xvfb where there is no display) and
#          LIRC's drivers, through which learn and send reach receivers and transmitters
#   all    also the tests and the tools: sanitizers, fuzzing, format, tidy, the package checks
#          (`test` is the same set: `make test` and CI install it)
# Does nothing when they are all present; safe to run again.
set -euo pipefail

set_name="${1:-all}"
build=(
    cmake ninja-build g++ make pkg-config
    qt6-base-dev libgl-dev              # the windows
    liblirc-dev                         # LIRC remote files
    nlohmann-json3-dev                  # the JSON files of Broadlink codes
)
run=(
    fonts-dejavu-core fonts-liberation2 fonts-urw-base35  # the faces the windows ask for
    xvfb xauth openbox                  # running the app where there is no display
    lirc                                # LIRC's drivers for learn and send; irsimsend for tests
)
all=(
    clang clang-format clang-tidy       # sanitizer and libFuzzer builds, format, tidy
    libgtest-dev libgmock-dev           # tests
    libbenchmark-dev                    # bench/
    desktop-file-utils appstream        # checking the desktop entry and AppStream data
    dpkg-dev file lintian man-db        # making the .deb and checking it and the man pages
)
case "$set_name" in
build) packages=("${build[@]}") ;;
run) packages=("${build[@]}" "${run[@]}") ;;
all | test) packages=("${build[@]}" "${run[@]}" "${all[@]}") ;;
*)
    echo "usage: $0 [build|run|test|all]" >&2
    exit 2
    ;;
esac

missing_of() {
    local p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            printf '%s\n' "$p"
        fi
    done
}

install() {
    [ $# -eq 0 ] && return 0
    echo "Installing: $*"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    if [ -z "${updated:-}" ]; then
        $sudo apt-get update -qq
        updated=1
    fi
    $sudo apt-get install -y -qq --no-install-recommends "$@"
}

mapfile -t missing < <(missing_of "${packages[@]}")
install "${missing[@]}"

# The sanitizer and fuzzer runtimes must match the clang that is installed.
case "$set_name" in build | run) exit 0 ;; esac
clang_major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
mapfile -t missing < <(missing_of "libclang-rt-${clang_major}-dev")
install "${missing[@]}"
