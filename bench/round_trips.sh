#!/usr/bin/env bash
# bench/round_trips.sh [DELAY_MS] [ROUNDS]: every inquiry of the demo product
# A0001, and the stock ledger of the bench product B0001 (20 000 movements),
# through a loopback proxy that holds each packet DELAY_MS (25 by default)
# each way, beside isql-fb running the ledger union through the same proxy.
#
# Builds the demo generator, delay_proxy and round_trips_bench (optimised, with
# debug information) in BUILD_DIR, makes both databases in a temporary folder
# (or uses DEMO_DB and BENCH_DB when they exist) and prints the medians over
# ROUNDS rounds (3 by default), the floors and the ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
delay=${1:-25}
rounds=${2:-3}
build=${BUILD_DIR:-/tmp/build-bench-round-trips}
today=2025/06/18

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target orlimar_demo_gen delay_proxy round_trips_bench >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"  # the private server opens the files
demo=${DEMO_DB:-$work/demo.fdb}
bench=${BENCH_DB:-$work/bench.fdb}
[ -e "$demo" ] || demo/make_demo_db.sh "$demo" "$build/demo/orlimar_demo_gen" --today "$today" >/dev/null
[ -e "$bench" ] || demo/make_demo_db.sh "$bench" "$build/demo/orlimar_demo_gen" --bench 20000 >/dev/null

"$build/bench/round_trips_bench" "$demo" "$bench" "$build/bench/delay_proxy" --delay "$delay" --rounds "$rounds" \
    --today "$today"
