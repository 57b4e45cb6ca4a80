#!/usr/bin/env bash
# Installs what is missing, checks the house style, builds the game and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test through CTest, then a few seconds of the fuzzers,
# the crash campaign and the soak, then the browser test (scripts/web-test.sh). Exits non-zero
# on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The house style first: it takes a second and fails before a long build.
scripts/check-format.sh
# The engine never includes the game, and its modules keep their order.
python3 scripts/check-includes.py
JOBS=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPP_SANITIZE=ON -DPP_BUILD_BENCH=ON >/dev/null
cmake --build build/test -j "$JOBS"
# Leaks in the system's GL and audio drivers are not ours to fix.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ALSOFT_DRIVERS=null
ctest --test-dir build/test --output-on-failure -j "$JOBS" --timeout 600
# A few seconds of each reliability campaign; the README says how to run them in full.
scripts/fuzz.sh --seconds 3 --jobs "$JOBS"
python3 scripts/crash-campaign.py --runs 3 --max-delay 2 --binary build/test/pickpocket
python3 scripts/soak.py --levels 1 --seeds 1,2 --binary build/test/pickpocket
# The browser build in a real browser, as a step of its own: skipped with a message where
# chromium, emscripten, the source packages or puppeteer-core cannot be had.
scripts/web-test.sh
