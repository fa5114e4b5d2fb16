#!/usr/bin/env bash
# bench/best_seller.sh [ROUNDS] [TILL_LINES]: the stock ledger of a best seller
# with TILL_LINES till lines (1 000 000 by default, over 3 907 days) against
# isql-fb totalling its till lines per day, embedded, on the three schemas
# shops keep: a DOUBLE PRECISION price with sale numbers running on through
# the days, a NUMERIC(15,2) price with sale numbers from 1 every day, and a
# dialect-1 database (every NUMERIC a double). Per schema: medians over ROUNDS
# rounds (5 by default) in alternating rounds, the ratios (of the medians, of
# the smallest, and the median of each round's own) and the peak memory; at
# the end the three schemas' ratios. ONE_BY_ONE=1 times the road one by one too.
#
# Builds best_seller_bench (optimised, with debug information) in BUILD_DIR and
# makes the databases with bench/make_best_seller_db.sh in a temporary folder,
# or in KEEP_DIR (made there when missing, kept).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
lines=${2:-1000000}
build=${BUILD_DIR:-/tmp/build-bench-best-seller}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target best_seller_bench >/dev/null
if [ -n "${KEEP_DIR:-}" ]; then
    dir=$KEEP_DIR
    mkdir -p "$dir"
else
    dir=$(mktemp -d)
    trap 'rm -rf "$dir"' EXIT
fi
extra=()
if [ -n "${ONE_BY_ONE:-}" ]; then extra+=(--one-by-one); fi

summary=()
for schema in "running double" "daily numeric" "running dialect1"; do
    set -- $schema
    db=$dir/best_seller-$lines-$1-$2.fdb
    [ -e "$db" ] || bench/make_best_seller_db.sh "$db" "$lines" "$1" "$2" >&2
    echo "== sale numbers $1, price $2"
    out=$("$build/bench/best_seller_bench" "$db" --rounds "$rounds" "${extra[@]}")
    echo "$out"
    summary+=("$(printf '%-36s %s' "sale numbers $1, price $2:" "$(grep '^ratio' <<<"$out" | awk '{print "median " $2 ", smallest " $3 ", processor " $5 ", round by round " $9}')")")
done
echo "== ledger / isql-fb per-day totals (goal <= 1.5)"
printf '%s\n' "${summary[@]}"
