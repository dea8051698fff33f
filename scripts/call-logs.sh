#!/usr/bin/env bash
# Records the driver calls of the pane's and VeltoStatus's test scenarios, or
# compares two recordings: a restructuring must leave them as they were.
#
#   scripts/call-logs.sh record DIR [BUILD]   run the tests (default build dir: build)
#   scripts/call-logs.sh compare OLD NEW      name the scenarios whose calls differ
#                                             (or that are missing from NEW)
#
# A few scenarios poll on a timer and may differ from run to run by a
# presence probe (method 43); record twice to see which.
#
# The tests run one at a time in their declared order; a program registered
# case by case runs a process per case, and the fixture numbers the files in
# the dump folder across those processes as one run of the program would.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
record)
  dir=$(realpath -m "$2")
  build=${3:-build}
  mkdir -p "$dir"
  rm -f "$dir"/*.calls
  (cd "$build" && VELTO_CALL_DUMP_DIR="$dir" ctest -R '^(pane_|status_controller_test|status_networks_test)' -j1 --output-on-failure >/dev/null)
  echo "recorded $(ls "$dir" | wc -l) scenarios in $dir"
  ;;
compare)
  old=$2 new=$3 differ=0
  while read -r name; do
    if [[ ! -e "$old/$name" ]]; then
      echo "new: ${name%.calls}"  # a test added since; nothing to compare
    elif ! cmp -s "$old/$name" "$new/$name"; then
      echo "differs: ${name%.calls}"
      differ=1
    fi
  done < <(for f in "$old"/*.calls "$new"/*.calls; do basename "$f"; done | sort -u)
  exit "$differ"
  ;;
*)
  sed -n '2,13p' "$0" >&2
  exit 2
  ;;
esac
