// The page's service worker: it keeps every file of one build in a cache of
// that build's own version, and serves the page from it, so the game plays
// offline. tools/web_pack.py fills in the version (made from the files'
// contents) and the list of files.
//
// A new build installs beside the old one while the old one keeps serving
// the pages it started; it takes over only when no page of the old one is
// left, or when a page asks it to at its start, before the game has run
// (page.js then loads again), so a running game never mixes the files of two
// builds. The old build's cache goes once the new one is in charge.
"use strict";

const VERSION = "@VERSION@";
const FILES = ["@FILES@"];
const CACHE = "kiln-" + VERSION;

self.addEventListener("install", (event) => {
  // Each file asked for again from the server, never from the browser's
  // own cache, which may still hold the files of an older build.
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((f) => new Request(f, { cache: "no-cache" })))));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((n) => n.startsWith("kiln-") && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener("message", (event) => {
  if (event.data === "take over") self.skipWaiting();
});

self.addEventListener("fetch", (event) => {
  const req = event.request;
  if (req.method !== "GET") return;
  const url = new URL(req.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  let name = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
  // The page itself, whatever options its address carries.
  if (name === "" || req.mode === "navigate") name = "index.html";
  if (name === null || !FILES.includes(name)) return;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(name)).then((hit) => hit || fetch(req)));
});
