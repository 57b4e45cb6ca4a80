"""Compares a run's wave capture with its trace: where each effect really starts in the
file against the game time at which the trace says it played.

Usage (from the repository root):
    pickpocket --headless --autopilot --seed 1 --frames 3600 --trace run.jsonl --audio-wave run.wav
    /usr/bin/python3 tools/audio/onsets.py run.jsonl run.wav [--limit-ms 5]

Each `sfx` play of the trace is looked for in the capture by cross-correlating the effect's
own file (resampled to the pitch it played at) with the mix around its trace time. Prints the
lag of every effect found with confidence, the lag against game time (a straight-line fit,
so drift shows as ms per second), and exits non-zero when any lag exceeds the limit.
"""

import json
import os
import sys
import wave

import numpy as np

ROOT = os.getcwd()
SFX = os.path.join(ROOT, "assets", "Audio", "Sfx")
SEARCH = 0.25  # seconds either side of the trace time
MATCH = 0.4  # seconds of each effect compared (long enough that its own repeats cannot mislead)


def read(path):
    with wave.open(path, "rb") as w:
        ch, rate, n = w.getnchannels(), w.getframerate(), w.getnframes()
        data = np.frombuffer(w.readframes(n), dtype="<i2").astype(float) / 32768.0
    return data.reshape(-1, ch).mean(axis=1), rate


def resample(x, pitch):
    if abs(pitch - 1) < 1e-6:
        return x
    n = int(len(x) / pitch)
    return np.interp(np.arange(n) * pitch, np.arange(len(x)), x)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    limit = 5.0
    if "--limit-ms" in sys.argv:
        limit = float(sys.argv[sys.argv.index("--limit-ms") + 1])
    trace, capture = args
    mix, rate = read(capture)
    plays = [e for e in map(json.loads, open(trace)) if e.get("ev") == "sfx" and e.get("op") == "play"]
    clips = {}
    rows = []
    for e in plays:
        name = e["name"]
        # Another play of the same effect close by makes the match ambiguous: skip both.
        if any(o is not e and o["name"] == name and abs(o["t"] - e["t"]) < 2 * SEARCH for o in plays):
            continue
        if name not in clips:
            path = os.path.join(SFX, name + ".wav")
            if not os.path.exists(path):
                continue
            clips[name] = read(path)[0]
        clip = resample(clips[name], e.get("pitch", 1.0))
        # Match from where the effect itself becomes loud, so a soft lead-in cannot mislead.
        lead = int(np.argmax(np.abs(clip) > 0.3 * np.max(np.abs(clip))))
        clip = clip[lead : lead + int(MATCH * rate)]
        t = e["t"] + lead / rate
        a = int((t - SEARCH) * rate)
        b = int((t + SEARCH) * rate) + len(clip)
        if a < 0 or b > len(mix):
            continue
        seg = mix[a:b]
        corr = np.correlate(seg, clip, mode="valid")
        energy = np.sqrt(np.convolve(seg ** 2, np.ones(len(clip)), mode="valid")) * np.sqrt(np.sum(clip ** 2))
        score = corr / np.maximum(energy, 1e-9)
        k = int(np.argmax(score))
        if score[k] < float(os.environ.get("ONSET_MATCH", "0.6")):
            continue  # buried under other sounds: no reliable onset
        rows.append((e["t"], name, (a + k) / rate - t, float(score[k])))
    if not rows:
        print("no effect found in the capture")
        sys.exit(1)
    ts = np.array([r[0] for r in rows])
    lags = np.array([r[2] for r in rows]) * 1000
    for t, name, lag, score in rows:
        print("%8.3f s  %-13s lag %7.2f ms  (match %.2f)" % (t, name, lag * 1000, score))
    slope = np.polyfit(ts, lags, 1)[0] if len(rows) > 1 else 0.0
    worst = float(np.max(np.abs(lags)))
    print("\n%d effects, lag %.2f .. %.2f ms, drift %.3f ms per second of game time" % (len(rows), lags.min(), lags.max(), slope))
    if worst > limit:
        print("FAILED: an onset is %.2f ms from its trace time (limit %.1f)" % (worst, limit))
        sys.exit(1)


if __name__ == "__main__":
    main()
