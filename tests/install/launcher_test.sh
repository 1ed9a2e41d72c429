#!/usr/bin/env bash
# Installation and the launcher: cmake --install into a temporary prefix, what lands where,
# and the launcher's play folder on first and later starts, with the real programs running
# on SDL's dummy video driver until a timeout ends them (they wait for the player's name).
# usage: launcher_test.sh BUILD_DIR SOURCE_DIR [CMAKE]
set -euo pipefail
build=$1
source=$2
cmake=${3:-cmake}

. "$(dirname "$0")/common.sh"
same() {  # same FILE EXPECTED WHAT
    if [ ! -f "$1" ]; then
        fail "$3: $1 is missing"
    elif ! cmp -s "$1" "$2"; then
        fail "$3: $1 differs from $2"
    fi
}

installprefix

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
    [ -f "$shipped" ] || continue  # folders such as rime/ stay in the installation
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
[ ! -e "$PLAY/ime.cfg" ] || fail "a start without --ime kept an input method setting"

# --ime starts the built-in input method on the installed data, and the play folder keeps
# the choice; a start without the option leaves it as it is, and --ime keeps its schema.
start hz "$prefix/bin/velmorin" --ime=wubi
printf 'on=yes\nschema=wubi86\n' >"$work/wubi.cfg"
same "$PLAY/ime.cfg" "$work/wubi.cfg" "--ime=wubi start"
! grep -q "input method off" "$work/launch.out" || fail "--ime=wubi: $(cat "$work/launch.out")"
start uc "$prefix/bin/velmorin" --uc
same "$PLAY/ime.cfg" "$work/wubi.cfg" "a start after --ime=wubi"
! grep -q "input method off" "$work/launch.out" || fail "saved choice: $(cat "$work/launch.out")"
start hz "$prefix/bin/velmorin" --ime
same "$PLAY/ime.cfg" "$work/wubi.cfg" "--ime after --ime=wubi"
start hz "$prefix/bin/velmorin" --ime=pinyin
printf 'on=yes\nschema=pinyin\n' >"$work/pinyin.cfg"
same "$PLAY/ime.cfg" "$work/pinyin.cfg" "--ime=pinyin start"
[ -z "$(find "$PLAY" -name '*.partial')" ] || fail "a partial setting was left"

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

"$prefix/bin/velmorin" --help | grep -q -- "--uc" || fail "--help does not name --uc"

# ---- the launcher's failures ---------------------------------------------------------------------
# refused WHAT STATUS LINE COMMAND...: COMMAND (the launcher, with the environment it needs)
# fails with STATUS, prints nothing on stdout and exactly one line on stderr, which matches the
# pattern LINE: the launcher's own, with no message of the tools it calls beside it.
refused() {
    local what=$1 want=$2 line=$3
    shift 3
    local status=0
    (cd "$elsewhere" && exec timeout 10 "$@") >"$work/refused.out" 2>"$work/refused.err" || status=$?
    local said
    said=$(cat "$work/refused.err")
    [ "$status" -eq "$want" ] || fail "$what: status $status, not $want ($said)"
    # shellcheck disable=SC2053  # LINE is a pattern
    [[ "$(wc -l <"$work/refused.err")" -eq 1 && "$said" == $line ]] ||
        fail "$what: stderr is not one line like '$line' but: '$said'"
    [ ! -s "$work/refused.out" ] || fail "$what: stdout: $(cat "$work/refused.out")"
}
# The tools' reasons in their own words, untranslated; no display, so that a program started
# by mistake ends at once.
launcher=(env -u XDG_DATA_HOME -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C HOME="$work/home")
bad="$work/bad"
mkdir "$bad"

refused "--bogus" 64 "velmorin: unknown option --bogus (try --help)" \
    "${launcher[@]}" XDG_DATA_HOME="$bad/xdg" "$prefix/bin/velmorin" --bogus
[ ! -e "$bad/xdg" ] || fail "--bogus: a play folder was made"

mkdir "$bad/lonely"
cp "$prefix/bin/velmorin" "$bad/lonely/"
refused "a launcher without its programs" 69 \
    "velmorin: the game is not installed completely (no $bad/lonely/velmorin-hz or *)" \
    "${launcher[@]}" XDG_DATA_HOME="$bad/xdg" "$bad/lonely/velmorin"

refused "no HOME and a relative XDG_DATA_HOME" 78 \
    "velmorin: no place for the play folder: HOME is not set, nor XDG_DATA_HOME to an absolute path" \
    "${launcher[@]}" XDG_DATA_HOME=relative env -u HOME "$prefix/bin/velmorin"

# A file where a folder should be: XDG_DATA_HOME itself, or the play folder. It stays as it was.
echo "not a folder" >"$bad/file"
refused "XDG_DATA_HOME is a file" 73 \
    "velmorin: cannot make the play folder $bad/file/velmorin: $bad/file is not a folder" \
    "${launcher[@]}" XDG_DATA_HOME="$bad/file" "$prefix/bin/velmorin"
mkdir "$bad/xdg"
echo "not a folder" >"$bad/xdg/velmorin"
refused "the play folder is a file" 73 \
    "velmorin: cannot make the play folder $bad/xdg/velmorin: $bad/xdg/velmorin is not a folder" \
    "${launcher[@]}" XDG_DATA_HOME="$bad/xdg" "$prefix/bin/velmorin"
[ "$(cat "$bad/xdg/velmorin")" = "not a folder" ] || fail "the play folder is a file: the file changed"

# A full play folder: every write beyond 1 KiB fails (with the signal ignored, write() says
# "File too large"), so the first shipped file breaks off; its partial copy is removed.
mkdir "$bad/full"
refused "a full play folder" 73 \
    "velmorin: cannot copy * into the play folder $bad/full/velmorin: File too large" \
    bash -c 'trap "" XFSZ; ulimit -f 1; exec "$@"' limited \
    "${launcher[@]}" XDG_DATA_HOME="$bad/full" "$prefix/bin/velmorin"
[ -z "$(ls -A "$bad/full/velmorin")" ] || fail "a full play folder: left $(ls -A "$bad/full/velmorin")"

# Read-only folders. Root writes into them anyway, so as root the launcher runs as nobody there.
player=()
if [ "$(id -u)" -eq 0 ]; then
    player=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    command -v setpriv >/dev/null || player=()
    chmod 755 "$work"  # the installed tree and the folders below must be open to nobody
fi
if [ "$(id -u)" -eq 0 ] && [ ${#player[@]} -eq 0 ]; then
    echo "skipped the read-only play folders: running as root without setpriv"
else
    mkdir -p "$bad/readonly" "$bad/readonlyplay/velmorin"
    chmod 555 "$bad/readonly" "$bad/readonlyplay/velmorin"
    refused "a read-only XDG_DATA_HOME" 73 \
        "velmorin: cannot make the play folder $bad/readonly/velmorin: Permission denied" \
        "${player[@]}" "${launcher[@]}" XDG_DATA_HOME="$bad/readonly" "$prefix/bin/velmorin"
    refused "a read-only play folder" 73 \
        "velmorin: cannot copy * into the play folder $bad/readonlyplay/velmorin: Permission denied" \
        "${player[@]}" "${launcher[@]}" XDG_DATA_HOME="$bad/readonlyplay" "$prefix/bin/velmorin"
fi

finish "installation and launcher"
