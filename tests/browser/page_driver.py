"""A browser on the inquiry page, for the page's browser tests and bench:
headless Chromium, or WebKit (the engine of every iPhone browser) through
WebKitGTK's WebDriver and its MiniBrowser on an Xvfb display of its own.

Settings come from the environment the test gives:
ORLIMAR_URL (https://127.0.0.1:PORT), ORLIMAR_SCREENS (a folder for screenshots),
ORLIMAR_MANAGER / ORLIMAR_MANAGER_PASSWORD, ORLIMAR_CLERK / ORLIMAR_CLERK_PASSWORD,
ORLIMAR_BROWSER (chromium, the default, or webkit).
"""
import atexit
import glob
import json
import os
import ssl
import subprocess
import sys
import time
import urllib.request

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

URL = os.environ.get('ORLIMAR_URL', 'https://127.0.0.1:8443')
SCREENS = os.environ.get('ORLIMAR_SCREENS', '/tmp/page-screens')
BROWSER = os.environ.get('ORLIMAR_BROWSER', 'chromium')
WEBKIT = BROWSER == 'webkit'
DESKTOP = (1280, 800)
PHONE = (360, 740)
# Screenshots of each browser apart: webkit-desktop-ledger.png beside desktop-ledger.png.
SHOT_PREFIX = 'webkit-' if WEBKIT else ''

failures = []


def check(condition, what):
    """One expectation: a failure is said and remembered, the script goes on."""
    if condition:
        print('ok   ', what, flush=True)
    else:
        print('FAIL ', what, flush=True)
        failures.append(what)
    return condition


def finish():
    if failures:
        print(f'{len(failures)} check(s) failed:', *failures, sep='\n  ', flush=True)
        sys.exit(1)
    print('all checks passed', flush=True)
    sys.exit(0)


def browser(size=DESKTOP, extra_args=()):
    return webkit_browser(size) if WEBKIT else chromium_browser(size, extra_args)


def chromium_browser(size, extra_args=()):
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for arg in ('--headless=new', '--ignore-certificate-errors', '--disable-gpu', '--disable-dev-shm-usage',
                '--no-first-run', '--disable-extensions', '--lang=zh-TW', f'--window-size={size[0]},{size[1]}',
                *extra_args):
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
    driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    driver.set_script_timeout(120)
    resize(driver, size)
    return driver


def own_display():
    """An Xvfb display of the script's own (never the desktop's), gone at exit."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-screen', '0', '1600x1200x24', '-nolisten', 'tcp',
                             '-noreset'], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b''
    while not number.endswith(b'\n'):
        piece = os.read(read, 16)
        if not piece:
            raise RuntimeError('Xvfb did not start')
        number += piece
    os.close(read)

    def stop():
        xvfb.terminate()
        xvfb.wait(10)
    atexit.register(stop)
    return ':' + number.decode().strip()


# WebKitGTK's MiniBrowser, in the folder of whichever WebKitGTK API Debian ships.
MINIBROWSER = (sorted(glob.glob('/usr/lib/*/webkit2gtk-4.*/MiniBrowser')) or ['MiniBrowser'])[-1]


def webkit_browser(size):
    """MiniBrowser driven by WebKitWebDriver: --automation lets the driver
    control it, and the driver needs the binary named once arguments are given.
    The test server's certificate is self-signed: the W3C capability
    acceptInsecureCerts makes the driver's browser take it."""
    from selenium.webdriver.webkitgtk.options import Options
    os.environ['DISPLAY'] = own_display()
    os.environ.pop('WAYLAND_DISPLAY', None)
    options = Options()
    options.binary_location = MINIBROWSER
    options.add_argument('--automation')
    options.set_capability('acceptInsecureCerts', True)
    driver = webdriver.WebKitGTK(executable_path='/usr/bin/WebKitWebDriver', options=options)
    driver.set_script_timeout(120)
    watch_errors(driver)
    resize(driver, size)
    return driver


