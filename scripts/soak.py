#!/usr/bin/env python3
"""Soak: many autopilot levels in a row on several seeds, with the memory watched.

Each seed is one headless run of N levels (default 1,000) on a fresh store, all seeds at
once. The resident set size is sampled while it runs. A seed fails on a non-zero exit (an
error, or the safety stop of a stalled level), an `error` event in its trace, a level that
lasts longer than a stalled one would, or memory growth beyond --growth-mb between the
first tenth of the run and its end.

    scripts/soak.py [--levels N] [--seeds 1,2,3,4] [--binary PATH] [--growth-mb MB]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

STALL_FRAMES = 20000  # a level that lasts this long is stuck (the game's own safety stop)
MIN_SAMPLES_FOR_GROWTH = 60


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def read_trace(path):
    levels, errors, longest, wins, deaths = 0, [], 0, 0, 0
    level_start = None
    with open(path, "rb") as f:
        for raw in f:
            if not raw.endswith(b"\n"):
                break
            line = json.loads(raw)
            ev = line["ev"]
            if ev == "level_built":
                level_start = line["frame"]
            elif ev in ("win", "death"):
                levels += 1
                wins += ev == "win"
                deaths += ev == "death"
                if level_start is not None:
                    longest = max(longest, line["frame"] - level_start)
            elif ev == "error":
                errors.append(line)
    return levels, errors, longest, wins, deaths


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--levels", type=int, default=1000)
    parser.add_argument("--seeds", default="1,2,3,4")
    parser.add_argument("--binary", default=os.path.join(here, "..", "build", "release", "pickpocket"))
    parser.add_argument("--growth-mb", type=float, default=4.0)
    parser.add_argument("--sample-seconds", type=float, default=0.5)
    args = parser.parse_args()

    seeds = [int(s) for s in args.seeds.split(",")]
    work = tempfile.mkdtemp(prefix="pickpocket-soak-")
    env = dict(os.environ, ALSOFT_DRIVERS="null", ASAN_OPTIONS="detect_leaks=0")
    runs = {}
    started = time.time()
    for seed in seeds:
        trace = os.path.join(work, f"seed{seed}.jsonl")
        game = subprocess.Popen(
            [args.binary, "--headless", "--autopilot", "--seed", str(seed), "--levels", str(args.levels),
             "--save", os.path.join(work, f"seed{seed}.db"), "--trace", trace],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, text=True)
        runs[seed] = {"game": game, "trace": trace, "samples": []}
    while any(r["game"].poll() is None for r in runs.values()):
        now = time.time() - started
        for r in runs.values():
            if r["game"].poll() is None:
                kib = rss_kib(r["game"].pid)
                if kib is not None:
                    r["samples"].append((now, kib))
        time.sleep(args.sample_seconds)

    failed = False
    total_levels = 0
    for seed, r in runs.items():
        out, err = r["game"].communicate()
        levels, errors, longest, wins, deaths = read_trace(r["trace"])
        total_levels += levels
        samples = [kib for _, kib in r["samples"]]
        problems = []
        if r["game"].returncode != 0:
            problems.append(f"exit {r['game'].returncode}: {err.strip()[-300:]}")
        if errors:
            problems.append(f"{len(errors)} error events, the first {errors[0]}")
        if longest >= STALL_FRAMES:
            problems.append(f"a level lasted {longest} frames")
        if levels < args.levels:
            problems.append(f"only {levels} of {args.levels} levels ended")
        growth = None
        # Too short a run has no steady state to compare against.
        if len(samples) >= MIN_SAMPLES_FOR_GROWTH:
            warm = max(samples[: len(samples) // 10])
            growth = (max(samples[len(samples) // 2:]) - warm) / 1024
            if growth > args.growth_mb:
                problems.append(f"memory grew by {growth:.1f} MB after warming up")
        measured = f"growth {growth:+.1f} MB" if growth is not None else "too short to measure growth"
        rss = f"RSS {samples[0] / 1024:.1f} .. {max(samples) / 1024:.1f} MB, {measured}" if samples else "RSS not sampled"
        print(f"soak seed {seed}: {levels} levels ({wins} won, {deaths} lost), longest level {longest} frames, "
              f"{rss}, {len(samples)} samples" + ("" if not problems else " — FAILED: " + "; ".join(problems)))
        failed = failed or bool(problems)
    print(f"soak: {total_levels} levels on {len(seeds)} seeds in {time.time() - started:.0f} s, "
          + ("FAILED" if failed else "no error, stall or growth"))
    if not failed:
        subprocess.run(["rm", "-rf", work])
    else:
        print(f"  traces kept in {work}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
