#!/usr/bin/env bash
# Runs every benchmark program of the build. BENCH_BOXES sets the size of the generated plant.
set -euo pipefail
build=${1:-build}
cd "$build"
status=0
ran=0
for b in bench/bench_*; do
  # Only the programs: the build also leaves folders (bench_*_autogen) next to them.
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  ran=$((ran + 1))
  "./$b" --benchmark_counters_tabular=true || { echo "!! $(basename "$b") failed" >&2; status=1; }
done
if [ "$ran" -eq 0 ]; then
  echo "no benchmark programs in $build/bench (build first)" >&2
  exit 1
fi
exit $status
