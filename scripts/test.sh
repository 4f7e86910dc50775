#!/usr/bin/env bash
# Builds everything and runs the whole test suite, then everything but the browser tests (label
# player) once more under AddressSanitizer and UndefinedBehaviorSanitizer in a second build tree:
# the unit tests and the end-to-end runs of tessary, mp3enc and the decoders. Between the two, every
# fuzz target is built and run for a few seconds (scripts/fuzz-*.sh), so that none can rot.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600
for fuzz in scripts/fuzz-*.sh; do
  "$fuzz" 10
done
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPELAGON_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900 -LE player
