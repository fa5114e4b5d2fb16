#!/usr/bin/env bash
# run_fuzzer.sh FUZZER SEED_CORPUS SECONDS WORK_DIR
# Runs one fuzzer for SECONDS on a copy of its seed corpus in WORK_DIR (the
# seeds in the source tree are never written), then prints what it did:
# executions, coverage (edges) and features. Fails on a crash, a leak, a
# time-out or a memory blow-up; the input that did it is kept in
# WORK_DIR/artifacts and shown here as base64 so that a CI log is enough.
set -euo pipefail
fuzzer=$1 seeds=$2 seconds=$3 work=$4
name=$(basename "$fuzzer")
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
cp -R "$seeds/." "$work/corpus/"
log="$work/fuzz.log"
status=0
# Two frames of each allocation's stack: ASan's fast unwinder walks on into
# Qt's frames, which keep no frame pointers, and records a different garbage
# stack at nearly every allocation; its stack store then grows by some 18 KB
# an execution (2 GB in ten minutes of the INI harness) and the run dies of
# its own memory. An error's own stack is still unwound in full.
export ASAN_OPTIONS="malloc_context_size=2${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
"$fuzzer" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" >"$log" 2>&1 || status=$?

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
coverage=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1 || true)
corpus=$(find "$work/corpus" -type f | wc -l)
echo "$name: ${seconds}s, ${executions:-?} executions, ${coverage:-no coverage line}, corpus $corpus files (seeds: $(find "$seeds" -type f | wc -l))" |
  tee "$work/summary"
if [ "$status" -ne 0 ]; then
  echo "$name FAILED (exit $status); the end of its log:"
  tail -n 60 "$log"
  for artifact in "$work/artifacts"/*; do
    [ -f "$artifact" ] || continue
    echo "input $(basename "$artifact") as base64:"
    head -c 4096 "$artifact" | base64
  done
  exit 1
fi
