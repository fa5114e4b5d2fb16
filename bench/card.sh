#!/usr/bin/env bash
# bench/card.sh [LINES] [ROUNDS]: the product card's time beside the summary's
# own, for product B0001 with LINES stock movements (20000 by default) and
# its barcode, each the median of ROUNDS runs (7 by default) of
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

# Milliseconds of one run: the median of ROUNDS timed runs (one warm-up first).
median_ms() {
    "$build/src/orlimar-report" --settings "$settings" --format csv "$@" >/dev/null
    local times=()
    for _ in $(seq "$rounds"); do
        local start end
        start=$(date +%s%N)
        "$build/src/orlimar-report" --settings "$settings" --format csv "$@" >/dev/null
        end=$(date +%s%N)
        times+=($(( (end - start) / 1000000 )))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (rounds + 1) / 2 ))p"
}

barcode=$("$build/src/orlimar-report" --settings "$settings" --format csv --find B0001 | awk -F, 'NR == 2 {print $3}')
for product in B0001 $barcode; do
    summary=$(median_ms "$product" summary)
    card=$(median_ms "$product" card)
    name=$(median_ms "$product" name)
    echo "$product: summary ${summary} ms, card ${card} ms, (a process and its connection alone: name ${name} ms);" \
         "card - summary = $(( card - summary )) ms"
done
