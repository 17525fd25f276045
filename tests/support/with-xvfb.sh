#!/bin/sh
# Runs a command on an X display of its own (a fresh Xvfb through xvfb-run); exits 77, "skipped", when
# xvfb-run is missing. The command starts only once the display accepts a connection: on a cold machine
# Xvfb can still be setting up when xvfb-run goes on. Xvfb's own output is kept and shown when the
# command fails, so that a display that never came up says why. Without -noreset the server starts over
# each time its last client leaves (the probe below, or one program of the test), and a program that
# connects meanwhile is refused. XVFB_SCREEN sets the screen (default 1280x1024x24).
command -v xvfb-run >/dev/null 2>&1 || exit 77
log=$(mktemp "${TMPDIR:-/tmp}/xvfb-log.XXXXXX")
xvfb-run -a -e "$log" -s "-screen 0 ${XVFB_SCREEN:-1280x1024x24} -noreset" sh -c '
    if command -v xdpyinfo >/dev/null 2>&1; then
        probe="xdpyinfo"
    else
        probe="xdotool getdisplaygeometry"
    fi
    tries=300
    until $probe >/dev/null 2>&1; do
        tries=$((tries - 1))
        if [ "$tries" -le 0 ]; then
            echo "with-xvfb: display $DISPLAY accepted no connection within 30 s" >&2
            exit 1
        fi
        sleep 0.1
    done
    exec "$@"' with-xvfb "$@"
status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    echo "--- Xvfb output ---" >&2
    cat "$log" >&2
fi
rm -f "$log"
exit "$status"
