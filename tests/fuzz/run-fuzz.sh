#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, replays the seed corpus of each, then fuzzes each for a
# bounded time. New inputs go to a scratch folder; a crash leaves its input in build-fuzz/artifacts/
# (keep it in tests/fuzz/corpus/<target>/ with the fix).
#   tests/fuzz/run-fuzz.sh              replay, then 20 s per target (what CI runs)
#   tests/fuzz/run-fuzz.sh 600          replay, then 10 minutes per target
#   tests/fuzz/run-fuzz.sh 0            replay only
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
seconds=${1:-20}
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORNIVEX_FUZZ=ON \
    -DORNIVEX_BUILD_TESTS=OFF -DORNIVEX_BUILD_BENCH=OFF >/dev/null
targets=(outputname contentdecoder reply judge versionrecord settings links answer listfile ranges)
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"
mkdir -p "$build/artifacts"
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for t in "${targets[@]}"; do
    corpus="$root/tests/fuzz/corpus/$t"
    seeds=("$corpus")
    # The grabber's test pages are seeds for the link steps too.
    [ "$t" = links ] && seeds+=("$root/tests/grabber/fixtures")
    echo "=== fuzz_$t: replay $(ls "$corpus" | wc -l) inputs, then ${seconds} s"
    "$build/tests/fuzz/fuzz_$t" -runs=0 "${seeds[@]}" 2>&1 | tail -n 1
    if [ "$seconds" -gt 0 ]; then
        scratch=$(mktemp -d)
        "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
            -artifact_prefix="$build/artifacts/$t-" -print_final_stats=0 "$scratch" "${seeds[@]}" 2>&1 | tail -n 2
        rm -rf "$scratch"
    fi
done
