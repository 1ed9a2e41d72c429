#!/usr/bin/env bash
# The browser command: installs what is missing, builds the build-time tools natively (their
# GB2312 tables, fonts and pictures feed the browser build), builds velmorin-hz and velmorin-uc
# with emscripten and puts the static site into build/web/site/ (index.html, hz.html,
# uc.html and their scripts, and the history's, which the pages fetch when it is opened, and
# zh_CN.mo, the modules' messages in Chinese), with the app's manifest and icons and its service
# worker, sw.js, which keeps the site offline.
# Then it serves the site on 127.0.0.1 and prints the address; --build-only stops after the
# build.
# usage: web.sh [--build-only] [PORT]
set -euo pipefail
cd "$(dirname "$0")/.."
buildonly=false
port=8640
for arg in "$@"; do
  case $arg in
  --build-only) buildonly=true ;;
  [0-9]*) port=$arg ;;
  *) echo "web.sh: unknown option $arg" >&2; exit 64 ;;
  esac
done
bash tools/deps.sh --web
jobs=$(nproc)
export NODE_PATH=/usr/share/nodejs  # emcc's optimizer needs Debian's acorn

cmake -S . -B build/web/native -DCMAKE_BUILD_TYPE=Release -DVELMORIN_SDL=OFF -DVELMORIN_TESTS=OFF >/dev/null
cmake --build build/web/native -j "$jobs" --target generate_gbtable generate_gb18030table generate_fonts generate_pictures
emcmake cmake -S . -B build/web/wasm -DCMAKE_BUILD_TYPE=Release -DVELMORIN_NATIVE="$PWD/build/web/native" >/dev/null
cmake --build build/web/wasm -j "$jobs" --target velmorin-hz velmorin-uc velmorin-history velmorin-catalog

site=build/web/site
rm -rf "$site"
mkdir -p "$site"
for build in hz uc; do
  cp build/web/wasm/host/web/$build.js build/web/wasm/host/web/$build.wasm build/web/wasm/host/web/$build.data "$site/"
  sed -e "s/@BUILD@/$build/g" -e "s/@PROGRAM@/velmorin-$build/g" host/web/page/game.html > "$site/$build.html"
done
cp build/web/wasm/host/web/historylib.js build/web/wasm/host/web/historylib.wasm build/web/wasm/host/web/zh_CN.mo "$site/"
cp host/web/page/index.html host/web/page/texts.js host/web/page/folder.js host/web/page/page.js \
  host/web/page/history.js host/web/page/page.css host/web/page/velmorin.webmanifest "$site/"
/usr/bin/python3 tools/webapp.py icons data/velmorin.png "$site"
/usr/bin/python3 tools/webapp.py worker host/web/page/sw.js "$site"  # last: it lists every file
echo "web.sh: the site is in $site"
$buildonly && exit 0
echo "web.sh: serving it at http://127.0.0.1:$port/ (Ctrl-C ends)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
