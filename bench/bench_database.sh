# Sourced by the benchmark scripts: builds their targets in $build and sets db
# to a database with $lines stock movements of B0001 (demo/make_demo_db.sh
# ... --bench), made in a temporary folder removed at the end, or kept in
# KEEP_DB when set (an existing KEEP_DB is used as it is).
# Usage: build_and_make_database TARGET...
build_and_make_database() {
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j2 --target orlimar_demo_gen "$@" >/dev/null
    if [ -n "${KEEP_DB:-}" ]; then
        db=$KEEP_DB
        case $db in /*) ;; *) db=$(pwd)/$db ;; esac
    else
        work=$(mktemp -d)
        trap 'rm -rf "$work"' EXIT
        db=$work/bench.fdb
    fi
    if [ ! -e "$db" ]; then
        echo "creating $db with $lines movements of B0001 ..." >&2
        demo/make_demo_db.sh "$db" "$build/demo/orlimar_demo_gen" --bench "$lines" >/dev/null
    fi
}
