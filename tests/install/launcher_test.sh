#!/usr/bin/env bash
# Installation and the launcher: cmake --install into a temporary prefix, what lands where,
# and the launcher's play folder on first and later starts, with the real programs running
# on SDL's dummy video driver until a timeout ends them (they wait for the player's name).
# usage: launcher_test.sh BUILD_DIR SOURCE_DIR [CMAKE]
set -euo pipefail
build=$1
source=$2
cmake=${3:-cmake}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A prefix with a blank and Chinese in it: every path in the launcher must be quoted.
prefix="$work/安装 prefix"
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
same() {  # same FILE EXPECTED WHAT
    if [ ! -f "$1" ]; then
        fail "$3: $1 is missing"
    elif ! cmp -s "$1" "$2"; then
        fail "$3: $1 differs from $2"
    fi
}

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" ||
    { cat "$work/install.log" >&2; echo "FAIL: cmake --install" >&2; exit 1; }

# ---- the installed tree --------------------------------------------------------------------------
for program in velmorin velmorin-uc velmorin-hz; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not an installed program"
done
share="$prefix/share/velmorin"
texts=0
for text in "$source"/data/*.qv; do
    same "$share/${text##*/}" "$text" "shipped text"
    texts=$((texts + 1))
done
[ "$texts" -gt 0 ] || fail "no practice text in $source/data"
for built in hzk16 test1.pic test2.pic; do
    same "$share/$built" "$build/data/$built" "built file"
done

desktop="$prefix/share/applications/velmorin.desktop"
if [ -f "$desktop" ]; then
    [ "$(head -n 1 "$desktop")" = "[Desktop Entry]" ] || fail "desktop entry: no [Desktop Entry] group first"
    for line in Type=Application Name=Velmorin Terminal=false; do
        grep -qx "$line" "$desktop" || fail "desktop entry: no $line"
    done
    exec=$(sed -n 's/^Exec=//p' "$desktop")
    [ -x "$prefix/bin/${exec%% *}" ] || fail "desktop entry: Exec=$exec is no installed program"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    png="$prefix/share/icons/hicolor/64x64/apps/$icon.png"
    if [ -f "$png" ]; then
        # The PNG signature, then IHDR with a width and height of 64 each.
        header=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
        [ "$header" = "89504e470d0a1a0a0000000d494844520000004000000040" ] ||
            fail "icon: $png is not a 64 x 64 PNG ($header)"
    else
        fail "icon: no $png for Icon=$icon"
    fi
else
    fail "no desktop entry at $desktop"
fi

# ---- the launcher --------------------------------------------------------------------------------
elsewhere="$work/elsewhere"
mkdir -p "$elsewhere" "$work/home"

# start WANT ARGS...: runs the launcher from another directory under timeout, with XDG_DATA_HOME
# and HOME as the caller set them in LAUNCH_ENV; checks that velmorin-WANT is what runs, in
# the play folder PLAY, and that it keeps running until the timeout ends it.
start() {
    local want=$1
    shift
    (cd "$elsewhere" && exec env -u XDG_DATA_HOME "${LAUNCH_ENV[@]}" SDL_VIDEODRIVER=dummy \
        SDL_AUDIODRIVER=dummy timeout 4 "$@") >"$work/launch.out" 2>&1 &
    local pid=$! child="" exe="" cwd=""
    for _ in $(seq 100); do
        child=$(cat "/proc/$pid/task/$pid/children" 2>/dev/null || true)
        child=${child%% *}
        if [ -n "$child" ]; then
            exe=$(readlink "/proc/$child/exe" 2>/dev/null || true)
            [ "${exe##*/}" = "velmorin-$want" ] && break
        fi
        sleep 0.05
    done
    cwd=$(readlink "/proc/$child/cwd" 2>/dev/null || true)
    local status=0
    wait "$pid" || status=$?
    [ "$exe" = "$prefix/bin/velmorin-$want" ] || fail "$*: ran '$exe', not velmorin-$want"
    [ "$cwd" = "$PLAY" ] || fail "$*: the program ran in '$cwd', not in $PLAY"
    [ "$status" -eq 124 ] ||
        fail "$*: the program ended by itself (status $status): $(cat "$work/launch.out")"
}

# First start: the play folder is made under XDG_DATA_HOME with every shipped file.
LAUNCH_ENV=(HOME="$work/home" XDG_DATA_HOME="$work/xdg")
PLAY="$work/xdg/velmorin"
start hz "$prefix/bin/velmorin"
for shipped in "$share"/*; do
    same "$PLAY/${shipped##*/}" "$shipped" "first start"
done
[ ! -e "$work/home/.local/share/velmorin" ] || fail "first start made a play folder under HOME although XDG_DATA_HOME is set"
[ -z "$(find "$PLAY" -name '.*')" ] || fail "first start left a partial copy: $(find "$PLAY" -name '.*')"

# Second start: the player's records, a changed shipped text and a text of their own stay
# byte for byte; a shipped file they removed comes back.
head -c 60 /dev/urandom >"$PLAY/test.dat"
shipped_texts=("$source"/data/*.qv)
first=${shipped_texts[0]##*/}
printf '\xc4\xe3\xba\xc3\r\n' >>"$PLAY/$first"
printf '\xce\xd2\xb5\xc4\xce\xc4\xd5\xc2\r\n' >"$PLAY/我的文章.qv"
rm "$PLAY/test1.pic"
mkdir "$work/kept"
cp "$PLAY/test.dat" "$PLAY/$first" "$PLAY/我的文章.qv" "$work/kept/"
start hz env PATH="$prefix/bin:$PATH" velmorin --hz
for kept in test.dat "$first" 我的文章.qv; do
    same "$PLAY/$kept" "$work/kept/$kept" "second start"
done
same "$PLAY/test1.pic" "$share/test1.pic" "second start, removed picture"

# --uc picks the other build, here through a symbolic link to the launcher.
mkdir "$work/links"
ln -s "$prefix/bin/velmorin" "$work/links/velmorin"
start uc "$work/links/velmorin" --uc
same "$PLAY/test.dat" "$work/kept/test.dat" "--uc start"

# Without XDG_DATA_HOME, and with a relative one (which the XDG rule ignores), the play folder
# is ~/.local/share/velmorin.
for xdg in unset relative/data; do
    rm -rf "${work:?}/home"
    mkdir "$work/home"
    LAUNCH_ENV=(HOME="$work/home")
    [ "$xdg" = unset ] || LAUNCH_ENV+=(XDG_DATA_HOME="$xdg")
    PLAY="$work/home/.local/share/velmorin"
    start hz "$prefix/bin/velmorin"
    same "$PLAY/hzk16" "$share/hzk16" "XDG_DATA_HOME $xdg"
    [ ! -e "$elsewhere/relative" ] || fail "XDG_DATA_HOME $xdg: a play folder under the current directory"
done

# A bad option fails at once with a message, before any play folder is made or program run.
status=0
XDG_DATA_HOME="$work/bad" "$prefix/bin/velmorin" --bogus >"$work/bad.out" 2>"$work/bad.err" || status=$?
[ "$status" -ne 0 ] || fail "--bogus: status 0"
grep -q -- "--bogus" "$work/bad.err" || fail "--bogus: no message naming it: $(cat "$work/bad.err")"
[ ! -e "$work/bad" ] || fail "--bogus: a play folder was made"
"$prefix/bin/velmorin" --help | grep -q -- "--uc" || fail "--help does not name --uc"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "installation and launcher: all checks passed"
