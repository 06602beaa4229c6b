#!/usr/bin/env bash
# Builds the package's programs (test.sh builds the tests) and starts menu
# in the work folder work/, seeded with the example problems and help.dat.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel --target programs
exec scripts/start-menu build/bin data work
