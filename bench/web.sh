#!/usr/bin/env bash
# The browser host's benchmark: builds the site (tools/web.sh) and measures both builds in
# headless Chromium (bench/web.py): transfer size, load to first frame, key to canvas, CPU
# while the page waits against a floor page (bench/floor.html) measured alongside. Ends with
# status 1 if a figure misses its aim.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/deps.sh" --test  # chromium-headless-shell and python3-websocket
bash "$root/tools/web.sh" --build-only >/dev/null
exec /usr/bin/python3 "$root/bench/web.py" "$root/build/web/site"  # Debian's python3-websocket