# WebKit's driver keeps no console log: each page loaded gets listeners that
# keep its script errors (those before the listeners are set show as a page
# that does not work).
KEEP_ERRORS = """
  if (!window.__pageErrors) {
    window.__pageErrors = [];
    window.addEventListener('error', (e) => window.__pageErrors.push(String(e.message || e.type)));
    window.addEventListener('unhandledrejection', (e) => window.__pageErrors.push('rejected: ' + String(e.reason)));
    document.addEventListener('securitypolicyviolation', (e) => window.__pageErrors.push('refused: ' + e.blockedURI));
  }"""


def watch_errors(driver):
    for name in ('get', 'refresh', 'back', 'forward'):
        navigate = getattr(driver, name)

        def then_watch(*args, navigate=navigate):
            kept = driver.execute_script('return window.__pageErrors || []')
            driver.__dict__.setdefault('kept_errors', []).extend(kept)
            navigate(*args)
            driver.execute_script(KEEP_ERRORS)
        setattr(driver, name, then_watch)
    driver.kept_errors = []


def resize(driver, size):
    """The page's viewport exactly this size (the window's frame added around it)."""
    driver.set_window_size(*size)
    inner = driver.execute_script('return [window.innerWidth, window.innerHeight]')
    if inner and inner[0] > 0 and tuple(inner) != tuple(size):
        driver.set_window_size(size[0] + size[0] - inner[0], size[1] + size[1] - inner[1])


def wait(driver, condition, what, timeout=30):
    try:
        return WebDriverWait(driver, timeout, poll_frequency=0.05).until(lambda d: condition(d))
    except TimeoutException:
        check(False, f'{what} (waited {timeout} s)')
        return None


def js_errors(driver):
    """Errors the page's scripts logged (the CSP's refusals among them)."""
    # A 401 before signing in, and the 400, 403, 429 (a sign-in locked) and
    # 404 (a product no shop has) a test asks for on purpose, are answers, not
    # errors; a missing file or a refused script is one.
    if WEBKIT:
        return driver.kept_errors + driver.execute_script('return window.__pageErrors || []')
    expected = ('status of 401', 'status of 403', 'status of 400', 'status of 429')

    def answer(message):
        return any(x in message for x in expected) or (
            'status of 404' in message and ('/api/inquiry/' in message or '/api/card' in message))
    return [e['message'] for e in driver.get_log('browser') if e['level'] == 'SEVERE' and 'favicon' not in e['message']
            and not answer(e['message'])]


def retype(element, text='', *then):
    """Replaces what a box holds as a user does (select all, delete, type), so
    the page sees every keystroke."""
    element.send_keys(Keys.CONTROL, 'a')
    element.send_keys(Keys.BACKSPACE)
    if text or then:
        element.send_keys(text, *then)


def shown(driver, css):
    found = driver.find_elements(By.CSS_SELECTOR, css)
    return bool(found) and found[0].is_displayed()


def sign_in(driver, name, password, expect_ok=True):
    wait(driver, lambda d: shown(d, '#signin-name'), 'the sign-in form shows')
    box = driver.find_element(By.ID, 'signin-name')
    box.clear()
    box.send_keys(name)
    pw = driver.find_element(By.ID, 'signin-password')
    pw.clear()
    pw.send_keys(password + Keys.ENTER)
    if expect_ok:
        wait(driver, lambda d: shown(d, '#app') and d.find_elements(By.CSS_SELECTOR, '[role=tab]'), 'signed in')


def active_panel(driver):
    return driver.execute_script("return document.querySelector('.panel:not([hidden])')")


def wait_for_answer(driver, inquiry, product, timeout=60):
    """Until the tab of `inquiry` shows an answer for `product` and nothing runs."""
    script = """
      const [name, product] = arguments;
      const strip = document.getElementById('strip').textContent;
      const busy = !document.getElementById('busy').hidden;
      const tab = document.querySelector('[role=tab][aria-selected=true]');
      const panel = document.getElementById('panel-' + name);
      const done = panel && !panel.hidden && !panel.hasAttribute('aria-busy') && (panel.querySelector('.grid .row, .grid-empty:not([hidden])') ||
                   !panel.querySelector('.error').hidden);
      return !!done && !busy && tab && tab.dataset.inquiry === name && strip.startsWith(product);
    """
    return wait(driver, lambda d: d.execute_script(script, inquiry, product), f'{inquiry} of {product} shows', timeout)


