#!/usr/bin/env bash
# Installs, through apt-get, whatever of these Debian packages this machine lacks: those that
# building and playing need; with --package also what making the Debian package needs; with
# --test also the test toolchain (clang and its sanitizer runtimes, GoogleTest, Xvfb and the X
# tools the desktop tests drive and grab it with, mmdebstrap for a fresh Debian root), the
# package's and the browser build's with the headless browser that tests it; with --web what
# the browser build needs (tools/web.sh); and any package named besides (bench/ime.sh names
# its input methods).
# usage: deps.sh [--test] [--package] [--web] [PACKAGE...]
set -euo pipefail
packages=(build-essential cmake pkg-config libsdl2-dev libpng-dev unifont gettext
  librime-dev librime-bin rime-data-pinyin-simp rime-data-wubi  # the input method
  unicode-data libbz2-dev  # Unihan's readings, compressed, for every hanzi through pinyin
  libcairo2-dev libpango1.0-dev fonts-wqy-microhei  # velmorin history --plot, its labels' CJK font
)
# The Debian package: shlibdeps and the build flags (tools/package.sh), its checks.
packagepackages=(dpkg-dev lintian appstream man-db)  # man-db: the manual pages rendered as a player sees them
# The browser build (tools/web.sh): emscripten, Debian's acorn for its optimizer, and PIL that
# scales the app's icons.
webpackages=(emscripten node-acorn python3-pil)
testpackages=(clang libclang-rt-dev libgtest-dev googletest python3 xvfb xauth xdotool
  x11-xserver-utils x11-apps chromium-headless-shell python3-websocket
  mmdebstrap  # the package on a fresh Debian root (tests/install/freshroot_test.sh)
)
for arg in "$@"; do
  case $arg in
  --test) packages+=("${testpackages[@]}" "${packagepackages[@]}" "${webpackages[@]}") ;;  # test.sh makes them too
  --web) packages+=("${webpackages[@]}") ;;
  --package) packages+=("${packagepackages[@]}") ;;
  *)
    # A package name as Debian spells them, never an option of apt-get.
    [[ "$arg" =~ ^[a-z0-9][a-z0-9+.-]+$ ]] || { echo "deps.sh: not a package name: $arg" >&2; exit 64; }
    packages+=("$arg")
    ;;
  esac
done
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
