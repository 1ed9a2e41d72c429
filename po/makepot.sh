#!/usr/bin/env bash
# Writes the message template OUT from the sources: the C++ programs' _() and the launcher's
# gettext calls. Run from the source tree (cmake --build BUILD --target pot).
# usage: makepot.sh OUT
set -euo pipefail
out=$1
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
common=(--package-name=velmorin --msgid-bugs-address=velmorin --from-code=UTF-8 --add-comments=TRANSLATORS: --sort-by-file --no-wrap)
xgettext "${common[@]}" -L C++ --keyword=_ --keyword=N_ -o "$tmp/cpp.pot" \
    textimport/main.cpp host/sdl/main.cpp host/sdl/check.cpp host/sdl/sdlhost.cpp host/sdl/x11watch.cpp \
    host/ime/router.cpp host/ime/ime.cpp \
    textimport/convert.cpp textimport/history.cpp textimport/names.cpp textimport/plot.cpp textimport/read.cpp textimport/report.cpp \
    host/web/main.cpp host/web/storage.cpp host/web/history.cpp
xgettext "${common[@]}" -L Shell --keyword=gettext --keyword=say:1 --keyword=fail:2 --flag=say:1:c-format --flag=fail:2:c-format -j -o "$tmp/cpp.pot" tools/velmorin.in
sed "/^\"POT-Creation-Date:/d" "$tmp/cpp.pot" > "$out"
