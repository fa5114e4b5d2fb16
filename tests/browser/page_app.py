"""The page as the shop's app, in a Chromium that trusts the shop CA as a
shop's PC does (the CA in its certificate store, no certificate errors
ignored): the manifest and the service worker pass Chromium's installability
check, the cache holds the page's own files and no /api/ answer, /ca reads at
phone and desktop size, and with the server stopped the page still opens from
the cache and says the server cannot be reached; a changed file of the page
is a new version, which the next visit takes. The test stops the server
when this prints STOP SERVER.

ORLIMAR_SHOP_CA: the shop CA's certificate (PEM); ORLIMAR_WEB: the folder of
the page's files the server serves (a copy this script changes)."""
import os
import shutil
import socket
import subprocess
import tempfile
import time
from urllib.parse import urlparse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

from page_driver import DESKTOP, PHONE, URL, check, finish, resize, screenshot, shown, sign_in, wait, wait_for_answer

PRODUCT = 'A0001'
LOST = '無法連線到查詢伺服器，恢復後會自動重試'


def trusting_home(ca):
    """A HOME whose NSS database (where Chromium on Linux looks) trusts the CA."""
    home = tempfile.mkdtemp(prefix='orlimar-page-app-')
    nssdb = 'sql:' + os.path.join(home, '.pki', 'nssdb')
    os.makedirs(os.path.join(home, '.pki', 'nssdb'))
    subprocess.run(['certutil', '-N', '-d', nssdb, '--empty-password'], check=True)
    subprocess.run(['certutil', '-A', '-d', nssdb, '-n', 'orlimar shop CA', '-t', 'C,,', '-i', ca], check=True)
    return home


def trusting_browser(home, size=DESKTOP):
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for arg in ('--headless=new', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-dev-shm-usage',
                '--disable-extensions', '--lang=zh-TW', f'--user-data-dir={home}/profile',
                f'--window-size={size[0]},{size[1]}'):
        options.add_argument(arg)
    service = Service('/usr/bin/chromedriver', env={**os.environ, 'HOME': home})
    driver = webdriver.Chrome(service=service, options=options)
    driver.set_script_timeout(60)
    resize(driver, size)
    return driver


def cached_addresses(driver):
    """Every cache the page's origin holds: {name: [paths]}."""
    return driver.execute_async_script("""
      const done = arguments[arguments.length - 1];
      (async () => {
        const out = {};
        for (const name of await caches.keys()) {
          const cache = await caches.open(name);
          out[name] = (await cache.keys()).map(r => new URL(r.url).pathname + new URL(r.url).search);
        }
        return out;
      })().then(done, e => done({error: String(e)}));
    """)


def cached_text(driver, path):
    """The text of a file as the page's cache holds it."""
    return driver.execute_async_script("""
      const done = arguments[arguments.length - 1];
      caches.match(arguments[0]).then(r => r ? r.text() : null).then(done, e => done(String(e)));
    """, path)


def server_gone(port, limit=60):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        try:
            socket.create_connection(('127.0.0.1', port), timeout=1).close()
            time.sleep(0.2)
        except OSError:
            return True
    return False


