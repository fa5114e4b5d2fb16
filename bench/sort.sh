#!/usr/bin/env bash
# bench/sort.sh [rows] [repetitions]: builds sort_bench (optimised, with debug
# information) in its own folder and prints the median time of sorting a
# client table by a text column. BUILD_DIR chooses the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-/tmp/build-bench-sort}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target sort_bench >/dev/null
"$build/bench/sort_bench" "$@"
