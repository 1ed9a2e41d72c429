#!/usr/bin/env bash
# The desktop host's benchmark, in a window under Xvfb: for the polling routine (bench/poller.cpp)
# and for velmorin-hz at its name entry, its main menu, its list of practice files and in a
# running test with its clock ticking, the CPU time used per second of wall time while it waits
# with no input and the resident memory then, the time from each SDL key event to the presented
# frame that shows its whole effect, and the time from process start to the first presented
# frame (median of BENCH_STARTS starts, default 10); for velmorin-hz in a running test with the
# built-in input method on, each key's time to the frame that shows the method's bar after it;
# the time a finished run's result holds the records' lock (its save, bench/saves.cpp, BENCH_SAVES
# saves, default 200, in a folder of the build directory's disk); then the browser host's figures
# (bench/web.sh). Each figure is printed with its bound; the status is 1 if one misses it.
# BENCH_KEYS (default 200) and BENCH_IDLE (seconds, default 10) set the sample sizes, BENCH_BUILD
# the build directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build/bench}

if [ "${1:-}" != "--inside" ]; then
    bash "$root/tools/deps.sh" --test  # Xvfb and the X tools
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j "$(nproc)" --target velmorin-bench velmorin-savebench generate_fonts \
        generate_imedata >/dev/null
    cmake --build "$build" --target generate_pictures >/dev/null 2>&1 || true  # drawn without them
    status=0
    # -noreset: the server keeps its state when its last client goes, as a desktop's server
    # does with other clients on it; otherwise each start waits ~20 ms for the server's reset
    # and its keymap compiled anew (xkbcomp), which says nothing of the game.
    xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" bash "$0" --inside || status=1
    bash "$root/bench/web.sh" || status=1
    exit "$status"
fi

bench=$build/host/sdl/velmorin-bench
keys=${BENCH_KEYS:-200}
saves=${BENCH_SAVES:-200}
idle=${BENCH_IDLE:-10}
starts=${BENCH_STARTS:-10}
failed=0

# Bounds of the figures.
CPU_BOUND=0.1           # % of one core while waiting
START_BOUND=60          # ms from process start to the first frame, median
KEY_MEDIAN_BOUND=0.38   # ms from key event to frame
KEY_P99_BOUND=1         # ms
RSS_BOUND=14            # MiB resident at the name entry
BAR_MEDIAN_BOUND=0.2    # ms from key event to the built-in input method's bar drawn
BAR_P99_BOUND=1         # ms
SAVE_BOUND=5            # ms a result holds the records' lock, median and worst

