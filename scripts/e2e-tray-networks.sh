#!/bin/bash
# End-to-end check of the networks in range in VeltoStatus's tray menu, in a
# real X tray (Xvfb and trayer) against the simulated adaptor with the demo
# scenario ("Harbour" open and preferred, "Lighthouse" WEP, "Deckchair" ad
# hoc), driven like a user: clicks on the tray icon and keys in the menu.
#
#   1. opening the menu scans: "Scanning..." first, then the three networks
#      strongest first, "Harbour" marked as joined (screenshot);
#   2. choosing "Deckchair" (open, not preferred) joins it and stores it;
#   3. choosing "Lighthouse" (WEP, no key known) opens velto-prefs on the
#      properties sheet for it; the key typed there joins it;
#   4. choosing "Harbour", then "Lighthouse" again, now preferred with its
#      key: the tray item sets that key and joins.
#
#   scripts/e2e-tray-networks.sh [--build DIR] [--out DIR] [--lang en|de]
#
#   --build DIR  build tree (default ./build) or an install prefix
#   --out DIR    where the screenshots go, default DIR/e2e-tray-networks
#   --lang       the language of VeltoStatus and the pane (default en); the
#                screenshots' names end in it
#
# Needs xvfb, trayer, xdotool, imagemagick and x11-utils. Bounded by
# E2E_TIMEOUT seconds (default 90). Exit status 0 on success.
set -euo pipefail

name=e2e-tray-networks
build=build
out=
lang=en
args=("$@")
while [ $# -gt 0 ]; do
    case $1 in
        --build) build=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        --lang) lang=$2; shift 2 ;;
        -h|--help) sed -n '2,25p' "$0"; exit 0 ;;
        *) echo "$name: unknown argument $1" >&2; exit 2 ;;
    esac
done
case $lang in
    en) locale=C ;;
    de) locale=de_DE.UTF-8 ;;
    *) echo "$name: --lang en or de" >&2; exit 2 ;;
esac
build=$(cd "$build" && pwd)
out=${out:-$build/e2e-tray-networks}
mkdir -p "$out"
out=$(cd "$out" && pwd)
screen=480x480

source "$(dirname "$0")/e2e-tray-lib.sh"

status_app=$(find_program status/VeltoStatus)
prefs_host=$(find_program prefhost/velto-prefs)
simd=$(find_program sim/velto-simd)
simctl=$(find_program sim/velto-simctl)
bundle="$build/prefpanes/Velto Adaptor.prefPane"
[ -d "$bundle" ] || bundle="$build/lib/velto/PreferencePanes/Velto Adaptor.prefPane"
scenario=$source_dir/sim/scenarios/demo.json
[ -f "$scenario" ] || scenario=$build/share/velto/scenarios/demo.json
need_tools Xvfb trayer xdotool import convert xwininfo od

hex() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }
# A driver call (method number, and text its input holds) since the last reset.
called() { "$simctl" calls | grep "\"method\": $1," | grep -q "$2"; }
count_calls() { "$simctl" calls | grep -c "\"method\": $1," || true; }
stored() { grep -aq "$1" "$HOME/.veltoPrefs"; }

