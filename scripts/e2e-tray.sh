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

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
build=build
out=
while [ $# -gt 0 ]; do
    case $1 in
        --build) build=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        -h|--help) sed -n '2,18p' "$0"; exit 0 ;;
        *) echo "e2e-tray.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
build=$(cd "$build" && pwd)
out=${out:-$build/e2e-tray}
mkdir -p "$out"
out=$(cd "$out" && pwd)

# Watchdog: the whole run is bounded.
if [ -z "${E2E_WATCHED:-}" ]; then
    export E2E_WATCHED=1
    exec timeout --kill-after=5 "${E2E_TIMEOUT:-90}" "$0" --build "$build" --out "$out"
fi

find_program() {
    for candidate in "$build/$1" "$build/bin/$(basename "$1")"; do
        [ -x "$candidate" ] && { echo "$candidate"; return; }
    done
    echo "e2e-tray.sh: $(basename "$1") not found under $build" >&2
    exit 2
}
status_app=$(find_program status/VeltoStatus)
simd=$(find_program sim/velto-simd)
simctl=$(find_program sim/velto-simctl)
scenario=$source_dir/sim/scenarios/demo.json
[ -f "$scenario" ] || scenario=$build/share/velto/scenarios/demo.json
prefs=$source_dir/tests/status/fixtures/harbour.veltoPrefs
for tool in Xvfb trayer xdotool import convert xwininfo; do
    command -v $tool >/dev/null || { echo "e2e-tray.sh: $tool is missing (scripts/install-deps.sh)" >&2; exit 2; }
done

work=$(mktemp -d /tmp/velto-e2e-XXXXXX)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

step() { echo "e2e-tray: $*"; }
fail() {
    echo "e2e-tray: FAILED: $*" >&2
    for log in "$work"/*.log; do echo "--- $(basename "$log")" >&2; tail -n 20 "$log" >&2; done
    exit 1
}
# wait_for SECONDS DESCRIPTION COMMAND...: polls every 0.2 s.
wait_for() {
    local seconds=$1 what=$2; shift 2
    local deadline=$(( $(date +%s) + seconds ))
    until "$@" >/dev/null 2>&1; do
        [ "$(date +%s)" -lt "$deadline" ] || fail "timed out waiting for $what"
        sleep 0.2
    done
}

# The X server picks a free display itself and writes its number when ready.
Xvfb -displayfd 3 -screen 0 320x240x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for 10 "the X server" grep -q '[0-9]' "$work/display"
export DISPLAY=:$(tr -dc '0-9' <"$work/display")
wait_for 10 "the X server to answer" xwininfo -root
step "Xvfb on $DISPLAY"

# The simulated adaptor, on a private registry; VeltoStatus joins "Harbour"
# from a private home folder's preferred networks file.
export VELTO_REGISTRY=$work/registry HOME=$work/home
mkdir -p "$HOME"
mkdir -m 700 "$VELTO_REGISTRY"  # the suite uses only a private folder
cp "$prefs" "$HOME/.veltoPrefs"
"$simd" --registry "$VELTO_REGISTRY" --scenario "$scenario" >"$work/simd.log" 2>&1 &
pids+=($!)
wait_for 10 "velto-simd" "$simctl" ping

# No session bus: the icon must go to the X tray, not to a desktop's
# StatusNotifier host elsewhere.
step "VeltoStatus before any tray"
env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb LC_ALL=C \
    "$status_app" >"$work/status.log" 2>&1 &
status_pid=$!
pids+=($status_pid)
wait_for 10 "the wait-for-tray log line" grep -q "No system tray yet; waiting for one" "$work/status.log"

step "trayer"
trayer --edge top --align left --widthtype request --height 32 --SetDockType true \
       --transparent false --tint 0xf0f0f0 --expand true >"$work/trayer.log" 2>&1 &
pids+=($!)

# The icon is in the tray when the strip holds the blue of the signal bars
# (the demo network is in range, so at least one bar is lit).
tray_shows_icon() {
    import -display "$DISPLAY" -window root -crop 320x32+0+0 "$work/strip.png" 2>/dev/null &&
        [ "$(convert "$work/strip.png" -fill black +opaque '#2f8ae0' -fill white -opaque '#2f8ae0' \
                -format '%[fx:mean>0?1:0]' info:)" = 1 ]
}
wait_for 20 "the signal icon in the tray" tray_shows_icon
grep -q "System tray available" "$work/status.log" || fail "no log line about the tray appearing"
kill -0 $status_pid || fail "VeltoStatus is not running"
import -display "$DISPLAY" -window root -crop 160x32+0+0 +repage "$out/tray.png"
step "tray screenshot $out/tray.png"

# Click the icon: the menu opens. The icon's position comes from its blue
# pixels.
read -r x y < <(convert "$work/strip.png" -fill black +opaque '#2f8ae0' -fill white -opaque '#2f8ae0' \
                  -trim -format '%[fx:page.x+w/2] %[fx:page.y+h/2]' info: | awk '{printf "%d %d\n", $1, $2}')
xdotool mousemove "$x" "$y" click 1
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
