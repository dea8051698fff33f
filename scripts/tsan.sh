#!/usr/bin/env bash
# A third build with ThreadSanitizer (clang), and the tests run in it: the
# front ends drive the adaptor from a thread of their own, and this is the
# check that nothing is shared unguarded. Not part of CI (slow, and Qt's own
# libraries are not instrumented).
#
#   scripts/tsan.sh [ctest arguments...]     e.g. scripts/tsan.sh -R 'status|pane'
set -euo pipefail
cd "$(dirname "$0")/.."
CC=clang CXX=clang++ cmake -S . -B build-tsan -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Debug -DVELTO_TSAN=ON \
  -DVELTO_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$(nproc)"
# Qt's event dispatcher and its atomics are not instrumented; reports whose
# every frame is inside Qt are suppressed by scripts/tsan.supp.
export TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp ${TSAN_OPTIONS:-}"
cd build-tsan
# Left out: tests whose program forks while it runs threads (QProcess), which
# the sanitizer's runtime in Debian 12 does not survive (a CHECK failure in
# the child, then a hang), and the install and end-to-end scripts.
ctest --output-on-failure -j "$(nproc)" --timeout 600 -LE 'fuzz|e2e' \
  -E 'newerInstanceTakesOver|configureStartsTheHost|veltoprefs_test|sim_fixture_test|install|pane_host_test' "$@"
