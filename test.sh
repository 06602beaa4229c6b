#!/usr/bin/env bash
# Builds the package and runs every test.  SURGE_SANITIZE=1 builds into
# build-asan with AddressSanitizer and UndefinedBehaviorSanitizer;
# SURGE_JOBS=N builds and tests N at a time (default: every core).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
dir=build
flags=()
if [ "${SURGE_SANITIZE:-0}" = 1 ]; then
  dir=build-asan
  flags=(-DSURGE_SANITIZE=ON -DSURGE_BENCHMARKS=OFF)
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" >/dev/null
jobs=${SURGE_JOBS:-$(nproc)}
cmake --build "$dir" --parallel "$jobs"
ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" --timeout 600
