#!/usr/bin/env bash
# Regenerates every sound effect and music track of Pickpocket Dash.
#
#   bash tools/audio/generate.sh          (run from the repository root)
#
# Writes assets/Audio/Sfx/<Name>.wav (mono, 44100 Hz, 16-bit PCM) and
# assets/Audio/Music/{MainGame,MainMenu}.ogg (Ogg Vorbis, 44100 Hz, stereo).
# Deterministic: two runs give byte-identical files.  Needs Debian's sox
# (with libsox-fmt-base, which brings the Vorbis writer) and python3-numpy;
# see tools/audio/README.md.
set -euo pipefail

ROOT="$(pwd)"
HERE="$ROOT/tools/audio"
if [[ ! -f "$HERE/generate.sh" ]]; then
    echo "generate.sh: run me from the repository root" >&2
    exit 1
fi
PY=/usr/bin/python3
for tool in sox "$PY"; do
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
echo "sound effects"
(cd "$HERE" && "$PY" -B sfx.py "$SFX_DIR")

# ---------------------------------------------------------------------------
echo "music"
(cd "$HERE" && "$PY" -B music.py "$WORK")
for track in MainGame MainMenu Street; do
    # -C 2: Vorbis quality 2 (about 96 kbit/s stereo) keeps each loop small
    "${SOX[@]}" "$WORK/$track.wav" -C 2 "$MUSIC_DIR/$track.ogg"
done

# ---------------------------------------------------------------------------
echo "checks"
"$PY" -B "$HERE/check.py"
