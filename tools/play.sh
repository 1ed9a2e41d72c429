#!/usr/bin/env bash
# The run command: installs what is missing, builds, installs into build/play and starts
# velmorin-hz through the launcher (pass --uc for the other build). The play folder, with the
# player's records, lives under the XDG data directory and is kept from run to run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)"
cmake --install build/release --prefix "$PWD/build/play" >/dev/null
exec build/play/bin/velmorin "$@"
