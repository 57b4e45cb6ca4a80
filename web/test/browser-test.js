// The browser build played in a real browser: Debian's chromium, headless, with a phone's
// screen (360x640 CSS pixels at a device pixel ratio of 2: 720x1280 pixels) and touch. It taps
// to start, drags to steer both ways, sweeps the street for pedestrians to rob, reloads the
// page and checks that the saved progress came back, then hides the tab and shows it again.
// The phone has a notch (a safe area). Screenshots go to the folder given.
//   node browser-test.js URL SHOT_FOLDER
const puppeteer = require('puppeteer-core');
const path = require('path');

const url = process.argv[2];
const shots = process.argv[3] || '.';
const PHONE = { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const STEER_MS = 400;      // one drag to a side
const ROB_TIME_MS = 25000; // sweeping for a theft before giving up on coins
const SAFE_TOP = 22, SAFE_BOTTOM = 17; // CSS pixels
const fail = (why) => { throw new Error(why); };

async function status(page) { return page.evaluate(() => window.pickpocket || {}); }

async function waitFor(page, what, test, timeoutMs) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const s = await status(page);
    if (test(s)) return s;
    if (Date.now() > until) fail(`timed out waiting for ${what}; last status ${JSON.stringify(s)}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// One finger through the DevTools protocol, in CSS pixels from the top-left.
function finger(client) {
  const at = (type, x, y) => client.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }],
  });
  return {
    down: (x, y) => at('touchStart', x, y),
    move: (x, y) => at('touchMove', x, y),
    up: () => at('touchEnd', 0, 0),
  };
}

async function drag(page, touch, fromX, toX, y, ms) {
  const steps = Math.max(2, Math.round(ms / 30));
  await touch.down(fromX, y);
  for (let i = 1; i <= steps; ++i) {
    await touch.move(fromX + (toX - fromX) * i / steps, y);
    await new Promise((r) => setTimeout(r, ms / steps));
  }
  await touch.up();
}

(async () => {
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--autoplay-policy=no-user-gesture-required', '--disable-dev-shm-usage'],
  });
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
    await page.setViewport(PHONE);
    const client = await page.target().createCDPSession();
    const touch = finger(client);
    // A phone's notch and home bar, as env(safe-area-inset-*) reports them.
    const notch = await client.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: SAFE_TOP, bottom: SAFE_BOTTOM } })
      .then(() => true, () => { console.log('this chromium cannot emulate a safe area: not checked'); return false; });

    // 1. The menu: the game loaded, the level built, nothing reported.
    await page.goto(url, { waitUntil: 'load' });
    const menu = await waitFor(page, 'the main menu', (s) => s.ready && s.uiState === 'MainMenu' && s.time > 1.5, 60000);
    const scroll = await page.evaluate(() => [document.documentElement.scrollHeight, window.innerHeight]);
    if (scroll[0] > scroll[1]) fail(`the page scrolls: ${scroll[0]} > ${scroll[1]}`);
    const canvas = await page.evaluate(() => { const c = document.getElementById('canvas'); return [c.width, c.height]; });
    if (canvas[0] !== PHONE.width * PHONE.deviceScaleFactor || canvas[1] !== PHONE.height * PHONE.deviceScaleFactor)
      fail(`the canvas is ${canvas} pixels, not the phone's ${PHONE.width * 2}x${PHONE.height * 2}`);
    const args = await page.evaluate(() => Module.arguments.join(' '));
    const scale = 720 / PHONE.width;
    const safe = `--safe-area 0,${SAFE_BOTTOM * scale},720,${1280 - (SAFE_TOP + SAFE_BOTTOM) * scale}`;
    if (!args.includes('--size 720x1280') || (notch && !args.includes(safe))) fail(`the page started the game with "${args}"`);
    await page.screenshot({ path: path.join(shots, 'web-menu.png') });
    console.log(`menu at frame ${menu.frame}: ${menu.coins} coins saved, launch ${menu.launches}`);

    // 2. Tap to start.
    const cx = PHONE.width / 2, cy = PHONE.height * 0.75;
    await touch.down(cx, cy);
    await new Promise((r) => setTimeout(r, 80));
    await touch.up();
    const started = await waitFor(page, 'the level to start', (s) => s.gameState === 'InGame', 10000);
    console.log(`started at frame ${started.frame}`);

    // 3. Steer with drags: to the right, the thief moves one way; to the left, back the other.
    //    The drag back is half as long and leaves him near the middle of the street, clear of
    //    the first level's spikes by the left edge, so the level is still running for the picture.
    const x0 = (await status(page)).thiefX;
    await drag(page, touch, cx, cx + 120, cy, STEER_MS);
    const x1 = (await status(page)).thiefX;
    await drag(page, touch, cx, cx - 60, cy, STEER_MS);
    const x2 = (await status(page)).thiefX;
    console.log(`thief x: ${x0.toFixed(2)} -> right drag ${x1.toFixed(2)} -> left drag ${x2.toFixed(2)}`);
    if (!(Math.abs(x1 - x0) > 0.3 && Math.sign(x1 - x0) !== Math.sign(x2 - x1) && Math.abs(x2 - x1) > 0.3))
      fail('the drags did not steer the thief both ways');
    const mid = await status(page);
    await page.screenshot({ path: path.join(shots, 'web-run.png') });
    console.log(`mid-run at frame ${mid.frame} (${mid.time.toFixed(1)} s): ${mid.gameState}, ${mid.levelCoins} coins this level`);
    if (mid.gameState !== 'InGame') fail(`the level is over before the screenshot: ${mid.gameState}`);

    // 4. Sweep the street for a pedestrian to rob, while the level runs.
    const until = Date.now() + ROB_TIME_MS;
    let side = 1, s = await status(page);
    while (s.gameState === 'InGame' && s.coins <= menu.coins && Date.now() < until) {
      await drag(page, touch, cx, cx + side * 70, cy, 500);
      side = -side;
      s = await status(page);
    }
    console.log(`after sweeping: ${s.gameState}, ${s.coins} coins saved (${s.coins - menu.coins} stolen)`);
    if (s.errors > 0) fail(`the game reported ${s.errors} errors`);

    // 5. Reload: the saves come back from the browser's storage. The tab is hidden first, so
    //    that the game stops and nothing is stolen between reading the coins and the reload.
    const other = await browser.newPage();
    await other.bringToFront();
    const stopped = await waitFor(page, 'the pause', (t) => t.paused, 5000);
    await new Promise((r) => setTimeout(r, 1000)); // the browser's write of the last change
    const still = await status(page);
    if (still.frame !== stopped.frame) fail(`the hidden page went on from frame ${stopped.frame} to ${still.frame}`);
    const saved = still.coins;
    await page.reload({ waitUntil: 'load' });
    await page.bringToFront();
    const again = await waitFor(page, 'the menu after the reload', (t) => t.ready && t.uiState === 'MainMenu', 60000);
    console.log(`after the reload: ${again.coins} coins saved, launch ${again.launches}`);
    if (again.launches !== menu.launches + 1) fail(`the launch count is ${again.launches}, not ${menu.launches + 1}`);
    if (again.coins !== saved) fail(`the saved coins are ${again.coins}, not ${saved}`);

    // 6. Hidden, the game stops; shown again, it goes on without counting the pause.
    await other.bringToFront();
    const hidden = await waitFor(page, 'the pause', (t) => t.paused, 5000);
    await new Promise((r) => setTimeout(r, 1000));
    const frozen = await status(page);
    if (frozen.frame !== hidden.frame) fail(`the hidden page went on from frame ${hidden.frame} to ${frozen.frame}`);
    await page.bringToFront();
    const back = await waitFor(page, 'the game to go on', (t) => !t.paused && t.frame > hidden.frame + 1, 10000);
    if (back.time - hidden.time > 1) fail(`the pause counted as game time: ${hidden.time} -> ${back.time}`);
    console.log(`paused at frame ${hidden.frame} while hidden, going on at frame ${back.frame}`);
    if (errors.length) fail(`the page reported errors:\n${errors.join('\n')}`);
    console.log('browser test passed');
  } finally {
    await browser.close();
  }
})().catch((e) => { console.error(`browser test FAILED: ${e.message}`); process.exit(1); });
