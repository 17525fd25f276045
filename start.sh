#!/usr/bin/env bash
# Builds Ornivex (installing what it needs) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DORNIVEX_BUILD_TESTS=OFF -DORNIVEX_BUILD_BENCH=OFF >/dev/null
cmake --build build --target ornivex
exec ./build/src/ornivex
