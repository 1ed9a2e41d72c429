// The site kept for play without a network: each version of it (tools/webapp.py fills in the
// files and the version) is kept whole in a cache of its own and answers every request of the site.
'use strict';
// A cache of each version for each folder the site is served from: two copies of the site on
// one host keep their own.
const FOLDER = new URL(self.registration.scope).pathname;
const CACHE = `velmorin-@VERSION@ ${FOLDER}`;
const FILES = @FILES@;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), b => b.toString(16).padStart(2, '0')).join('');
}

// A file kept only if it is this version's: from the browser's HTTP cache, which has what the
// page has just loaded, or else from the server.
async function keep(cache, name) {
  for (const mode of ['default', 'reload']) {
    const response = await fetch(new Request(name, { cache: mode }));
    if (!response.ok) throw new Error(`${name}: ${response.status}`);
    const digest = await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer());
    if (hex(digest) === FILES[name]) return cache.put(name, response);
  }
  throw new Error(`${name} is not of version ${CACHE}`);
}

// A version installs whole or not at all; it then waits until no page of the one before is open.
self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(cache => Promise.all(Object.keys(FILES).map(name => keep(cache, name))))
    .catch(error => caches.delete(CACHE).then(() => { throw error; })));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(name => name.startsWith('velmorin-') && name.endsWith(` ${FOLDER}`) &&
      name !== CACHE)
      .map(name => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The site's own files from this version's cache, whatever the address's query; the rest, a
// range or anything but a GET go to the network as they are.
self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || request.headers.has('range')) return;
  const url = new URL(request.url), scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const name = decodeURIComponent(url.pathname.slice(scope.pathname.length)) || 'index.html';
  if (!(name in FILES)) return;
  event.respondWith(caches.open(CACHE).then(cache => cache.match(name)).then(kept => kept || fetch(request)));
});
