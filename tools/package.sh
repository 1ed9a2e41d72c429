#!/usr/bin/env bash
# The package command: builds the release in build/package with Debian's hardening flags and
# makes the Debian package velmorin_VERSION_ARCH.deb there with cpack; prints its path.
# usage: package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh --package
build=${1:-build/package}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMORIN_SDL=ON -DVELMORIN_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/velmorin_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$PWD/$build"/velmorin_*.deb
