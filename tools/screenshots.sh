#!/usr/bin/env bash
# Makes the guide's screenshots (docs/screenshots/*.png) from scripted scenes of velmorin-hz
# on the headless host, and the picture of velmorin history --plot from a sample history:
# builds the scene program and velmorin-text, runs them, and names what they wrote.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/screenshots}
cmake -S . -B "$build" -DVELMORIN_SDL=OFF -DVELMORIN_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target screenshots velmorin-text
"$build/screenshots" data "$build/data" docs/screenshots
play=$(mktemp -d)
trap 'rm -rf "$play"' EXIT
cp tests/data/history/sample.csv "$play/history.csv"
"$build/textimport/velmorin-text" history --folder "$play" --plot docs/screenshots/history.png
