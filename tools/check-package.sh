#!/usr/bin/env bash
# Installs into a scratch folder and checks every file is there, validates the desktop entry,
# the AppStream data and the changelog, and makes the .deb and checks its control data and
# contents, then lintian's verdict on it: any error fails the check.
set -euo pipefail
build="$1"
root="$(cd "$(dirname "$0")/.." && pwd)"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
expected=(
    bin/tavrel
    bin/tavrel-cli
    share/applications/net.tavrel.Tavrel.desktop
    share/icons/hicolor/scalable/apps/net.tavrel.Tavrel.svg
    share/mime/packages/net.tavrel.Tavrel.xml
    share/metainfo/net.tavrel.Tavrel.metainfo.xml
    share/man/man1/tavrel.1.gz
    share/man/man1/tavrel-cli.1.gz
    share/doc/tavrel/copyright
    share/doc/tavrel/changelog.gz
)
for file in "${expected[@]}"; do
    [ -e "$prefix/$file" ] || { echo "install: $file is missing"; exit 1; }
done
"$prefix/bin/tavrel" --version | grep -q '^tavrel ' || { echo "installed tavrel does not run"; exit 1; }
"$prefix/bin/tavrel-cli" --help >/dev/null
echo "install: ${#expected[@]} files in place"

desktop-file-validate "$root/packaging/net.tavrel.Tavrel.desktop"
appstreamcli validate --no-net "$root/packaging/net.tavrel.Tavrel.metainfo.xml"
man --warnings -l "$root/packaging/tavrel.1" >/dev/null
man --warnings -l "$build/packaging/tavrel-cli.1" >/dev/null

# The AppStream data's newest release is the changelog's newest entry.
changelog="$root/packaging/debian-changelog"
release=$(grep -o -m 1 '<release version="[^"]*" date="[^"]*"' \
    "$root/packaging/net.tavrel.Tavrel.metainfo.xml")
entry="<release version=\"$(dpkg-parsechangelog -l "$changelog" -S Version)\" date=\"$(
    date -u -d "$(dpkg-parsechangelog -l "$changelog" -S Date)" +%F)\""
[ "$release" = "$entry" ] || { echo "AppStream has $release, the changelog $entry"; exit 1; }

rm -f "$build"/tavrel_*.deb "$build"/tavrel-dbgsym_*.ddeb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/tavrel_*.deb)
info=$(dpkg-deb --info "$deb")
contents=$(dpkg-deb --contents "$deb")
for field in "Package: tavrel" "Version: " "Depends: " "libqt6widgets6" "Recommends: " \
    "fonts-liberation2" "Description: " "Maintainer: "; do
    grep -q "$field" <<<"$info" || { echo "deb: no \"$field\" in its control data"; exit 1; }
done
for file in "${expected[@]}"; do
    grep -q "/usr/$file\$" <<<"$contents" || { echo "deb: $file is missing"; exit 1; }
done
echo "deb: $(basename "$deb") holds every file; $(grep -o 'Depends: .*' <<<"$info")"

# Errors fail the check; warnings and the rest are shown to be read.
lintian --fail-on error --info "$deb"
echo "lintian: no errors in $(basename "$deb")"
