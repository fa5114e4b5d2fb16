"""The page's timings in headless Chromium (see bench/page.sh).
page_bench.py first|large URL NAME PASSWORD"""
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', 'tests', 'browser'))
from page_driver import browser, wait_for_answer  # noqa: E402

from selenium.webdriver.common.by import By  # noqa: E402

step, url, name, password = sys.argv[1:5]
driver = browser()

# Resolves when the tab's grid shows rows: ms since `begin` (performance.now()).
ROWS_SHOWN = """
  const [panelId, begin, done] = arguments;
  const look = () => {
    const panel = document.getElementById(panelId);
    if (panel && !panel.hidden && panel.querySelector('.grid tr.row')) done(performance.now() - begin);
    else requestAnimationFrame(look);
  };
  look();
"""


def sign_in_until_rows(inquiry, product):
    driver.get(f'{url}/p/{product}/{inquiry}')
    driver.find_element(By.ID, 'signin-name').send_keys(name)
    driver.find_element(By.ID, 'signin-password').send_keys(password)
    begin = driver.execute_script("document.querySelector('#signin button').click(); return performance.now()")
    return driver.execute_async_script(ROWS_SHOWN, f'panel-{inquiry}', begin)


def switch_until_rows(inquiry):
    begin = driver.execute_script(
        "document.getElementById('tab-' + arguments[0]).click(); return performance.now()", inquiry)
    return driver.execute_async_script(ROWS_SHOWN, f'panel-{inquiry}', begin)


try:
    if step == 'first':
        ms = sign_in_until_rows('ledger', 'A0001')
        print(f'sign-in to the ledger\'s first rows: {ms:.0f} ms')
        switches = {}
        for tab in ('receiving', 'sales', 'requests', 'transfers', 'purchases', 'orders', 'summary'):
            switches[tab] = switch_until_rows(tab)
            wait_for_answer(driver, tab, 'A0001')
        print('tab switch to rows shown: ' + ', '.join(f'{t} {v:.0f}' for t, v in switches.items()) +
              f' ms; median {statistics.median(switches.values()):.0f} ms')
    else:
        sign_in_until_rows('ledger', 'B0001')
        wait_for_answer(driver, 'ledger', 'B0001', 300)
        rows, answer_to_rows, fetch_ms = driver.execute_script("""
          const marks = performance.getEntriesByName('orlimar:rows');
          const entry = performance.getEntriesByType('resource').filter(e => e.name.includes('/api/inquiry/ledger')).pop();
          const strip = document.getElementById('strip').textContent;
          return [strip, marks[marks.length - 1].startTime - entry.responseEnd, entry.responseEnd - entry.startTime];
        """)
        print(f'{rows}')
        print(f'first rows after the answer arrived: {answer_to_rows:.0f} ms (the request itself took {fetch_ms:.0f} ms)')
        times = driver.execute_async_script("""
          const done = arguments[arguments.length - 1];
          const box = document.querySelector('#panel-ledger .filter input[type=search]');
          const frame = () => new Promise(r => requestAnimationFrame(() => setTimeout(r, 0)));
          (async () => {
            let t = performance.now();
            box.focus();
            const fold = performance.now() - t;
            const typed = [];
            for (const text of ['銷', '銷貨', '2', '20', '201', '2015', '201', '20', '2', '']) {
              t = performance.now();
              box.value = text;
              box.dispatchEvent(new Event('input'));
              const applied = performance.now() - t;
              await frame();
              typed.push([text, applied, performance.now() - t,
                          document.querySelector('#panel-ledger table').getAttribute('aria-rowcount') - 1]);
            }
            const title = document.querySelectorAll('#panel-ledger thead button')[3];
            t = performance.now();
            title.click();
            const sorted = performance.now() - t;
            done({fold, typed, sorted});
          })();
        """)
        print(f'folding the rows for the filter (on the box\'s first focus): {times["fold"]:.0f} ms')
        for text, applied, painted, kept in times['typed']:
            print(f'  filter {text!r:8}: {applied:5.1f} ms applied, {painted:5.1f} ms to the next frame, {kept} rows')
        worst = max(t[2] for t in times['typed'])
        middle = statistics.median(t[2] for t in times['typed'])
        applied = max(t[1] for t in times['typed'])
        print(f'keystroke to the next frame: median {middle:.1f} ms, worst {worst:.1f} ms (goal < 50 ms); '
              f'the filter\'s own work at most {applied:.1f} ms')
        print(f'sorting {times["sorted"]:.0f} ms')
finally:
    driver.quit()
