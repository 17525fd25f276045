#!/bin/sh
# `ornivex --download LIST --check` of 1,000 lines (one host) through bench/rtt_proxy.py, which gives
# loopback a round trip (40 ms unless told). The server is a small HTTP/1.1 one that keeps connections
# open and answers HEAD, as file servers do.
# Usage: bench/cli/check-rtt.sh [BUILD_DIR] [LINES] [RTT_MS] [OPTION...]   (options go to ornivex)
set -eu
build=${1:-build}
lines=${2:-1000}
rtt=${3:-40}
shift $(($# < 3 ? $# : 3))
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
server_port=$(free_port)
proxy_port=$(free_port)
cat >"$work/server.py" <<'PY'
import http.server, sys
class Files(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def do_HEAD(self):
        self.send_response(200)
        self.send_header("Content-Length", "1048576")
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Accept-Ranges", "bytes")
        self.end_headers()
    def log_message(self, *args):
        pass
http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Files).serve_forever()
PY
python3 "$work/server.py" "$server_port" &
server=$!
python3 "$here/rtt_proxy.py" --rtt-ms "$rtt" --listen "$proxy_port" --upstream "127.0.0.1:$server_port" >/dev/null &
proxy=$!
trap 'kill $server $proxy 2>/dev/null; rm -rf "$work"' EXIT
# Both listen before the first line is asked.
for port in "$server_port" "$proxy_port"; do
    python3 -c 'import socket, sys, time
for _ in range(200):
    try:
        socket.create_connection(("127.0.0.1", int(sys.argv[1]))).close(); break
    except OSError:
        time.sleep(0.05)' "$port"
done
awk -v n="$lines" -v p="$proxy_port" 'BEGIN { for (i = 1; i <= n; i++) printf "http://127.0.0.1:%d/files/file-%05d.bin\n", p, i }' >"$work/list.txt"
echo "$lines lines, round trip $rtt ms"
/usr/bin/time -f "%e s elapsed, %M KiB peak" "$build/src/ornivex" --download "$work/list.txt" \
    --folder "$work" --check "$@" >"$work/check.csv" 2>"$work/err" || true
cat "$work/err"
echo "rows: $(($(wc -l <"$work/check.csv") - 1))"
