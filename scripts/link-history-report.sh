#!/usr/bin/env bash
# The link history's figures, in one run: the pane's CPU per minute and
# resident memory with the chart on screen and with it hidden (both at
# once, each against its own velto-simd), then a day of samples through the
# pane's history and chart.
#
#   scripts/link-history-report.sh [BUILD] [SECONDS]    (default: build, 60)
#   scripts/link-history-report.sh --shot FILE [BUILD]  the README's screenshot
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" == --shot ]]; then
  build=${3:-build}
  exec "$build/tests/prefpane/link_history_report" shot "$2"
fi
build=${1:-build}
seconds=${2:-60}
report="$build/tests/prefpane/link_history_report"
export LC_ALL=C QT_QPA_PLATFORM=offscreen
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$report" cost "$seconds" shown >"$out/shown" &
shown=$!
"$report" cost "$seconds" hidden >"$out/hidden" &
hidden=$!
wait "$shown" "$hidden"
printf 'chart\tCPU\tresident before\tafter %s s\tsamples\tdraws\n' "$seconds"
cat "$out/shown" "$out/hidden"
"$report" day
