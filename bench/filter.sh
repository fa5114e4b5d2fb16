#!/usr/bin/env bash
# bench/filter.sh [rows] [repetitions]: builds filter_bench (optimised, with
# debug information) in its own folder and prints the time of one keystroke in
# the filter bar of a data grid of 100 000 ledger lines. BUILD_DIR chooses the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-/tmp/build-bench-filter}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target filter_bench >/dev/null
"$build/bench/filter_bench" "$@"
