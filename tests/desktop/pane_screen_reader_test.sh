#!/usr/bin/env bash
# The adaptor pane as a screen reader user meets it: velto-prefs on a virtual
# X server of its own, with a private session bus and the accessibility bus
# (at-spi-bus-launcher, which starts at-spi2-registryd), against velto-simd
# with the demo scenario. pane_screen_reader_test.py reads the pane through
# AT-SPI and drives it twice, each time on a fresh card, home folder and
# pane: once through AT-SPI's interfaces alone, once with key events alone;
# each time the driver's call log must show the scan, the joins and the key.
#
#   pane_screen_reader_test.sh VELTO_PREFS VELTO_SIMD VELTO_SIMCTL PANE_BUNDLE SOURCE_DIR
set -euo pipefail
prefs=${1:?usage: pane_screen_reader_test.sh VELTO_PREFS VELTO_SIMD VELTO_SIMCTL PANE_BUNDLE SOURCE_DIR}
simd=${2:?} simctl=${3:?} bundle=${4:?} src=${5:?}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/require.sh
. "$src/tests/support/require.sh"
velto_require Xvfb xvfb
velto_require xdotool xdotool
velto_require dbus-daemon dbus-daemon
velto_require dbus-send dbus-bin
# Debian's python, where python3-pyatspi is installed (a python of its own
# on PATH would not have it).
python=/usr/bin/python3
launcher=
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [ -x "$candidate" ] && launcher=$candidate && break
done
[ -n "$launcher" ] || velto_missing "at-spi-bus-launcher (Debian package at-spi2-core)"
"$python" -c 'import pyatspi' 2>/dev/null || velto_missing "pyatspi for $python (Debian package python3-pyatspi)"

work=$(mktemp -d /tmp/velto-a11y-XXXXXX)
pids=()
simd_pid='' prefs_pid=''
cleanup() {
  local p
  for p in "$prefs_pid" "$simd_pid"; do [ -n "$p" ] && kill "$p" 2>/dev/null; done
  # The launcher takes the accessibility bus (and so the registry) down.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/lib.sh"

# The X server picks a free display and writes its number when ready.
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for 10 grep -q '[0-9]' "$work/display" || die "Xvfb did not start"
export DISPLAY=:$(tr -dc '0-9' <"$work/display")
unset WAYLAND_DISPLAY AT_SPI_BUS_ADDRESS

# A session bus of our own: the accessibility bus is found through it.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" >"$work/dbus.log" 2>&1 &
pids+=($!)
wait_for 10 grep -q . "$work/bus" || die "the session bus did not start"
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
"$launcher" --launch-immediately >"$work/at-spi-bus-launcher.log" 2>&1 &
pids+=($!)
# Asked only whether the launcher took its name: a call to it before then
# would have the bus start a second one.
a11y_bus_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q 'boolean true'
}
wait_for 10 a11y_bus_up || die "no accessibility bus"

export VELTO_DRIVER_INFO="$src/sim/Velto2.kext/Contents/Info.plist"
for drive in atspi keys; do
  # A fresh card, home folder and pane: no preferred network, no key known.
  export VELTO_REGISTRY="$work/$drive/registry" HOME="$work/$drive/home"
  export XDG_CONFIG_HOME="$HOME/.config"
  mkdir -p "$HOME"
  mkdir -m 0700 "$VELTO_REGISTRY"
  "$simd" --scenario "$src/sim/scenarios/demo.json" >"$work/simd-$drive.log" 2>&1 &
  simd_pid=$!
  wait_for 10 "$simctl" ping || die "velto-simd did not start"
  LC_ALL=C QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 VELTO_PANE_SCAN_MS=300 \
    "$prefs" "$bundle" >"$work/prefs-$drive.log" 2>&1 &
  prefs_pid=$!

  "$python" "$here/pane_screen_reader_test.py" --drive "$drive" --simctl "$simctl" 2>&1 | tee "$work/reader-$drive.log" ||
    true
  grep -q "passed ($drive)" "$work/reader-$drive.log" || die "the pane driven by $drive"
  kill -0 "$prefs_pid" 2>/dev/null || die "velto-prefs ended during the $drive run"

  # SIGTERM closes the window as the user would.
  kill "$prefs_pid"
  status=0
  wait "$prefs_pid" || status=$?
  prefs_pid=''
  [ "$status" -eq 0 ] || die "velto-prefs ended with $status after SIGTERM"
  kill "$simd_pid"
  wait "$simd_pid" || true
  simd_pid=''
done
echo "screen reader test passed"