# Nanoseconds on a CPU so far, all threads of a process.
cputime() {
    local total=0 ns rest f
    for f in /proc/"$1"/task/*/schedstat; do
        read -r ns rest <"$f" || continue
        total=$((total + ns))
    done
    echo "$total"
}

# check NAME VALUE BOUND UNIT: prints the figure and whether it keeps its bound.
check() {
    local verdict=ok
    if ! awk -v v="$2" -v b="$3" 'BEGIN { exit !(v <= b) }'; then
        verdict="OVER (bound $3)"
        failed=1
    fi
    printf '  %-34s %10s %-3s  %s\n' "$1" "$2" "$4" "$verdict"
}

# The keys typed into a subject: a letter and Backspace by turns, so that every key changes the
# screen.
letters() {
    local sequence=()
    for ((i = 0; i < keys / 2; ++i)); do sequence+=(a BackSpace); done
    xdotool key --delay 40 "${sequence[@]}"
}

# Chinese characters, as an input method commits them: each key of its own gives SDL text of one
# character, which the host pushes as the two words of its GB2312 pair. The keys are bound to
# keycodes that have no symbols; the server forgets them when its last client goes, so this
# runs while the subject is connected.
characters() {
    local codes=(7684 4E00 662F 4E0D 4E86 4EBA 6211 5728 6709 4ED6 8FD9 4E2D 5927 6765 4E0A 56FD 4E2A 5230 8BF4 4EEC)
    local free=() bindings=() sequence=() i
    mapfile -t free < <(xmodmap -pke | awk 'NF == 3 { print $2 }')
    ((${#free[@]} < ${#codes[@]})) && codes=("${codes[@]:0:${#free[@]}}")
    for ((i = 0; i < ${#codes[@]}; ++i)); do bindings+=(-e "keycode ${free[i]} = U${codes[i]}"); done
    xmodmap "${bindings[@]}"
    sleep 0.2
    for ((i = 0; i < keys; ++i)); do sequence+=("U${codes[i % ${#codes[@]}]}"); done
    xdotool key --delay 40 "${sequence[@]}"
}

# Pinyin into the built-in input method: syllables each taken with Space, every key a change of
# its bar (letters composed, the first candidate committed).
pinyin() {
    local syllables=(w o m e n d e t i a n h e n h a o n i s h u o x u e q u k a n)
    local sequence=() i=0
    while ((${#sequence[@]} < keys)); do
        local letter=${syllables[i % ${#syllables[@]}]}
        sequence+=("$letter")
        ((++i % 2 == 0)) && ((${#sequence[@]} < keys)) && sequence+=(space)
    done
    xdotool key --delay 40 "${sequence[@]}"
}

# Ways to the state that is measured, once the window is up.
started() { :; }
mainmenu() { xdotool key --delay 100 v e l Return; }  # a name and Enter
practicelist() {
    mainmenu
    sleep 0.5
    xdotool key Return  # Enter on "测试"
}
runningtest() {
    practicelist
    sleep 0.5
    xdotool key Return  # Enter confirms the first practice file of the list
}
runningtestime() {  # the name typed through the method
    xdotool key --delay 100 w o space Return
    sleep 0.5
    xdotool key Return
    sleep 0.5
    xdotool key Return
}
none() { :; }

# Resident memory of a process in MiB.
resident() { awk '$1 == "VmRSS:" { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

# measure TITLE DIRECTORY PREPARE TYPE WHAT [ARGUMENTS]: one subject, started in DIRECTORY,
# brought to the state to measure by PREPARE, typed into by TYPE; WHAT is the latency measured:
# key (to the frame with the key's whole effect) or bar (to the frame with the method's bar).
measure() {
    local title=$1 dir=$2 prepare=$3 type=$4 what=$5
    shift 5
    local trace=$dir/bench.trace
    cd "$dir"
    local start pid wid
    start=$(date +%s%N)
    "$bench" --trace "$trace" "$@" &
    pid=$!
    wid=$(xdotool search --sync --name '^Velmorin' | head -1)
    xdotool mousemove --window "$wid" 8 8 windowfocus "$wid" >/dev/null 2>&1 || true
    sleep 1  # start-up done, pointer still
    "$prepare"
    sleep 1

    local c0 c1 t0 t1 before rss
    c0=$(cputime "$pid")
    t0=$(date +%s%N)
    sleep "$idle"
    c1=$(cputime "$pid")
    t1=$(date +%s%N)
    rss=$(resident "$pid")

    before=$(grep -c "^$what " "$trace" || true)  # the keys of PREPARE
    "$type"
    sleep 0.5
    kill -TERM "$pid"
    wait "$pid" || true

    echo "$title"
    check "CPU while waiting, % of one core" "$(awk -v c="$((c1 - c0))" -v t="$((t1 - t0))" 'BEGIN { printf "%.3f", 100 * c / t }')" "$CPU_BOUND" %
    if [ "$rssbound" ]; then check "resident memory" "$rss" "$rssbound" MiB; else printf '  %-34s %10s %-3s\n' "resident memory" "$rss" MiB; fi
    [ "$type" = none ] && return
    awk -v what="$what" -v skip="$before" '$1 == what && ++k > skip { print $2 }' "$trace" | sort -n >"$dir/latencies"
    local n median p99
    n=$(wc -l <"$dir/latencies")
    if [ "$n" -eq 0 ]; then
        echo "  no key reached the screen"
        failed=1
        return
    fi
    median=$(awk -v n="$n" 'NR == int((n + 1) / 2) { printf "%.3f", $1 / 1000 }' "$dir/latencies")
    p99=$(awk -v n="$n" 'NR == int((99 * n + 99) / 100) { printf "%.3f", $1 / 1000 }' "$dir/latencies")
    echo "  keys shown: $n of $keys"
    [ "$n" -eq "$keys" ] || failed=1
    if [ "$what" = bar ]; then
        check "key to bar drawn, median" "$median" "$BAR_MEDIAN_BOUND" ms
        check "key to bar drawn, 99th percentile" "$p99" "$BAR_P99_BOUND" ms
    else
        check "key event to frame, median" "$median" "$KEY_MEDIAN_BOUND" ms
        check "key event to frame, 99th percentile" "$p99" "$KEY_P99_BOUND" ms
    fi
}

# startup TITLE DIRECTORY [ARGUMENTS]: the median over $starts starts of the time from process
# start to the first presented frame.
startup() {
    local title=$1 dir=$2 i start pid first
    shift 2
    cd "$dir"
    : >"$dir/starts"
    for ((i = 0; i < starts; ++i)); do
        rm -f "$dir/start.trace"
        start=$(date +%s%N)
        "$bench" --trace "$dir/start.trace" "$@" &
        pid=$!
        until grep -q '^firstframe' "$dir/start.trace" 2>/dev/null; do sleep 0.01; done
        first=$(awk '$1 == "firstframe" { print $2 }' "$dir/start.trace")
        kill -TERM "$pid"
        wait "$pid" || true
        awk -v a="$start" -v b="$first" 'BEGIN { printf "%.1f\n", (b - a) / 1e6 }' >>"$dir/starts"
    done
    echo "$title"
    check "process start to first frame, median" \
        "$(sort -n "$dir/starts" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')" "$START_BOUND" ms
}

work=$(mktemp -d)
# The saves' folder is on the disk of the build directory, as a play folder is on a local disk
# (the system's temporary folder may live in memory).
savedir=$(mktemp -d "$build/saves.XXXXXX")
trap 'rm -rf "$work" "$savedir"' EXIT

# recordsaves: a headless PC enters $saves results into the records of $savedir, each saved
# under the records' lock; the median and the worst time from taking the lock to letting it go.
recordsaves() {
    local n=0
    if "$build/velmorin-savebench" "$savedir" "$saves" >"$work/saves"; then n=$(wc -l <"$work/saves"); fi
    sort -n -o "$work/saves" "$work/saves"
    echo "records save under its lock, $saves saves on $(stat -f -c %T "$savedir")"
    if [ "$n" -ne "$saves" ]; then
        echo "  $n of $saves saves timed"
        failed=1
        return
    fi
    check "lock taken to let go, median" "$(awk -v n="$n" 'NR == int((n + 1) / 2) { printf "%.3f", $1 / 1000 }' "$work/saves")" "$SAVE_BOUND" ms
    check "lock taken to let go, worst" "$(awk 'END { printf "%.3f", $1 / 1000 }' "$work/saves")" "$SAVE_BOUND" ms
}

# play FOLDER: a working directory for velmorin-hz with its font, pictures and practice texts.
play() {
    mkdir "$1"
    cp "$build/data/hzk16" "$1/"
    cp "$build"/data/*.pic "$1/" 2>/dev/null || true
    cp "$root"/data/*.qv "$1/"
}

mkdir "$work/poller"
rssbound=
measure "polling routine" "$work/poller" started letters key

play "$work/starts"
startup "velmorin-hz, $starts starts" "$work/starts" --program

play "$work/program"
rssbound=$RSS_BOUND
measure "velmorin-hz, name entry" "$work/program" started letters key --program
rssbound=

play "$work/menu"
measure "velmorin-hz, main menu" "$work/menu" mainmenu none key --program

play "$work/list"
measure "velmorin-hz, list of practice files" "$work/list" practicelist none key --program

play "$work/test"
measure "velmorin-hz, running test" "$work/test" runningtest characters key --program

play "$work/ime"
measure "velmorin-hz, running test, built-in input method" "$work/ime" runningtestime pinyin bar --program --ime

recordsaves

exit "$failed"
