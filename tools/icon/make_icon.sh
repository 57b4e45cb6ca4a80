#!/usr/bin/env bash
# The desktop icon (packaging/pickpocket-dash.png, 256x256): the thief among the pedestrians he
# just robbed, 200 frames after a tap to start with seed 3, cut from a screenshot of the release
# build. Needs ImageMagick (scripts/setup.sh --tools) and build/release (scripts/play.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '100 down 360 400\n104 up 360 400\n' > "$tmp/start.txt"
build/release/pickpocket --seed 3 --frames 300 --input "$tmp/start.txt" --save "$tmp/save.db" \
  --screenshot "$tmp/run.png" >/dev/null 2>&1
convert "$tmp/run.png" -crop 440x440+140+620 +repage -resize 256x256 -strip packaging/pickpocket-dash.png
echo "made packaging/pickpocket-dash.png"
