#!/bin/bash
# End-to-end check of VeltoStatus in a real X tray: a virtual X server
# (Xvfb), the tray host trayer, the simulated adaptor velto-simd, and
# VeltoStatus started before the tray exists (as at login). Passes when the
# tray shows the signal icon, the menu opens on a click, and VeltoStatus
# quits once the card is unplugged. Leaves screenshots of the tray and of
# the open menu.
#
#   scripts/e2e-tray.sh [--build DIR] [--out DIR]
#
#   --build DIR  build tree (status/VeltoStatus, sim/velto-simd, ...),
#                default ./build; or an install prefix (bin/VeltoStatus ...)
#   --out DIR    where tray.png and tray-menu.png go, default DIR/e2e-tray
#
# Needs xvfb, trayer, xdotool, imagemagick and x11-utils. Unattended and
# bounded: every wait has a deadline, and the whole run is killed after
# E2E_TIMEOUT seconds (default 90). Exit status 0 on success.
set -euo pipefail

name=e2e-tray
build=build
out=
args=("$@")
while [ $# -gt 0 ]; do
    case $1 in
        --build) build=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        -h|--help) sed -n '2,18p' "$0"; exit 0 ;;
        *) echo "$name: unknown argument $1" >&2; exit 2 ;;
    esac
done
build=$(cd "$build" && pwd)
out=${out:-$build/e2e-tray}
mkdir -p "$out"
out=$(cd "$out" && pwd)
screen=320x240

source "$(dirname "$0")/e2e-tray-lib.sh"

status_app=$(find_program status/VeltoStatus)
simd=$(find_program sim/velto-simd)
simctl=$(find_program sim/velto-simctl)
scenario=$source_dir/sim/scenarios/demo.json
[ -f "$scenario" ] || scenario=$build/share/velto/scenarios/demo.json
need_tools Xvfb trayer xdotool import convert xwininfo

start_xvfb
# The simulated adaptor; VeltoStatus joins "Harbour" from a private home
# folder's preferred networks file.
start_sim "$scenario" "$source_dir/tests/status/fixtures/harbour.veltoPrefs"

# No session bus: the icon must go to the X tray, not to a desktop's
# StatusNotifier host elsewhere.
step "VeltoStatus before any tray"
env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb LC_ALL=C \
    "$status_app" >"$work/status.log" 2>&1 &
status_pid=$!
pids+=($status_pid)
wait_for 10 "the wait-for-tray log line" grep -q "No system tray yet; waiting for one" "$work/status.log"

step "trayer"
start_trayer
wait_for 20 "the signal icon in the tray" tray_shows_icon
grep -q "System tray available" "$work/status.log" || fail "no log line about the tray appearing"
kill -0 $status_pid || fail "VeltoStatus is not running"
import -display "$DISPLAY" -window root -crop 160x32+0+0 +repage "$out/tray.png"
step "tray screenshot $out/tray.png"

# Click the icon: the menu opens.
click_icon
# Below the tray strip the screen is plain black until the menu is drawn.
menu_open() {
    import -display "$DISPLAY" -window root "$work/screen.png" 2>/dev/null &&
        [ "$(convert "$work/screen.png" -crop 320x208+0+32 +repage -format '%[fx:maxima>0.5?1:0]' info:)" = 1 ]
}
wait_for 10 "the menu" menu_open
import -display "$DISPLAY" -window root "$out/tray-menu.png"
step "menu screenshot $out/tray-menu.png"
xdotool key Escape

step "unplugging the card"
"$simctl" unplug
wait_for 5 "VeltoStatus to quit" bash -c "! kill -0 $status_pid"
# 3: it quit because the card went (the launcher starts a new one once the card is back).
status=0
wait $status_pid || status=$?
[ "$status" -eq 3 ] || fail "VeltoStatus ended with status $status"
step "passed"
