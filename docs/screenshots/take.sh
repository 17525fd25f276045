#!/usr/bin/env bash
# Takes README's screenshots of a run: the Transfers tab while a multi-threaded run goes and its context menu, the window
# in German, and the command line's progress line in a terminal; and File > History..., drawn offscreen from a temporary
# record. Everything runs in a network namespace of its own with only the loopback, on an X display of its own, against a slow local server; nothing else is asked.
#
#   docs/screenshots/take.sh [BUILD_DIR]     (needs root for the namespace, Xvfb, xdotool, ImageMagick,
#                                             xterm and python3; writes docs/screenshots/*.png)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build-test}" && pwd)
if [ -z "${ORNIVEX_IN_NAMESPACE:-}" ]; then
    exec env ORNIVEX_IN_NAMESPACE=1 unshare -n "$0" "$build"
fi
ip link set lo up

work=$(mktemp -d /tmp/ornivex-shots.XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/program" "$work/config/KESTRAL" "$work/save" "$work/cli"
cp "$build/src/ornivex" "$work/program/ornivex"
# No update notice: the program asks no service outside.
printf '[Settings]\nShowUpdate=0\n' >"$work/config/KESTRAL/Ornivex.conf"

# Files of 4 to 40 MiB sent at 1 MiB/s each, and a few addresses that do not exist.
port=18231
python3 - "$port" <<'PY' &
import http.server, sys, time
class Slow(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def do_GET(self):
        name = self.path.rsplit("/", 1)[-1]
        if name.startswith("missing"):
            self.send_response(404); self.send_header("Content-Length", "0"); self.end_headers(); return
        size = (4 + (sum(map(ord, name)) % 37)) << 20
        self.send_response(200)
        self.send_header("Content-Length", str(size))
        self.send_header("Content-Type", "application/octet-stream")
        self.end_headers()
        chunk = b"\0" * 65536
        try:
            for _ in range(size // len(chunk)):
                self.wfile.write(chunk)
                time.sleep(0.0625)
        except OSError:
            pass
    def log_message(self, *args):
        pass
http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Slow).serve_forever()
PY
sleep 1
names=(dataset-2026-part01.tar.gz dataset-2026-part02.tar.gz dataset-2026-part03.tar.gz
    installer-4.2.0-amd64.iso missing-readme.txt recordings-week49.zip photos-archive.tar.xz
    missing-checksums.txt installer-4.2.0-arm64.iso maps-europe.pbf lecture-video-07.mp4 backup-db.sql.gz)
for n in "${names[@]}"; do echo "http://127.0.0.1:$port/releases/$n"; done >"$work/list.txt"
cp "$work/list.txt" "$work/program/list.txt"
printf '[Settings]\nSaveLocation=%s/\nMultiThreaded=ON\nDisplayErrors=OFF\nConnections=6\n' "$work/save" \
    >"$work/program/settings.ini"

export XDG_CONFIG_HOME="$work/config" DISPLAY=:71
Xvfb :71 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# The window: DOWNLOAD ALL (F5), then the Transfers tab.
QT_QPA_PLATFORM=xcb "$work/program/ornivex" >/dev/null 2>&1 &
program=$!
window=
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^KESTRAL - Ornivex$' 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.2
done
xdotool windowsize "$window" 900 560 windowmove "$window" 0 0
sleep 1
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key --window "$window" F5
sleep 0.5
xdotool key --window "$window" alt+n
sleep 2
import -window "$window" "$here/transfers-tab.png"
# The context menu of a transfer: a click on the second row selects it, a right click opens the menu.
xdotool mousemove --window "$window" 120 318 click 1
sleep 0.3
xdotool mousemove --window "$window" 120 318 click 3
sleep 1
import -window root -crop 900x560+0+0 "$here/transfers-menu.png"
xdotool key Escape
xdotool key --window "$window" F5 # STOP
sleep 1
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true

# The window in German, as a system set to German shows it (README's docs/screenshot-main-de.png).
LANG=de_DE.UTF-8 LC_ALL= LANGUAGE= QT_QPA_PLATFORM=xcb "$work/program/ornivex" >/dev/null 2>&1 &
program=$!
window=
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^KESTRAL - Ornivex$' 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.2
done
xdotool windowmove "$window" 0 0
sleep 1
import -window "$window" "$here/../screenshot-main-de.png"
kill "$program" 2>/dev/null || true

# The command line in a terminal.
xterm -geometry 100x7+0+0 -fa Monospace -fs 10 -title ornivex-cli -e bash -c \
    "cd '$work/cli' && PS1='\$ ' && echo '\$ ornivex --download list.txt --folder downloads --parallel --connections 6' && \
     '$work/program/ornivex' --download ../list.txt --folder downloads --parallel --connections 6; sleep 60" &
sleep 1
term=$(xdotool search --name '^ornivex-cli$' | head -1)
sleep 9
import -window "$term" "$here/command-line-progress.png"

# File > History..., filled from a temporary record (history_shot is built only for this).
cmake --build "$build" --target history_shot >/dev/null
QT_QPA_PLATFORM=offscreen "$build/tests/ui/history_shot" "$here/history.png"
echo "written: $here/transfers-tab.png $here/transfers-menu.png $here/../screenshot-main-de.png $here/command-line-progress.png $here/history.png"
