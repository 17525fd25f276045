#!/usr/bin/env bash
# The loopback benchmark in one command: installs nginx, wget, curl, aria2 and openssl when missing,
# builds ornivex-bench (Release) in build-bench, and runs bench/benchmark.py, which serves the data
# sets from nginx on 127.0.0.1 and writes its tables into bench/README.md.
#   bench/run-bench.sh            the full table (about 12 minutes on 2 logical processors)
#   bench/run-bench.sh --quick    fewer runs, tables printed only
#   bench/run-bench.sh --rtt-ms 40,150   the round-trip sets through bench/rtt_proxy.py at 40 and
#                                        150 ms (15 to 20 minutes; add --quick for one run of each)
#   bench/run-bench.sh --remember-only   only the runs that remember (--skip-unchanged, --continue),
#                                        which both modes above end with; about a minute on loopback,
#                                        4 minutes with --rtt-ms 40,150 (--no-remember leaves them out)
# Further options: bench/benchmark.py --help.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
need=()
for p in nginx wget curl aria2 openssl python3 time; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if ((${#need[@]})); then
    echo "Installing: ${need[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
# The build needs the project's own packages too.
"$root/deps.sh"

build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target ornivex-bench >/dev/null

export PATH="$PATH:/usr/sbin"
exec timeout --signal=INT --kill-after=60 45m python3 -u "$here/benchmark.py" --bin "$build/bench/engine/ornivex-bench" "$@"
