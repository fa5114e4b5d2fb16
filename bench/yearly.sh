#!/usr/bin/env bash
# bench/yearly.sh [LINES] [ROUNDS]: times the yearly tab of product B0001 (the
# month grid of a year and the day listing of one of its months) against
# isql-fb running the same grouped queries, and the one-query-per-cell road
# beside them.
#
# Builds the demo generator and yearly_bench (optimised, with debug
# information) in a folder of their own, creates a database with LINES stock
# movements of B0001 (20000 by default; demo/make_demo_db.sh ... --bench LINES)
# and prints the medians over ROUNDS rounds (7 by default) and the ratios.
# The year is the one before B0001's latest till line, so every month of it
# has data; YEAR and MONTH (03 by default) choose others. BUILD_DIR chooses the
# build folder; the database is made in a temporary folder and removed at the
# end, or kept in KEEP_DB when set (an existing KEEP_DB is used as it is).
set -euo pipefail
cd "$(dirname "$0")/.."
lines=${1:-20000}
rounds=${2:-7}
build=${BUILD_DIR:-/tmp/build-bench-yearly}

. bench/bench_database.sh
build_and_make_database yearly_bench

args=("$db" --product B0001 --rounds "$rounds" --month "${MONTH:-03}")
if [ -n "${YEAR:-}" ]; then args+=(--year "$YEAR"); fi
"$build/bench/yearly_bench" "${args[@]}"
