#!/usr/bin/env bash
# bench/card.sh [LINES] [ROUNDS]: the product card's time beside the summary's
# own, for product B0001 with LINES stock movements (20000 by default) and
# by its barcode, each the mean over ROUNDS runs (7 by default) of
# orlimar-report over one connection. The card runs the summary, the store
# figures and the key's look-up; the goal is the summary's time plus 50 ms.
# BUILD_DIR and KEEP_DB as in bench/bench_database.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
lines=${1:-20000}
rounds=${2:-7}
build=${BUILD_DIR:-/tmp/build-bench-card}

. bench/bench_database.sh
build_and_make_database orlimar-report

settings=$(mktemp -d)
trap 'rm -rf "$settings" ${work:+"$work"}' EXIT
(umask 077; printf '[Quenlo]\nDatabase=%s\nUser_Name=SYSDBA\nPassword=\nSQLDialect=3\n' "$db" > "$settings/connections.ini")
cat > "$settings/Halvern.Dat" <<'XML'
<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="Cost_Tax" fieldtype="string" WIDTH="10"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW Cost_Tax="0"/></ROWDATA></DATAPACKET>
XML

# Milliseconds of one run: ROUNDS runs over one connection (after one run
# that opens it), the difference divided by ROUNDS.
per_run_ms() {
    local start mid end
    start=$(date +%s%N)
    "$build/src/orlimar-report" --settings "$settings" --format csv "$@" >/dev/null 2>&1
    mid=$(date +%s%N)
    "$build/src/orlimar-report" --settings "$settings" --format csv --repeat $((rounds + 1)) "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(( ((end - mid) - (mid - start)) / rounds / 1000000 ))
}

summary=$(per_run_ms B0001 summary)
card=$(per_run_ms B0001 card)
echo "B0001 ($lines movements): summary ${summary} ms, card ${card} ms (card - summary = $(( card - summary )) ms)"
barcode=$("$build/src/orlimar-report" --settings "$settings" --format csv --find B0001 | awk -F, 'NR == 2 {print $3}')
if [ -n "$barcode" ]; then
    echo "card by the barcode $barcode: $(per_run_ms "$barcode" card) ms"
fi
