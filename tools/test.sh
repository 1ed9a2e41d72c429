#!/usr/bin/env bash
# The test command: installs what is missing (the test toolchain too), builds from scratch and runs the whole suite;
# then builds it again with clang, AddressSanitizer and UndefinedBehaviorSanitizer and the fuzz
# targets, and runs the whole suite there too, with a short run of every fuzz target. Any
# sanitizer report fails its test. Then the browser site is built (tools/web.sh) and driven in
# headless Chromium (tests/web/browser_test.py). Last, the Debian package is made, checked,
# installed, run and purged (tests/install/package_test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh --test
jobs=$(nproc)
rm -rf build/test build/test-sanitize build/package

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORIN_WERROR=ON
cmake --build build/test -j "$jobs"
(cd build/test && ctest --output-on-failure -j "$jobs" --timeout 600)

cmake -S . -B build/test-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORIN_WERROR=ON \
    -DCMAKE_CXX_COMPILER=clang++ -DVELMORIN_SANITIZE=ON -DVELMORIN_FUZZ=ON
cmake --build build/test-sanitize -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build/test-sanitize && ctest --output-on-failure -j "$jobs" --timeout 900)

bash tools/web.sh --build-only
/usr/bin/python3 tests/web/browser_test.py build/web/site  # Debian's python3-websocket

bash tests/install/package_test.sh build/package
