#!/usr/bin/env bash
# bench/ledger_summary.sh [LINES] [ROUNDS]: times the stock ledger and the stock
# movement summary of product B0001 against isql-fb running the same queries.
#
# Builds the demo generator and ledger_summary_bench (optimised, with debug
# information) in a folder of their own, creates a database with LINES stock
# movements of B0001 (20000 by default; demo/make_demo_db.sh ... --bench LINES)
# and prints, per inquiry, the medians over ROUNDS rounds (7 by default) and the
# ratios run / isql-fb. BUILD_DIR chooses the build folder; the database is
# made in a temporary folder and removed at the end, or kept in KEEP_DB when set
# (an existing KEEP_DB is used as it is).
set -euo pipefail
cd "$(dirname "$0")/.."
lines=${1:-20000}
rounds=${2:-7}
build=${BUILD_DIR:-/tmp/build-bench-ledger}

. bench/bench_database.sh
build_and_make_database ledger_summary_bench

"$build/bench/ledger_summary_bench" "$db" --product B0001 --rounds "$rounds"
