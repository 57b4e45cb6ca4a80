#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them all (or those named: scripts/bench.sh bench_scene).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPP_BUILD_TESTS=OFF -DPP_BUILD_BENCH=ON >/dev/null
cmake --build build/bench -j "$(nproc)"
export ALSOFT_DRIVERS=null
if [ $# -gt 0 ]; then list=("$@"); else list=(build/bench/bench/*); fi
for b in "${list[@]}"; do
  [ -x "$b" ] || b="build/bench/bench/$b"
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true
done
