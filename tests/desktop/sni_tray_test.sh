#!/usr/bin/env bash
# VeltoStatus as a StatusNotifierItem in a real panel: Xvfb, a private session
# bus, xfconfd and xfce4-panel holding only its status tray plugin (which is
# the bus's StatusNotifierWatcher and host), all configured in a private
# folder; then velto-simd and VeltoStatus. Passes when the item registers with
# the watcher rather than embedding in the X tray; its icon name and tooltip
# follow the link; the menu it exports over com.canonical.dbusmenu holds the
# same lines as the X tray's menu, networks in range included; the panel's
# opening of the menu starts a scan; the radio command clicked over D-Bus
# reaches the driver; and Quit ends the program and the item.
#
# With --wayland, VeltoStatus runs on a headless weston (Qt's wayland
# platform) and starts before the panel, as a session may start it: it waits
# for a tray and registers once the panel's watcher is there (the panel
# itself stays on Xvfb; the item lives on the bus, whatever the display).
#
#   sni_tray_test.sh [--wayland] VELTO_STATUS VELTO_SIMD VELTO_SIMCTL VELTO_INFO ICON_DATA_DIR SOURCE_DIR [SCREENSHOT_DIR]
#
# ICON_DATA_DIR holds icons/hicolor with the suite's icons (the build's
# desktop folder), so that the theme names are found as when installed.
set -euo pipefail
wayland=0
if [ "${1:-}" = --wayland ]; then
  wayland=1
  shift
fi
usage='usage: sni_tray_test.sh [--wayland] VELTO_STATUS VELTO_SIMD VELTO_SIMCTL VELTO_INFO ICON_DATA_DIR SOURCE_DIR [SCREENSHOT_DIR]'
status_bin=${1:?$usage} simd=${2:?$usage} simctl=${3:?$usage} info=${4:?$usage} icon_data=${5:?$usage}
src=${6:?$usage} shots=${7:-}
icon_data=$(cd "$icon_data" && pwd)  # data folders are absolute
# shellcheck source=../support/require.sh
. "$src/tests/support/require.sh"
velto_require Xvfb xvfb
velto_require dbus-daemon dbus-daemon
velto_require xfce4-panel xfce4-panel
velto_require xdotool xdotool
velto_require import imagemagick
xfconfd=/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd
[ -x "$xfconfd" ] || velto_missing "xfconfd (Debian package xfconf)"
/usr/bin/python3 -c 'import dbus' 2>/dev/null || velto_missing "python3's dbus module (Debian package python3-dbus)"
if [ "$wayland" = 1 ]; then
  velto_require weston weston
  qt_plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
  [ -e "$qt_plugins/platforms/libqwayland-generic.so" ] || velto_missing "Qt's wayland platform (Debian package qt6-wayland)"
fi
probe() { /usr/bin/python3 "$src/tests/desktop/sni_probe.py" "$@"; }

