// The page's own files, kept on the device so that the installed page opens at
// once on a weak shop Wi-Fi and, with the server unreachable, still opens and
// says so. The server fills in the version of the files and their list as it
// serves this file: a new version is a new cache, taken on the next visit,
// and the old one is dropped. Inquiry answers, exports and anything else
// under /api/ never enter the cache, nor do cookies.
const VERSION = '@PAGE_VERSION@';
const FILES = ['@PAGE_FILES@'];
const PREFIX = 'orlimar-page-';
const CACHE = PREFIX + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload', credentials: 'omit' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The page's addresses are all the one page.
function pageAddress(path) {
  return path === '/' || path === '/index.html' || path === '/p' || path.startsWith('/p/');
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin || url.pathname.startsWith('/api/')) return;
  const file = request.mode === 'navigate' && pageAddress(url.pathname) ? '/' : url.pathname;
  if (!FILES.includes(file)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    return (await cache.match(file)) || fetch(request);
  })());
});
