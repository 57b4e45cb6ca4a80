#!/usr/bin/env bash
# Builds the desktop package: build/package/pickpocket-dash_VERSION_ARCH.deb, with the program
# (/usr/games/pickpocket-dash), its files under /usr/share/pickpocket-dash, a desktop entry with
# an icon, a man page made from --help, and the libraries it links declared as its
# dependencies. Checks it with lintian (any error fails the script). Install it with
# `apt-get install ./build/package/<file>.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=$ROOT/build/package
VERSION=${VERSION:-0.1.0}
NAME=pickpocket-dash
scripts/setup.sh
missing=()
for p in dpkg-dev help2man lintian; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
JOBS=$(nproc)
[ "$JOBS" -gt 5 ] && JOBS=5

# 1. The program, built for /usr and installed into a staging folder.
cmake -S . -B "$OUT/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPP_BUILD_TESTS=OFF -DPP_BUILD_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games >/dev/null
cmake --build "$OUT/build" -j "$JOBS"
STAGE=$OUT/root
rm -rf "$STAGE"
umask 022
DESTDIR=$STAGE cmake --install "$OUT/build" >/dev/null
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$STAGE/usr/games/$NAME"
# Games live in /usr/games, which root's PATH lacks: /usr/bin has a link to it.
mkdir -p "$STAGE/usr/bin"
ln -s ../games/$NAME "$STAGE/usr/bin/$NAME"

# 2. Documentation: the man page from --help, the copyright and the changelog.
DOC=$STAGE/usr/share/doc/$NAME
mkdir -p "$DOC" "$STAGE/usr/share/man/man6"
cp packaging/copyright "$DOC/copyright"
DATE=$(date -R -d "@${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}")
printf '%s (%s) unstable; urgency=low\n\n  * Packaged from the project'"'"'s sources.\n\n -- %s  %s\n' \
  "$NAME" "$VERSION" "Pickpocket Dash developers <dev@pickpocket-dash.invalid>" "$DATE" \
  | gzip -9n > "$DOC/changelog.gz"
help2man --no-info --section=6 --version-string="$VERSION" --no-discard-stderr \
  --name="a casual 3D runner: steal the clothes off pedestrians and dodge the cops" \
  "$STAGE/usr/games/$NAME" | gzip -9n > "$STAGE/usr/share/man/man6/$NAME.6.gz"
find "$STAGE" -type d -exec chmod 0755 {} +
find "$STAGE" -type f -exec chmod 0644 {} +
chmod 0755 "$STAGE/usr/games/$NAME"

# 3. The control file; the dependencies come from the libraries the program links, and the GL
#    libraries that SDL2 and libepoxy open at run time.
ARCH=$(dpkg --print-architecture)
work=$OUT/shlibs
rm -rf "$work" && mkdir -p "$work/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$NAME" "$NAME" > "$work/debian/control"
LIBS=$(cd "$work" && dpkg-shlibdeps -O "$STAGE/usr/games/$NAME" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
mkdir -p "$STAGE/DEBIAN"
cat > "$STAGE/DEBIAN/control" <<CONTROL
Package: $NAME
Version: $VERSION
Architecture: $ARCH
Maintainer: Pickpocket Dash developers <dev@pickpocket-dash.invalid>
Installed-Size: $(du -sk --exclude=DEBIAN "$STAGE" | cut -f1)
Depends: $LIBS, libgl1, libegl1
Section: games
Priority: optional
Description: casual 3D runner: a thief steals the clothes off pedestrians
 A thief runs by himself down a street; dragging sideways steers him.
 Touching a pedestrian steals every piece of clothing it wears and pays
 coins, and the victim chases him. Cops see him with vision cones; oil,
 barriers and traps stand in the way; the finish line wins, with a coin
 multiplier. Coins buy hats and skins, and progress is saved.
CONTROL
(cd "$STAGE" && find usr -type f -exec md5sum {} + | sort -k2 > DEBIAN/md5sums)
chmod 0644 "$STAGE/DEBIAN/control" "$STAGE/DEBIAN/md5sums"

DEB=$OUT/${NAME}_${VERSION}_${ARCH}.deb
dpkg-deb --build --root-owner-group -Zxz "$STAGE" "$DEB" >/dev/null
echo "built $DEB ($(du -h "$DEB" | cut -f1))"

# 4. lintian: errors fail the build; warnings are shown.
lintian --fail-on error "$DEB" || { echo "lintian found errors" >&2; exit 1; }
