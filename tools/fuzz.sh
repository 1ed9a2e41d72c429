#!/usr/bin/env bash
# The long fuzz runs: builds the sanitizer build with the fuzz targets (build/fuzz) and runs
# every target from a copy of its seed corpus in several processes at once, ten million inputs
# in all by default (FUZZ_SCALE=2 for twice as many). Prints each target's executions and the
# total; ends with status 1 when a target found a fault, whose input is kept in
# build/fuzz/findings/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
scale=${FUZZ_SCALE:-1}

bash "$root/tools/deps.sh" --test
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DVELMORIN_SANITIZE=ON -DVELMORIN_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target generate_fonts fuzz_records_hz fuzz_picture_hz \
    fuzz_texts_hz fuzz_hzk16_hz fuzz_drawtext_hz fuzz_drawtext_uc >/dev/null

# target, corpus, processes, inputs per process, options: about the same time for each line.
plan=(
    "fuzz_records_hz records 3 120000 "
    "fuzz_picture_hz picture 3 340000 -max_len=70000"
    "fuzz_texts_hz texts 2 1500000 -max_len=40000"
    "fuzz_hzk16_hz hzk16 3 240000 -max_len=20000"
    "fuzz_drawtext_hz drawtext 2 1250000 "
    "fuzz_drawtext_uc drawtext 2 1250000 "
)

work=$build/work
rm -rf "$work" "$build/findings"
mkdir -p "$work" "$build/findings"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
start=$(date +%s)
for line in "${plan[@]}"; do
    read -r target corpus processes runs options <<<"$line"
    mkdir -p "$work/$target/corpus"
    cp -r "$root/tests/fuzz/corpus/$corpus/." "$work/$target/corpus/"
    for ((p = 0; p < processes; ++p)); do
        (cd "$work/$target" && "$build/tests/fuzz/$target" -seed=$((p + 1)) \
            -runs=$((runs * scale)) -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
            -artifact_prefix="$build/findings/$target-" $options corpus >"log$p" 2>&1) &
    done
done
failed=0
wait || failed=1

total=0
for line in "${plan[@]}"; do
    read -r target _ processes _ _ <<<"$line"
    done_runs=0
    for ((p = 0; p < processes; ++p)); do
        n=$(awk '/stat::number_of_executed_units/ { print $2 }' "$work/$target/log$p")
        if [ -z "$n" ] || grep -q -E "ERROR|SUMMARY|property failed" "$work/$target/log$p"; then
            echo "$target: process $p found a fault or stopped, see $work/$target/log$p"
            failed=1
        fi
        done_runs=$((done_runs + ${n:-0}))
    done
    printf '%-20s %12d inputs\n' "$target" "$done_runs"
    total=$((total + done_runs))
done
printf '%-20s %12d inputs in %d s\n' "all" "$total" "$(($(date +%s) - start))"
if ls "$build/findings"/* >/dev/null 2>&1; then
    echo "findings:"
    ls "$build/findings"
    failed=1
fi
exit "$failed"
