#!/usr/bin/env bash
# Makes the README's screenshots (docs/screenshots/*.png) from scripted scenes of velmorin-hz
# on the headless host: builds the scene program, runs it, and names what it wrote.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/screenshots}
cmake -S . -B "$build" -DVELMORIN_SDL=OFF -DVELMORIN_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target screenshots
"$build/screenshots" data "$build/data" docs/screenshots
