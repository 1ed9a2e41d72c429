#!/usr/bin/env bash
# velmorin --check on an installed tree: whole, it says every part works; with one part
# damaged at a time (in a copy of the tree or the play folder), that part's line fails and the
# status is the first failure's, while the other parts are still checked.
# usage: check_test.sh BUILD_DIR [CMAKE]
set -euo pipefail
build=$1
cmake=${2:-cmake}

. "$(dirname "$0")/common.sh"
installprefix

# A sanitizer build checks for leaks at the end; SDL's session-bus library (there is no bus
# here) leaks one allocation of its own when no display opens, which is not the game's.
printf 'leak:libdbus-1.so\n' >"$work/leaks.supp"

# check OUT [NAME=VALUE...]: velmorin --check of the tree $tree as a player with the home
# $work/home and no display, unless the settings say otherwise; its status.
check() {
    local out=$1 status=0
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_DATA_HOME HOME="$work/home" \
        LSAN_OPTIONS="suppressions=$work/leaks.supp:print_suppressions=0" "$@" \
        "$tree/bin/velmorin" --check >"$out" 2>"$out.err" || status=$?
    return "$status"
}
marks() { cut -c1-5 "$1" | tr -d ' ' | tr '\n' ' '; }

# ---- the whole tree ------------------------------------------------------------------------------
tree=$prefix
rm -rf "$work/home"
status=0
check "$work/whole" || status=$?
[ "$status" -eq 0 ] || fail "a whole tree: status $status: $(cat "$work/whole")"
[ "$(marks "$work/whole")" = "ok ok ok ok ok ok ok - " ] || fail "a whole tree: $(cat "$work/whole")"
[ ! -s "$work/whole.err" ] || fail "a whole tree: stderr: $(cat "$work/whole.err")"
for part in programs "shipped data" "play folder" hzk16 Unifont librime "input method" display; do
    [ "$(grep -c "^[^ ]* *$part: " "$work/whole")" -eq 1 ] || fail "a whole tree: no one line for $part: $(cat "$work/whole")"
done
grep -q "^ok   input method: 拼音 gives 的 .* for de, 五笔86 gives 一 .* for g$" "$work/whole" ||
    fail "a whole tree: no candidates from the engine: $(cat "$work/whole")"
grep -q "^ok   play folder: $work/home/.local/share/velmorin$" "$work/whole" ||
    fail "a whole tree: not the play folder a start uses: $(cat "$work/whole")"
cmp -s "$work/home/.local/share/velmorin/hzk16" "$prefix/share/velmorin/hzk16" ||
    fail "a whole tree: the play folder was not filled as a start fills it"
[ -z "$(find "$work/home/.local/share/velmorin" -name '.*')" ] || fail "a whole tree: the check left a file in the play folder"
[ -z "$(find "${TMPDIR:-/tmp}" -maxdepth 1 -name 'velmorin-check-*' -newer "$work/whole.err" 2>/dev/null)" ] ||
    fail "a whole tree: the input method's check left its folder"

status=0
check "$work/dummy" SDL_VIDEODRIVER=dummy || status=$?
[ "$status" -eq 0 ] && grep -q "^ok   display: the game's window opens through SDL's dummy driver$" "$work/dummy" ||
    fail "the dummy driver: status $status: $(cat "$work/dummy")"

