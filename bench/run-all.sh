#!/usr/bin/env bash
# Runs every benchmark program of the build. BENCH_BOXES sets the size of the generated plant.
set -euo pipefail
build=${1:-build}
cd "$build"
status=0
for b in bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true || status=1
done
exit $status
