#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing dockel need.
# Only what is missing is installed; sudo is used when not run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git clang-format
  qt6-base-dev libqt6sql6-sqlite libgl-dev libsodium-dev
  libsqlite3-dev sqlite3
  libqt6sql6-psql postgresql-15 libpq-dev
  fonts-dejavu-core fonts-liberation2 fonts-comic-neue libxcb1-dev
  xvfb openbox xdotool wmctrl x11-utils x11-xserver-utils imagemagick python3 dpkg-dev file lintian
  util-linux clang-14 libfuzzer-14-dev libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
if [ "${DOCKEL_APT_UPDATED:-0}" != 1 ]; then
  "${sudo[@]}" apt-get update
fi
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
# Debian's package makes and starts a cluster of its own; nothing here uses it
# (the tests start a server of their own on a Unix socket in the build folder).
