// The page as the shop's app: its service worker keeps the page's own files
// (sw.js). A browser that does not trust the server's certificate refuses
// it; the page then works as before, loaded from the server each time.
if ('serviceWorker' in navigator) {
  navigator.serviceWorker.register('/sw.js', { scope: '/' }).catch(() => {});
}
