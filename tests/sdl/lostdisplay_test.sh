#!/usr/bin/env bash
# The desktop game when its X connection goes: the real program in a window on a private Xvfb,
# its client killed, its window destroyed, the server ended. Each ends the game at once with
# status 69 and exactly one line of the game's own on stderr; a close stays a quiet status 0.
# The same scenes with the records and pictures turned into FIFOs that nobody writes: the game
# must open its window and play as without them, never wait on an open.
# usage: lostdisplay_test.sh PROGRAM BUILD_DATA SOURCE_DATA
set -euo pipefail
program=$(realpath "$1")
built=$(realpath "$2")
shipped=$(realpath "$3")
. "$(dirname "$0")/desktop.sh" Xvfb xdotool
running() { kill -0 "$1" 2>/dev/null; }
ended() { ! running "$1"; }

# scene STATE ACTION STATUS LINE [FIFO...]: the game in a fresh play folder on a fresh server, brought
# to STATE (name: asking for the player's name, its caret blinking; menu: the main menu, where
# nothing moves and the host makes no X request), then ACTION; the game must end within a few
# seconds with STATUS and stderr exactly LINE (with SCREEN the server's display name; nothing
# for an empty LINE). Each FIFO named is put in the play folder in place of that file.
scene() {
    local state=$1 action=$2 want=$3 line=$4
    shift 4
    local what="$action at the $state${1:+ with FIFOs for $*}"
    local play="$work/play" display="$work/display"
    rm -rf "$play" "$display"
    mkdir "$play"
    cp "$built"/hzk16 "$built"/*.pic "$shipped"/*.qv "$play/"
    local fifo
    for fifo in "$@"; do
        rm -f "$play/$fifo"
        mkfifo "$play/$fifo"
    done
    ls -A "$play" >"$work/before"

    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display" 2>/dev/null &
    server=$!
    within 10 test -s "$display" || { fail "$what: Xvfb did not start"; stop; return; }
    local screen=":$(cat "$display")"
    (cd "$play" && exec env -u DBUS_SESSION_BUS_ADDRESS -u XMODIFIERS -u WAYLAND_DISPLAY \
        -u SDL_VIDEODRIVER DISPLAY="$screen" SDL_AUDIODRIVER=dummy \
        LSAN_OPTIONS="suppressions=$work/leaks.supp:print_suppressions=0" "$program") \
        >"$work/out" 2>"$work/err" &
    game=$!
    local window=""
    for _ in $(seq 200); do
        window=$(DISPLAY=$screen xdotool search --name '^Velmorin' 2>/dev/null | head -n 1) || true
        [ -z "$window" ] && running "$game" || break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        fail "$what: no window appeared: $(cat "$work/err")"
        stop
        return
    fi
    if [ "$state" = menu ]; then
        DISPLAY=$screen xdotool mousemove --window "$window" 8 8 windowfocus "$window" \
            key --delay 60 v e l Return >/dev/null 2>&1
        sleep 1.5
    fi
    running "$game" || fail "$what: the game ended before the action: $(cat "$work/err")"

    case "$action" in
        client-killed) DISPLAY=$screen xdotool windowkill "$window" ;;
        window-destroyed) DISPLAY=$screen xdotool windowclose "$window" 2>/dev/null ;;
        # Unmapped first, the window is idle and gone without SDL touching it afterwards:
        # only the event of its destruction tells.
        unmapped-window-destroyed)
            DISPLAY=$screen xdotool windowunmap --sync "$window"
            sleep 0.5
            DISPLAY=$screen xdotool windowclose "$window" 2>/dev/null ;;
        server-ended) kill -TERM "$server" ;;
        terminated) kill -TERM "$game" ;;
    esac

    local status=0
    if within 10 ended "$game"; then
        wait "$game" || status=$?
        game=""
    else
        fail "$what: the game still runs 10 seconds later"
    fi
    stop

    [ "$status" -eq "$want" ] || fail "$what: status $status, not $want"
    line=${line//SCREEN/$screen}
    if [ -n "$line" ]; then printf '%s\n' "$line"; fi >"$work/expected"
    cmp -s "$work/err" "$work/expected" ||
        fail "$what: stderr is not exactly '$line' but: '$(cat "$work/err")'"
    ls -A "$play" | cmp -s - "$work/before" || fail "$what: the play folder changed: $(ls -A "$play")"
    echo "$what: status $status"
}

lost="velmorin: lost the connection to the display SCREEN"
destroyed="velmorin: the window was destroyed by another program"
scene name client-killed 69 "$lost"
scene menu server-ended 69 "$lost"
scene name window-destroyed 69 "$destroyed"
scene menu unmapped-window-destroyed 69 "$destroyed"
scene name terminated 0 ""
scene menu terminated 0 "" test.dat test1.pic test2.pic

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "lost display: all checks passed"
