#!/usr/bin/env bash
# The built-in input method in the real desktop window: velmorin-hz on a private Xvfb with no
# desktop input method, started with the method on, a practice text whose every line is the
# same 30 characters. xdotool types a name and a whole model line as pinyin letters with Space
# and digit selection (and ，。 by their keys); the window, grabbed with xwd, must then show
# all 30 model characters judged right (light blue) and none wrong (light red), and the bar
# below the game must have changed while letters were composed. The same keys with the method
# off must fail that check, so that it cannot pass by itself.
# usage: imewindow_test.sh PROGRAM BUILD_DATA IME_DATA
set -euo pipefail
program=$(realpath "$1")
built=$(realpath "$2")
imedata=$(realpath "$3")
. "$(dirname "$0")/desktop.sh" Xvfb xdotool xwd python3 iconv

# The model line, each character with the keys that type it in a fresh play folder: its
# pinyin and the selection key of its place on the first candidate page (no syllable twice,
# so that what the method learns on the way moves nothing).
model=(
    "我 w o space" "们 m e n space" "的 d e space" "天 t i a n space" "气 q i 4"
    "很 h e n space" "好 h a o space" "， comma" "你 n i space" "说 s h u o space"
    "大 d a 2" "学 x u e space" "生 s h e n g space" "去 q u space" "看 k a n space"
    "书 s h u space" "。 period" "她 t a 2" "想 x i a n g space" "字 z i 2"
    "， comma" "一 y i space" "个 g e space" "人 r e n space" "在 z a i space"
    "花 h u a 2" "山 s h a n space" "有 y o u space" "进 j i n space" "。 period"
)
line="" keys=()
for entry in "${model[@]}"; do
    read -r character strokes <<<"$entry"
    line+=$character
    read -ra strokes <<<"$strokes"
    keys+=("${strokes[@]}")
done

