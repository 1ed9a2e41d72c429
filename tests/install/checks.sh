# The install tests' counted checks, sourced by each: fail names a failure and goes on, failwith
# passes on another test's report of its failures, finish ends the test with the count and
# status 1 if anything failed.
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# failwith FILE: a failure whose report another test wrote, as it wrote it.
failwith() {
    cat "$1" >&2
    failures=$((failures + 1))
}

# finish WHAT [NOTE]
finish() {
    if [ "$failures" -gt 0 ]; then
        echo "$failures failure(s)" >&2
        exit 1
    fi
    echo "$1: all checks passed${2:-}"
    exit 0
}
