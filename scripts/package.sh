#!/usr/bin/env bash
# Builds the Debian packages (velto, libveltococoa0, libveltoprefpanekit0,
# libveltococoa-dev) with CPack and checks each with lintian, which fails the
# script on any error.
#
#   scripts/package.sh [BUILD_DIR]      (default build-deb)
#
# The build is one of its own, as a Debian package is built: prefix /usr (so
# the library folder is the multiarch one and the autostart entry goes to
# /etc/xdg/autostart), no run path (the libraries are on the system's path),
# Debian's hardening flags from dpkg-buildflags, without debug information
# (the packages are stripped) and without the tests. The packages are left
# in BUILD_DIR/packages.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-deb}
for tool in cmake cpack dpkg-buildflags dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || { echo "package.sh: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g
cppflags=$(dpkg-buildflags --get CPPFLAGS)
CFLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CFLAGS CXXFLAGS LDFLAGS

# The flags are read when the build folder is first configured.
rm -rf "$build"
cmake -S . -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_SKIP_INSTALL_RPATH=ON \
  -DVELTO_TESTS=OFF -DVELTO_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
(cd "$build" && cpack -G DEB -B "$PWD/packages")

status=0
for deb in "$build"/packages/*.deb; do
  echo "== ${deb##*/}"
  dpkg-deb --field "$deb" Package Version Architecture Depends Recommends
  lintian --fail-on error --display-info "$deb" || status=1
done

# The packages' files together, unpacked into a scratch root: every program
# and the pane find their libraries in it, and the packaged host shows the
# packaged pane with the packaged simulator's adaptor.
root=$(mktemp -d /tmp/velto-package-XXXXXX)
simd=
cleanup() { [ -n "$simd" ] && kill "$simd" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$root"; }
trap cleanup EXIT
for deb in "$build"/packages/*.deb; do dpkg-deb -x "$deb" "$root"; done
libdir=$(find "$root/usr/lib" -name libVeltoCocoa.so.0 -printf '%h\n')
missing=$(find "$root/usr/bin" "$root/usr/lib" -type f \( -perm -u+x -o -name '*.so*' \) -exec file {} + |
  sed -n 's/: *ELF.*//p' | while read -r elf; do LD_LIBRARY_PATH=$libdir ldd "$elf" | sed -n "s|^|$elf: |; /not found/p"; done)
[ -z "$missing" ] || { echo "libraries not found in the packages:"; echo "$missing"; status=1; }
export LD_LIBRARY_PATH=$libdir VELTO_REGISTRY=$root/registry QT_QPA_PLATFORM=offscreen
mkdir -m 0700 "$VELTO_REGISTRY"
"$root/usr/bin/velto-simd" --scenario "$root/usr/share/velto/scenarios/demo.json" &
simd=$!
for _ in $(seq 50); do "$root/usr/bin/velto-simctl" ping >/dev/null 2>&1 && break; sleep 0.1; done
if "$root/usr/bin/velto-prefs" --smoke-test --report-first-status; then
  echo "the packaged velto-prefs showed the packaged pane"
else
  echo "the packaged velto-prefs could not show the packaged pane"; status=1
fi
exit "$status"
