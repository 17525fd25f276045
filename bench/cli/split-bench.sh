#!/usr/bin/env bash
# One large file fetched in pieces: `ornivex --download LIST --split 16 --per-host 16` against
# `aria2c -x16 -s16`, from an nginx on 127.0.0.1 that limits every connection to RATE (2 MiB/s unless
# told), on loopback and through bench/rtt_proxy.py at each round trip asked for. Every run goes into
# an empty folder; the file's SHA-256 is checked each time, and ornivex's line must say "in 16 pieces"
# (and "verified (sha256)" with CHECKSUMS=1).
# `--split 1` (one connection: SIZE / RATE, about 2 minutes for 256 MiB) runs once at each place.
# Installs nginx and aria2 with apt-get when missing (as run-bench.sh does), nothing else.
#
# Usage: bench/cli/split-bench.sh [BUILD_DIR] [RUNS] [SIZE_MIB] [RTT_MS...]
#   defaults: build-bench, 3 runs, 256 MiB, round trips 40 (0 stands for loopback, always measured)
# Environment: RATE (nginx limit_rate, default 2m), SINGLE=0 leaves out the --split 1 runs,
#   SINGLE_MIB (size of the file for --split 1, default SIZE_MIB), CHECKSUMS=1 adds a row of
#   --split 16 verified against a checksums file (--checksums).
set -euo pipefail
build=${1:-build-bench}
runs=${2:-3}
size_mib=${3:-256}
shift $(($# < 3 ? $# : 3))
rtts=("$@")
((${#rtts[@]})) || rtts=(40)
rate=${RATE:-2m}
single=${SINGLE:-1}
single_mib=${SINGLE_MIB:-$size_mib}
checksums=${CHECKSUMS:-0}
here=$(cd "$(dirname "$0")/.." && pwd)
ornivex="$build/src/ornivex"
[ -x "$ornivex" ] || { echo "no $ornivex: cmake --build $build --target ornivex" >&2; exit 2; }
ornivex=$(cd "$(dirname "$ornivex")" && pwd)/ornivex

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
need=()
for p in nginx aria2 python3; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if ((${#need[@]})); then
    echo "Installing: ${need[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
export PATH="$PATH:/usr/sbin"

work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    [ -f "$work/nginx/nginx.pid" ] && kill -QUIT "$(cat "$work/nginx/nginx.pid")" 2>/dev/null || true
    sleep 0.2
    rm -rf "$work"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
wait_port() {
    python3 -c 'import socket, sys, time
for _ in range(200):
    try:
        socket.create_connection(("127.0.0.1", int(sys.argv[1]))).close(); break
    except OSError:
        time.sleep(0.05)' "$1"
}

mkdir -p "$work/data" "$work/nginx/logs" "$work/nginx/temp"
head -c "${size_mib}M" /dev/urandom >"$work/data/big.bin"
want=$(sha256sum "$work/data/big.bin" | cut -d' ' -f1)
echo "$want  big.bin" >"$work/SHA256SUMS"
if [ "$single_mib" != "$size_mib" ]; then
    head -c "${single_mib}M" /dev/urandom >"$work/data/single.bin"
    want_single=$(sha256sum "$work/data/single.bin" | cut -d' ' -f1)
else
    want_single=$want
fi
port=$(free_port)
# nginx sends a strong ETag, Last-Modified and Accept-Ranges for static files, which splitting needs.
# Each request is logged with its connection, so a run shows how many connections it used.
cat >"$work/nginx/nginx.conf" <<EOF
worker_processes auto;
daemon on;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log warn;
events { worker_connections 1024; }
http {
    log_format pieces '\$connection \$status \$body_bytes_sent';
    access_log $work/nginx/logs/access.log pieces;
    sendfile on;
    default_type application/octet-stream;
    client_body_temp_path $work/nginx/temp/body;
    proxy_temp_path $work/nginx/temp/proxy;
    fastcgi_temp_path $work/nginx/temp/fastcgi;
    uwsgi_temp_path $work/nginx/temp/uwsgi;
    scgi_temp_path $work/nginx/temp/scgi;
    server {
        listen 127.0.0.1:$port;
        root $work/data;
        limit_rate $rate;
    }
}
EOF
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/logs/error.log"
wait_port "$port"

results="$work/results.tsv"
: >"$results"
# run PLACE TOOL FILE EXPECTED_SHA256 COMMAND...: one run into an empty folder, checked and timed.
run() {
    local place=$1 tool=$2 file=$3 sum=$4
    shift 4
    local out="$work/out"
    rm -rf "$out"
    mkdir "$out"
    local logged
    logged=$(wc -l <"$work/nginx/logs/access.log")
    local load
    load=$(cut -d' ' -f1 /proc/loadavg)
    local t0 t1 rc=0
    t0=$(date +%s.%N)
    "$@" >"$work/stdout" 2>"$work/stderr" || rc=$?
    t1=$(date +%s.%N)
    local wall
    wall=$(python3 -c "print(f'{$t1 - $t0:.2f}')")
    local got="missing" verdict="ok"
    [ -f "$out/$file" ] && got=$(sha256sum "$out/$file" | cut -d' ' -f1)
    [ "$got" = "$sum" ] || verdict="SHA-256 WRONG ($got)"
    [ "$rc" -eq 0 ] || verdict="exit $rc; $verdict"
    local extra
    extra=$(ls -A "$out" | grep -vx "$file" || true)
    [ -z "$extra" ] || verdict="$verdict; left beside it: $extra"
    local note=""
    case $tool in
    ornivex*)
        note=$(grep -o "in [0-9]* pieces\|over one connection[^)]*" "$work/stderr" | head -1 || true)
        case $tool in *"split 16"*) [ "$note" = "in 16 pieces" ] || verdict="$verdict; note: '${note:-none}'" ;; esac
        case $tool in *--checksums) grep -q "verified (sha256)" "$work/stderr" || verdict="$verdict; not verified" ;; esac
        ;;
    esac
    # Requests and connections nginx saw for this run.
    local reqs conns
    reqs=$(tail -n +"$((logged + 1))" "$work/nginx/logs/access.log" | wc -l)
    conns=$(tail -n +"$((logged + 1))" "$work/nginx/logs/access.log" | cut -d' ' -f1 | sort -u | wc -l)
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$place" "$tool" "$wall" "$reqs" "$conns" "$load" "${note:--}" \
        "$verdict" | tee -a "$results"
    [ "$verdict" = ok ] || tail -n 5 "$work/stderr" >&2
    rm -rf "$out"
}

SPLIT16="ornivex --split 16 --per-host 16"
SPLIT1="ornivex --split 1"
ARIA="aria2c -x16 -s16"
ARIA_K="aria2c -x16 -s16 -k1M"
SUMS="ornivex --split 16 --per-host 16 --checksums"
echo "$size_mib MiB at $rate a connection; $runs runs each; machine: $(nproc) logical processors"
printf 'place\tdownloader\twall s\trequests\tconnections\tload (1 min)\tnote\tcheck\n'
for rtt in 0 "${rtts[@]}"; do
    base="http://127.0.0.1:$port"
    place=loopback
    if [ "$rtt" != 0 ]; then
        pport=$(free_port)
        python3 "$here/rtt_proxy.py" --rtt-ms "$rtt" --listen "$pport" --upstream "127.0.0.1:$port" >/dev/null &
        pids+=($!)
        wait_port "$pport"
        base="http://127.0.0.1:$pport"
        place="$rtt ms"
    fi
    echo "$base/big.bin" >"$work/list.txt"
    echo "$base/single.bin" >"$work/list-single.txt"
    [ "$single_mib" != "$size_mib" ] || cp "$work/list.txt" "$work/list-single.txt"
    single_file=big.bin
    [ "$single_mib" = "$size_mib" ] || single_file=single.bin
    for i in $(seq "$runs"); do
        # The order turns every run, so no downloader always goes first.
        order=("$SPLIT16" "$ARIA" "$ARIA_K")
        [ "$checksums" != 1 ] || order+=("$SUMS")
        turn=$(((i - 1) % ${#order[@]}))
        order=("${order[@]:$turn}" "${order[@]:0:$turn}")
        for tool in "${order[@]}"; do
            case $tool in
            "$SPLIT16")
                run "$place" "$tool" big.bin "$want" "$ornivex" --download "$work/list.txt" --folder "$work/out" \
                    --split 16 --per-host 16 ;;
            "$SUMS")
                run "$place" "$tool" big.bin "$want" "$ornivex" --download "$work/list.txt" --folder "$work/out" \
                    --split 16 --per-host 16 --checksums "$work/SHA256SUMS" ;;
            "$ARIA")
                run "$place" "$tool" big.bin "$want" aria2c -q -x16 -s16 -d "$work/out" -i "$work/list.txt" ;;
            "$ARIA_K")
                run "$place" "$tool" big.bin "$want" aria2c -q -x16 -s16 -k1M -d "$work/out" -i "$work/list.txt" ;;
            esac
        done
    done
    if [ "$single" = 1 ]; then
        run "$place" "$SPLIT1 ($single_mib MiB)" "$single_file" "$want_single" "$ornivex" --download \
            "$work/list-single.txt" --folder "$work/out" --split 1
    fi
    if [ "$rtt" != 0 ]; then
        kill "${pids[-1]}" 2>/dev/null || true
    fi
done

echo
echo "Medians (wall s; all runs checked: SHA-256, nothing else left in the folder, the note):"
python3 - "$results" <<'PY'
import statistics, sys
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1]) if l.strip()]
groups = {}
for place, tool, wall, reqs, conns, load, note, verdict in rows:
    groups.setdefault((place, tool), []).append((float(wall), reqs, conns, float(load), note, verdict))
aria = {p: statistics.median(w for w, *_ in v) for (p, t), v in groups.items() if t == "aria2c -x16 -s16"}
print("| place | downloader | runs | wall s (median) | min to max | connections | load (1 min) | / aria2c -x16 -s16 | checks |")
print("|---|---|---:|---:|---:|---:|---:|---:|---|")
for (place, tool), v in groups.items():
    walls = [w for w, *_ in v]
    m = statistics.median(walls)
    conns = "/".join(sorted({c for _, _, c, *_ in v}))
    loads = [l for *_, l, _, _ in v]
    bad = [x for *_, x in v if x != "ok"]
    ratio = f"{m / aria[place]:.2f}" if place in aria and "--split 1 " not in tool + " " else ""
    print(f"| {place} | {tool} | {len(v)} | {m:.2f} | {min(walls):.2f} to {max(walls):.2f} | {conns} | "
          f"{min(loads):.2f} to {max(loads):.2f} | {ratio} | {'all ok' if not bad else '; '.join(bad)} |")
PY
