#!/usr/bin/env bash
# Builds the game for the browser: installs Debian's emscripten, builds SDL2, SQLite and Bullet
# from Debian's source packages into build/web-deps/, then the game, as a page in build/web/
# (index.html, .js, .wasm and the packed assets). `--serve [PORT]` serves the
# page on 127.0.0.1 afterwards (default port 8080); `--deps` prepares the tools and libraries
# only. Works offline once the packages and sources are on the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
DEPS=$ROOT/build/web-deps
PREFIX=$DEPS/prefix
OUT=$ROOT/build/web
SERVE=""
PORT=8080
DEPS_ONLY=""
while [ $# -gt 0 ]; do
  case "$1" in
    --deps) DEPS_ONLY=1 ;;
    --serve) SERVE=1; if [[ "${2:-}" =~ ^[0-9]+$ ]]; then PORT=$2; shift; fi ;;
    -h|--help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
JOBS=${JOBS:-$(nproc)}
[ "$JOBS" -gt 5 ] && JOBS=5

# 1. Tools, from Debian's packages.
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
missing=()
for p in emscripten cmake ninja-build python3 libglm-dev nlohmann-json3-dev libstb-dev tcl; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# emscripten's optimiser needs node's modules from Debian's folder.
export NODE_PATH=/usr/share/nodejs
export EM_FROZEN_CACHE=1

# 2. Source packages, through a private apt configuration: the system's lists stay as they are.
fetch_sources() {
  local apt=$DEPS/apt
  mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$apt/sources.list.d" "$DEPS/src"
  cat > "$apt/apt.conf" <<CONF
Dir::Etc::sourcelist "/dev/null";
Dir::Etc::sourceparts "$apt/sources.list.d";
Dir::State::Lists "$apt/lists";
Dir::Cache::pkgcache "";
Dir::Cache::srcpkgcache "";
Dir::Cache::Archives "$apt/archives";
APT::Sandbox::User "root";
CONF
  # The system's Debian entries, with their source packages too.
  local sources=/etc/apt/sources.list.d/debian.sources
  if [ -f "$sources" ]; then
    sed 's/^Types:.*/Types: deb deb-src/' "$sources" > "$apt/sources.list.d/debian.sources"
  else
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$apt/sources.list.d/debian.list"
  fi
  apt-get -c "$apt/apt.conf" update -qq
  (cd "$DEPS/src" && apt-get -c "$apt/apt.conf" source -qq libsdl2 sqlite3 bullet >/dev/null)
}
src_dir() { find "$DEPS/src" -maxdepth 1 -type d -name "$1-*" | sort | tail -1; }
if [ -z "$(src_dir libsdl2)" ] || [ -z "$(src_dir sqlite3)" ] || [ -z "$(src_dir bullet)" ]; then
  fetch_sources
fi

# 3. SDL2 with its own Emscripten backend. Its configure runs some 280 checks; their results
#    for Debian's emscripten are kept in web/sdl2-checks.cmake (made the first time).
if [ ! -f "$PREFIX/lib/libSDL2.a" ]; then
  checks=$ROOT/web/sdl2-checks.cmake
  args=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX"
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF)
  rm -rf "$DEPS/sdl2"
  if [ -f "$checks" ]; then
    emcmake cmake -C "$checks" -S "$(src_dir libsdl2)" -B "$DEPS/sdl2" "${args[@]}" >/dev/null
  else
    echo "Configuring SDL2 for the first time (about 5 minutes)..."
    emcmake cmake -S "$(src_dir libsdl2)" -B "$DEPS/sdl2" "${args[@]}" >/dev/null
    { echo "# SDL2's configure checks under Debian's emscripten, kept so that it configures in seconds."
      grep ':INTERNAL=' "$DEPS/sdl2/CMakeCache.txt" | grep -v -e '^CMAKE_' -e '^_' -e 'PKG_CONFIG' -e 'FIND_PACKAGE_MESSAGE' \
        | sed -E 's/^([^:]+):INTERNAL=(.*)$/set(\1 "\2" CACHE INTERNAL "")/'; } > "$checks"
  fi
  cmake --build "$DEPS/sdl2" -j "$JOBS" >/dev/null
  cmake --install "$DEPS/sdl2" >/dev/null
fi

# 4. SQLite: Debian's source has no amalgamation; make it with the host compiler first.
if [ ! -f "$PREFIX/lib/libsqlite3.a" ]; then
  s=$(src_dir sqlite3)
  rm -rf "$DEPS/sqlite3" && mkdir -p "$DEPS/sqlite3" "$PREFIX/lib" "$PREFIX/include"
  (cd "$DEPS/sqlite3" && "$s/configure" --disable-tcl >/dev/null && make -j "$JOBS" sqlite3.c sqlite3.h >/dev/null)
  emcc -O2 -c "$DEPS/sqlite3/sqlite3.c" -o "$DEPS/sqlite3/sqlite3.o" \
    -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION
  emar rcs "$PREFIX/lib/libsqlite3.a" "$DEPS/sqlite3/sqlite3.o"
  cp "$DEPS/sqlite3/sqlite3.h" "$s/src/sqlite3ext.h" "$PREFIX/include/" 2>/dev/null || cp "$DEPS/sqlite3/sqlite3.h" "$PREFIX/include/"
fi

# 5. Bullet: only the libraries the game links.
if [ ! -f "$PREFIX/lib/libBulletDynamics.a" ]; then
  rm -rf "$DEPS/bullet"
  emcmake cmake -S "$(src_dir bullet)" -B "$DEPS/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF \
    -DBUILD_BULLET3=OFF -DBUILD_EXTRAS=OFF -DBUILD_PYBULLET=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DUSE_GLUT=OFF \
    -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON >/dev/null
  cmake --build "$DEPS/bullet" -j "$JOBS" >/dev/null
  cmake --install "$DEPS/bullet" >/dev/null
fi

# 6. Header-only libraries: the system's copies, where the web build's search is rooted.
if [ ! -d "$PREFIX/include/glm" ]; then
  mkdir -p "$PREFIX/include" "$PREFIX/share/cmake"
  cp -r /usr/include/glm /usr/include/nlohmann /usr/include/stb "$PREFIX/include/"
  # Their CMake files find the headers relative to themselves.
  cp -r /usr/share/cmake/glm /usr/share/cmake/nlohmann_json "$PREFIX/share/cmake/"
fi

[ -n "$DEPS_ONLY" ] && exit 0

# 7. The game.
PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig emcmake cmake -S . -B "$DEPS/game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DPP_BUILD_TESTS=OFF -DPP_BUILD_BENCH=OFF -DPP_WEB_PAGE_DIR="$OUT" >/dev/null
cmake --build "$DEPS/game" -j "$JOBS"
echo "The page is in build/web/ (index.html): $(du -sh "$OUT" | cut -f1), $(cat "$OUT"/index.* | gzip -9 | wc -c | numfmt --to=iec) compressed."

if [ -n "$SERVE" ]; then
  echo "Serving on http://127.0.0.1:$PORT/ (Ctrl-C stops)"
  exec python3 -m http.server "$PORT" --bind 127.0.0.1 --directory "$OUT"
fi
