#!/usr/bin/env bash
# Builds the package's programs (test.sh builds the tests) and starts menu
# in the work folder work/, seeded with the example problems and help.dat.
# SURGE_JOBS=N builds N at a time (default: every core), as test.sh does.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
jobs=${SURGE_JOBS:-$(nproc)}
cmake --build build --parallel "$jobs" --target programs
exec scripts/start-menu build/bin data work
