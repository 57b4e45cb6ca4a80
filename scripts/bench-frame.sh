#!/usr/bin/env bash
# The game measured as a phone without a GPU would run it: the densest street (level 5, seed 13,
# the autopilot playing) in a 720x1280 window under Xvfb and Mesa's llvmpipe, pinned to two
# cores, beside its floors taken in the same run: a bare window (clear and swap) and an empty
# scene (a camera and a sun). Headless runs on one core give the simulation's own frame rate.
#
#   scripts/bench-frame.sh [--frames N] [--quality low|high] [--baseline OLD_BINARY]
#
# --baseline adds the headless frame rate of another build of the game (an older commit) over the
# same stretch of level-5 play, as a ratio measured in this run. Needs a release build (made when
# missing), xvfb-run, taskset, sqlite3 and python3.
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

# The stretch of play on level 5: from the frame the autopilot taps into the level to the frame it
# ends, read from this build's trace. The autopilot then goes on to other levels, and builds that
# differ in small ways take other paths there, so only this stretch compares like with like.
play_stretch() {
  taskset -c 0 "$BIN" --headless --autopilot --seed 13 --frames 4000 --save "$(store stretch)" \
    --trace "$OUT/stretch.jsonl" >/dev/null
  python3 - "$OUT/stretch.jsonl" <<'PY'
import json, sys
start = end = None
for line in open(sys.argv[1]):
    e = json.loads(line)
    if e.get("ev") != "game_state":
        continue
    if e["to"] == "InGame" and start is None:
        start = e["frame"]
    elif e["from"] == "InGame" and start is not None:
        end = e["frame"]
        break
print(start, end - 5)  # a few frames short of the end, which a build may reach one frame apart
PY
}

# Frames a second of the play stretch for each binary without --stats: the time of a run to the
# stretch's end less that of a run to its start, so the launch and the menu cancel out; the
# quickest of several alternating runs, since a shared machine only ever adds time.
play_fps() { # FROM TO BINARY...
  python3 - "$OUT" "$@" <<'PY'
import os, subprocess, sys, time
out, first, last, bins = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:]
best = {(b, n): float("inf") for b in bins for n in (first, last)}
for _ in range(7):
    for b in bins:
        for n in (first, last):
            db = f"{out}/fps.db"
            for suffix in ("", "-wal", "-shm"):
                if os.path.exists(db + suffix):
                    os.remove(db + suffix)
            subprocess.run(["sqlite3", db, "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                            " INSERT INTO settings VALUES ('level', 5);"], check=True)
            t = time.perf_counter()
            subprocess.run(["taskset", "-c", "0", b, "--headless", "--autopilot", "--seed", "13",
                            "--frames", str(n), "--save", db], check=True, stdout=subprocess.DEVNULL)
            best[(b, n)] = min(best[(b, n)], time.perf_counter() - t)
print(" ".join(f"{(last - first) / max(1e-9, best[(b, last)] - best[(b, first)]):.0f}" for b in bins))
PY
}

echo "measuring: bare window, empty scene, level 5 in a window ($FRAMES frames each), headless runs" >&2
window bare --scene Scenes/Bare
window empty --scene Scenes/Empty
window level --autopilot --seed 13
headless hl_empty 3000 --scene Scenes/Empty
read -r PLAY_FROM PLAY_TO < <(play_stretch)
headless hl_level "$PLAY_TO" --autopilot --seed 13
BASE_FPS=""; NEW_FPS=""
if [ -n "$BASELINE" ]; then
  read -r BASE_FPS NEW_FPS < <(play_fps "$PLAY_FROM" "$PLAY_TO" "$BASELINE" "$BIN")
fi

python3 - "$OUT" "$BASE_FPS" "$NEW_FPS" "$PLAY_FROM" "$PLAY_TO" <<'EOF'
import json, sys
out, base_fps, new_fps, play_from, play_to = sys.argv[1:6]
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
# The driver may queue frames and make a later swap wait for them, which the median hides and
# the mean does not: it is the frame rate the player sees.
mean = lv["frame_ms"]["mean"]
print(f"| window frame time, mean | {mean:.2f} ms | empty scene {em['frame_ms']['mean']:.2f} ms "
      f"| {mean / max(1e-6, em['frame_ms']['mean']):.2f}x empty | <= 16.7 ms: {ok(mean <= 16.7)} |")
d = lv["draws"]["p50"]
print(f"| draw calls per frame, median (max) | {d:.0f} ({lv['draws']['max']:.0f}) | empty scene {em['draws']['p50']:.0f} | "
      f"| <= 60: {ok(d <= 60)} |")
print(f"| triangles per frame, median | {lv['triangles']['p50']:.0f} | empty scene {em['triangles']['p50']:.0f} | | |")
print(f"| bone uploads per frame, median | {lv['bone_uploads']['p50']:.0f} | 0 | | |")
h = lv["heap_allocations"]["p50"]
# Those the GL driver's own code asked for, where the driver could be told apart.
by_driver = lv.get("heap_allocations_by_gl_driver", {}).get("p50")
split = f" ({by_driver:.0f} by the GL driver, {h - by_driver:.0f} by the rest)" if by_driver is not None else ""
print(f"| heap allocations per window frame, median | {h:.0f}{split} | bare window {ba['heap_allocations']['p50']:.0f} "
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
    line += (f"; frames {play_from}-{play_to} of play: baseline build {float(base_fps):.0f} vs this "
             f"{float(new_fps):.0f} frames/s (quickest of 7) = {ratio:.2f}x"
             f" | >= 2x: {ok(ratio >= 2)} |")
else:
    line += " | (--baseline for the 2x goal) |"
print(line)
EOF
