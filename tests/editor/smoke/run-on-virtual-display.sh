#!/bin/sh
# Runs a GUI test program on a private virtual X display. Exits 77 (skipped) with the reason when no
# display server can be started.
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "SKIPPED: Xvfb is not installed (scripts/setup.sh installs it)"
    exit 77
fi
for display in 91 92 93 94 95 96 97 98; do
    [ -e "/tmp/.X${display}-lock" ] && continue
    Xvfb ":${display}" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
    server=$!
    tries=0
    while [ $tries -lt 30 ] && ! [ -e "/tmp/.X11-unix/X${display}" ]; do
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
        tries=$((tries + 1))
    done
    if [ -e "/tmp/.X11-unix/X${display}" ]; then
        DISPLAY=":${display}" "$@"
        status=$?
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
        exit $status
    fi
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
done
echo "SKIPPED: no virtual display could be started"
exit 77
