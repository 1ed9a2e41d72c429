#!/usr/bin/env bash
# The desktop host's benchmark, in a window under Xvfb: for the polling routine (bench/poller.cpp)
# and for velmorin-hz's name entry, the CPU time used per second of wall time while it waits
# with no input, the time from each SDL key event to the presented frame that shows it, and the
# time from process start to the first presented frame. Ends with status 1 if a figure misses
# its bound. BENCH_KEYS (default 200) and BENCH_IDLE (seconds, default 10) set the sample sizes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench

if [ "${1:-}" != "--inside" ]; then
    bash "$root/tools/deps.sh"
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j "$(nproc)" --target velmorin-bench generate_fonts >/dev/null
    cmake --build "$build" --target generate_pictures >/dev/null 2>&1 || true  # drawn without them
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash "$0" --inside
fi

bench=$build/host/sdl/velmorin-bench
keys=${BENCH_KEYS:-200}
idle=${BENCH_IDLE:-10}
failed=0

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

# measure TITLE DIRECTORY [ARGUMENTS]: one subject, started in DIRECTORY.
measure() {
    local title=$1 dir=$2
    shift 2
    local trace=$dir/bench.trace
    cd "$dir"
    local start pid wid
    start=$(date +%s%N)
    "$bench" --trace "$trace" "$@" &
    pid=$!
    wid=$(xdotool search --sync --name '^Velmorin' | head -1)
    xdotool mousemove --window "$wid" 8 8 windowfocus "$wid" >/dev/null 2>&1 || true
    sleep 2  # start-up done, pointer still

    local c0 c1 t0 t1
    c0=$(cputime "$pid")
    t0=$(date +%s%N)
    sleep "$idle"
    c1=$(cputime "$pid")
    t1=$(date +%s%N)

    # A letter and Backspace by turns, so that every key changes the screen.
    local sequence=()
    for ((i = 0; i < keys / 2; ++i)); do sequence+=(a BackSpace); done
    xdotool key --delay 40 "${sequence[@]}"
    sleep 0.5
    kill -TERM "$pid"
    wait "$pid" || true

    local first
    first=$(awk '$1 == "firstframe" { print $2 }' "$trace")
    echo "$title"
    check "process start to first frame" "$(awk -v a="$start" -v b="$first" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')" 150 ms
    check "CPU while waiting, % of one core" "$(awk -v c="$((c1 - c0))" -v t="$((t1 - t0))" 'BEGIN { printf "%.2f", 100 * c / t }')" 1 %
    awk '$1 == "key" { print $2 }' "$trace" | sort -n >"$dir/latencies"
    local n median p99
    n=$(wc -l <"$dir/latencies")
    if [ "$n" -eq 0 ]; then
        echo "  no key reached the screen"
        failed=1
        return
    fi
    median=$(awk -v n="$n" 'NR == int((n + 1) / 2) { printf "%.2f", $1 / 1000 }' "$dir/latencies")
    p99=$(awk -v n="$n" 'NR == int((99 * n + 99) / 100) { printf "%.2f", $1 / 1000 }' "$dir/latencies")
    echo "  keys shown: $n of $keys"
    [ "$n" -eq "$keys" ] || failed=1
    check "key event to frame, median" "$median" 2 ms
    check "key event to frame, 99th percentile" "$p99" 5 ms
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/poller"
measure "polling routine" "$work/poller"

mkdir "$work/program"
cp "$build/data/hzk16" "$work/program/"
cp "$build"/data/*.pic "$work/program/" 2>/dev/null || true
qv=$(find "$root/data" -name '*.qv' | head -1)
[ -n "$qv" ] && cp "$qv" "$work/program/"
measure "velmorin-hz, name entry" "$work/program" --program

exit "$failed"