work=$(mktemp -d /tmp/velto-sni-XXXXXX)
pids=()
status_pid=''
cleanup() {
  # The tray item first, the panel before its bus and display; one that
  # already ended is no reason to leave the others running.
  [ -z "$status_pid" ] || kill "$status_pid" 2>/dev/null || true
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# A test stopped from outside (ctest's timeout, Ctrl-C) cleans up too.
trap 'exit 1' TERM INT HUP PIPE
. "$(dirname "$0")/lib.sh"

# Nothing of the user's: home, settings, runtime folder and data are ours, and
# the bus starts no services of the machine (its configuration lists none).
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/data"
export XDG_DATA_DIRS="$icon_data:/usr/local/share:/usr/share"
export XDG_CURRENT_DESKTOP=XFCE NO_AT_BRIDGE=1 LC_ALL=C
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORMTHEME

Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for 20 test -s "$work/display" || die "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

cat >"$work/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
dbus-daemon --config-file="$work/bus.conf" --nofork --print-address=3 3>"$work/bus" >"$work/bus.log" 2>&1 &
pids+=($!)
wait_for 10 test -s "$work/bus" || die "dbus-daemon did not start"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS

# One panel along the top holding only the status tray.
channels="$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
mkdir -p "$channels"
cat >"$channels/xfce4-panel.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="length" type="uint" value="100"/>
      <property name="size" type="uint" value="28"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
EOF
start_panel() {
  "$xfconfd" >"$work/xfconfd.log" 2>&1 &
  pids+=($!)
  xfce4-panel --disable-wm-check >"$work/panel.log" 2>&1 &
  pids+=($!)
  wait_for 20 probe host 2>/dev/null || die "the panel offers no StatusNotifierWatcher with a host"
}

export VELTO_REGISTRY="$work/registry"
mkdir -m 0700 "$VELTO_REGISTRY"
# The demo's air and a network whose name holds a panel's mnemonic mark and
# Qt's: the menu must show it as it is.
/usr/bin/python3 - "$src/sim/scenarios/demo.json" "$work/scenario.json" <<'EOF'
import json, sys
scenario = json.load(open(sys.argv[1]))
scenario["networks"].append({"ssid": "Dock_5 & Co", "bssid": "00:40:96:0d:0c:05", "channel": 1, "rssi": -76,
                             "mode": "infrastructure", "beaconPeriod": 100, "atimWindow": 0,
                             "rates": "82848b9600000000"})
json.dump(scenario, open(sys.argv[2], "w"))
EOF
"$simd" --scenario "$work/scenario.json" >"$work/simd.log" 2>&1 &
pids+=($!)
wait_for 10 "$simctl" ping >/dev/null 2>&1 || die "velto-simd did not start"
"$info" --join Harbour >"$work/join.log" 2>&1 || die "velto-info could not join Harbour"

items() { probe items 2>/dev/null; }
registered() { [ -n "$(items)" ]; }
if [ "$wayland" = 0 ]; then
  start_panel
  QT_QPA_PLATFORM=xcb "$status_bin" >"$work/status.log" 2>&1 &
  status_pid=$!
else
  wayland_display=velto-sni-$$
  weston --backend=headless-backend.so --use-pixman --width=640 --height=480 --socket="$wayland_display" \
    --no-config --idle-time=0 --log="$work/weston.log" >/dev/null 2>&1 &
  pids+=($!)
  wait_for 20 test -S "$XDG_RUNTIME_DIR/$wayland_display" || die "weston did not start"
  WAYLAND_DISPLAY=$wayland_display QT_QPA_PLATFORM=wayland "$status_bin" >"$work/status.log" 2>&1 &
  status_pid=$!
  waiting() { grep -qs 'No system tray yet; waiting for one' "$work/status.log"; }
  wait_for 20 waiting || die "VeltoStatus did not say that it waits for a tray"
  # The panel comes once the status is read: the item made then shows it.
  link_quality=$(sed -n 's/.*kVeltoMethodGetLinkQuality = \([0-9]*\).*/\1/p' "$src/driver/include/velto/veltoMethods.h")
  polled() { "$simctl" calls | grep "\"method\": $link_quality[,}]" >/dev/null; }
  wait_for 15 polled || die "VeltoStatus did not read the link quality"
  start_panel
fi
wait_for 20 registered || die "VeltoStatus registered no item with the watcher"
[ "$(items | wc -l)" -eq 1 ] || die "more than one item: $(items)"
item=$(items)
# Both shown when a check fails.
icon_is() { [ "$(probe icon "$item")" = "$1" ]; }
tooltip_has() { probe tooltip "$item" | grep -F -- "$1" >/dev/null; }
# The first status (after VeltoStatus's start-up waits): Harbour at -48 dB.
wait_for 15 tooltip_has "|Network: Harbour|" || die "tooltip without the network: $(probe tooltip "$item")"

# The icon and tooltip follow the link: signal in dB, or the link lost.
while read -r change expected_icon expected_quality; do
  case "$change" in
    lost) "$simctl" set link-state 1 >/dev/null ;;
    *) "$simctl" set rssi "$change" >/dev/null ;;
  esac
  wait_for 10 icon_is "$expected_icon" || die "after $change: icon $(probe icon "$item"), not $expected_icon"
  wait_for 10 tooltip_has "|Link Quality: $expected_quality|" ||
    die "after $change: tooltip $(probe tooltip "$item")"
