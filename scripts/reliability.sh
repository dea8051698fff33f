#!/bin/bash
# Reliability run: the ctest label "reliability" (process-level churn, dead
# and hung driver, load, bad input) in the build tree, then, with an ASan
# build, the same label there and every fuzz target at once for a bounded
# time. Prints the figures the tests report.
#
#   scripts/reliability.sh [--build DIR] [--asan-build DIR] [--full] [--fuzz-seconds N]
#
#   --build DIR        gcc build tree (default ./build)
#   --asan-build DIR   sanitizer build (-DVELTO_SANITIZE=ON -DVELTO_FUZZ=ON); skipped when absent
#   --full             the full hot-plug churn (200 cycles, about ten minutes)
#   --fuzz-seconds N   how long the fuzz targets run together (default 60)
#
# Exit status 0 when everything passed.
set -uo pipefail

build=build
asan=
full=0
fuzz_seconds=60
while [ $# -gt 0 ]; do
    case $1 in
        --build) build=$2; shift 2 ;;
        --asan-build) asan=$2; shift 2 ;;
        --full) full=1; shift ;;
        --fuzz-seconds) fuzz_seconds=$2; shift 2 ;;
        -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
        *) echo "reliability.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
[ "$full" = 1 ] && export VELTO_CHURN_CYCLES=200

status=0
summary=$(mktemp /tmp/velto-reliability-XXXXXX)
trap 'rm -f "$summary"' EXIT

run_label() {
    local dir=$1 name=$2
    echo "== reliability label in $dir"
    local timeout=600
    [ "$full" = 1 ] && timeout=1500
    if ! (cd "$dir" && ctest -L reliability --output-on-failure --timeout "$timeout" -V) >"$summary.$name" 2>&1; then
        status=1
        tail -n 60 "$summary.$name"
    fi
    grep -hE '^[0-9]+: (churn|dead driver|hung driver|load):' "$summary.$name" | sed "s/^[0-9]*: /$name /" >>"$summary"
    grep -E 'tests passed|tests failed' "$summary.$name"
    rm -f "$summary.$name"
}

run_fuzzers() {
    local dir=$1
    mapfile -t fuzzers < <(cd "$dir" && ctest -N -L fuzz | sed -n 's/^ *Test *#[0-9]*: //p')
    if [ ${#fuzzers[@]} -eq 0 ]; then
        echo "reliability.sh: no fuzz targets in $dir (configure with -DVELTO_FUZZ=ON)" >&2
        return
    fi
    echo "== ${#fuzzers[@]} fuzz targets together for ${fuzz_seconds} s"
    local pids=() name bin failed=0
    local work
    work=$(mktemp -d /tmp/velto-fuzz-XXXXXX)
    for name in "${fuzzers[@]}"; do
        bin=$(find "$dir" -type f -executable -name "$name" | head -n 1)
        [ -n "$bin" ] || { echo "reliability.sh: $name not built" >&2; failed=1; continue; }
        mkdir -p "$work/$name"
        # Own corpus folder, so the targets do not write into the tree.
        (cd "$work/$name" && exec timeout --kill-after=10 $((fuzz_seconds + 60)) "$bin" \
            -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=1 "$work/$name" \
            >"$work/$name.log" 2>&1) &
        pids+=($!)
    done
    local i=0
    for name in "${fuzzers[@]}"; do
        [ $i -lt ${#pids[@]} ] || break
        if ! wait "${pids[$i]}"; then
            failed=1
            echo "fuzz: $name FAILED"; tail -n 30 "$work/$name.log"
        fi
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log" | tail -n 1)
        echo "fuzz $name: ${runs:-?} runs" >>"$summary"
        i=$((i + 1))
    done
    rm -rf "$work"
    [ $failed = 0 ] || status=1
}

run_label "$build" gcc
if [ -n "$asan" ]; then
    if [ -d "$asan" ]; then
        run_label "$asan" asan
        run_fuzzers "$asan"
    else
        echo "reliability.sh: no ASan build at $asan" >&2
        status=1
    fi
fi

echo "== figures"
cat "$summary"
[ $status = 0 ] && echo "reliability: all passed" || echo "reliability: FAILED"
exit $status
