#!/usr/bin/env bash
# Runs one fuzz target on a copy of its seed corpus, so that the inputs it finds stay out of
# the repository: run.sh TARGET CORPUS [libFuzzer options]. Prints libFuzzer's closing line.
set -euo pipefail
target=$1 corpus=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
cp -r "$corpus"/. "$work/corpus/"
cd "$work"
"$target" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 "$@" corpus
