#!/usr/bin/env bash
# Regenerates every sound effect and music track of Pickpocket Dash.
#
#   bash tools/audio/generate.sh          (run from the repository root)
#
# Writes assets/Audio/Sfx/<Name>.wav (mono, 44100 Hz, 16-bit PCM) and
# assets/Audio/Music/{MainGame,MainMenu}.ogg (Ogg Vorbis, 44100 Hz, stereo).
# Deterministic: two runs give byte-identical files.  Needs Debian's sox
# (with libsox-fmt-base, which brings the Vorbis writer), espeak-ng and
# python3-numpy; see tools/audio/README.md.
set -euo pipefail

ROOT="$(pwd)"
HERE="$ROOT/tools/audio"
if [[ ! -f "$HERE/generate.sh" ]]; then
    echo "generate.sh: run me from the repository root" >&2
    exit 1
fi
PY=/usr/bin/python3
for tool in sox espeak-ng "$PY"; do
    command -v "$tool" >/dev/null || { echo "generate.sh: missing $tool" >&2; exit 1; }
done
"$PY" -c 'import numpy' 2>/dev/null || { echo "generate.sh: missing python3-numpy" >&2; exit 1; }

SFX_DIR="$ROOT/assets/Audio/Sfx"
MUSIC_DIR="$ROOT/assets/Audio/Music"
mkdir -p "$SFX_DIR" "$MUSIC_DIR"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# sox: -R repeatable mode (fixed seeds, fixed Ogg serial number),
#      -D no dither, -V1 errors only.
SOX=(sox -R -D -V1)

# ---------------------------------------------------------------------------
# voices: espeak-ng takes, shaped with sox (speed raises pitch and formants
# for a cartoon character; bend draws the pitch contour)
say() { # voice pitch speed text out
    espeak-ng -v "$1" -p "$2" -s "$3" -w "$WORK/$5.raw.wav" "$4" 2>/dev/null
}

echo "voices"
say en-us+m3 70 115 "Ouch!" ouch
"${SOX[@]}" "$WORK/ouch.raw.wav" -r 44100 -b 16 "$WORK/ouch.wav" \
    highpass 90 speed 1.18 bend 0.0,+250,0.07 0.02,-550,0.22 rate -v 44100

say en-us+f4 85 210 "hee hee!" hee
"${SOX[@]}" "$WORK/hee.raw.wav" -r 44100 -b 16 "$WORK/hee.wav" \
    highpass 150 speed 1.25 rate -v 44100

say en-us+m3 40 210 "heh heh" heh
"${SOX[@]}" "$WORK/heh.raw.wav" -r 44100 -b 16 "$WORK/heh.wav" \
    highpass 90 speed 1.06 rate -v 44100

# ---------------------------------------------------------------------------
echo "sound effects"
(cd "$HERE" && "$PY" -B sfx.py "$WORK" "$SFX_DIR")

# ---------------------------------------------------------------------------
echo "music"
(cd "$HERE" && "$PY" -B music.py "$WORK")
for track in MainGame MainMenu; do
    # -C 2: Vorbis quality 2 (about 96 kbit/s stereo) keeps each loop small
    "${SOX[@]}" "$WORK/$track.wav" -C 2 "$MUSIC_DIR/$track.ogg"
done

# ---------------------------------------------------------------------------
echo "checks"
"$PY" -B "$HERE/check.py"