done <<'EOF'
-48 velto-signal-excellent Excellent
-55 velto-signal-good Good
-70 velto-signal-fair Fair
-90 velto-signal-poor Poor
-100 velto-signal-none None
-55 velto-signal-good Good
lost velto-signal-good-unassociated Good
EOF
"$simctl" set link-state auto >/dev/null
wait_for 10 icon_is velto-signal-good || die "the joined icon did not come back: $(probe icon "$item")"

# The panel opens the menu (a right click on the item, the first in the
# panel): it tells the item, whose scan reaches the driver, and the
# networks in range arrive in the exported menu while it is open.
scan_method=$(sed -n 's/.*kVeltoMethodStartScan = \([0-9]*\).*/\1/p' "$src/driver/include/velto/veltoMethods.h")
set_radio=$(sed -n 's/.*kVeltoMethodSetRadioState = \([0-9]*\).*/\1/p' "$src/driver/include/velto/veltoMethods.h")
[ -n "$scan_method" ] && [ -n "$set_radio" ] || die "method numbers not found in veltoMethods.h"
scanned() { "$simctl" calls | grep "\"method\": $scan_method[,}]" >/dev/null; }
"$simctl" reset-calls >/dev/null
xdotool mousemove 12 14 click 3
wait_for 10 scanned || die "opening the menu in the panel started no scan"

tab=$'\t'
expected="(off) Velto Wireless
---
(off) Network: Harbour
(off) Link Quality: Good
(off) Data Rate: 11.0 Mbps
---
(off) Radio: On
Turn Radio Off
---
Open Velto Preferences…
Quit
---
(off) Networks
[x] Harbour${tab}75%
Lighthouse${tab}48%
Dock_5 & Co${tab}40%
Deckchair${tab}28%"
labels_are() { [ "$(probe labels "$item")" = "$1" ]; }
wait_for 10 labels_are "$expected" || die "exported menu:
$(probe labels "$item")
expected:
$expected"
xdotool key Escape
if [ -n "$shots" ]; then
  # Opened again with the networks in it (the panel keeps the height a menu
  # opened with); a recent scan is not repeated.
  xdotool mousemove 12 14 click 3
  sleep 1
  mkdir -p "$shots"
  import -window root -crop 240x375+0+0 +repage "$shots/velto-status-sni-menu.png"
  xdotool key Escape
fi

# The radio command, clicked over D-Bus as a panel sends it, reaches the
# driver; the menu then offers the opposite command.
radio_calls() { "$simctl" calls | grep "\"method\": $set_radio[,}]" || true; }
radio_switched() { [ -n "$(radio_calls)" ]; }
! radio_switched || die "the radio was switched before the click"
probe click "$item" "Turn Radio Off" || die "no Turn Radio Off to click"
wait_for 10 radio_switched || die "the click did not reach the driver"
[ "$(radio_calls)" = "{\"method\": $set_radio, \"scalars\": [0], \"input\": \"\"}" ] ||
  die "the click sent: $(radio_calls)"
has_label() { probe labels "$item" | grep -xF -- "$1" >/dev/null; }
wait_for 10 has_label "Turn Radio On" || die "the menu did not change to Turn Radio On"
has_label "(off) Radio: Off" || die "the radio state line did not follow"

# Quit from the exported menu ends the program (status 0) and its item.
probe click "$item" "Quit" || die "no Quit to click"
unregistered() { ! registered; }
wait_for 10 unregistered || die "the item stayed registered after Quit"
status=0
wait "$status_pid" || status=$?
status_pid=''
[ "$status" -eq 0 ] || die "VeltoStatus ended with $status after Quit"
echo "sni tray test passed"
