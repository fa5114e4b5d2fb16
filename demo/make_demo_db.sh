#!/bin/bash
# Builds a demo ERP database with the embedded Firebird engine (no server):
#   make_demo_db.sh OUT.fdb GENERATOR [generator options...]
# e.g. make_demo_db.sh /tmp/demo.fdb build/demo/orlimar_demo_gen --today 2025/06/18
#      make_demo_db.sh /tmp/bench.fdb build/demo/orlimar_demo_gen --bench 20000
# Creates OUT.fdb (page size 8192, character set NONE), loads schema.sql and
# pipes the generator's script into isql-fb. Any SQL error, or a failing
# generator, stops it with a non-zero status and removes the half-built file.
# An existing OUT.fdb is never overwritten.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 OUT.fdb GENERATOR [generator options...]" >&2
    exit 2
fi
out=$1
generator=$2
shift 2
schema=$(dirname "$0")/schema.sql

if [ -e "$out" ]; then
    echo "$0: $out exists; not overwriting it" >&2
    exit 1
fi
if [ ! -x "$generator" ]; then
    echo "$0: $generator is not an executable" >&2
    exit 1
fi
# A relative path would be taken relative to the engine's folder.
case $out in
    /*) ;;
    *) out=$(pwd)/$out ;;
esac

created=
log=$(mktemp)
cleanup() {
    local status=$?
    if [ $status -ne 0 ] && [ -n "$created" ]; then rm -f "$out"; fi
    rm -f "$log"
    exit $status
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# isql-fb -bail stops at the first failing statement with a non-zero status.
# Its messages are checked too, in case a version reports an error without
# failing.
run_isql() {
    if ! isql-fb -q -bail "$@" >"$log" 2>&1 || grep -q 'Statement failed\|SQLSTATE' "$log"; then
        cat "$log" >&2
        return 1
    fi
}

quoted=${out//\'/\'\'}
printf "CREATE DATABASE '%s' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET NONE;\n" "$quoted" | run_isql
created=yes
# Every DDL statement commits; without forced writes the schema loads in a
# fraction of the time. They are turned back on at the end.
gfix -write async -user SYSDBA "$out"
run_isql -u SYSDBA "$out" -i "$schema"
# Read through -i: isql-fb reads plain stdin a byte per system call, which
# makes loading a large script many times slower.
"$generator" "$@" | run_isql -u SYSDBA "$out" -i /dev/stdin
gfix -write sync -user SYSDBA "$out"
echo "$out: done"
