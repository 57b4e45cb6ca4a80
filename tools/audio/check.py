"""Measures the generated audio: format, duration, peak, loudness, edges and,
for the music and the Muddy loop, the seam where the end runs into the start.

Usage (from the repository root): /usr/bin/python3 tools/audio/check.py
Decodes the Ogg files with sox.  Exits non-zero when a file is silent, clipped,
in the wrong format, starts or ends with a jump, or loops with a jump.
"""

import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

ROOT = os.getcwd()
SFX = os.path.join(ROOT, "assets", "Audio", "Sfx")
MUSIC = os.path.join(ROOT, "assets", "Audio", "Music")

EXPECTED_SFX = [
    "Button", "CoinCollect", "LevelSuccess", "Death", "LevelFail", "Error", "DrumRoll",
    "GoingUp", "FillComplete", "Bip", "GreenWin", "ShopBought", "Hit", "Ouch", "Swing",
    "Muddy", "Stolen2", "Stolen3", "Stolen4", "Stolen5", "PopUpPositive", "Whistle",
]
EXPECTED_MUSIC = ["MainGame", "MainMenu", "Street"]


def read(path):
    with wave.open(path, "rb") as w:
        ch, sw, rate, n = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        data = np.frombuffer(w.readframes(n), dtype="<i2").astype(float) / 32768.0
    return data.reshape(-1, ch), ch, sw, rate


def dbfs(v):
    return 20.0 * np.log10(max(v, 1e-12))


def seam(x):
    """Jump across the loop point compared with the track's own motion:
    the error of predicting the first sample from the last two, against the
    99.9th percentile of the same prediction error inside the track."""
    pred_err = np.abs(x[2:] - 2 * x[1:-1] + x[:-2])
    inside = np.percentile(pred_err, 99.9, axis=0)
    wrap = np.abs(x[0] - 2 * x[-1] + x[-2])
    jump = np.abs(x[0] - x[-1])
    return float(np.max(wrap / inside)), float(np.max(jump))


def main():
    failures = []
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        files = [(n, os.path.join(SFX, n + ".wav"), "sfx") for n in EXPECTED_SFX]
        files += [(n, os.path.join(MUSIC, n + ".ogg"), "music") for n in EXPECTED_MUSIC]
        for name, path, kind in files:
            if not os.path.exists(path):
                failures.append(name + ": missing")
                continue
            size = os.path.getsize(path)
            wav = path
            if kind == "music":
                wav = os.path.join(tmp, name + ".wav")
                subprocess.run(["sox", "-R", "-D", "-V1", path, "-b", "16", wav], check=True)
            x, ch, sw, rate = read(wav)
            dur = len(x) / rate
            peak = float(np.max(np.abs(x)))
            rms = float(np.sqrt(np.mean(x ** 2)))
            full = int(np.sum(np.abs(x) >= 32767 / 32768.0))
            note = ""
            if rate != 44100 or sw != 2:
                failures.append("%s: %d Hz %d-bit" % (name, rate, 8 * sw))
            if kind == "sfx" and ch != 1:
                failures.append(name + ": not mono")
            if rms < 10 ** (-40 / 20):
                failures.append(name + ": nearly silent")
            if full > 0 or peak > 0.995:
                failures.append("%s: clipped (%d samples at full scale)" % (name, full))
            if kind == "sfx":
                edge = max(np.max(np.abs(x[:3])), np.max(np.abs(x[-3:])))
                if edge > 0.01:
                    failures.append("%s: edge sample %.3f (no fade?)" % (name, edge))
                if abs(dbfs(peak) + 1.0) > 0.2:
                    failures.append("%s: peak %.2f dBFS, want -1" % (name, dbfs(peak)))
                if not 0.05 <= dur <= 2.5:
                    failures.append("%s: %.2f s long" % (name, dur))
            if kind == "music" or name == "Muddy":
                ratio, jump = seam(x)
                note = "seam %.2f of in-track 99.9%% motion, step %.4f" % (ratio, jump)
                if ratio > 1.0:
                    failures.append("%s: loop seam jumps (%s)" % (name, note))
            if kind == "music":
                if not 16.0 <= dur <= 32.0:
                    failures.append("%s: %.2f s, want 16-32" % (name, dur))
                if size > 500 * 1024:
                    failures.append("%s: %d bytes" % (name, size))
            rows.append((name, dur, size, dbfs(peak), dbfs(rms), ch, note))

    print("%-14s %8s %9s %9s %9s %3s  %s" % ("file", "seconds", "bytes", "peak dB", "rms dB", "ch", ""))
    for name, dur, size, pk, rm, ch, note in rows:
        print("%-14s %8.3f %9d %9.2f %9.2f %3d  %s" % (name, dur, size, pk, rm, ch, note))
    if failures:
        print("\nFAILED:")
        for f in failures:
            print("  " + f)
        sys.exit(1)
    print("\nall %d files pass" % len(rows))


if __name__ == "__main__":
    main()
