#!/usr/bin/env python3
"""Crash campaign: kills the game with SIGKILL at random instants and checks what it left.

Each run plays the autopilot on one store (kept from run to run) and is killed at a random
moment. After every kill the store must pass SQLite's integrity check, its saved coins must
equal the last balance the trace reported as saved, and the next launch must start cleanly
(exit 0, no error, starting from that balance, and saving again).

    scripts/crash-campaign.py [--runs N] [--binary PATH] [--seed N] [--max-delay S]
"""
import argparse
import json
import os
import random
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time


def last_saved_coins(trace_path):
    """The `saved` field of the trace's last whole `coins` line, or None."""
    saved = None
    with open(trace_path, "rb") as f:
        for raw in f:
            if not raw.endswith(b"\n"):
                break  # the line the kill cut short
            line = json.loads(raw)
            if line.get("ev") == "coins":
                saved = line["saved"]
    return saved


def store_state(path):
    db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    try:
        check = db.execute("PRAGMA integrity_check").fetchall()
        row = db.execute("SELECT value FROM settings WHERE key = 'coin'").fetchone()
        # A store that never saved a balance holds the game's default.
        return [r[0] for r in check], (row[0] if row else 0)
    finally:
        db.close()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=100)
    parser.add_argument("--binary", default=os.path.join(here, "..", "build", "release", "pickpocket"))
    parser.add_argument("--seed", type=int, default=1, help="seed of the kill instants and of the runs")
    parser.add_argument("--max-delay", type=float, default=3.0, help="latest kill, in seconds after launch")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="pickpocket-crash-")
    store = os.path.join(work, "settings.db")
    env = dict(os.environ, ALSOFT_DRIVERS="null", ASAN_OPTIONS="detect_leaks=0")
    failures = []
    coin_checks = 0
    started = time.time()
    for run in range(args.runs):
        trace = os.path.join(work, "run.jsonl")
        delay = rng.uniform(0.05, args.max_delay)
        game = subprocess.Popen(
            [args.binary, "--headless", "--autopilot", "--seed", str(args.seed * 100000 + run), "--levels", "100000",
             "--save", store, "--trace", trace],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        time.sleep(delay)
        game.send_signal(signal.SIGKILL)
        game.wait()

        where = f"run {run} (killed after {delay:.2f} s)"
        if not os.path.exists(store):
            continue  # killed before the store was made
        check, coins = store_state(store)
        if check != ["ok"]:
            failures.append(f"{where}: integrity check says {check}")
        traced = last_saved_coins(trace) if os.path.exists(trace) else None
        if traced is not None:
            coin_checks += 1
            if coins != traced:
                failures.append(f"{where}: the store holds {coins} coins, the trace last saved {traced}")

        # The next launch starts from what was saved, and saves.
        after = os.path.join(work, "after.jsonl")
        result = subprocess.run([args.binary, "--headless", "--frames", "30", "--save", store, "--trace", after],
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, text=True)
        if result.returncode != 0:
            failures.append(f"{where}: the next launch exited {result.returncode}: {result.stderr.strip()}")
        else:
            with open(after) as f:
                lines = [json.loads(l) for l in f]
            errors = [l for l in lines if l["ev"] == "error"]
            first = next((l for l in lines if l["ev"] == "coins"), None)
            if errors:
                failures.append(f"{where}: the next launch reported {errors[0]}")
            if first is not None and coins is not None and first["saved"] != coins:
                failures.append(f"{where}: the next launch started from {first['saved']} coins, not {coins}")
            if "without saving" in result.stderr:
                failures.append(f"{where}: the next launch cannot save: {result.stderr.strip()}")

    elapsed = time.time() - started
    _, coins = store_state(store) if os.path.exists(store) else ([], None)
    print(f"crash campaign: {args.runs} kills in {elapsed:.0f} s, {coin_checks} coin balances checked against "
          f"the trace, final balance {coins}, {len(failures)} failures")
    for f in failures:
        print("  " + f)
    if not failures:
        subprocess.run(["rm", "-rf", work])
    else:
        print(f"  the store and traces are kept in {work}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