# ---- one part damaged at a time ------------------------------------------------------------------
# Each case: what, the status, the marks of the eight lines, a line the check must print, and
# how the damage is made in the copy $tree with the play folder $play (made by a first check),
# or the settings the check runs with ($extra).
cases=(
    "no velmorin-uc|69|FAIL ok ok ok - ok ok -|FAIL programs: there is no */bin/velmorin-uc|rm \"\$tree/bin/velmorin-uc\""
    "velmorin-text of another version|69|FAIL ok ok ok ok ok ok -|FAIL programs: */bin/velmorin-text is not of version *: velmorin-text 0.9|printf '#!/bin/sh\necho velmorin-text 0.9\n' >\"\$tree/bin/velmorin-text\""
    "velmorin-hz that cannot run|69|FAIL ok ok FAIL ok FAIL - -|FAIL hzk16: */bin/velmorin-hz does not run: *|printf 'not a program' >\"\$tree/bin/velmorin-hz\""
    "a shipped text missing|69|ok FAIL ok ok ok ok ok -|FAIL shipped data: */share/velmorin has no 一杯清茶.qv, or it is empty|rm \"\$tree/share/velmorin/一杯清茶.qv\""
    "hzk16 cut short in the play folder|69|ok ok ok FAIL ok ok ok -|FAIL hzk16: \$play/hzk16 has only 0 of the 6763 characters of GB2312: it is damaged|truncate -s 1000 \"\$play/hzk16\""
    "hzk16 emptied in the play folder|69|ok ok ok FAIL ok ok ok -|FAIL hzk16: \$play/hzk16 has only 0 of the 6763 characters of GB2312: it is damaged|truncate -s 0 \"\$play/hzk16\"; truncate -s 282752 \"\$play/hzk16\""
    "a dictionary cut short|69|ok ok ok ok ok ok FAIL -|FAIL input method: cannot start: pinyin_simp.table.bin in */share/velmorin/rime is damaged|truncate -s 1000 \"\$tree/share/velmorin/rime/pinyin_simp.table.bin\""
    "no data for the input method|69|ok ok ok ok ok ok FAIL -|FAIL input method: cannot start: its data folder */share/velmorin/rime has no datafiles.txt|rm -r \"\$tree/share/velmorin/rime\""
    "a display without a server|69|ok ok ok ok ok ok ok FAIL|FAIL display: cannot open a window: *|extra=(SDL_VIDEODRIVER=x11 DISPLAY=:97)"
    "no HOME|78|ok ok FAIL ok ok ok ok -|FAIL play folder: no place for the play folder: HOME is not set, nor XDG_DATA_HOME to an absolute path|extra=(HOME=)"
    "a file for the play folder, and a dictionary cut short|73|ok ok FAIL ok ok ok FAIL -|FAIL play folder: cannot make the play folder \$play: \$play is not a folder|rm -r \"\$play\"; echo file >\"\$play\"; truncate -s 1000 \"\$tree/share/velmorin/rime/wubi86.table.bin\""
)
for entry in "${cases[@]}"; do
    IFS='|' read -r what want wantmarks line damage <<<"$entry"
    rm -rf "$work/case" "$work/home"
    cp -a "$prefix" "$work/case"
    tree="$work/case"
    play="$work/home/.local/share/velmorin"
    check "$work/first" || fail "$what: the undamaged copy does not pass: $(cat "$work/first")"
    status=0
    extra=()
    eval "$damage"
    check "$work/damaged" "${extra[@]}" || status=$?
    [ "$status" -eq "$want" ] || fail "$what: status $status, not $want: $(cat "$work/damaged")"
    [ "$(marks "$work/damaged")" = "$wantmarks " ] || fail "$what: not the lines '$wantmarks': $(cat "$work/damaged")"
    pattern=$(eval "printf '%s' \"$line\"")
    found=""
    while IFS= read -r said; do
        # shellcheck disable=SC2053  # a pattern
        [[ "$said" == $pattern ]] && found=yes
    done <"$work/damaged"
    [ -n "$found" ] || fail "$what: no line like '$pattern': $(cat "$work/damaged")"
done

# ---- a play folder that cannot be written --------------------------------------------------------
# Root writes anyway, so as root the check runs as nobody there.
player=()
if [ "$(id -u)" -eq 0 ]; then
    player=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    command -v setpriv >/dev/null || player=()
    chmod 755 "$work"
fi
if [ "$(id -u)" -eq 0 ] && [ ${#player[@]} -eq 0 ]; then
    echo "skipped the read-only play folder: running as root without setpriv"
else
    tree=$prefix
    rm -rf "$work/home"
    mkdir -p "$work/home"
    chmod 777 "$work/home"
    "${player[@]}" env HOME="$work/home" "$prefix/bin/velmorin" --check >/dev/null 2>&1 || true
    chmod 555 "$work/home/.local/share/velmorin"
    status=0
    "${player[@]}" env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_DATA_HOME HOME="$work/home" \
        "$prefix/bin/velmorin" --check >"$work/readonly" 2>&1 || status=$?
    [ "$status" -eq 73 ] && grep -q "^FAIL play folder: cannot write into $work/home/.local/share/velmorin: Permission denied$" "$work/readonly" ||
        fail "a read-only play folder: status $status: $(cat "$work/readonly")"
    chmod 755 "$work/home/.local/share/velmorin"
fi

status=0
"$prefix/bin/velmorin" --check --uc >"$work/bogus" 2>&1 || status=$?
[ "$status" -eq 64 ] && [ "$(cat "$work/bogus")" = "velmorin: unknown option --uc (try --help)" ] ||
    fail "--check with another option: status $status: $(cat "$work/bogus")"

finish "velmorin --check"
