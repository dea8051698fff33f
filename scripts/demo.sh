#!/usr/bin/env bash
# Installs the dependencies, builds and installs the suite into ./build/stage,
# then runs the main job on the simulated adaptor.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
cmake --install build --prefix "$PWD/build/stage" >/dev/null
exec bash scripts/run-demo.sh "$PWD/build/stage"
