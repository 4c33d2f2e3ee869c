#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tavrel need.
# Does nothing when they are all present; safe to run again.
set -euo pipefail

packages=(
    cmake ninja-build g++ make pkg-config
    clang libclang-rt-14-dev          # sanitizer and libFuzzer builds
    qt6-base-dev libgl-dev            # the windows
    libgtest-dev libgmock-dev         # tests
    libbenchmark-dev                  # bench/
    xvfb xauth                        # running the app where there is no display
    fonts-dejavu-core fonts-urw-base35 # the fonts the windows fall back to
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
