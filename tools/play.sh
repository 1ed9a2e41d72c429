#!/usr/bin/env bash
# The run command: installs what is missing, builds the two programs and the files that ship
# with them, installs them afresh into build/play and starts the game through the launcher
# (velmorin-hz; pass --uc for the other build). The play folder, with the player's records,
# lives under the XDG data directory and is kept from run to run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DVELMORIN_SDL=ON -DVELMORIN_TESTS=OFF >/dev/null
# Everything the install puts in: the programs, velmorin-text, the data, the catalogs and pages.
cmake --build build/release -j "$(nproc)"
# Afresh, so that nothing dropped from the game lingers in the tree the launcher copies from.
rm -rf build/play
cmake --install build/release --prefix "$PWD/build/play" >/dev/null
exec build/play/bin/velmorin "$@"
