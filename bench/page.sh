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
. bench/bench_server.sh
set_up_server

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
