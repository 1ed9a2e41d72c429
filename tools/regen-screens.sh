#!/usr/bin/env bash
# Rewrites the reviewed reference screens (tests/data/screens/*.png) from the current build.
# Run it on purpose only, after checking that the screens now drawn are right; then review
# the changed images before committing them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/regen}
if [[ "${2:-}" != "--yes" ]]; then
    echo "This rewrites every reference screen under tests/data/screens from the build in $build."
    read -r -p "Type yes to go on: " answer
    [[ "$answer" == yes ]] || { echo "Nothing rewritten."; exit 1; }
fi
cmake -S . -B "$build" -DVELMORIN_SDL=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
(cd "$build" && VELMORIN_REGEN_SCREENS=1 ctest -j "$(nproc)" --output-on-failure)
rm -f tests/data/screens/*.actual.png
echo "Reference screens rewritten. Review what changed:"
git status --short -- tests/data/screens
