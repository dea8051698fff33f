#!/usr/bin/env bash
# The pane end to end on a virtual X server: screenshots of the pane and one
# real pointer drag in the preferred networks table (mouse down, a series of
# moves, mouse up, through xdotool).
#
#   scripts/e2e-pane.sh PATH/TO/e2e_pane_drag SCREENSHOT_DIR
#
# To refresh the screenshots kept in the documentation:
#   scripts/e2e-pane.sh build/tests/prefpane/e2e_pane_drag docs/screenshots
set -euo pipefail
program=${1:?usage: e2e-pane.sh E2E_PROGRAM SCREENSHOT_DIR}
shots=${2:?usage: e2e-pane.sh E2E_PROGRAM SCREENSHOT_DIR}
work=$(mktemp -d /tmp/velto-e2e-XXXXXX)
xvfb= app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A free display number.
display=
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=:$n; break; fi
done
[ -n "$display" ] || { echo "no free X display number"; exit 1; }
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

QT_QPA_PLATFORM=xcb "$program" "$shots" >"$work/out.log" 2>"$work/err.log" &
app=$!
line=
for _ in $(seq 300); do
  line=$(grep -m1 '^DRAG ' "$work/out.log" || true)
  [ -n "$line" ] && break
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$line" ]; then
  echo "the pane did not get ready for the drag"; cat "$work/out.log" "$work/err.log"; exit 1
fi
read -r _ x1 y1 x2 y2 <<<"$line"
xdotool mousemove "$x1" "$y1"
sleep 0.2
xdotool mousedown 1
# Small steps first (past the drag distance), then on to the target.
steps=12
for i in $(seq 1 $steps); do
  xdotool mousemove "$x1" $(( y1 + (y2 - y1) * i / steps ))
  sleep 0.05
done
xdotool mousemove "$x2" "$y2"
sleep 0.2
xdotool mouseup 1

status=0
wait "$app" || status=$?
app=
cat "$work/out.log"
[ "$status" -eq 0 ] && echo "end to end drag passed" || { cat "$work/err.log"; echo "end to end drag failed"; }
exit "$status"
