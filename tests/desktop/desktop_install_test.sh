#!/usr/bin/env bash
# What `cmake --install --prefix` puts on the desktop, checked with the tools
# desktops use: desktop-file-validate on the menu and autostart entries,
# GLib's launcher (gio launch) starting what they name, appstreamcli on the
# metainfo, the icons at their sizes, and man rendering every manual page
# without a warning. The prefix holds a space, so that the entries' quoting
# is put to the test as well.
#
#   desktop_install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=${1:?usage: desktop_install_test.sh BUILD_DIR SOURCE_DIR}
src=${2:?usage: desktop_install_test.sh BUILD_DIR SOURCE_DIR}
# shellcheck source=../support/require.sh
. "$src/tests/support/require.sh"
velto_require desktop-file-validate desktop-file-utils
velto_require appstreamcli appstream
velto_require gio libglib2.0-bin
velto_require man man-db

work=$(mktemp -d /tmp/velto-desktop-XXXXXX)
prefix="$work/pre fix"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  # What gio started is not our child: end it by its program's path.
  for p in $(programs_running "$prefix/bin/"); do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Process ids whose program lies under (or is) the path $1.
programs_running() {
  local exe
  for d in /proc/[0-9]*; do
    exe=$(readlink "$d/exe" 2>/dev/null) || continue
    case "$exe" in "$1"*) echo "${d#/proc/}" ;; esac
  done
}
# The arguments of process $1, one a line.
arguments() { tr '\0' '\n' <"/proc/$1/cmdline"; }
running() { [ -n "$(programs_running "$prefix/bin/$1")" ]; }
not_running() { ! running "$1"; }
. "$(dirname "$0")/lib.sh"

cmake --install "$build" --prefix "$prefix" >"$work/install.log"
menu="$prefix/share/applications/org.velto.Velto.desktop"
autostart="$prefix/etc/xdg/autostart/org.velto.VeltoStatD.desktop"
metainfo="$prefix/share/metainfo/org.velto.Velto.metainfo.xml"

# --- The entries: valid without a hint, localized, in the right menus.
for entry in "$menu" "$autostart"; do
  [ -f "$entry" ] || { fail "not installed: $entry"; continue; }
  out=$(desktop-file-validate "$entry" 2>&1) || true
  [ -z "$out" ] || fail "desktop-file-validate ${entry##*/}: $out"
  for key in 'Name' 'Name\[de\]' 'Comment' 'Comment\[de\]'; do
    grep -q "^$key=." "$entry" || fail "${entry##*/} has no $key"
  done
done
categories=$(sed -n 's/^Categories=//p' "$menu")
case ";$categories" in *";Settings;"*";X-GNOME-NetworkSettings;"*) ;; *) fail "menu categories: $categories" ;; esac
grep -qx 'NoDisplay=true' "$autostart" || fail "the autostart entry would show in the menu"

# --- What they start, as GLib's launcher reads them. Private runtime folder,
# no display needed, quick launcher checks.
export VELTO_REGISTRY="$work/registry" QT_QPA_PLATFORM=offscreen VELTO_STATD_INTERVAL_MS=100
mkdir -m 0700 "$VELTO_REGISTRY"
"$prefix/bin/velto-simd" --scenario "$prefix/share/velto/scenarios/demo.json" >"$work/simd.log" 2>&1 &
pids+=($!)
wait_for 10 "$prefix/bin/velto-simctl" ping >/dev/null 2>&1 || fail "velto-simd did not start"

gio launch "$menu" || fail "GLib cannot launch the menu entry"
if wait_for 10 running velto-prefs; then
  pid=$(programs_running "$prefix/bin/velto-prefs")
  [ "$(arguments "$pid" | tail -n +2)" = "" ] || fail "the menu entry passes arguments: $(arguments "$pid")"
  kill "$pid"
  wait_for 10 not_running velto-prefs || fail "velto-prefs did not end on SIGTERM"
else
  fail "the menu entry did not start $prefix/bin/velto-prefs"
fi

