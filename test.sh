#!/usr/bin/env bash
# Builds and runs every test twice: a normal build with Ninja, then AddressSanitizer +
# UndefinedBehaviorSanitizer with CMake's default generator (Unix Makefiles), so that both keep working;
# then the engine's, the grabber's and the services' tests under ThreadSanitizer; then replays the
# fuzzers' seed inputs and fuzzes each target for a short while.
set -euo pipefail
cd "$(dirname "$0")"
./deps.sh
jobs=$(nproc)

pass() { # name, build dir, generator, extra cmake args...
    local name=$1 dir=$2 generator=$3
    shift 3
    echo "=== $name ==="
    # A folder configured with another generator cannot be reused.
    if [ -f "$dir/CMakeCache.txt" ] && ! grep -qx "CMAKE_GENERATOR:INTERNAL=$generator" "$dir/CMakeCache.txt"; then
        rm -rf "$dir"
    fi
    cmake -S . -B "$dir" -G "$generator" "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

format_check() {
    local bad
    bad=$(git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run 2>&1 | grep -c warning: || true)
    if [ "$bad" != 0 ]; then
        echo "clang-format: $bad places differ; run: git ls-files '*.cpp' '*.h' | xargs clang-format -i"
        return 1
    fi
}

if command -v clang-format >/dev/null && [ -d .git ]; then format_check; fi
pass "tests" build-test Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pass "tests under AddressSanitizer and UndefinedBehaviorSanitizer" build-asan "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=Debug \
    -DORNIVEX_SANITIZE=ON -DORNIVEX_BUILD_BENCH=OFF
echo "=== engine, grabber and services tests under ThreadSanitizer ==="
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORNIVEX_SANITIZE_THREAD=ON \
    -DORNIVEX_BUILD_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target engine_tests grabber_tests services_tests
for t in engine/engine_tests grabber/grabber_tests services/services_tests; do
    TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" ASAN_OPTIONS= ./build-tsan/tests/$t --gtest_brief=1
done
echo "=== fuzzers: seed inputs, then 20 s each ==="
tests/fuzz/run-fuzz.sh 20
