#!/bin/sh
# Peak memory of a command-line run of 1,000,000 lines with a report. Every line asks 127.0.0.1 on a
# port where nothing listens, so each fails at once and the run measures the list, the output and the
# report rather than the network. Usage: bench/cli/million-lines.sh [BUILD_DIR] [LINES]
set -eu
build=${1:-build}
lines=${2:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A port that was free a moment ago: nothing listens there.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
awk -v n="$lines" -v p="$port" 'BEGIN { for (i = 1; i <= n; i++) printf "http://127.0.0.1:%d/some/longer/path/file-%07d.bin?x=1\n", p, i }' >"$work/list.txt"
mkdir "$work/out"
echo "list: $(wc -c <"$work/list.txt") bytes, $lines lines"
/usr/bin/time -v "$build/src/ornivex" --download "$work/list.txt" --folder "$work/out" --parallel \
    --report "$work/report.csv" 2>"$work/err" >/dev/null || true
grep -E "Maximum resident|Elapsed" "$work/err"
tail -n 25 "$work/err" | grep -E "downloaded, " || true
echo "report rows: $(($(wc -l <"$work/report.csv") - 1))"
