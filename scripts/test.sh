#!/usr/bin/env bash
# Installs the dependencies, builds the suite twice (gcc; clang with
# AddressSanitizer, UndefinedBehaviorSanitizer and the fuzz targets) and runs
# every test in both builds; after the gcc tests, builds the Debian packages
# and checks them with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
# A test that needs something of the machine (root, a program from Debian)
# fails here instead of skipping.
export VELTO_REQUIRE_ALL=1

# The house style is checked first: it takes a second.
bash scripts/check-format.sh

cmake -S . -B build -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTO_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs" --timeout 300)

# The Debian packages, built once (a build of their own) and checked with
# lintian.
bash scripts/package.sh build-deb

CC=clang CXX=clang++ cmake -S . -B build-asan -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Debug \
  -DVELTO_SANITIZE=ON -DVELTO_FUZZ=ON -DVELTO_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j "$jobs" --timeout 600)
