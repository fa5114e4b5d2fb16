#!/usr/bin/env bash
# bench/compression.sh [LINES...]: bytes on the wire of the stock ledger of
# B0001 with LINES movements (20000 and 99000 by default: ledgers of about
# 17 650 and 73 600 rows) through orlimar-server, plain and gzipped
# (Accept-Encoding: gzip, br), as JSON and as a CSV export (goal: gzipped at
# most a fifth of plain), and the whole request's time through a 10 Mbit/s
# link as curl's rate limit makes one (no added round trip time; the run on
# the server is in it), and the server's processor time per answer each way
# (ROUNDS answers, 5 by default). BUILD_DIR chooses the build folder (default
# /tmp/build-bench-compression).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-/tmp/build-bench-compression}
rounds=${ROUNDS:-5}
counts=("$@")
[ ${#counts[@]} -eq 0 ] && counts=(20000 99000)
lines=${counts[0]}  # the first database, made by build_and_make_database
. bench/bench_database.sh
build_and_make_database orlimar-server
state=$(mktemp -d)
settings=$state/settings
mkdir -p "$settings"
cleanup() {
    [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null
    rm -rf "$state" "${work:-}"
}
trap cleanup EXIT
. bench/bench_server.sh
set_up_server

fetch() {  # TARGET ENCODING RATE: bytes received, seconds
    curl -sS --cacert "$state/server.crt" -b "$state/cookies" -o /dev/null -H "Accept-Encoding: $2" \
        ${3:+--limit-rate "$3"} -w '%{size_download} %{time_total}\n' "https://127.0.0.1:$port$1"
}

cpu_ms() {  # the server's user and system time so far, in milliseconds
    awk -v hz="$(getconf CLK_TCK)" '{print int(($14 + $15) * 1000 / hz)}' "/proc/$server_pid/stat"
}
per_answer_ms() {  # TARGET ENCODING: the server's processor time per answer
    local before after
    before=$(cpu_ms)
    for _ in $(seq "$rounds"); do fetch "$1" "$2" "" >/dev/null; done
    after=$(cpu_ms)
    echo $(( (after - before) / rounds ))
}

printf '%-8s %-6s %12s %12s %7s %12s %12s %10s %10s\n' lines answer plain gzip ratio "plain 10M s" "gzip 10M s" \
    "plain cpu" "gzip cpu"
for n in "${counts[@]}"; do
    database=$db  # the first count's, made above
    if [ "$n" != "$lines" ]; then
        database=$state/bench-$n.fdb
        echo "creating a database with $n movements of B0001 ..." >&2
        demo/make_demo_db.sh "$database" "$build/demo/orlimar_demo_gen" --bench "$n" >/dev/null
    fi
    printf '[Quenlo]\nDatabase=%s\n' "$database" > "$settings/connections.ini"
    chmod 600 "$settings/connections.ini"
    start_server
    curl -sS --cacert "$state/server.crt" -c "$state/cookies" -o /dev/null -H 'Content-Type: application/json' \
        -d '{"name":"bench","password":"bench-password"}' "https://127.0.0.1:$port/api/signin"
    rows=$(curl -sS --cacert "$state/server.crt" -b "$state/cookies" "https://127.0.0.1:$port/api/inquiry/ledger?product=B0001" |
           python3 -c 'import json,sys; print(sum(t["rowCount"] for t in json.load(sys.stdin)["tables"]))')
    for kind in json csv; do
        target="/api/inquiry/ledger?product=B0001"
        [ "$kind" = csv ] && target="/api/export/ledger.csv?product=B0001"
        read -r plain _ < <(fetch "$target" identity "")
        read -r packed _ < <(fetch "$target" "gzip, br" "")
        read -r _ plain_s < <(fetch "$target" identity 1250000)
        read -r _ packed_s < <(fetch "$target" "gzip, br" 1250000)
        plain_cpu=$(per_answer_ms "$target" identity)
        packed_cpu=$(per_answer_ms "$target" "gzip, br")
        printf '%-8s %-6s %12s %12s %7s %12s %12s %8s ms %8s ms\n' "$rows" "$kind" "$plain" "$packed" \
            "$(python3 -c "print(f'{$packed/$plain:.3f}')")" "$plain_s" "$packed_s" "$plain_cpu" "$packed_cpu"
    done
    stop_server
done
