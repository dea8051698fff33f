#!/usr/bin/env bash
# Installs the build into a fresh prefix and builds plain C and C++ clients
# of the library against it through pkg-config, then runs the C client
# against the installed simulated adaptor.
set -euo pipefail
build=${1:?usage: install_test.sh BUILD_DIR SOURCE_DIR}
src=${2:?usage: install_test.sh BUILD_DIR SOURCE_DIR}
work=$(mktemp -d /tmp/velto-install-XXXXXX)
simd=
cleanup() { [ -n "$simd" ] && kill "$simd" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
export PKG_CONFIG_PATH=$work/prefix/lib/pkgconfig
for f in include/velto/veltoAPI.h include/velto/tpi.h include/velto/VeltoNIC.h lib/libVeltoCocoa.so \
         bin/velto-simd bin/velto-simctl bin/VeltoStatus bin/veltoStatD bin/velto-prefs \
         "lib/velto/PreferencePanes/Velto Adaptor.prefPane/Contents/Info.plist" \
         share/velto/Velto2.kext/Contents/Info.plist lib/systemd/user/velto-statd.service; do
  [ -e "$work/prefix/$f" ] || { echo "missing from the install: $f"; exit 1; }
done

grep -q "ExecStart=.*$work/prefix/bin/veltoStatD" "$work/prefix/lib/systemd/user/velto-statd.service" ||
  { echo "the systemd unit does not start the installed veltoStatD"; exit 1; }

cat > "$work/client.c" <<'C'
#include <velto/veltoAPI.h>
#include <velto/tpi.h>
#include <stdio.h>
#include <string.h>
int main(void)
{
    VeltoDeviceContext ctx;
    memset(&ctx, 0, sizeof ctx);
    if (VeltoAPIInitialize(&ctx) != Status_Success)
        return 3;
    uint32_t quality = 0;
    status_t s = GetLinkQuality(&ctx, &quality);
    char text[32];
    tpi_sprintf(text, "%u", (unsigned)quality);
    VeltoAPIUninitialize(&ctx);
    printf("status %d quality %s\n", (int)s, text);
    return s == Status_Success ? 0 : 4;
}
C
cat > "$work/client.cpp" <<'CPP'
#include <velto/VeltoNIC.h>
#include <cstdio>
// The driver information file is found beside the installed library.
int main(int, char **argv)
{
    VeltoNIC nic;
    const QString path = VeltoNIC::driverInfoPath();
    std::printf("driver information: %s\n", qPrintable(path));
    return nic.cardMacAddress() == "00:00:00:00:00:00" && path.startsWith(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
CPP
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -pedantic-errors -o "$work/client" "$work/client.c" $(pkg-config --cflags --libs VeltoCocoa) \
  -Wl,-rpath,"$work/prefix/lib"
# shellcheck disable=SC2046
c++ -std=c++20 -fPIC -o "$work/clientxx" "$work/client.cpp" $(pkg-config --cflags --libs VeltoCocoa) \
  -Wl,-rpath,"$work/prefix/lib"
"$work/clientxx" "$work/prefix/"

export VELTO_REGISTRY=$work/registry
"$work/prefix/bin/velto-simd" --scenario "$src/sim/scenarios/demo.json" &
simd=$!
for _ in $(seq 50); do "$work/prefix/bin/velto-simctl" state >/dev/null 2>&1 && break; sleep 0.1; done
"$work/client"
echo "install test passed"
