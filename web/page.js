// The page around the game: its command line from the screen, the loading bar, the saves in the
// browser's storage, audio unlocked by the first touch, a pause while the tab is hidden, and
// the status the game publishes after every frame (window.pickpocket).
(function () {
  // The virtual screen is 720 pixels wide and as tall as the phone's screen is, in portrait;
  // on a landscape screen the portrait 720x1280 screen is shown in the middle.
  var VIRTUAL_WIDTH = 720;
  var PORTRAIT_HEIGHT = 1280;
  var SAVE_FOLDER = '/save';

  function commandLine() {
    var w = window.innerWidth, h = window.innerHeight;
    var portrait = h >= w;
    var height = portrait ? Math.round(VIRTUAL_WIDTH * h / w) : PORTRAIT_HEIGHT;
    var args = ['--size', VIRTUAL_WIDTH + 'x' + height];
    if (portrait) {
      var probe = getComputedStyle(document.getElementById('safe-area'));
      var inset = function (side) { return parseFloat(probe['padding' + side]) || 0; };
      var top = inset('Top'), right = inset('Right'), bottom = inset('Bottom'), left = inset('Left');
      if (top || right || bottom || left) {
        var scale = VIRTUAL_WIDTH / w;
        args.push('--safe-area', [left, bottom, w - left - right, h - top - bottom]
          .map(function (v) { return Math.round(v * scale); }).join(','));
      }
    }
    // More options for tests and tools: index.html?args=--seed%203
    var extra = new URLSearchParams(location.search).get('args');
    if (extra) args = args.concat(extra.split(' ').filter(function (a) { return a.length; }));
    return args;
  }
  Module.arguments = commandLine();

  // The loading bar follows the download of the packed files.
  var fill = document.getElementById('bar-fill');
  var message = document.getElementById('message');
  Module.setStatus = function (text) {
    var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
    if (m) fill.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + '%';
    if (text) message.textContent = text.replace(/\s*\(.*\)\s*$/, '') || 'Loading…';
  };
  Module.onRuntimeInitialized = function () {
    fill.style.width = '100%';
    document.getElementById('loading').className = 'gone';
  };
  Module.printErr = function (text) { console.warn(text); };
  Module.print = function (text) { console.log(text); };

  // Saves: the settings store lives in /save, kept in the browser's IndexedDB. It is read back
  // before the game starts; a change is handed to the browser at the end of the frame it was
  // made in, and the browser writes it a moment later (a tab closed in between loses it).
  var saving = false, again = false, lastStamp = -1;
  function stampOfSaves() {
    var stamp = 0;
    try {
      var folder = SAVE_FOLDER + '/pickpocket';
      FS.readdir(folder).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var s = FS.stat(folder + '/' + name);
        stamp += s.mtime.getTime() + s.size;
      });
    } catch (e) { /* nothing saved yet */ }
    return stamp;
  }
  function writeSaves() {
    if (saving) { again = true; return; }
    saving = true;
    FS.syncfs(false, function (err) {
      saving = false;
      if (err) console.warn('the saves could not be written to the browser storage: ' + err);
      if (again) { again = false; writeSaves(); }
    });
  }
  Module.ppKeepSaves = function () {
    var stamp = stampOfSaves();
    if (stamp !== lastStamp) { lastStamp = stamp; writeSaves(); }
  };
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    ENV.XDG_DATA_HOME = SAVE_FOLDER;
    FS.mkdir(SAVE_FOLDER);
    FS.mount(IDBFS, {}, SAVE_FOLDER);
    addRunDependency('saves');
    FS.syncfs(true, function (err) {
      if (err) console.warn('the saves could not be read from the browser storage: ' + err);
      lastStamp = stampOfSaves();
      removeRunDependency('saves');
    });
  });

  // Audio: browsers start it only from a user's gesture, so every touch or click asks again.
  function audioContexts() {
    var list = [];
    if (typeof AL !== 'undefined' && AL.contexts)
      for (var id in AL.contexts) if (AL.contexts[id] && AL.contexts[id].audioCtx) list.push(AL.contexts[id].audioCtx);
    return list;
  }
  function unlockAudio() {
    if (document.hidden) return;
    audioContexts().forEach(function (ctx) { if (ctx.state !== 'running') ctx.resume(); });
  }
  ['touchstart', 'touchend', 'pointerdown', 'pointerup', 'keydown'].forEach(function (type) {
    window.addEventListener(type, unlockAudio, true);
  });

  // Hidden tab: the game and its sound pause; back again, they go on from where they were.
  var resumed = false;
  // The frame loop exists once the game's main has started it (not while the page loads).
  function frameLoop() {
    return typeof Browser !== 'undefined' && Browser.mainLoop && Browser.mainLoop.func ? Browser.mainLoop : null;
  }
  Module.ppTakeResumed = function () { var r = resumed; resumed = false; return r ? 1 : 0; };
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) {
      if (frameLoop()) frameLoop().pause();
      audioContexts().forEach(function (ctx) { ctx.suspend(); });
      window.pickpocket.paused = true;
      Module.ppKeepSaves();
    } else {
      resumed = true;
      if (frameLoop()) frameLoop().resume();
      unlockAudio();
      window.pickpocket.paused = false;
    }
  });
  window.addEventListener('pagehide', function () { Module.ppKeepSaves(); });

  // No page scrolling or zooming: the canvas takes every touch, and gestures are refused.
  ['touchmove', 'gesturestart', 'dblclick'].forEach(function (type) {
    document.addEventListener(type, function (e) { e.preventDefault(); }, { passive: false });
  });

  window.pickpocket = { ready: false, paused: false };
  Module.ppPublish = function (status) {
    status.ready = true;
    status.paused = window.pickpocket.paused;
    window.pickpocket = status;
  };
})();
