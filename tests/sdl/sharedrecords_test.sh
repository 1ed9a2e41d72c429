#!/usr/bin/env bash
# Two players on one play folder: two windows of velmorin-hz on a private Xvfb, each playing a
# ten-minute run that earns a place, the two runs ended by one xdotool command, a few
# milliseconds apart. The records file must then hold both records, each with the speed of its
# run, above the best of the older ones; the game that saved second shows the file on its
# leaderboard, the one that saved first its own record over the older ones (the saves took
# turns) and, after one more run, the other player's too. Ten minutes pass at once: the games
# run with CLOCKSHIFT preloaded (clockshift.cpp), and the test pushes their clocks on. The
# windows' grabs go to OUT as PNG.
# usage: sharedrecords_test.sh PROGRAM CLOCKSHIFT BUILD_DATA UNIFONT OUT
set -euo pipefail
program=$(realpath "$1")
clockshift=$(realpath "$2")
built=$(realpath "$3")
unifont=$(realpath "$4")
out=$5
here=$(dirname "$0")
. "$here/desktop.sh" Xvfb xdotool xwd xmodmap python3 iconv
die() {
    fail "$@"
    exit 1
}
mkdir -p "$out"
rm -f "$out"/*.png

# The model line: ten characters three times, each typed by a keycode of its own.
characters=(的 一 是 不 了 人 我 在 有 他)
codes=(7684 4E00 662F 4E0D 4E86 4EBA 6211 5728 6709 4ED6)
line=$(printf '%s' "${characters[@]}" "${characters[@]}" "${characters[@]}")
play="$work/play"
mkdir "$play"
cp "$built"/hzk16 "$built"/*.pic "$play/"
for _ in $(seq 20); do printf '%s\n' "$line"; done | iconv -f UTF-8 -t GB2312 >"$play/测试文.qv"
# The folder's older records, slow, so that a short run beats them.
printf 'tom\0\0\0\0\0\0joe\0\0\0\0\0\0sue\0\0\0\0\0\0\3\0\2\0\1\098.08.08\098.08.09\098.08.10\0' \
    >"$play/test.dat"
# The seconds the games' clocks are pushed on by.
pushed=0
printf '0\n' >"$work/clock"

Xvfb -displayfd 3 -screen 0 1360x600x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
server=$!
within 10 test -s "$work/display" || die "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

declare -A window elapsed
focus() { xdotool mousemove --window "${window[$1]}" 8 8 windowfocus --sync "${window[$1]}"; }
# grab PLAYER TAG: the window into $work/PLAYER-TAG.xwd; kept PLAYER TAG: and into
# $out/PLAYER-TAG.png; shows PLAYER TAG WHAT: what the grab shows (screentext.py).
grab() { xwd -silent -id "${window[$1]}" >"$work/$1-$2.xwd"; }
kept() { grab "$1" "$2" && python3 "$here/screentext.py" "$unifont" "$work/$1-$2.xwd" png "$out/$1-$2.png"; }
shows() { python3 "$here/screentext.py" "$unifont" "$work/$1-$2.xwd" "$3"; }
clock() { grab "$1" clock && shows "$1" clock clock; }
running() { [ "$(clock "$1")" != - ]; }
tenminutes() { [[ "$(clock "$1")" == 10:* ]]; }
# paused PLAYER: the run's clock stands. board PLAYER: the leaderboard's rows; drawn PLAYER:
# the leaderboard is there, the same in two grabs.
paused() {
    local before
    before=$(clock "$1")
    sleep 1.2
    [ "$(clock "$1")" = "$before" ]
}
board() { grab "$1" board && shows "$1" board leaderboard; }
drawn() {
    local before
    before=$(board "$1")
    [[ "$before" != "- - -"* ]] && sleep 0.2 && [ "$(board "$1")" = "$before" ]
}
table() { python3 "$here/screentext.py" "$unifont" records "$play/test.dat"; }
# rows FILE: a table's rows on one line.
rows() { paste -sd ';' "$1" | sed 's/;/; /g'; }
today() { date +%y.%m.%d; }

# start PLAYER X: a game in the play folder, its window at X, the player's name entered.
start() {
    local player=$1 x=$2 pid found=""
    (cd "$play" && exec env -u DBUS_SESSION_BUS_ADDRESS -u XMODIFIERS -u GTK_IM_MODULE \
        -u QT_IM_MODULE -u SDL_IM_MODULE -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
        SDL_AUDIODRIVER=dummy LD_PRELOAD="$clockshift" VELMORIN_CLOCKSHIFT="$work/clock" \
        LSAN_OPTIONS="suppressions=$work/leaks.supp:print_suppressions=0" "$program") \
        >"$work/out-$player" 2>"$work/err-$player" &
    pid=$!
    game="$game $pid"
    for _ in $(seq 200); do
        found=$(xdotool search --all --pid "$pid" --name '^Velmorin' 2>/dev/null | head -n 1) || true
        [ -z "$found" ] && kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$found" ] || die "$player: no window appeared: $(cat "$work/err-$player")"
    window[$player]=$found
    xdotool windowmove --sync "$found" "$x" 0
    focus "$player"
    sleep 0.5
    xdotool key --delay 60 $(sed 's/./& /g' <<<"$player") Return
    sleep 0.5
}

# playrun PLAYER N: from the main menu a run on the one practice text (Enter on 测试, Enter
# on the file), its first N characters typed.
playrun() {
    local player=$1 keys=() k
    focus "$player"
    xdotool key Return
    sleep 0.5
    xdotool key Return
    within 10 running "$player" || { kept "$player" norun; die "$player: the run did not start"; }
    for ((k = 0; k < $2; ++k)); do keys+=("U${codes[k % 10]}"); done
    xdotool key --delay 30 "${keys[@]}"
}
# later MINUTES: the games' clocks MINUTES on.
later() {
    pushed=$((pushed + 60 * $1))
    printf '%d\n' "$pushed" >"$work/clock"
}
# quitting PLAYER: once the run has ten minutes, the quit dialog open with its focus on
# "不玩了", which stops the clock; the run's seconds in elapsed[PLAYER].
quitting() {
    local player=$1 shown
    within 10 tenminutes "$player" || { kept "$player" clock; die "$player: the clock shows $(clock "$player")"; }
    focus "$player"
    xdotool key Escape
    sleep 0.3
    xdotool key Right
    within 10 paused "$player" || { kept "$player" noquit; die "$player: the quit dialog did not stop the clock"; }
    shown=$(clock "$player")
    elapsed[$player]=$((10#${shown%:*} * 60 + 10#${shown#*:}))
}
# leaderboard PLAYER TAG: what the window's leaderboard shows, into $work/board-PLAYER; the
# grab kept as PLAYER-TAG.
leaderboard() {
    within 10 drawn "$1" || { kept "$1" noboard; die "$1: no leaderboard"; }
    kept "$1" "$2"
    shows "$1" "$2" leaderboard >"$work/board-$1"
}
# row PLAYER TYPED: the record a run of TYPED characters in elapsed[PLAYER] seconds sets.
row() { echo "$1 $(($2 * 60 / ${elapsed[$1]})) $(today)"; }

start ann 0
start bob 680
# The model's characters on keycodes that have none; the server keeps them while a client
# is connected.
mapfile -t free < <(xmodmap -pke | awk 'NF == 3 { print $2 }')
bindings=()
for ((k = 0; k < ${#codes[@]}; ++k)); do bindings+=(-e "keycode ${free[k]} = U${codes[k]}"); done
xmodmap "${bindings[@]}"

playrun ann 90
playrun bob 60
later 10
quitting ann
quitting bob
begin=$(date +%s%N)
xdotool windowfocus --sync "${window[ann]}" key Return windowfocus --sync "${window[bob]}" key Return
finish=$(date +%s%N)
echo "both runs ended by one xdotool command of $(((finish - begin) / 1000000)) ms"
leaderboard ann leaderboard
leaderboard bob leaderboard
table >"$work/table"
declare -A record=([ann]="$(row ann 90)" [bob]="$(row bob 60)")
printf '%s\n' "${record[ann]}" "${record[bob]}" "tom 3 98.08.08" >"$work/expected"
cmp -s "$work/table" "$work/expected" ||
    fail "the records file does not hold both runs over the older records: $(rows "$work/table") instead of $(rows "$work/expected")"

# The saves took turns: the second one's leaderboard shows the file, the first one's its own
# record over the older two.
first=""
for player in ann bob; do
    if cmp -s "$work/board-$player" "$work/table"; then
        other=$([ "$player" = ann ] && echo bob || echo ann)
        first=$other
        printf '%s\n' "${record[$other]}" "tom 3 98.08.08" "joe 2 98.08.09" >"$work/firstboard"
        cmp -s "$work/board-$other" "$work/firstboard" ||
            fail "$other saved first, but its leaderboard shows $(rows "$work/board-$other"), not $(rows "$work/firstboard")"
    fi
done
[ -n "$first" ] || fail "neither leaderboard shows the records file: ann's $(rows "$work/board-ann"), bob's $(rows "$work/board-bob"), the file $(rows "$work/table")"

# The first to save plays once more: its leaderboard then shows the other player's record too.
if [ -n "$first" ]; then
    second=$([ "$first" = ann ] && echo bob || echo ann)
    focus "$first"
    xdotool key Return  # OK on the leaderboard
    sleep 0.5
    playrun "$first" 60
    later 10
    quitting "$first"
    xdotool key Return
    leaderboard "$first" leaderboard-again
    table >"$work/table2"
    cmp -s "$work/board-$first" "$work/table2" ||
        fail "$first's second leaderboard shows $(rows "$work/board-$first"), not the records file $(rows "$work/table2")"
    grep -qxF "${record[$second]}" "$work/board-$first" ||
        fail "$first's second leaderboard does not show $second's record: $(rows "$work/board-$first")"
    grep -qxF "$(row "$first" 60)" "$work/table2" ||
        fail "the records file does not hold $first's second run: $(rows "$work/table2")"
fi

for player in ann bob; do
    if [ -s "$work/err-$player" ]; then fail "$player's game wrote on stderr: $(cat "$work/err-$player")"; fi
done
# A save's unique file goes with its rename.
leftovers=$(cd "$play" && ls -A | grep -F '.$$$') || true
[ -z "$leftovers" ] || fail "the saves left their unique files behind: $leftovers"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "shared records: two games' runs ended together, both records kept and shown"
