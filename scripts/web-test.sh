#!/usr/bin/env bash
# The browser test: builds the page (scripts/web.sh), serves it on 127.0.0.1 and plays it in
# Debian's headless chromium through puppeteer-core (web/test/browser-test.js): tap to start,
# drag to steer, the saves kept across a reload. Screenshots land in build/web-test/.
# Where chromium, emscripten, the source packages or puppeteer-core cannot be had, the test is
# skipped with a message and exit status 0: only a fault of the game fails it.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
WORK=$ROOT/build/web-test
mkdir -p "$WORK"
skip() { echo "browser test SKIPPED: $*"; exit 0; }

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if ! command -v chromium >/dev/null; then
  { $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends chromium; } \
    >"$WORK/apt.log" 2>&1 || skip "chromium could not be installed (see build/web-test/apt.log)"
fi
scripts/web.sh --deps >"$WORK/deps.log" 2>&1 \
  || skip "the browser build's tools and libraries could not be prepared (see build/web-test/deps.log)"
if [ ! -d "$WORK/node_modules/puppeteer-core" ]; then
  (cd "$WORK" && npm install --silent --no-audit --no-fund puppeteer-core@24 >npm.log 2>&1) \
    || skip "puppeteer-core could not be installed from npm (see build/web-test/npm.log)"
fi

# From here on a failure is the game's.
scripts/web.sh || { echo "browser test FAILED: the page did not build"; exit 1; }
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$PORT" --bind 127.0.0.1 --directory build/web >"$WORK/http.log" 2>&1 &
SERVER=$!
trap 'kill $SERVER 2>/dev/null' EXIT
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$PORT/')" 2>/dev/null && break
  sleep 0.1
done
# A fresh browser profile: the saves of the test are its own.
NODE_PATH=$WORK/node_modules timeout 180 node web/test/browser-test.js \
  "http://127.0.0.1:$PORT/index.html?args=--seed%207" "$WORK"
