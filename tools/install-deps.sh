#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tavrel need.
# Does nothing when they are all present; safe to run again.
set -euo pipefail

packages=(
    cmake ninja-build g++ make pkg-config
    clang clang-format clang-tidy       # sanitizer and libFuzzer builds, format, tidy
    qt6-base-dev libgl-dev              # the windows
    libgtest-dev libgmock-dev           # tests
    libbenchmark-dev                    # bench/
    liblirc-dev lirc                    # LIRC remote files; irsimsend for the tests
    xvfb xauth openbox                  # running the app where there is no display
    desktop-file-utils appstream dpkg-dev # checking the desktop entry, AppStream data, .deb
    fonts-dejavu-core fonts-liberation2 fonts-urw-base35  # the fonts the windows fall back to
)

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
clang_major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
mapfile -t missing < <(missing_of "libclang-rt-${clang_major}-dev")
install "${missing[@]}"
