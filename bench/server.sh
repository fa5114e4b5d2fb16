#!/usr/bin/env bash
# bench/server.sh [LINES] [ROUNDS]: orlimar-server as clients reach it (HTTPS,
# a signed-in session, a warm pool), on a database behind a private Firebird
# server with LINES stock movements of B0001 (20000 by default):
#  1. B0001's ledger and its month grid through the server against
#     orlimar-report --repeat on the same database, ROUNDS rounds (7): medians
#     and ratios (goal: at most 1.15);
#  2. CLIENTS (200) connections asking every inquiry of the demo product A0001
#     in turn for LOAD_SECONDS (60): answers a second, errors, answers unlike
#     the report's (every one is compared), p50 and p99, the server's peak
#     memory, and the most database connections the server held at once
#     (counted by the operating system, sampled twice a second);
#  3. the server's peak memory answering a 100 000-row ledger and a best
#     seller's ledger (1 000 000 till lines), each on a fresh server;
#  4. the server's memory under EXPORTS (8) parallel Excel exports of B0001's
#     ledger (LINES movements; 143652 is a large shop's) with the CLIENTS
#     load running beside them: its peak (goal under 400 MB) and its memory
#     a minute after (goal under 150 MB), and how many exports were answered
#     200 or 503 (MaxExports at a time, the rest wait then hear busy).
# STEPS chooses which (default "1 2"; "1 2 3 4" for all: step 3 makes its
# databases first, which takes some minutes).
# BUILD_DIR chooses the build folder (default /tmp/build-bench-server).
set -euo pipefail
[ -n "${TRACE:-}" ] && set -x
cd "$(dirname "$0")/.."
lines=${1:-20000}
rounds=${2:-7}
clients=${CLIENTS:-200}
load_seconds=${LOAD_SECONDS:-60}
build=${BUILD_DIR:-/tmp/build-bench-server}
year=$(( $(date +%Y) - 1 ))

