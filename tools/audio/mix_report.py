"""Measures a run's wave capture as a player hears it: the peak, the clipped
stretches (sox's flat factor), and every stretch longer than a second that stays
below -50 dBFS, with the screen (UI state of the trace) that was up meanwhile.

Usage (from the repository root):
    pickpocket --headless --autopilot --seed 1 --levels 5 --trace run.jsonl --audio-wave run.wav
    /usr/bin/python3 tools/audio/mix_report.py run.jsonl run.wav

Exits non-zero when the peak is above -1 dBFS, the flat factor is not 0, or a
quiet stretch longer than a second is found.
"""

import json
import subprocess
import sys
import wave

import numpy as np

WINDOW = 0.05  # seconds per loudness reading
QUIET_DB = -50.0
LONGEST_QUIET = 1.0


def main():
    trace, capture = sys.argv[1:3]
    with wave.open(capture, "rb") as w:
        ch, rate, n = w.getnchannels(), w.getframerate(), w.getnframes()
        x = np.frombuffer(w.readframes(n), dtype="<i2").astype(float).reshape(-1, ch) / 32768.0
    states = [(e["t"], e["to"]) for e in map(json.loads, open(trace)) if e.get("ev") == "ui_state"]

    def screen_at(t):
        s = "Preload"
        for at, to in states:
            if at <= t:
                s = to
        return s

    peak_db = 20 * np.log10(max(np.max(np.abs(x)), 1e-12))
    stats = subprocess.run(["sox", capture, "-n", "stats"], capture_output=True, text=True).stderr
    flat = next(float(l.split()[2]) for l in stats.splitlines() if l.startswith("Flat factor"))
    hop = int(WINDOW * rate)
    windows = len(x) // hop
    level = np.array([np.sqrt(np.mean(x[i * hop : (i + 1) * hop] ** 2)) for i in range(windows)])
    level_db = 20 * np.log10(np.maximum(level, 1e-12))
    quiet = []
    start = None
    for i, db in enumerate(list(level_db) + [0.0]):
        if db < QUIET_DB and start is None:
            start = i
        elif db >= QUIET_DB and start is not None:
            if (i - start) * WINDOW > LONGEST_QUIET:
                quiet.append((start * WINDOW, i * WINDOW))
            start = None
    print("%.1f s, peak %.2f dBFS, flat factor %g, quietest 1 s %.1f dBFS" % (
        len(x) / rate, peak_db, flat,
        min(np.mean(level_db[i : i + int(1 / WINDOW)]) for i in range(max(1, windows - int(1 / WINDOW))))))
    for a, b in quiet:
        print("  quiet %.2f .. %.2f s (%.2f s) on %s" % (a, b, b - a, screen_at(a)))
    failed = peak_db > -1.0 or flat != 0 or quiet
    print("FAILED" if failed else "pass")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
