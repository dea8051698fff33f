#!/usr/bin/env bash
# Runs the main job from an installed prefix: the simulated adaptor with the
# demo scenario, and the adaptor's state shown through the library every
# second. Ctrl-C stops everything. With VELTO_DEMO_SECONDS=N it stops by
# itself after N seconds.
set -euo pipefail
prefix=${1:?usage: run-demo.sh PREFIX}
registry=$(mktemp -d /tmp/velto-demo-XXXXXX)
export VELTO_REGISTRY=$registry
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$registry"
}
trap cleanup EXIT INT TERM

"$prefix/bin/velto-simd" --scenario "$prefix/share/velto/scenarios/demo.json" &
pids+=($!)
for _ in $(seq 50); do
  "$prefix/bin/velto-simctl" state >/dev/null 2>&1 && break
  sleep 0.1
done
# Join the demo's open network so there is a link to show.
"$prefix/bin/velto-info" --join Harbour
echo "velto-simd is serving the demo adaptor in $registry"
echo "Try in another shell: VELTO_REGISTRY=$registry $prefix/bin/velto-simctl unplug"
"$prefix/bin/velto-info" --watch &
pids+=($!)
if [ -n "${VELTO_DEMO_SECONDS:-}" ]; then
  sleep "$VELTO_DEMO_SECONDS"
else
  wait "${pids[-1]}"
fi
