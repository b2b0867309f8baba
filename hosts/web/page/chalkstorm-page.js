// The page around the game: options from the URL, the saved progress in IndexedDB, sound after the
// first gesture, the browser's back button as the game's back key, and the QA runner's trace.
//
//   index.html                            the game
//   index.html?script=qa/NAME.qa           the QA runner on a script next to the page; the trace goes to
//                                          the console and the page
//   &seed=N &date=YYYY-MM-DD &start=CLASS &set=KEY=VALUE (repeatable)   as on the command line
//   &settings=keep                         QA on the page's saved progress instead of a fresh install
//   &report=NAME                           POSTs trace, shots and saved progress to /report/NAME/...
//   &then=URL                              opens URL when the QA run has finished and its saves are kept
'use strict';
(function () {
  const Module = (window.Module = window.Module || {});
  const params = new URLSearchParams(location.search);
  const script = params.get('script');
  const qa = script !== null;
  const keepSettings = params.get('settings') === 'keep';
  const traceBox = document.getElementById('trace');
  const status = document.getElementById('status');
  const traceLines = [];
  let loadedSettings = {};  // the saved progress as IndexedDB gave it back, before the game ran

  function commandLine() {
    const args = [];
    for (const name of ['seed', 'date', 'start']) {
      if (params.has(name)) args.push('--' + name, params.get(name));
    }
    for (const value of params.getAll('set')) args.push('--set', value);
    if (qa) {
      args.push('--headless', '--script', '/qa/script.qa', '--trace', '-', '--shots', '/shots');
      if (keepSettings) args.push('--settings', '/settings');
    }
    return args;
  }

  function settingsFiles() {
    const FS = Module.FS;
    const files = {};
    for (const name of FS.readdir('/settings')) {
      const path = '/settings/' + name;
      if (FS.isFile(FS.stat(path).mode)) files[name] = FS.readFile(path, { encoding: 'utf8' });
    }
    return files;
  }

  // IndexedDB only writes asynchronously, so a reload right after a purchase could come before the copy
  // is in. Every save is therefore also put into localStorage at once (it is small and localStorage
  // writes synchronously); at start a journal copy that differs from IndexedDB's is the newer one.
  const journalPrefix = 'chalkstorm:settings/';
  function journalSettings() {
    for (const [name, text] of Object.entries(settingsFiles())) {
      try {
        localStorage.setItem(journalPrefix + name, text);
      } catch (e) {
        // No room or no localStorage: an old journal copy must not win over IndexedDB later.
        try { localStorage.removeItem(journalPrefix + name); } catch (e2) { /* none at all */ }
      }
    }
  }
  function restoreFromJournal() {
    let restored = false;
    try {
      for (let i = 0; i < localStorage.length; i++) {
        const key = localStorage.key(i);
        if (!key.startsWith(journalPrefix)) continue;
        const name = key.slice(journalPrefix.length);
        const text = localStorage.getItem(key);
        const path = '/settings/' + name;
        let current = null;
        try { current = Module.FS.readFile(path, { encoding: 'utf8' }); } catch (e) { /* not in IndexedDB */ }
        if (!name.includes('/') && current !== text) {
          Module.FS.writeFile(path, text);
          restored = true;
        }
      }
    } catch (e) { /* no localStorage: IndexedDB alone */ }
    if (restored) {
      console.log('chalkstorm: the last save had not reached IndexedDB; taken from the journal');
      syncSettings();
    }
  }

  // Copies the settings folder into IndexedDB; writes that arrive meanwhile are copied right after.
  let syncing = false;
  let syncAgain = false;
  const syncWaiters = [];
  Module.chalkSettingsSynced = 0;
  function syncSettings(done) {
    if (done) syncWaiters.push(done);
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.error('chalkstorm: cannot keep the progress in IndexedDB: ' + err);
      else Module.chalkSettingsSynced++;
      if (syncAgain) { syncAgain = false; syncSettings(); return; }
      syncWaiters.splice(0).forEach((f) => f());
    });
  }
  Module.chalkSyncSettings = () => { journalSettings(); syncSettings(); };

  async function post(path, body) {
    await fetch('/report/' + encodeURIComponent(params.get('report')) + '/' + path, { method: 'POST', body });
  }

  async function reportRun(code) {
    if (!params.has('report')) return;
    const FS = Module.FS;
    await post('trace', traceLines.join('\n') + '\n');
    await post('settings-at-start', JSON.stringify(loadedSettings));
    let shots = [];
    try { shots = FS.readdir('/shots').filter((n) => n.endsWith('.png')); } catch (e) { /* none taken */ }
    for (const name of shots) await post('shots/' + name, FS.readFile('/shots/' + name));
    await post('done', String(code));
  }

  Module.chalkQaFinished = (code) => {
    status.textContent = 'QA run finished: exit ' + code;
    const finish = () => reportRun(code).then(() => {
      if (params.has('then')) location.replace(params.get('then'));
    });
    // On the page's own progress the run's saves are kept the way the game keeps them, and the page may
    // be left at once, as a player may reload right after a purchase.
    if (keepSettings) Module.chalkSyncSettings();
    setTimeout(finish);
  };
  Module.chalkGameEnded = (code) => { status.textContent = 'Goodbye (exit ' + code + ')'; };

  // Browsers start sound only after a gesture: the first touch, click or key resumes it.
  function resumeSound() {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state !== 'running') ctx.resume();
  }
  for (const type of ['pointerdown', 'touchend', 'keydown']) addEventListener(type, resumeSound, true);

  // On a phone the game takes the whole screen from the first touch.
  addEventListener('touchend', () => {
    const root = document.documentElement;
    if (!document.fullscreenElement && root.requestFullscreen) root.requestFullscreen().catch(() => {});
  }, { once: true });

  // The browser's back button (or gesture) is the game's back key while the game runs, so it does not
  // leave the page: one history entry of our own that is put back each time it is used.
  function catchBackButton() {
    history.pushState({ chalkstorm: true }, '');
    addEventListener('popstate', () => {
      history.pushState({ chalkstorm: true }, '');
      Module._chalk_back_pressed();
    });
  }

  function start() {
    const FS = Module.FS;
    FS.mkdir('/settings');
    FS.mount(FS.filesystems.IDBFS, {}, '/settings');
    FS.syncfs(true, async (err) => {
      if (err) console.error('chalkstorm: cannot read the progress from IndexedDB: ' + err);
      restoreFromJournal();
      loadedSettings = settingsFiles();
      if (qa) {
        document.body.classList.add('qa');
        const response = await fetch(script);
        if (!response.ok) {
          console.error(script + ': cannot open the script (' + response.status + ')');
          Module.chalkQaFinished(2);
          return;
        }
        FS.mkdir('/qa');
        FS.writeFile('/qa/script.qa', await response.text());
      } else {
        status.style.display = 'none';
        catchBackButton();
      }
      const code = Module.callMain(commandLine());
      if (!qa && code) {
        status.style.display = '';
        status.textContent = 'The game could not start (exit ' + code + '); the console says why.';
      }
    });
  }

  Object.assign(Module, {
    noInitialRun: true,
    canvas: document.getElementById('canvas'),
    print: (line) => {
      console.log(line);
      if (qa) { traceLines.push(line); traceBox.textContent += line + '\n'; }
    },
    printErr: (line) => console.error(line),
    setStatus: (text) => { if (text) status.textContent = text; },
    onRuntimeInitialized: start,
  });
})();
