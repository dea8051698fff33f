#!/usr/bin/env bash
# Prints the longest event-loop block of VeltoStatus and the pane under a
# normal, a slow (450 ms per read), a stopped and a busy driver, and
# VeltoStatus's idle memory and CPU beside another build's, in one run.
#
#   scripts/responsiveness-report.sh [BUILD] [OTHER_BUILD]
#
# BUILD defaults to build; OTHER_BUILD, when given, is a build tree of
# another commit whose VeltoStatus is measured the same way beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target responsiveness_report VeltoStatus velto-simd velto-simctl >/dev/null
args=()
if [ -n "${2:-}" ]; then
  args+=(--baseline-status "$(realpath "$2")/status/VeltoStatus")
fi
report="$build/tests/reliability/responsiveness_report"
"$report" "${args[@]}" 2>/dev/null
if [ -n "${2:-}" ]; then
  echo
  echo "The same runs with the other build's VeltoStatus:"
  "$report" --status "$(realpath "$2")/status/VeltoStatus" --idle-seconds 1 2>/dev/null | sed -n '1,5p'
fi
