#!/usr/bin/env bash
# The long random run: builds the program tests (build/soak) and drives both builds with
# random input for SOAK_HOURS virtual hours per seed (default 48) over SOAK_SEEDS seeds per
# process (default 4), one process per core, each from its own first seed. Prints each seed's
# figures and the virtual hours in all; ends with status 1 when a run failed, naming its seed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/soak
hours=${SOAK_HOURS:-48}
seeds=${SOAK_SEEDS:-4}
processes=$(nproc)

bash "$root/tools/deps.sh" --test
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORIN_SDL=OFF >/dev/null
cmake --build "$build" -j "$processes" --target velmorin_uc_tests velmorin_hz_tests >/dev/null

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
start=$(date +%s)
for ((p = 0; p < processes; ++p)); do
    b=$([ $((p % 2)) -eq 0 ] && echo uc || echo hz)
    VELMORIN_RANDOMRUN_HOURS=$hours VELMORIN_RANDOMRUN_SEED=$((1000 + p * seeds)) \
        VELMORIN_RANDOMRUN_SEEDS=$seeds "$build/tests/velmorin_${b}_tests" \
        --gtest_filter='RandomRun.*' >"$logs/$p" 2>&1 &
done
failed=0
wait || failed=1
cat "$logs"/* | grep -E "^random run" | sort
grep -h -A3 -E "Failure|harness:" "$logs"/* && failed=1
awk '/^random run/ { h += $6 } END { printf "%.1f virtual hours in all", h }' "$logs"/*
echo " in $(($(date +%s) - start)) s"
exit "$failed"
