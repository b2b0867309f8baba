// The page as an installed app: the splash picture until the game's first frame, the offline copy
// (sw.js) registered once the game's data is in, and a new build taken at the next start.
'use strict';
(function () {
  const Module = (window.Module = window.Module || {});
  const loading = document.getElementById('loading');

  // The loading picture stays until the game draws its first frame over it.
  let firstFrameMs;
  Object.defineProperty(Module, 'chalkFirstFrameMs', {
    configurable: true,
    get: () => firstFrameMs,
    set: (ms) => {
      firstFrameMs = ms;
      loading.style.display = 'none';
    },
  });

  if (!('serviceWorker' in navigator)) return;  // no offline copy: the page works as before
  const workers = navigator.serviceWorker;
  const notice = document.getElementById('notice');
  const wasControlled = workers.controller !== null;
  let askedForNewBuild = false;

  function tellNewBuildReady() {
    notice.textContent = 'A new version of Chalkstorm is ready: it starts the next time you open the game.';
    notice.classList.add('shown');
    setTimeout(() => notice.classList.remove('shown'), 8000);
  }

  // A build that finished installing while an older one serves this page waits for the next start.
  function watch(registration) {
    registration.addEventListener('updatefound', () => {
      const worker = registration.installing;
      worker.addEventListener('statechange', () => {
        if (worker.state === 'installed' && workers.controller) tellNewBuildReady();
      });
    });
  }

  // At start, a new build that is waiting replaces the old one before the game runs: the page reloads
  // once, from the new cache. Only a page that asked reloads; a game already running in another tab goes
  // on with what it has loaded.
  workers.addEventListener('controllerchange', () => {
    if (askedForNewBuild) location.reload();
  });
  workers.getRegistration().then((registration) => {
    if (registration && registration.waiting && wasControlled) {
      askedForNewBuild = true;
      registration.waiting.postMessage('chalkstorm:take-new-build');
    }
  });

  // Registered once the data is in, so that on a first visit the worker's copies come from the HTTP
  // cache instead of downloading the game a second time while it loads.
  function register() {
    workers.register('sw.js').then(watch).catch((e) => console.error('chalkstorm: no offline copy: ' + e));
  }
  const started = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = () => {
    register();
    if (started) started();
  };
})();
