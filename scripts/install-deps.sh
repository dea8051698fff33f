#!/usr/bin/env bash
# Installs every build, test and demo dependency from Debian 12's packages.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps.sh: run as root (it calls apt-get)" >&2
  exit 1
fi
packages=(
  build-essential cmake pkg-config clang clang-format libclang-rt-dev
  qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n libgl-dev
  # Qt Charts' CMake package needs the OpenGL modules', which its -dev
  # package does not pull in.
  qt6-charts-dev libqt6opengl6-dev
  libplist-dev libgtest-dev libbenchmark-dev
  xvfb xdotool trayer imagemagick x11-utils procps fonts-dejavu-core
  desktop-file-utils appstream libglib2.0-bin man-db groff-base bash-completion weston qt6-wayland lintian file
  dunst dbus-daemon dbus-bin
  xfce4-panel xfconf hicolor-icon-theme python3 python3-dbus
  at-spi2-core python3-pyatspi
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
