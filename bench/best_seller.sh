#!/usr/bin/env bash
# bench/best_seller.sh [ROUNDS] [TILL_LINES] [running|daily]: the stock ledger of a best seller
# with TILL_LINES till lines (1 000 000 by default, over 3 907 days) against
# isql-fb totalling its till lines per day, embedded; medians over ROUNDS
# rounds (5 by default), the ratio and the peak memory, and once the road one
# by one for comparison. Its sale numbers run on through the days (running, by
# default) or start from 1 every day (daily), as shops number their sales.
#
# Builds best_seller_bench (optimised, with debug information) in BUILD_DIR and
# makes the database with bench/make_best_seller_db.sh in a temporary folder,
# or uses KEEP_DB (made there when missing, kept).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
lines=${2:-1000000}
numbering=${3:-running}
build=${BUILD_DIR:-/tmp/build-bench-best-seller}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target best_seller_bench >/dev/null
if [ -n "${KEEP_DB:-}" ]; then
    db=$KEEP_DB
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    db=$work/best_seller.fdb
fi
[ -e "$db" ] || bench/make_best_seller_db.sh "$db" "$lines" "$numbering" >&2

"$build/bench/best_seller_bench" "$db" --rounds "$rounds" --one-by-one