# The open menu: the tallest visible window of VeltoStatus ("W H X Y").
menu_geometry() {
    local id best="" h max=0
    for id in $(xdotool search --onlyvisible --class VeltoStatus 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        h=$HEIGHT
        if [ "$h" -gt "$max" ]; then max=$h; best="$WIDTH $HEIGHT $X $Y"; fi
    done
    [ "$max" -gt 60 ] && echo "$best"
}
menu_taller_than() { local g; g=$(menu_geometry) && [ "$(echo "$g" | cut -d' ' -f2)" -gt "$1" ]; }
menu_closed() { ! menu_geometry; }
shoot_menu() {
    local w h x y
    read -r w h x y < <(menu_geometry)
    import -display "$DISPLAY" -window root -crop "$((w + x + 8))x$((h + y + 8))+0+0" +repage "$1"
    step "screenshot $1"
}
# Opens the menu and picks the network N places from its end (the list is
# the menu's last part) with the keyboard.
choose_from_end() {
    click_icon
    wait_for 10 "the menu" menu_geometry
    local i
    for i in $(seq "$1"); do xdotool key Up; sleep 0.1; done
    xdotool key Return
    wait_for 5 "the menu to close" menu_closed
}

start_xvfb
start_sim "$scenario" "$source_dir/tests/status/fixtures/harbour.veltoPrefs"

# No session bus: the icon goes to the X tray. The preferences host and the
# pane are the build's; the pane's scans are short.
step "VeltoStatus ($lang)"
env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb LC_ALL=$locale \
    VELTO_PREFS_HOST="$prefs_host" VELTO_PANE_BUNDLE="$bundle" VELTO_PANE_SCAN_MS=500 \
    "$status_app" >"$work/status.log" 2>&1 &
status_pid=$!
pids+=($status_pid)
start_trayer
wait_for 20 "the signal icon in the tray" tray_shows_icon
# Joined "Harbour" at the start, before the menu is first opened.
wait_for 10 "the join of Harbour" called 12 "$(hex Harbour)"
[ "$(count_calls 21)" -eq 0 ] || fail "a scan before the menu was opened"

step "1. open the menu: it scans"
click_icon
wait_for 10 "the menu" menu_geometry
wait_for 5 "the scan" called 21 ""
read -r _ scanning_height _ _ < <(menu_geometry)
shoot_menu "$out/tray-scanning-$lang.png"
# Three networks in place of "Scanning...": the menu grows by two items.
wait_for 15 "the scan's results in the menu" menu_taller_than $((scanning_height + 20))
sleep 0.3  # the menu is drawn after it grew
shoot_menu "$out/tray-networks-$lang.png"
xdotool key Escape
wait_for 5 "the menu to close" menu_closed

step "2. choose Deckchair (open): joined and stored"
"$simctl" reset-calls
choose_from_end 1
wait_for 10 "the join of Deckchair" called 12 "$(hex Deckchair)"
wait_for 5 "Deckchair in the preferred networks" stored Deckchair
[ "$(count_calls 21)" -eq 0 ] || fail "the menu scanned again within 30 s"

step "3. choose Lighthouse (WEP, no key): the properties sheet"
"$simctl" reset-calls
choose_from_end 2
prefs_windows() { [ "$(xdotool search --onlyvisible --class velto-prefs 2>/dev/null | wc -l)" -ge "$1" ]; }
wait_for 20 "velto-prefs with its sheet" prefs_windows 2
called 12 "$(hex Lighthouse)" && fail "Lighthouse joined without its key"
sleep 0.5  # the sheet is drawn
import -display "$DISPLAY" -window root "$out/prefs-sheet-$lang.png"
step "screenshot $out/prefs-sheet-$lang.png"
# The key field has the focus; Return moves to OK, and Return there presses it.
xdotool type --delay 30 0a1b2c3d4e
xdotool key Return
sleep 0.2
xdotool key Return
wait_for 10 "the pane's join of Lighthouse" called 12 "$(hex Lighthouse)"
called 23 0a1b2c3d4e || fail "the pane joined without the key typed"
wait_for 5 "Lighthouse in the preferred networks" stored Lighthouse
for id in $(xdotool search --class velto-prefs 2>/dev/null); do
    xdotool getwindowpid "$id" 2>/dev/null || true
done | sort -u | xargs -r kill
wait_for 10 "velto-prefs to close" bash -c "! xdotool search --onlyvisible --class velto-prefs"

step "4. choose Harbour, then Lighthouse with its stored key"
choose_from_end 3
wait_for 10 "the join of Harbour" called 12 "$(hex Harbour)"
"$simctl" reset-calls
choose_from_end 2
wait_for 10 "the join of Lighthouse" called 12 "$(hex Lighthouse)"
called 23 0a1b2c3d4e || fail "Lighthouse joined without its stored key"
"$simctl" state | grep -q '"decryptionGood": true' || fail "the key does not decrypt"
click_icon
wait_for 10 "the menu" menu_geometry
sleep 0.3
shoot_menu "$out/tray-joined-$lang.png"
xdotool key Escape

step "unplugging the card"
"$simctl" unplug
wait_for 5 "VeltoStatus to quit" bash -c "! kill -0 $status_pid"
status=0
wait $status_pid || status=$?
[ "$status" -eq 3 ] || fail "VeltoStatus ended with status $status"
step "passed"
