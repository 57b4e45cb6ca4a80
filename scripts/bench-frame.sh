#!/usr/bin/env bash
# The game measured as a phone without a GPU would run it: the densest street (level 5, seed 13,
# the autopilot playing) in a 720x1280 window under Xvfb and Mesa's llvmpipe, pinned to two
# cores, beside its floors taken in the same run: a bare window (clear and swap) and an empty
# scene (a camera and a sun). Headless runs on one core give the simulation's own frame rate.
#
#   scripts/bench-frame.sh [--frames N] [--quality low|high] [--baseline OLD_BINARY]
#
# --baseline adds the headless frame rate of another build of the game (an older commit), as a
# ratio measured in this run. Needs a release build (made when missing), xvfb-run, taskset,
# sqlite3 and python3.
set -euo pipefail
cd "$(dirname "$0")/.."
FRAMES=300
QUALITY=""
BASELINE=""
while [ $# -gt 0 ]; do
  case "$1" in
    --frames) FRAMES="$2"; shift 2 ;;
    --quality) QUALITY="--quality $2"; shift 2 ;;
    --baseline) BASELINE="$2"; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
BIN=build/release/pickpocket
if [ ! -x "$BIN" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPP_BUILD_TESTS=OFF -DPP_BUILD_BENCH=OFF >/dev/null
  cmake --build build/release -j 2
fi
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
export ALSOFT_DRIVERS=null LP_NUM_THREADS=2

# A fresh store saved at level 5 for every run, so each plays the same street.
store() {
  rm -f "$OUT/$1.db"*
  sqlite3 "$OUT/$1.db" "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;
                        INSERT INTO settings VALUES ('level', 5);"
  echo "$OUT/$1.db"
}

window() { # NAME ARGS...
  local name=$1; shift
  xvfb-run -a -s "-screen 0 720x1280x24" taskset -c 0,1 "$BIN" --uncapped --frames "$FRAMES" $QUALITY \
    --save "$(store "$name")" --stats "$OUT/$name.json" "$@" >/dev/null 2>&1
}

headless() { # NAME FRAMES ARGS...
  local name=$1 frames=$2; shift 2
  taskset -c 0 "$BIN" --headless --frames "$frames" --save "$(store "$name")" --stats "$OUT/$name.json" "$@" >/dev/null
}

# Frames a second of a binary without --stats: the time of 2N frames less that of N, so the
# launch cancels out. A difference under half a second is noise, not a measure: then 0.
wall_fps() { # BINARY N
  local t1 t2
  t1=$( { /usr/bin/time -f %e taskset -c 0 "$1" --headless --autopilot --seed 13 --frames "$2" --save "$(store w1)" >/dev/null; } 2>&1 | tail -1)
  t2=$( { /usr/bin/time -f %e taskset -c 0 "$1" --headless --autopilot --seed 13 --frames $(( $2 * 2 )) --save "$(store w2)" >/dev/null; } 2>&1 | tail -1)
  python3 -c "d = $t2 - $t1; print($2 / d if d >= 0.5 else 0)"
}

echo "measuring: bare window, empty scene, level 5 in a window ($FRAMES frames each), headless runs" >&2
window bare --scene Scenes/Bare
window empty --scene Scenes/Empty
window level --autopilot --seed 13
headless hl_empty 3000 --scene Scenes/Empty
headless hl_level 6000 --autopilot --seed 13
BASE_FPS=""; NEW_FPS=""
if [ -n "$BASELINE" ]; then
  BASE_FPS=$(wall_fps "$BASELINE" 15000)
  NEW_FPS=$(wall_fps "$BIN" 15000)
fi

python3 - "$OUT" "$BASE_FPS" "$NEW_FPS" <<'EOF'
import json, sys
out, base_fps, new_fps = sys.argv[1], sys.argv[2], sys.argv[3]
r = {n: json.load(open(f"{out}/{n}.json")) for n in ("bare", "empty", "level", "hl_empty", "hl_level")}
lv, em, ba = r["level"], r["empty"], r["bare"]
def ok(good): return "met" if good else "NOT met"
print(f"renderer: {lv.get('renderer', '?')}")
print()
print("| figure | level 5 | floor in the same run | ratio | goal |")
print("|---|---|---|---|---|")
p50 = lv["frame_ms"]["p50"]
print(f"| window frame time, median (p90, p99) | {p50:.2f} ms ({lv['frame_ms']['p90']:.2f}, {lv['frame_ms']['p99']:.2f}) "
      f"| empty scene {em['frame_ms']['p50']:.2f} ms; bare window {ba['frame_ms']['p50']:.2f} ms "
      f"| {p50 / max(1e-6, em['frame_ms']['p50']):.2f}x empty | <= 16.7 ms: {ok(p50 <= 16.7)} |")
d = lv["draws"]["p50"]
print(f"| draw calls per frame, median (max) | {d:.0f} ({lv['draws']['max']:.0f}) | empty scene {em['draws']['p50']:.0f} | "
      f"| <= 60: {ok(d <= 60)} |")
print(f"| triangles per frame, median | {lv['triangles']['p50']:.0f} | empty scene {em['triangles']['p50']:.0f} | | |")
print(f"| bone uploads per frame, median | {lv['bone_uploads']['p50']:.0f} | 0 | | |")
h = lv["heap_allocations"]["p50"]
print(f"| heap allocations per window frame, median | {h:.0f} | bare window {ba['heap_allocations']['p50']:.0f} "
      f"| | <= 50: {ok(0 <= h <= 50)} |")
l = lv["launch_to_first_frame_s"]
print(f"| launch to first frame | {l:.3f} s | bare window {ba['launch_to_first_frame_s']:.3f} s "
      f"| {l / max(1e-6, ba['launch_to_first_frame_s']):.2f}x | <= 0.3 s: {ok(l <= 0.3)} |")
m = lv["peak_rss_mib"]
print(f"| peak RSS in a window | {m:.0f} MiB | bare window {ba['peak_rss_mib']:.0f} MiB "
      f"| {m / max(1e-6, ba['peak_rss_mib']):.2f}x | <= 140 MiB: {ok(m <= 140)} |")
hl, he = r["hl_level"], r["hl_empty"]
line = (f"| headless full level, 1 core | {hl['frames_per_second']:.0f} frames/s | empty scene "
        f"{he['frames_per_second']:.0f} frames/s | {hl['frames_per_second'] / max(1e-6, he['frames_per_second']):.3f}x empty")
if base_fps and (float(base_fps) <= 0 or float(new_fps) <= 0):
    line += "; baseline build: the wall clock could not tell the runs apart (too short or too noisy) | >= 2x: not measured |"
elif base_fps:
    ratio = float(new_fps) / max(1e-6, float(base_fps))
    line += f"; baseline build {float(base_fps):.0f} vs this {float(new_fps):.0f} frames/s (wall clock) = {ratio:.2f}x | >= 2x: {ok(ratio >= 2)} |"
else:
    line += " | (--baseline for the 2x goal) |"
print(line)
EOF
