#!/usr/bin/env python3
"""The golden trace: fixed runs of the game whose traces must not change by accident.

Two headless runs, one played by the autopilot and one by a scripted finger, are traced; the
SHA-256 of each trace and a count of its events are compared with tests/golden/trace.json. Any
change to what the game does in those runs (a timing, a position, an event added or gone) changes
a hash. When the change is meant, regenerate the file with --update and commit it with the change
that alters it, saying why in the message.

  scripts/golden_trace.py --binary build/test/pickpocket            # compare
  scripts/golden_trace.py --binary build/test/pickpocket --update   # rewrite the golden file
"""
import argparse
import collections
import hashlib
import json
import math
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GOLDEN = os.path.join(ROOT, "tests", "golden", "trace.json")


def finger_script():
    """Tap to start, then weave left and right down the street, then let go."""
    lines = ["# tap to start", "60 down 360 700", "63 up 360 700", "70 down 360 400"]
    for frame in range(71, 1200):
        lines.append(f"{frame} move {360 + int(120 * math.sin(frame * 0.05))} 400")
    lines.append("1200 up 360 400")
    return "\n".join(lines) + "\n"


RUNS = [
    ("autopilot", ["--seed", "5", "--levels", "2", "--autopilot"]),
    ("finger", ["--seed", "9", "--frames", "1500", "--input", "{finger}"]),
]


def trace_of(binary, args, workdir):
    trace = os.path.join(workdir, "trace.jsonl")
    save = os.path.join(workdir, "save.db")
    for path in (trace, save, save + "-wal", save + "-shm"):
        if os.path.exists(path):
            os.remove(path)
    cmd = [binary, "--headless"] + args + ["--trace", trace, "--save", save]
    env = dict(os.environ, ALSOFT_DRIVERS="null")
    result = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, timeout=600)
    if result.returncode != 0:
        sys.exit(f"golden trace: {' '.join(cmd)} exited {result.returncode}\n{result.stderr.decode()[-2000:]}")
    with open(trace, "rb") as f:
        return f.read()


def summary(data):
    events = collections.Counter()
    for line in data.splitlines():
        events[json.loads(line).get("ev", "?")] += 1
    return {"sha256": hashlib.sha256(data).hexdigest(), "lines": len(data.splitlines()),
            "events": dict(sorted(events.items()))}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--update", action="store_true")
    opts = parser.parse_args()
    binary = os.path.abspath(opts.binary)

    with tempfile.TemporaryDirectory(prefix="pickpocket-golden-") as workdir:
        finger = os.path.join(workdir, "finger.txt")
        with open(finger, "w") as f:
            f.write(finger_script())
        now = {}
        for name, args in RUNS:
            args = [a.replace("{finger}", finger) for a in args]
            data = trace_of(binary, args, workdir)
            now[name] = dict(summary(data), args=" ".join(a if a != finger else "<finger script>" for a in args))
            with open(os.path.join(workdir, name + ".jsonl"), "wb") as f:
                f.write(data)

        if opts.update:
            with open(GOLDEN, "w") as f:
                json.dump(now, f, indent=2, sort_keys=True)
                f.write("\n")
            print(f"golden trace: rewrote {os.path.relpath(GOLDEN, ROOT)}")
            return 0

        with open(GOLDEN) as f:
            golden = json.load(f)
        failed = False
        for name, run in now.items():
            want = golden.get(name)
            if want and want["sha256"] == run["sha256"]:
                print(f"golden trace: {name} run unchanged ({run['lines']} events)")
                continue
            failed = True
            print(f"golden trace: the {name} run ({run['args']}) changed")
            if want:
                for ev in sorted(set(want["events"]) | set(run["events"])):
                    a, b = want["events"].get(ev, 0), run["events"].get(ev, 0)
                    if a != b:
                        print(f"  {ev}: {a} -> {b}")
                print(f"  events: {want['lines']} -> {run['lines']}")
        if failed:
            print("If the change is meant, run scripts/golden_trace.py --binary <game> --update and commit "
                  "tests/golden/trace.json with it.")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