# The autostart entry and the systemd user unit both on: one launcher stays,
# one status item is started.
gio launch "$autostart" || fail "GLib cannot launch the autostart entry"
wait_for 10 running veltoStatD ||
  fail "the autostart entry did not start $prefix/bin/veltoStatD"
statd=$(programs_running "$prefix/bin/veltoStatD")
expected=$(printf '%s\n' "$prefix/bin/veltoStatD" --foreground "$prefix/bin/VeltoStatus")
[ -z "$statd" ] || [ "$(arguments "$statd")" = "$expected" ] ||
  fail "the autostart entry runs: $(arguments "$statd" | tr '\n' ' ')"
wait_for 10 running VeltoStatus ||
  fail "the launcher did not start $prefix/bin/VeltoStatus"
unit="$prefix/lib/systemd/user/velto-statd.service"
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
# The unit's command line, quoted as systemd reads it (double quotes only).
eval "set -- $exec_start"
set +e
timeout 10 "$@" >"$work/unit.log" 2>&1
unit_status=$?
set -e
[ "$unit_status" -eq 0 ] || fail "the unit's launcher beside the autostart's ended with $unit_status"
grep -q "another veltoStatD of this user runs (process $statd)" "$work/unit.log" ||
  fail "the unit's launcher did not name the running one: $(cat "$work/unit.log")"
sleep 0.5
[ "$(programs_running "$prefix/bin/veltoStatD" | wc -l)" -eq 1 ] || fail "more than one launcher runs"
[ "$(programs_running "$prefix/bin/VeltoStatus" | wc -l)" -eq 1 ] || fail "more than one status item runs"

# --- AppStream: valid, launches the menu entry, provides installed programs.
out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
if grep -E '^(E|W):' <<<"$out"; then fail "appstreamcli has errors or warnings"; fi
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[ -f "$prefix/share/applications/$launchable" ] || fail "metainfo launches $launchable, which is not installed"
for binary in $(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$metainfo"); do
  [ -x "$prefix/bin/$binary" ] || fail "metainfo provides $binary, which is not installed"
done

# --- Icons: PNG files of the size their folder says.
png_size() {  # width x height from the PNG header, or nothing
  local bytes
  [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || return 0
  read -r -a bytes <<<"$(od -An -tu1 -j16 -N8 "$1")"
  echo "$(((bytes[0] << 24) + (bytes[1] << 16) + (bytes[2] << 8) + bytes[3]))x$(((bytes[4] << 24) + (bytes[5] << 16) + (bytes[6] << 8) + bytes[7]))"
}
check_icon() {  # check_icon CONTEXT NAME SIZES...
  local context=$1 name=$2 size file
  shift 2
  for size in "$@"; do
    file="$prefix/share/icons/hicolor/${size}x${size}/$context/$name.png"
    if [ ! -f "$file" ]; then
      fail "missing icon $file"
    elif [ "$(png_size "$file")" != "${size}x${size}" ]; then
      fail "$file is $(png_size "$file"), not ${size}x${size}"
    fi
  done
}
icon=$(sed -n 's/^Icon=//p' "$menu")
check_icon apps "$icon" 16 22 24 32 48 64 128 256
for level in none poor fair good excellent; do
  check_icon status "velto-signal-$level" 16 22 24 32 48
  [ "$level" = none ] || check_icon status "velto-signal-$level-unassociated" 16 22 24 32 48
done

# --- Manual pages: one for every installed program, rendered without a
# warning, naming the installed folders.
for program in "$prefix"/bin/*; do
  page="$prefix/share/man/man1/${program##*/}.1.gz"
  if [ ! -f "$page" ]; then
    fail "no manual page for ${program##*/}"
    continue
  fi
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man ${page##*/} failed"
  [ -z "$warnings" ] || fail "man ${page##*/}: $warnings"
done
for page in veltoStatD velto-prefs; do
  zcat "$prefix/share/man/man1/$page.1.gz" | grep -qF "$prefix/" || fail "$page.1 does not name the installed folders"
done
grep -qF "$prefix/bin/velto-prefs" "$menu" || fail "the menu entry does not name the installed velto-prefs"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "desktop install test passed"
