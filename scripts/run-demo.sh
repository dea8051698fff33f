#!/usr/bin/env bash
# Runs the suite's main job from an installed prefix on the simulated adaptor:
# velto-simd with the demo scenario, the launcher veltoStatD (which starts the
# tray application VeltoStatus once the card is present) and the preferences
# host velto-prefs with the "Velto Adaptor" pane.
#
#   run-demo.sh PREFIX
#
# With a display ($DISPLAY) the programs open there. Without one, they run on
# a virtual X server (Xvfb) with a tray host (trayer), and screenshots are
# written to $VELTO_DEMO_SHOTS (default ./demo-screenshots) after start-up and
# then every 30 seconds. Ctrl-C stops everything; VELTO_DEMO_SECONDS=N stops
# after N seconds. The demo uses a private registry folder, so it never
# disturbs a simulator that is already running.
set -euo pipefail
prefix=$(cd "${1:?usage: run-demo.sh PREFIX}" && pwd)
shots=${VELTO_DEMO_SHOTS:-$PWD/demo-screenshots}
registry=$(mktemp -d /tmp/velto-demo-XXXXXX)
export VELTO_REGISTRY=$registry
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$registry"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

say() { echo "velto demo: $*"; }

headless=
if [ -z "${DISPLAY:-}" ]; then
  headless=1
  for n in $(seq 90 120); do [ -e "/tmp/.X11-unix/X$n" ] || break; done
  export DISPLAY=:$n
  Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  trayer --edge top --align right --widthtype request --height 28 --transparent false --tint 0x2e3440 \
    >/dev/null 2>&1 &
  pids+=($!)
  say "no display: running on Xvfb $DISPLAY, screenshots go to $shots"
fi

"$prefix/bin/velto-simd" --scenario "$prefix/share/velto/scenarios/demo.json" &
pids+=($!)
for _ in $(seq 50); do "$prefix/bin/velto-simctl" state >/dev/null 2>&1 && break; sleep 0.1; done
say "velto-simd serves the demo adaptor (registry $registry)"

"$prefix/bin/veltoStatD" --foreground "$prefix/bin/VeltoStatus" &
pids+=($!)
say "veltoStatD started: VeltoStatus appears in the tray once the card is seen"

"$prefix/bin/velto-prefs" "$prefix/lib/velto/PreferencePanes/Velto Adaptor.prefPane" &
prefs=$!
pids+=($prefs)
say "velto-prefs shows the Velto Adaptor pane"
say "try: VELTO_REGISTRY=$registry $prefix/bin/velto-simctl unplug   (and plug)"
say "or:  VELTO_REGISTRY=$registry $prefix/bin/veltoctl status   (scan, networks list, watch, --help)"

shot() {
  mkdir -p "$shots"
  local file
  file="$shots/demo-$(date +%H%M%S).png"
  import -window root "$file" 2>/dev/null && say "screenshot $file"
}

start=$(date +%s)
next_shot=$((start + 6))
while kill -0 "$prefs" 2>/dev/null; do
  now=$(date +%s)
  if [ -n "$headless" ] && [ "$now" -ge "$next_shot" ]; then
    shot
    next_shot=$((now + 30))
  fi
  if [ -n "${VELTO_DEMO_SECONDS:-}" ] && [ $((now - start)) -ge "$VELTO_DEMO_SECONDS" ]; then
    break
  fi
  sleep 1
done
say "done"
