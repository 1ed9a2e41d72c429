#!/usr/bin/env bash
# Installs, through apt-get, whatever of the build's Debian packages this machine lacks.
set -euo pipefail
packages=(build-essential cmake pkg-config clang libclang-rt-dev libgtest-dev googletest
  libsdl2-dev libpng-dev unifont xvfb xauth xdotool x11-xserver-utils
  librime-dev librime-bin rime-data-pinyin-simp rime-data-wubi  # the input method
)
packages+=(dpkg-dev lintian appstream)  # the Debian package: shlibdeps, its checks (tools/package.sh)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
