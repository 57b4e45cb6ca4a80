#!/usr/bin/env bash
# Installs what the game needs to build, run and test, from Debian's packages.
# Idempotent: installs only what is missing, and refreshes the package lists once when it must.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  libsdl2-dev libgl-dev libgl1-mesa-dev libegl-dev libgles-dev libegl1-mesa-dev libepoxy-dev
  libglm-dev libbullet-dev libopenal-dev libsqlite3-dev sqlite3 nlohmann-json3-dev libstb-dev
  xvfb xauth mesa-utils libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev python3 # fuzzing (scripts/fuzz.sh) and the reliability campaigns
  clang-format-14 # the house style (scripts/check-format.sh), pinned: other versions format differently
)
# Generators of the art and sound in assets/ (only needed to regenerate them).
if [ "${1:-}" = "--tools" ]; then
  PACKAGES+=(sox python3-pil python3-numpy imagemagick fonts-mplus python3-fonttools)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
