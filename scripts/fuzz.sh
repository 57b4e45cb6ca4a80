#!/usr/bin/env bash
# Fuzzes the game's parsers with libFuzzer (clang 14, AddressSanitizer and
# UndefinedBehaviorSanitizer): builds the harnesses of fuzz/ in build/fuzz, then runs each
# target for SECONDS (default 60), one after the other or all at once with --parallel.
# A crashing input is copied to fuzz/regressions/<target>/, which the test build replays as a
# test; the script then exits non-zero.
#
#   scripts/fuzz.sh [--seconds N] [--jobs N] [--parallel] [TARGET ...]
#
# Targets: input_script item_list rich_text template mesh material garments (default: all).
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=60
JOBS=2
PARALLEL=0
TARGETS=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) SECONDS_EACH="$2"; shift 2 ;;
    --jobs) JOBS="$2"; shift 2 ;;
    --parallel) PARALLEL=1; shift ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) TARGETS+=("$1"); shift ;;
  esac
done
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=(input_script item_list rich_text template mesh material garments)

CLANG=$(command -v clang++-14 || true)
if [ -z "$CLANG" ]; then
  echo "fuzz: clang++-14 is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
BUILD=build/fuzz
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$CLANG" \
  -DCMAKE_C_COMPILER=clang-14 -DPP_FUZZ=ON -DPP_BUILD_TESTS=OFF -DPP_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target $(printf 'fuzz_%s ' "${TARGETS[@]}")

# Leaks in the system's libraries are not ours to fix; the font is found in the build's folder.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_target() {
  local t=$1
  local corpus="$BUILD/corpus/$t" artifacts="$BUILD/artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  local status=0
  "$BUILD/fuzz/fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "fuzz/seeds/$t" \
    >"$BUILD/$t.log" 2>&1 || status=$?
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$BUILD/$t.log" | grep -o '[0-9]*$' || echo "?")
  local found=0
  for f in "$artifacts"/*; do
    [ -e "$f" ] || continue
    mkdir -p "fuzz/regressions/$t"
    cp "$f" "fuzz/regressions/$t/$(basename "$f")"
    found=1
  done
  if [ $status -ne 0 ] || [ $found -ne 0 ]; then
    echo "fuzz $t: FAILED after $runs runs (see $BUILD/$t.log; the input is kept in fuzz/regressions/$t/)"
    return 1
  fi
  echo "fuzz $t: $runs runs in ${SECONDS_EACH}s, no crash; corpus $(ls "$corpus" | wc -l) inputs"
}

failed=0
if [ $PARALLEL -eq 1 ]; then
  pids=()
  for t in "${TARGETS[@]}"; do run_target "$t" & pids+=($!); done
  for p in "${pids[@]}"; do wait "$p" || failed=1; done
else
  for t in "${TARGETS[@]}"; do run_target "$t" || failed=1; done
fi
exit $failed