def api(driver, path):
    """A GET through the browser's own session: status and parsed JSON."""
    return driver.execute_async_script("""
      const done = arguments[arguments.length - 1];
      fetch(arguments[0], {credentials: 'same-origin'})
        .then(async r => done([r.status, await r.json().catch(() => null)]))
        .catch(e => done([0, String(e)]));
    """, path)


def grid_rows(driver, grid_scroll):
    """Every row of a grid as the page shows it, its titles first: scrolls the
    grid from top to bottom, since only the rows in view are in the page."""
    return driver.execute_async_script("""
      const scroller = arguments[0];
      const done = arguments[arguments.length - 1];
      const titles = [...scroller.querySelectorAll('thead th .title')].map(e => e.textContent);
      const total = Number(scroller.querySelector('table').getAttribute('aria-rowcount')) - 1;
      const rows = new Map();
      scroller.scrollTop = 0;
      const step = () => {
        for (const tr of scroller.querySelectorAll('tbody tr.row')) {
          const at = Number(tr.getAttribute('aria-rowindex')) - 2;
          rows.set(at, [...tr.children].map(td => td.textContent));
        }
        if (rows.size >= total || scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight) {
          scroller.scrollTop = 0;
          done({titles, total, rows: [...rows.keys()].sort((a, b) => a - b).map(k => rows.get(k))});
          return;
        }
        scroller.scrollTop += Math.max(1, scroller.clientHeight - 40);
        requestAnimationFrame(() => requestAnimationFrame(step));
      };
      requestAnimationFrame(step);
    """, grid_scroll)


def screenshot(driver, name):
    os.makedirs(SCREENS, exist_ok=True)
    driver.save_screenshot(os.path.join(SCREENS, SHOT_PREFIX + name + '.png'))


def direct_client():
    """urllib with its own cookie, the certificate not checked (a test's own server)."""
    context = ssl.create_default_context()
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    jar = urllib.request.HTTPCookieProcessor()
    return urllib.request.build_opener(urllib.request.HTTPSHandler(context=context), jar)


def direct_sign_in(name, password):
    opener = direct_client()
    request = urllib.request.Request(URL + '/api/signin', data=json.dumps({'name': name, 'password': password}).encode(),
                                     headers={'Content-Type': 'application/json', 'Origin': URL})
    opener.open(request).read()
    return opener


def direct_get(opener, path):
    with opener.open(URL + path) as r:
        return json.loads(r.read().decode())


def wait_seconds(seconds):
    time.sleep(seconds)


def download(driver, link):
    """A file the page links to, fetched through the browser's own session: its bytes."""
    import base64
    text = driver.execute_async_script("""
      const done = arguments[arguments.length - 1];
      fetch(arguments[0], {credentials: 'same-origin'}).then(r => r.arrayBuffer()).then(b => {
        const u = new Uint8Array(b);
        let s = '';
        for (let i = 0; i < u.length; i += 0x8000) s += String.fromCharCode.apply(null, u.subarray(i, i + 0x8000));
        done(btoa(s));
      }).catch(e => done(''));
    """, link)
    return base64.b64decode(text)


def pdf_pages(data):
    """The text of each page of a PDF, as pdftotext reads it."""
    text = subprocess.run(['pdftotext', '-layout', '-', '-'], input=data, capture_output=True, check=False).stdout.decode()
    pages = text.split('\f')
    return pages[:-1] if pages and not pages[-1].strip() else pages


def xlsx_rows(data):
    """Every row of a workbook's sheet, as openpyxl reads its values."""
    import io
    import openpyxl
    sheet = openpyxl.load_workbook(io.BytesIO(data)).active
    return [list(r) for r in sheet.iter_rows(values_only=True)]


def cell_matches(value, shown):
    """A workbook's cell against the text the grid shows: numbers and dates as
    Excel keeps them, texts as they are."""
    import datetime
    if value is None:
        return shown == ''
    if isinstance(value, datetime.datetime):
        return shown != '' and value.strftime('%Y/%m/%d %H:%M:%S').startswith(shown)
    if isinstance(value, (int, float)):
        try:
            return float(shown.replace(',', '')) == float(value)
        except ValueError:
            return False
    return str(value) == shown