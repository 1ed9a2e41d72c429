# What the desktop window tests share, sourced: the tools they need, a scratch folder, the game
# and its private Xvfb ended on exit, failures counted, waiting for a condition.
# usage: . desktop.sh TOOL... (the tools the test needs)
for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "FAIL: no $tool (tools/deps.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
server=""
game=""  # the game's process, or the games' processes
# stop: ends what a scene left running. The server is asked, so that it removes its socket
# and lock file.
stop() {
    local pid
    for pid in $game; do
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [ -n "$server" ]; then
        kill -TERM "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    game=""
    server=""
}
trap 'stop; rm -rf "$work"' EXIT
# A sanitizer build checks for leaks at the normal end; SDL's session-bus library (there is no
# bus here) leaks one allocation of its own there, which is not the game's.
printf 'leak:libdbus-1.so\n' >"$work/leaks.supp"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# within SECONDS COMMAND...: true as soon as COMMAND succeeds, false after SECONDS.
within() {
    local tries=$(($1 * 20))
    shift
    for _ in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}