. bench/bench_database.sh
build_and_make_database server_bench orlimar-server orlimar-report
state=$(mktemp -d)
cleanup() {
    [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null
    [ -n "${fb_pid:-}" ] && kill "$fb_pid" 2>/dev/null
    rm -rf "$state" "${work:-}"
}
trap cleanup EXIT

# A private Firebird server on a free port, as the suite starts one.
fb=$state/firebird
lib=/usr/lib/x86_64-linux-gnu/firebird/3.0
mkdir -p "$fb"
cp -rL "$lib/firebird.msg" "$lib/intl" "$lib/plugins" "$lib/plugins.conf" "$lib/databases.conf" "$fb/"
cp /var/lib/firebird/3.0/system/security3.fdb "$fb/security3.fdb"
fb_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
printf 'RemoteServicePort = %s\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %s\n' \
    "$fb_port" "$fb/security3.fdb" > "$fb/firebird.conf"
echo "create or alter user SYSDBA password 'benchpw'; commit;" | FIREBIRD=$fb isql-fb -q -user SYSDBA "$fb/security3.fdb"
FIREBIRD=$fb FIREBIRD_LOCK=$fb/lock /usr/sbin/firebird &
fb_pid=$!
sleep 1

settings=$state/settings
mkdir -p "$settings"
demo=$state/demo.fdb
demo/make_demo_db.sh "$demo" "$build/demo/orlimar_demo_gen" >/dev/null
write_settings() {  # DATABASE
    printf '[Quenlo]\nDatabase=127.0.0.1/%s:%s\nUser_Name=SYSDBA\nPassword=benchpw\n' "$fb_port" "$1" \
        > "$settings/connections.ini"
    chmod 600 "$settings/connections.ini"
}
. bench/bench_server.sh
set_up_server
peak_kb() { grep VmHWM "/proc/$server_pid/status" | awk '{print $2}'; }
bench() { "$build/bench/server_bench" "$port" "$state/server.crt" "$@"; }

steps=${STEPS:-1 2}
if [[ " $steps " == *" 1 "* ]]; then
echo "== 1. the ledger and the month grid of B0001 ($lines movements), server against report"
write_settings "$db"
start_server
bench ratio bench bench-password "$settings" "$build/src/orlimar-report" "$rounds" \
    "/api/inquiry/ledger?product=B0001" "/api/inquiry/yearly?product=B0001&year=$year"
stop_server
fi

if [[ " $steps " == *" 2 "* ]]; then
echo "== 2. $clients clients, every inquiry of A0001, $load_seconds s"
write_settings "$demo"
start_server
month=$(date +%Y/%m)
targets=()
for q in name receiving sales store-sales "store-sales&warehouse=W01" requests summary ledger purchases \
         "purchases&all=1" transfers orders "orders&all=1" "yearly&year=$(date +%Y)" "yearly&month=${month/\//%2F}"; do
    if [[ $q == *'&'* ]]; then targets+=("/api/inquiry/${q%%&*}?product=A0001&${q#*&}")
    else targets+=("/api/inquiry/$q?product=A0001"); fi
done
mkdir -p "$state/expected"
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    bench once bench bench-password "$t" "$state/answer.json" >/dev/null
    # The answer's tables checked against the report's CSV once; every answer
    # under load is then compared with this one.
    report_args=$(python3 - "$t" <<'PY'
import sys, urllib.parse
u = urllib.parse.urlsplit(sys.argv[1]); q = urllib.parse.parse_qs(u.query)
args = []
for k, v in q.items():
    if k == "product": continue
    args += ["--all"] if k == "all" else ["--" + k, v[0]]
print(" ".join(args + [q["product"][0], u.path.rsplit("/", 1)[1]]))
PY
)
    # shellcheck disable=SC2086
    "$build/src/orlimar-report" --settings "$settings" --format csv $report_args > "$state/report.csv"
    /usr/bin/python3 - "$state/answer.json" "$state/report.csv" "$state/expected/$i.json" "$t" <<'PY'
import csv, json, sys
body = open(sys.argv[1], encoding="utf-8").read()
tables = [[t["titles"]] + t["rows"] for t in json.loads(body)["tables"]]
text = open(sys.argv[2], encoding="utf-8", newline="").read()
printed = [[r for r in csv.reader(part.splitlines())] for part in text.split("\r\n\r\n") if part.strip()]
if tables != printed:
    sys.exit("the server's answer differs from the report's: " + sys.argv[4])
open(sys.argv[3], "w", encoding="utf-8").write(body[body.index('"tables":'):])
PY
done
echo "answers of ${#targets[@]} inquiries checked against the report"
( most=0
  while kill -0 "$server_pid" 2>/dev/null; do
      n=$(ss -Htnp state established "( dport = :$fb_port )" 2>/dev/null | grep -c "pid=$server_pid," || true)
      [ "$n" -gt "$most" ] && most=$n && echo "$most" > "$state/most_connections"
      sleep 0.5
  done ) &
sampler=$!
bench load bench bench-password "$clients" "$load_seconds" "$state/expected" "${targets[@]}" || true
echo "server peak memory: $(( $(peak_kb) / 1024 )) MB; most database connections at once: $(cat "$state/most_connections" 2>/dev/null || echo 0) (pool size 4)"
stop_server
kill "$sampler" 2>/dev/null || true
fi

if [[ " $steps " == *" 3 "* ]]; then
    echo "== 3. peak memory on large answers"
    big=$state/big.fdb
    demo/make_demo_db.sh "$big" "$build/demo/orlimar_demo_gen" --bench 100000 >/dev/null
    best=$state/best.fdb
    bench/make_best_seller_db.sh "$best" 1000000 running numeric >/dev/null
    for db_and_product in "$big B0001" "$best B0001"; do
        set -- $db_and_product
        write_settings "$1"
        start_server
        before=$(peak_kb)
        bench once bench bench-password "/api/inquiry/ledger?product=$2" "$state/answer.json"
        echo "  $(basename "$1"): peak $(( $(peak_kb) / 1024 )) MB (at start $(( before / 1024 )) MB), answer $(( $(stat -c %s "$state/answer.json") / 1024 / 1024 )) MB"
        stop_server
    done
fi

if [[ " $steps " == *" 4 "* ]]; then
exports=${EXPORTS:-8}
echo "== 4. $exports parallel Excel exports of B0001's ledger ($lines movements) with $clients clients, $load_seconds s"
write_settings "$db"
start_server
load_targets=("/api/inquiry/name?product=B0001" "/api/inquiry/sales?product=B0001" "/api/inquiry/summary?product=B0001")
mkdir -p "$state/expected4"
for i in "${!load_targets[@]}"; do
    bench once bench bench-password "${load_targets[$i]}" "$state/answer.json" >/dev/null
    /usr/bin/python3 -c 'import sys; b=open(sys.argv[1],encoding="utf-8").read(); open(sys.argv[2],"w",encoding="utf-8").write(b[b.index("\"tables\":"):])' \
        "$state/answer.json" "$state/expected4/$i.json"
done
rss_kb() { grep VmRSS "/proc/$server_pid/status" | awk '{print $2}'; }
echo "  at start: $(( $(rss_kb) / 1024 )) MB"
bench load bench bench-password "$clients" "$load_seconds" "$state/expected4" "${load_targets[@]}" > "$state/load4.txt" 2>&1 &
load_pid=$!
sleep 2
cookie=$(curl -s --cacert "$state/server.crt" -c - -H 'Content-Type: application/json' \
    -d '{"name":"bench","password":"bench-password"}' "https://127.0.0.1:$port/api/signin" | awk '/orlimar_session/ {print $7}')
export_pids=()
for i in $(seq "$exports"); do
    curl -s --cacert "$state/server.crt" -b "orlimar_session=$cookie" -o /dev/null -w '%{http_code}\n' \
        "https://127.0.0.1:$port/api/export/ledger.xlsx?product=B0001" > "$state/export$i.status" &
    export_pids+=($!)
done
wait "${export_pids[@]}" || true
wait "$load_pid" || true
cat "$state/load4.txt"
echo "  exports: $(cat "$state"/export*.status | sort | uniq -c | awk '{printf "%s x %s  ", $1, $2}')"
echo "  peak memory: $(( $(peak_kb) / 1024 )) MB (goal under 400)"
sleep 60
echo "  a minute after: $(( $(rss_kb) / 1024 )) MB (goal under 150)"
stop_server
fi