home = trusting_home(os.environ['ORLIMAR_SHOP_CA'])
driver = trusting_browser(home)
try:
    # --- trusted, with no warning, and the service worker in charge -------------------------
    driver.get(URL + '/')
    check(driver.title == '商品查詢', f'the page opens with no certificate warning (title {driver.title!r})')
    check(driver.execute_script('return window.isSecureContext'), 'a secure context')
    ready = driver.execute_async_script("""
      const done = arguments[arguments.length - 1];
      navigator.serviceWorker.ready.then(r => done(r.active ? r.active.scriptURL : null), e => done(String(e)));
    """)
    check(ready and ready.endswith('/sw.js'), f'the service worker is active ({ready})')
    driver.get(URL + f'/p/{PRODUCT}/ledger')
    check(driver.execute_script('return !!navigator.serviceWorker.controller'), 'the service worker serves the page')

    # --- answers and an export go by, and never into the cache --------------------------------
    sign_in(driver, os.environ['ORLIMAR_MANAGER'], os.environ['ORLIMAR_MANAGER_PASSWORD'])
    wait_for_answer(driver, 'ledger', PRODUCT)
    status = driver.execute_async_script("""
      const done = arguments[arguments.length - 1];
      fetch('/api/export/ledger.csv?product=A0001', {credentials: 'same-origin'}).then(r => done(r.status), e => done(String(e)));
    """)
    check(status == 200, f'an export is fetched ({status})')

    errors = driver.execute_cdp_cmd('Page.getInstallabilityErrors', {})
    check(errors.get('installabilityErrors') == [], f'Chromium finds the page installable ({errors})')
    manifest = driver.execute_cdp_cmd('Page.getAppManifest', {})
    check(not manifest.get('errors'), f'the manifest reads without error ({manifest.get("errors")})')

    caches = cached_addresses(driver)
    names = [n for n in caches if n.startswith('orlimar-page-')]
    check(len(names) == 1, f'one cache of the page, named by its version ({list(caches)})')
    held = [p for paths in caches.values() for p in paths] if isinstance(caches, dict) else []
    for path in ('/', '/js/main.js', '/page.css', '/vendor/chart.js/chart.min.js', '/manifest.webmanifest'):
        check(path in held, f'the cache holds {path}')
    check(not [p for p in held if p.startswith('/api/')], f'the cache holds no /api/ answer ({[p for p in held if "/api/" in p]})')

    # --- a new version of the page: a new cache, taken on the next visit ----------------------------
    marker = '/* a new version of the page */'
    with open(os.path.join(os.environ['ORLIMAR_WEB'], 'page.css'), 'a', encoding='utf-8') as css:
        css.write('\n' + marker + '\n')
    old = names[0] if names else None
    driver.get(URL + f'/p/{PRODUCT}/ledger')
    def page_caches(d):
        return [n for n in cached_addresses(d) if n.startswith('orlimar-page-')]
    # Installed beside the old one, then in its place.
    wait(driver, lambda d: (lambda now: len(now) == 1 and now[0] != old)(page_caches(d)),
         'the visit after the change brings a new cache in place of the old', 30)
    now = page_caches(driver)
    check(len(now) == 1 and now[0] != old, f'the old cache is gone ({old} -> {now})')
    check(marker in (cached_text(driver, '/page.css') or ''), 'the new cache holds the changed file')
    driver.get(URL + f'/p/{PRODUCT}/ledger')
    wait_for_answer(driver, 'ledger', PRODUCT)
    served = driver.execute_async_script("""
      const done = arguments[arguments.length - 1];
      fetch('/page.css').then(r => r.text()).then(done, e => done(String(e)));
    """)
    check(marker in served, 'the next visit opens on the new version')

    # --- /ca, at phone and desktop size -------------------------------------------------------------
    driver.get(URL + '/ca')
    check('信任商店憑證' in driver.find_element(By.TAG_NAME, 'h1').text, '/ca opens without signing in')
    check(driver.find_elements(By.CSS_SELECTOR, '.qr svg path'), '/ca shows the QR code')
    # The check above is a real one: a page without a manifest fails it.
    errors = driver.execute_cdp_cmd('Page.getInstallabilityErrors', {}).get('installabilityErrors')
    check(errors, f'a page without the manifest is not installable ({errors})')
    for name, size in (('ca-phone', PHONE), ('ca-desktop', DESKTOP)):
        resize(driver, size)
        wide = driver.execute_script('return document.documentElement.scrollWidth <= window.innerWidth')
        check(wide, f'/ca fits the width at {size[0]} px')
        screenshot(driver, name)

    # --- the server stopped: the page opens from the cache and says so ----------------------------
    driver.get(URL + f'/p/{PRODUCT}/ledger')
    wait_for_answer(driver, 'ledger', PRODUCT)
    print('STOP SERVER', flush=True)
    check(server_gone(urlparse(URL).port), 'the server stopped')
    resize(driver, PHONE)
    started = time.monotonic()
    driver.get(URL + f'/p/{PRODUCT}/ledger')
    check(driver.title == '商品查詢', 'the page opens with the server stopped')
    wait(driver, lambda d: d.find_element(By.ID, 'connection').text == LOST, 'it says the server cannot be reached')
    paint = driver.execute_script(
        "const p = performance.getEntriesByName('first-contentful-paint')[0]; return p ? p.startTime : null")
    print(f'figure: page opened from the cache with the server stopped, first paint {paint} ms '
          f'(load to banner {1000 * (time.monotonic() - started):.0f} ms)', flush=True)
    screenshot(driver, 'app-server-stopped')
finally:
    driver.quit()
    shutil.rmtree(home, ignore_errors=True)
finish()
