#!/usr/bin/env bash
# bench/product_search.sh [products]: builds product_search_bench (optimised)
# in its own folder and prints the time from a keystroke to the list shown in
# the search box, over 100 000 products unless told otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-/tmp/build-bench-search}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target product_search_bench >/dev/null
"$build/bench/product_search_bench" "$@"
