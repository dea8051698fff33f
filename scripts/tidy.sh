#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy at the root) over the project's sources with
# the compile commands of a build (default: build; the build must be done, so
# that moc and uic output exists).
#
#   scripts/tidy.sh [BUILD] [FILE_REGEX]     e.g. scripts/tidy.sh build 'model/|sim/'
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
filter=${2:-'^'"$PWD"'/(daemon|driver|model|platform|prefhost|prefpane|sim|status|tools|util)/'}
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "$filter"
