#!/usr/bin/env bash
# The package command: builds the release in build/package with Debian's hardening flags and
# makes the Debian package velmorin_VERSION_ARCH.deb there with cpack; prints its path. Its
# maintainer is VELMORIN_MAINTAINER ("Name <address>") when set, otherwise the builder
# (packaging/maintainer.cmake).
# usage: [VELMORIN_MAINTAINER=...] package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh --package
build=${1:-build/package}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# The maintainer is given anew each time, never an earlier configuration's.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMORIN_SDL=ON -DVELMORIN_TESTS=OFF \
    -DVELMORIN_MAINTAINER="${VELMORIN_MAINTAINER:-}" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/velmorin_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$PWD/$build"/velmorin_*.deb
