#!/usr/bin/env bash
# The preferences host with the adaptor pane on a Wayland compositor: a
# headless weston of its own (private runtime folder, own socket), the
# simulated adaptor, and velto-prefs on Qt's wayland platform. Passes when
# the window is a Wayland toplevel of the suite's application id that put a
# buffer on screen, the pane attached and showed the adaptor's status, kept
# polling the driver and the compositor shows the window in a screenshot.
#
#   wayland_smoke_test.sh VELTO_PREFS VELTO_SIMD VELTO_SIMCTL PANE_BUNDLE SOURCE_DIR [SCREENSHOT_DIR]
set -euo pipefail
prefs=${1:?usage: wayland_smoke_test.sh VELTO_PREFS VELTO_SIMD VELTO_SIMCTL PANE_BUNDLE SOURCE_DIR [SCREENSHOT_DIR]}
simd=${2:?} simctl=${3:?} bundle=${4:?} src=${5:?} shots=${6:-}
# shellcheck source=../support/require.sh
. "$src/tests/support/require.sh"
velto_require weston weston
velto_require weston-screenshooter weston
velto_require compare imagemagick
qt_plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
[ -e "$qt_plugins/platforms/libqwayland-generic.so" ] || velto_missing "Qt's wayland platform (Debian package qt6-wayland)"

work=$(mktemp -d /tmp/velto-wayland-XXXXXX)
weston_pid='' simd_pid='' prefs_pid=''
cleanup() {
  for p in "$prefs_pid" "$simd_pid" "$weston_pid"; do [ -n "$p" ] && kill "$p" 2>/dev/null; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/lib.sh"

# The compositor's folder must be the user's own and closed to others.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
export WAYLAND_DISPLAY=velto-wayland-$$
unset DISPLAY
# The pixman renderer, so that screenshots have pixels; --debug offers the
# screenshot protocol to weston-screenshooter.
weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 --socket="$WAYLAND_DISPLAY" \
  --no-config --idle-time=0 --debug --log="$work/weston.log" >/dev/null 2>&1 &
weston_pid=$!
wait_for 20 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || die "weston did not start"

screenshot() {  # screenshot NAME: the output as NAME.png in the work folder
  local before after
  before=$(ls "$work"/wayland-screenshot-*.png 2>/dev/null || true)
  (cd "$work" && weston-screenshooter) >>"$work/screenshooter.log" 2>&1 || die "weston-screenshooter failed"
  after=$(ls "$work"/wayland-screenshot-*.png)
  after=$(comm -13 <(echo "$before") <(echo "$after"))
  [ -n "$after" ] || die "no screenshot written"
  mv "$after" "$work/$1.png"
}
export VELTO_REGISTRY="$work/registry"
# The driver package's version as installed beside the simulator.
export VELTO_DRIVER_INFO="$src/sim/Velto2.kext/Contents/Info.plist"
mkdir -m 0700 "$VELTO_REGISTRY"
"$simd" --scenario "$src/sim/scenarios/demo.json" >"$work/simd.log" 2>&1 &
simd_pid=$!
wait_for 10 "$simctl" ping >/dev/null 2>&1 || die "velto-simd did not start"

QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$prefs" --report-first-status "$bundle" >"$work/prefs.log" 2>"$work/wayland.log" &
prefs_pid=$!
wait_for 30 grep -q 'first status shown after' "$work/prefs.log" || die "the pane showed no status"
grep 'first status shown after' "$work/prefs.log"

# The window is an xdg toplevel of the suite's application id with a
# buffer on its surface (its first frame may come after the first status).
wait_for 10 grep -q 'xdg_toplevel@[0-9]*\.set_app_id("org.velto.Velto")' "$work/wayland.log" ||
  die "no toplevel with the application id org.velto.Velto"
wait_for 10 grep -q 'wl_surface@[0-9]*\.attach(wl_buffer@' "$work/wayland.log" || die "the window never attached a buffer"

# The pane read the status from the driver, and keeps reading it.
link_quality=$(sed -n 's/.*kVeltoMethodGetLinkQuality = \([0-9]*\).*/\1/p' "$src/driver/include/velto/veltoMethods.h")
[ -n "$link_quality" ] || die "no link quality method in veltoMethods.h"
reads() { "$simctl" calls | grep -c "\"method\": $link_quality[,}]" || true; }
first=$(reads)
[ "$first" -gt 0 ] || die "the pane never read the link quality"
more_reads() { [ "$(reads)" -gt "$first" ]; }
wait_for 15 more_reads || die "the pane stopped reading the status"
kill -0 "$prefs_pid" 2>/dev/null || die "velto-prefs ended"

screenshot pane
if [ -n "$shots" ]; then
  mkdir -p "$shots"
  cp "$work/pane.png" "$shots/pane-wayland.png"
fi

# SIGTERM closes the window as the user would: status 0.
kill "$prefs_pid"
status=0
wait "$prefs_pid" || status=$?
prefs_pid=''
[ "$status" -eq 0 ] || die "velto-prefs ended with $status after SIGTERM"

# The compositor showed the window: below the shell's panel, the screen
# with the window differs from the screen without it. The shell fades a
# closed window out, so the screen without it may take a moment.
convert "$work/pane.png" -crop 1024x700+0+40 +repage "$work/pane-below-panel.png"
changed=0
for attempt in 1 2 3 4 5 6 7 8 9 10; do
  screenshot desktop
  convert "$work/desktop.png" -crop 1024x700+0+40 +repage "$work/desktop-below-panel.png"
  changed=$(compare -metric AE "$work/pane-below-panel.png" "$work/desktop-below-panel.png" null: 2>&1 || true)
  [ "${changed%% *}" -gt 20000 ] 2>/dev/null && break
  sleep 0.5
done
[ "${changed%% *}" -gt 20000 ] 2>/dev/null || die "the window was not on screen (${changed} pixels differ without it)"
echo "wayland smoke test passed"
