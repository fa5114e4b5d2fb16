#!/usr/bin/env bash
# bench/fuzz_long.sh [SECONDS] [BUILD_DIR]: builds the fuzzers (tests/fuzz,
# clang++) and runs each for SECONDS (default 600) on a copy of its seed
# corpus, as many at once as there are cores, then prints each one's
# executions, coverage and the size of the corpus it grew. The grown corpora
# stay in BUILD_DIR/fuzz-work/<fuzzer>/corpus; the seeds are not touched.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1-600}
build=${2-${TMPDIR:-/tmp}/orlimar-fuzz-long}
cmake -S tests/fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DFUZZ_SECONDS="$seconds" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
status=0
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" || status=$?
echo
cat "$build"/fuzz-work/*/summary
exit $status
