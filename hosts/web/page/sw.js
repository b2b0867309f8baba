// The game's offline copy. Every file of one build is fetched and checked against the hash it was built
// with before any of it is kept, in one cache named after the build; the page is served from that cache
// and only what is not in it goes to the network. A new build installs beside the old one and waits; the
// page asks for it when it starts, and the old cache is then deleted whole, so a player never runs the
// files of two builds together. (OfflineCache.cmake fills in the build and its files.)
'use strict';
const BUILD = '@CHALK_BUILD@';
const FILES = [
  @CHALK_FILES@
];
const PREFIX = 'chalkstorm-';
const CACHE = PREFIX + BUILD;
const base = new URL('./', self.location.href);

async function sha256(buffer) {
  const bytes = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

// A file as this build has it. First asked with revalidation (the page has usually just downloaded it, so
// the server answers "not modified"), then straight from the server; a server halfway through
// publishing another build, or an old copy in the HTTP cache, fails the hash and so the install.
async function fetchOfThisBuild(path, hash) {
  for (const cache of ['no-cache', 'reload']) {
    const response = await fetch(new Request(new URL(path, base), { cache }));
    if (!response.ok) throw new Error(path + ': ' + response.status);
    const body = await response.arrayBuffer();
    if ((await sha256(body)) === hash) return new Response(body, { headers: response.headers });
  }
  throw new Error(path + ': the server has another build of it');
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const responses = await Promise.all(FILES.map(([path, hash]) => fetchOfThisBuild(path, hash)));
    const cache = await caches.open(CACHE);
    try {
      await Promise.all(FILES.map(([path], i) => cache.put(new URL(path, base), responses[i])));
    } catch (e) {
      await caches.delete(CACHE);  // a half-kept build (no room left) must not stay behind
      throw e;
    }
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

// The page starting while a new build waits asks for it; nothing else activates it.
self.addEventListener('message', (event) => {
  if (event.data === 'chalkstorm:take-new-build') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== base.origin || !url.pathname.startsWith(base.pathname)) return;
  // The query is the page's options (index.html?script=...), not another file.
  const path = url.pathname.slice(base.pathname.length) || 'index.html';
  event.respondWith((async () => {
    const kept = await caches.open(CACHE).then((cache) => cache.match(new URL(path, base)));
    return kept || fetch(request);
  })());
});
