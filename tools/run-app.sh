#!/usr/bin/env bash
# Starts Tavrel, or says in one line why it cannot where there is no display.
app="$1"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display to show Tavrel on: run it on a desktop, or under Xvfb with: xvfb-run -a make run"
    exit 1
fi
exec "$app"
