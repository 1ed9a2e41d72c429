#!/usr/bin/env bash
# The real input-method path, by hand (not part of the test suite): under Xvfb, on a private
# session bus, fcitx5 with pinyin and then IBus with libpinyin, each active by default; the
# polling routine runs in its window through SDL's support for that input method, "d e space"
# is typed, and 的 (GB2312 B5 C4) must reach the keyboard BIOS. Installs the input methods if
# they are missing. Pass "fcitx" or "ibus" to try one; screenshots go to build/bench/ime-*.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench

if [ "${1:-}" != "--inside" ]; then
    bash "$root/tools/deps.sh" --test fcitx5 fcitx5-pinyin ibus ibus-libpinyin dbus imagemagick
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j "$(nproc)" --target velmorin-bench >/dev/null
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash "$0" --inside "${1:-all}"
fi
which=${2:-all}

work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work" 2>/dev/null || true
}
trap cleanup EXIT

# Input methods of our own: configuration, data and session bus in the scratch directory.
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/run LANG=C.UTF-8
mkdir -p "$XDG_CONFIG_HOME/fcitx5" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/buspid"
pids+=("$(cat "$work/buspid")")
DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus")
export DBUS_SESSION_BUS_ADDRESS
failed=0

# typede NAME MODULE: the polling routine with SDL_IM_MODULE=MODULE; "d e space" must give 的.
typede() {
    local trace=$work/$1.trace pid wid
    SDL_IM_MODULE=$2 XMODIFIERS=@im=$2 "$build/host/sdl/velmorin-bench" --trace "$trace" &
    pid=$!
    wid=$(xdotool search --sync --name '^Velmorin' | head -1)
    xdotool mousemove --window "$wid" 8 8 windowfocus "$wid" >/dev/null 2>&1 || true
    sleep 1.5
    xdotool key --delay 150 d e space
    sleep 1
    import -window root "$build/ime-$1.png"
    kill -TERM "$pid"
    wait "$pid" || true
    echo "$1: keys typed into the PC: $(awk '$1 == "typed" { printf "%s ", $2 }' "$trace")"
    if grep -q '^typed b5c4$' "$trace"; then
        echo "$1: ok, 的 came through as the GB2312 pair B5 C4"
    else
        echo "$1: FAILED, no 的"
        failed=1
    fi
}

if [ "$which" = all ] || [ "$which" = fcitx ]; then
    cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'EOF'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
EOF
    printf '[Behavior]\nActiveByDefault=True\nShareInputState=All\n' >"$XDG_CONFIG_HOME/fcitx5/config"
    fcitx5 >"$work/fcitx5.log" 2>&1 &
    fcitx=$!
    pids+=("$fcitx")
    for _ in $(seq 50); do  # ready when it answers on the bus
        dbus-send --session --print-reply --dest=org.fcitx.Fcitx5 /controller \
            org.fcitx.Fcitx.Controller1.CurrentInputMethod >/dev/null 2>&1 && break
        sleep 0.2
    done
    typede fcitx5 fcitx
    kill "$fcitx" 2>/dev/null || true
    wait "$fcitx" 2>/dev/null || true
fi

if [ "$which" = all ] || [ "$which" = ibus ]; then
    ibus-daemon --xim --panel=disable --daemonize --replace 2>"$work/ibus.log"
    for _ in $(seq 50); do  # ready when it takes an engine
        ibus engine libpinyin 2>/dev/null && break
        sleep 0.2
    done
    typede ibus ibus
    ibus exit >/dev/null 2>&1 || true
fi

exit "$failed"
