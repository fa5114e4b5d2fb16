#!/usr/bin/env bash
# bench/page.sh [LINES]: the inquiry page in headless Chromium against
# orlimar-server on the embedded engine:
#  1. the demo database: signing in on /p/A0001/ledger until the ledger's first
#     rows show, and a switch to each other tab until its rows show (ms);
#  2. a database with LINES (100000) stock movements of B0001: its ledger's
#     first rows after the answer arrived (goal < 1000 ms), and each
#     keystroke of the grid's filter (goal < 50 ms), sorting by a title.
# BUILD_DIR chooses the build folder (default /tmp/build-bench-page); KEEP_DB
# keeps the large database there (it takes some minutes to make).
set -euo pipefail
cd "$(dirname "$0")/.."
lines=${1:-100000}
build=${BUILD_DIR:-/tmp/build-bench-page}

. bench/bench_database.sh
build_and_make_database orlimar-server
state=$(mktemp -d)
cleanup() {
    [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null
    rm -rf "$state" "${work:-}"
}
trap cleanup EXIT

settings=$state/settings
mkdir -p "$settings"
demo=$state/demo.fdb
demo/make_demo_db.sh "$demo" "$build/demo/orlimar_demo_gen" >/dev/null
write_settings() {  # DATABASE: the embedded engine opens it itself
    printf '[Quenlo]\nDatabase=%s\nUser_Name=SYSDBA\nPassword=\n' "$1" > "$settings/connections.ini"
    chmod 600 "$settings/connections.ini"
}
cat > "$settings/Halvern.Dat" <<'XML'
<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="Cost_Tax" fieldtype="string" WIDTH="10"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW Cost_Tax="0"/></ROWDATA></DATAPACKET>
XML
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
    -keyout "$state/server.key" -out "$state/server.crt" 2>/dev/null
cat > "$settings/server.ini" <<INI
[Server]
Address=127.0.0.1
Port=0
Certificate=$state/server.crt
Key=$state/server.key
Accounts=$state/accounts
Web=$(pwd)/web
INI
ORLIMAR_PASSWORD=bench-password "$build/src/orlimar-server" --settings "$settings" --add-user bench --role manager >/dev/null

start_server() {
    "$build/src/orlimar-server" --settings "$settings" 2> "$state/server.log" &
    server_pid=$!
    for _ in $(seq 100); do
        port=$(grep -o 'listening on https://127.0.0.1:[0-9]*' "$state/server.log" | grep -o '[0-9]*$' || true)
        [ -n "$port" ] && return
        sleep 0.1
    done
    cat "$state/server.log" >&2
    exit 1
}
stop_server() { kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=; }

echo "== 1. sign-in and tab switches on the demo database (A0001)"
write_settings "$demo"
start_server
/usr/bin/python3 bench/page_bench.py first "https://127.0.0.1:$port" bench bench-password
stop_server

echo "== 2. a ledger of $lines movements (B0001)"
write_settings "$db"
start_server
/usr/bin/python3 bench/page_bench.py large "https://127.0.0.1:$port" bench bench-password
stop_server