# cells GRAB: for each of the 30 character cells of the model area's first row (x 33 + 16 k,
# y 50, 16 x 16 on the 640 x 480 screen, at the window's scale) "R/W/B" with the numbers of
# its light blue, light red and black pixels, one line; then "bar N", a digest of the bar's
# rows 451-479.
cells() {
    python3 - "$1" <<'EOF'
import hashlib, struct, sys
data = open(sys.argv[1], 'rb').read()
h = struct.unpack('>25I', data[:100])
size, fmt, width, height, order, bpp, stride, ncolors = h[0], h[2], h[4], h[5], h[7], h[11], h[12], h[19]
masks = h[14:17]
if fmt != 2 or bpp not in (24, 32):
    sys.exit('unexpected xwd image: format %d, %d bits' % (fmt, bpp))
pixels = data[size + 12 * ncolors:]
step = bpp // 8
def channel(v, m):
    shift = (m & -m).bit_length() - 1
    return ((v & m) >> shift) * 255 // (m >> shift)
scale = max(1, min(width // 640, height // 480))
left, top = (width - 640 * scale) // 2, (height - 480 * scale) // 2
def rgb(x, y):
    at = (top + y * scale) * stride + (left + x * scale) * step
    v = int.from_bytes(pixels[at:at + step], 'little' if order == 0 else 'big')
    return tuple(channel(v, m) for m in masks)
def kind(r, g, b):
    if 64 <= r < 128 and 64 <= g < 128 and b >= 192: return 'right'
    if r >= 192 and 64 <= g < 128 and 64 <= b < 128: return 'wrong'
    if r < 32 and g < 32 and b < 32: return 'black'
    return None
counts = []
for k in range(30):
    seen = {'right': 0, 'wrong': 0, 'black': 0, None: 0}
    for y in range(50, 66):
        for x in range(33 + 16 * k, 49 + 16 * k):
            seen[kind(*rgb(x, y))] += 1
    counts.append('%(right)d/%(wrong)d/%(black)d' % seen)
print(' '.join(counts))
bar = hashlib.sha1(bytes(v for y in range(451, 480) for x in range(640) for v in rgb(x, y)))
print('bar', bar.hexdigest())
EOF
}

# every TEST CELLS: true when each of the 30 cells of a cells line passes TEST (with its
# numbers of right, wrong and black pixels).
every() {
    local test=$1 cell right wrong black
    read -ra cell <<<"$2"
    [ "${#cell[@]}" -eq 30 ] || return 1
    for c in "${cell[@]}"; do
        IFS=/ read -r right wrong black <<<"$c"
        "$test" "$right" "$wrong" "$black" || return 1
    done
}
shown() { (($3 > 0 && $1 + $2 == 0)); }  # the model character in black, not yet judged
judged() { (($1 + $2 > 0 && $3 == 0)); }  # judged, right or wrong
right() { (($1 > 0 && $2 == 0 && $3 == 0)); }
# grabbed FILE TEST: grabs the window into FILE and tells whether every cell passes TEST.
grabbed() { grab >"$1" && every "$2" "$(head -n 1 "$1")"; }

# run METHOD: the game with the method on ("on") or off ("off") on a fresh server in a fresh
# play folder, typed into as above; leaves the grabs' cells in $work/cells-METHOD.
run() {
    local method=$1
    local play="$work/play" display="$work/display"
    rm -rf "$play" "$display"
    mkdir "$play"
    cp "$built"/hzk16 "$built"/*.pic "$play/"
    for _ in $(seq 20); do printf '%s\n' "$line"; done | iconv -f UTF-8 -t GB2312 >"$play/测试文.qv"
    local options=(--ime-data="$imedata")
    [ "$method" = on ] && options+=(--ime=pinyin)

    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display" 2>/dev/null &
    server=$!
    within 10 test -s "$display" || { fail "$method: Xvfb did not start"; stop; return; }
    local screen=":$(cat "$display")"
    (cd "$play" && exec env -u DBUS_SESSION_BUS_ADDRESS -u XMODIFIERS -u GTK_IM_MODULE \
        -u QT_IM_MODULE -u SDL_IM_MODULE -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
        DISPLAY="$screen" SDL_AUDIODRIVER=dummy \
        LSAN_OPTIONS="suppressions=$work/leaks.supp:print_suppressions=0" "$program" "${options[@]}") \
        >"$work/out" 2>"$work/err" &
    game=$!
    local window=""
    for _ in $(seq 200); do
        window=$(DISPLAY=$screen xdotool search --name '^Velmorin' 2>/dev/null | head -n 1) || true
        [ -z "$window" ] && kill -0 "$game" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        fail "$method: no window appeared: $(cat "$work/err")"
        stop
        return
    fi
    press() { DISPLAY=$screen xdotool key --delay 60 "$@" >/dev/null 2>&1; }
    grab() { DISPLAY=$screen xwd -silent -id "$window" >"$work/grab.xwd" && cells "$work/grab.xwd"; }
    DISPLAY=$screen xdotool mousemove --window "$window" 8 8 windowfocus "$window" >/dev/null 2>&1
    sleep 0.5
    # A name, Enter; Enter on 测试; Enter on the one practice text.
    press w o space
    press Return
    sleep 1
    press Return
    sleep 1
    press Return
    if ! within 15 grabbed "$work/cells-$method-before" shown; then
        fail "$method: the test did not start: $(head -n 1 "$work/cells-$method-before")"
        stop
        return
    fi
    press "${keys[@]:0:2}"  # the first letters, left composing
    sleep 0.5
    grab >"$work/cells-$method-composing"
    press "${keys[@]:2}"
    within 15 grabbed "$work/cells-$method" judged ||
        fail "$method: not every model character was judged: $(head -n 1 "$work/cells-$method")"
    kill -0 "$game" 2>/dev/null || fail "$method: the game ended: $(cat "$work/err")"
    stop
    [ -s "$work/err" ] && fail "$method: the game wrote on stderr: $(cat "$work/err")"
    return 0
}

bar() { sed -n 's/^bar //p' "$1"; }

run on
if ! every right "$(head -n 1 "$work/cells-on")"; then
    fail "with the method on, the model line is not all right: $(head -n 1 "$work/cells-on" 2>/dev/null)"
fi
if [ -s "$work/cells-on-before" ] && [ "$(bar "$work/cells-on-before")" = "$(bar "$work/cells-on-composing")" ]; then
    fail "with the method on, the bar did not change while letters were composed"
fi
run off
if [ -s "$work/cells-off" ] && every right "$(head -n 1 "$work/cells-off")"; then
    fail "with the method off, the same keys judged the line right: the check cannot fail"
fi
[ -s "$work/cells-off" ] || fail "with the method off, no grab was taken"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "input method in the window: a model line typed as pinyin, all 30 characters right"
