"""A manager's walk through the page: sign-in, every tab against the server's
answer, charts, sorting, filtering, exports and print of what the grid shows,
addresses, an unknown key, the keyboard alone, a phone, screenshots of every
tab, sign-out. Run in Chromium, and in WebKit with ORLIMAR_BROWSER=webkit."""
import csv
import io
import os
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from page_driver import (retype, DESKTOP, PHONE, URL, WEBKIT, api, browser, cell_matches, check, download, finish, grid_rows,
                         js_errors, pdf_pages, resize, screenshot, shown, sign_in, wait, wait_for_answer, xlsx_rows)

MANAGER = os.environ['ORLIMAR_MANAGER']
PASSWORD = os.environ['ORLIMAR_MANAGER_PASSWORD']
PRODUCT = 'A0001'


def main_table(answer):
    tables = answer['tables']
    return next((t for t in tables if t['name'] == 'lines'), tables[-1])


def titles_of(table):
    """The titles a grid shows: the till lines' in the words of their files."""
    return table.get('exportTitles', table['titles'])


def strip_text(driver):
    """What the strip says (read by script: WebKit's driver gives no text of an
    element whose overflow is clipped)."""
    return driver.execute_script("return document.getElementById('strip').textContent")


def chart_ink(driver, css):
    """How many pixels of a chart's canvas are painted (0: blank)."""
    return driver.execute_script("""
      const c = document.querySelector(arguments[0]);
      if (!c || !c.width || !c.height) return 0;
      const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let i = 3; i < data.length; i += 4) if (data[i]) ++n;
      return n;
    """, css)


def printed(driver):
    """The print area filled as before printing: each table's heading lines,
    titles and rows."""
    driver.execute_script("window.dispatchEvent(new Event('beforeprint'))")
    return driver.execute_script("""
      return [...document.querySelectorAll('#print-area table')].map(t => ({
        heading: [...t.querySelectorAll('tr.print-heading div')].map(d => d.textContent),
        titles: [...t.querySelectorAll('thead tr:not(.print-heading) th')].map(c => c.textContent),
        rows: [...t.querySelectorAll('tbody tr')].map(r => [...r.children].map(c => c.textContent)),
        landscape: document.getElementById('print-area').classList.contains('landscape')}))""")


def after_print(driver):
    driver.execute_script("window.dispatchEvent(new Event('afterprint'))")


def print_to_pdf(driver):
    """The page printed as Chromium prints it, with the page's own page sizes."""
    import base64
    driver.execute_script("window.dispatchEvent(new Event('beforeprint'))")
    data = driver.execute_cdp_cmd('Page.printToPDF', {'preferCSSPageSize': True})['data']
    after_print(driver)
    return base64.b64decode(data)


def pdf_page_sizes(data):
    import re
    import subprocess
    info = subprocess.run(['pdfinfo', '-f', '1', '-l', '1', '-'], input=data, capture_output=True).stdout.decode()
    m = re.search(r'Page\s+1 size:\s+([\d.]+) x ([\d.]+)', info) or re.search(r'Page size:\s+([\d.]+) x ([\d.]+)', info)
    return (float(m.group(1)), float(m.group(2))) if m else (0, 0)


started = time.monotonic()


def grid_of(driver, inquiry, index=0):
    return driver.find_elements(By.CSS_SELECTOR, f'#panel-{inquiry} .grid-scroll')[index]


def choose_tab(driver, inquiry):
    driver.find_element(By.ID, f'tab-{inquiry}').click()
    return wait_for_answer(driver, inquiry, PRODUCT)


def path(driver):
    return driver.execute_script('return location.pathname + location.search')


def contrast(driver, css):
    """The contrast ratio of an element's text on the background it shows on."""
    return driver.execute_script("""
      const e = document.querySelector(arguments[0]);
      if (!e) return null;
      const rgb = (s) => (s.match(/[\\d.]+/g) || []).map(Number);
      const lum = ([r, g, b]) => {
        const f = (c) => { c /= 255; return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
      };
      let bg = null;
      for (let n = e; n && !bg; n = n.parentElement) {
        const c = rgb(getComputedStyle(n).backgroundColor);
        if (c.length >= 3 && (c.length < 4 || c[3] > 0)) bg = c;
      }
      bg = bg || [255, 255, 255];
      const a = lum(rgb(getComputedStyle(e).color)), b = lum(bg);
      return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
    """, css)


driver = browser(DESKTOP)
try:
    # --- signing in ---------------------------------------------------------------
    driver.get(URL + '/')
    check(driver.execute_script('return document.documentElement.lang') == 'zh-Hant-TW', 'the page is in Traditional Chinese')
    wait(driver, lambda d: shown(d, '#signin-name'), 'the sign-in form shows')
    check(not shown(driver, '#signin .error'), 'no error box before a refusal')
    screenshot(driver, 'desktop-signin')
    sign_in(driver, MANAGER, 'not-the-password', expect_ok=False)
    wait(driver, lambda d: d.find_element(By.CSS_SELECTOR, '#signin .error').text != '', 'a refusal is said')
    check(driver.find_element(By.CSS_SELECTOR, '#signin .error').text == '帳號或密碼不對',
          'a wrong password is said in the server\'s words')
    sign_in(driver, MANAGER, PASSWORD)
    # Signed in at the bare address: the address stays bare, and a reload runs nothing.
    check(path(driver) == '/', f'signing in at the bare address keeps it: {path(driver)}')
    driver.refresh()
    wait(driver, lambda d: shown(d, '#app') and d.find_elements(By.CSS_SELECTOR, '[role=tab]'), 'a reload keeps the session')
    check(path(driver) == '/' and driver.find_element(By.ID, 'product').get_attribute('value') == '' and
          strip_text(driver) == '', f'a reload of the bare address runs no product: {path(driver)}')
    status, me = api(driver, '/api/me')
    expected_tabs = [i['caption'] for i in sorted(me['inquiries'], key=lambda i: i['tab']) if i['tab'] >= 0]
    tabs = driver.find_elements(By.CSS_SELECTOR, '[role=tablist] [role=tab]')
    check([t.text for t in tabs] == expected_tabs and len(tabs) == 10, f'the ten tabs carry the window\'s captions {expected_tabs}')
    check(driver.switch_to.active_element.get_attribute('id') == 'product', 'the product box has the focus')
    # Where the browser reads no barcodes the page brings its own decoder (page_scan.py).
    check(driver.find_element(By.ID, 'scan').is_displayed(), '掃描 is offered whatever the browser')

    # --- every tab's grid is the server's answer -------------------------------------
    box = driver.find_element(By.ID, 'product')
    box.send_keys(PRODUCT + Keys.ENTER)
    wait_for_answer(driver, 'receiving', PRODUCT)
    check(driver.find_element(By.ID, 'product-name').get_attribute('value') == '紅茶', 'the name box shows the product\'s name')
    check(path(driver) == f'/p/{PRODUCT}/receiving', 'the address names the product and the tab')
    strip = strip_text(driver)
    check(strip.startswith('A0001 紅茶 · 1 筆 · ') and ' ms · 查詢於 ' in strip, f'the strip says product, rows, ms and time: {strip}')
    for inquiry in [i['name'] for i in sorted(me['inquiries'], key=lambda i: i['tab']) if i['tab'] >= 0]:
        if inquiry != 'receiving':
            choose_tab(driver, inquiry)
        status, answer = api(driver, f'/api/inquiry/{inquiry}?product={PRODUCT}')
        check(status == 200, f'{inquiry}: the server answers')
        table = main_table(answer)
        shown_grid = grid_rows(driver, grid_of(driver, inquiry))
        check(shown_grid['titles'] == titles_of(table), f'{inquiry}: the grid\'s titles are the server\'s')
        check(shown_grid['rows'] == table['rows'], f'{inquiry}: the grid\'s {len(table["rows"])} rows are the server\'s, in order')
        if inquiry == 'transfers':
            in_page = len(driver.find_elements(By.CSS_SELECTOR, '#panel-transfers tr.row'))
            check(len(table['rows']) > 200 and in_page < 80, f'only the rows in view are in the page: {in_page} of {len(table["rows"])}')
        if inquiry == 'store-sales':
            figures = next(t for t in answer['tables'] if t['name'] == 'figures')
            cells = driver.execute_script("""return [...document.querySelectorAll('#panel-store-sales .figure-table tbody tr')]
                .map(tr => [...tr.children].map(c => c.textContent))""")
            check(cells == figures['rows'], 'store-sales: the three periods\' figures are the server\'s')
            check(shown_grid['titles'][:2] == ['銷售日期', '銷售單號'], f'store-sales: the till lines in words: {shown_grid["titles"]}')
        screenshot(driver, f'desktop-{inquiry}')

    # --- charts -----------------------------------------------------------------------
    choose_tab(driver, 'summary')
    wait(driver, lambda d: d.execute_script("return !!window.Chart && !!Chart.getChart(document.querySelector('#panel-summary canvas'))"),
         'the stock chart is drawn')
    for months in ('3', '12', '0'):
        driver.find_element(By.CSS_SELECTOR, f'#panel-summary [data-months="{months}"]').click()
        check(driver.find_element(By.CSS_SELECTOR, f'#panel-summary [data-months="{months}"]').get_attribute('aria-pressed') == 'true',
              f'the stock chart\'s span of {months} months is chosen')
    screenshot(driver, 'desktop-summary-chart')
    choose_tab(driver, 'yearly')
    wait(driver, lambda d: d.execute_script("return !!Chart.getChart(document.querySelector('#panel-yearly canvas'))"),
         'the yearly chart is drawn')
    # A chart shown again after another tab is drawn again.
    choose_tab(driver, 'summary')
    wait(driver, lambda d: chart_ink(d, '#panel-summary canvas') > 500, 'the stock chart is drawn again after another tab', 10)
    choose_tab(driver, 'yearly')
    wait(driver, lambda d: chart_ink(d, '#panel-yearly canvas') > 500, 'the yearly chart is drawn again after another tab', 10)
    screenshot(driver, 'desktop-yearly-again')
    month = driver.execute_script("return String(new Date().getMonth() + 1).padStart(2, '0')")
    year = driver.execute_script('return String(new Date().getFullYear())')
    driver.find_element(By.CSS_SELECTOR, f'#panel-yearly select option[value="{month}"]').click()
    driver.find_element(By.CSS_SELECTOR, '#panel-yearly button.run').click()
    wait(driver, lambda d: d.execute_script("return location.search.includes('month=')") and
         shown(d, '#panel-yearly .year-part:nth-of-type(2) .grid .row'), 'the days of the month show')
    status, days = api(driver, f'/api/inquiry/yearly?product={PRODUCT}&month={year}/{month}')
    check(grid_rows(driver, grid_of(driver, 'yearly', 1))['rows'] == main_table(days)['rows'], 'the days\' grid is the server\'s')
    driver.execute_script("document.querySelectorAll('#panel-yearly canvas')[1].scrollIntoView()")
    screenshot(driver, 'desktop-yearly-days')
    # June: the grid keeps 31 rows, the chart 30 days; the price on an axis of
    # its own, each series a colour of its own.
    driver.find_element(By.CSS_SELECTOR, '#panel-yearly select option[value="06"]').click()
    driver.find_element(By.CSS_SELECTOR, '#panel-yearly button.run').click()
    wait(driver, lambda d: f'month={year}%2F06' in path(d) or f'month={year}/06' in path(d), 'June is asked for')
    wait(driver, lambda d: d.execute_script("""const c = Chart.getChart(document.querySelectorAll('#panel-yearly canvas')[1]);
        return c && c.data.labels[0].startsWith(arguments[0])""", f'{year}/06'), 'June\'s days are drawn')
    chart = driver.execute_script("""const c = Chart.getChart(document.querySelectorAll('#panel-yearly canvas')[1]);
        return {labels: c.data.labels, sets: c.data.datasets.map(d => [d.label, d.yAxisID, d.backgroundColor])}""")
    june_rows = grid_rows(driver, grid_of(driver, 'yearly', 1))['rows']
    check(len(june_rows) == 31 and len(chart['labels']) == 30 and f'{year}/06/31' not in chart['labels'],
          f'June\'s grid keeps 31 rows, its chart 30 days: {len(june_rows)}, {len(chart["labels"])}')
    axes = {name: axis for name, axis, _ in chart['sets']}
    check(axes.get('門市售價') == 'price' and all(a == 'y' for n, a in axes.items() if n != '門市售價'),
          f'the till price has its own axis, the quantities theirs: {axes}')
    check(len({c for _, _, c in chart['sets']}) == len(chart['sets']) == 5, f'five series, five colours: {chart["sets"]}')
    driver.execute_script("document.querySelectorAll('#panel-yearly canvas')[1].scrollIntoView()")
    screenshot(driver, 'desktop-yearly-june')
    # An error of the server is said in its words; the grids keep their titles, without rows.
    retype(driver.find_element(By.CSS_SELECTOR, '#panel-yearly input.year'), '20x6', Keys.ENTER)
    wait(driver, lambda d: shown(d, '#panel-yearly .error'), 'a refused year is said')
    said = driver.find_element(By.CSS_SELECTOR, '#panel-yearly .error').text
    status, refused = api(driver, f'/api/inquiry/yearly?product={PRODUCT}&year=20x6')
    check(status == 400 and said == refused['error'], f'the server\'s own words: {said}')
    check(not driver.find_elements(By.CSS_SELECTOR, '#panel-yearly .grid .row') and
          driver.find_elements(By.CSS_SELECTOR, '#panel-yearly .grid thead th'), 'the grid keeps its titles and no rows')
    screenshot(driver, 'desktop-yearly-error')
    retype(driver.find_element(By.CSS_SELECTOR, '#panel-yearly input.year'), year, Keys.ENTER)
    wait(driver, lambda d: not shown(d, '#panel-yearly .error'), 'a good year clears the error')
    # A month no calendar has, from an address: asked for as it is, and the
    # server's refusal said in its words in the tab and the strip.
    driver.get(f'{URL}/p/{PRODUCT}/yearly?month=2008/13')
    wait(driver, lambda d: d.execute_script("return [...performance.getEntriesByType('resource')].some(e => "
                                            "e.name.includes('month=2008%2F13'))"), 'the page asks for 2008/13 as it is')
    status, refused = api(driver, f'/api/inquiry/yearly?product={PRODUCT}&month=2008%2F13')
    check(status == 400, f'the server refuses month 2008/13: {status}')
    wait(driver, lambda d: shown(d, '#panel-yearly .error'), 'a month that does not exist is refused')
    said = driver.find_element(By.CSS_SELECTOR, '#panel-yearly .error').text
    check(said == refused['error'] and refused['error'] in strip_text(driver),
          f'the refused month in the server\'s words, in the tab and the strip: {said}')
    screenshot(driver, 'desktop-yearly-bad-month')

    # --- options and exports ------------------------------------------------------------
    choose_tab(driver, 'purchases')
    driver.find_element(By.XPATH, "//section[@id='panel-purchases']//label[.//span[text()='所有資料']]").click()
    driver.find_element(By.CSS_SELECTOR, '#panel-purchases button.run').click()
    wait(driver, lambda d: 'all=1' in path(d), 'the address keeps 所有資料')
    wait_for_answer(driver, 'purchases', PRODUCT)
    status, every = api(driver, f'/api/inquiry/purchases?product={PRODUCT}&all=1')
    check(grid_rows(driver, grid_of(driver, 'purchases'))['rows'] == main_table(every)['rows'], 'purchases: every line as the server gives them')
    links = [a.get_attribute('href') for a in driver.find_elements(By.CSS_SELECTOR, '#panel-purchases .exports a')]
    check(links == [f'{URL}/api/export/purchases.{k}?product={PRODUCT}&all=1' for k in ('csv', 'xlsx', 'pdf')],
          f'the exports carry the run\'s options: {links}')
    disposition = driver.execute_async_script("""const done = arguments[arguments.length - 1];
        fetch(arguments[0]).then(r => done(r.status + ' ' + r.headers.get('Content-Disposition')))""", links[1])
    check(disposition.startswith('200 attachment;') and '.xlsx' in disposition, f'the workbook comes as a file: {disposition}')

    # --- sorting ------------------------------------------------------------------------
    choose_tab(driver, 'sales')
    status, sales = api(driver, f'/api/inquiry/sales?product={PRODUCT}')
    table = main_table(sales)
    def number_key(row):
        return (0, 0) if row[number] == '' else (1, float(row[number]))
    numbers = [c for c, t in enumerate(table['types']) if t == 'number' and len({r[c] for r in table['rows']}) > 1]
    # A column whose order as numbers is not its order as texts, when there is one.
    number = next((c for c in numbers if sorted(table['rows'], key=lambda r: float(r[c] or 0)) !=
                   sorted(table['rows'], key=lambda r: r[c])), numbers[0])
    date = table['titles'].index('日期')
    grid = grid_of(driver, 'sales')
    titles = grid.find_elements(By.CSS_SELECTOR, 'thead th')
    titles[number].find_element(By.TAG_NAME, 'button').click()
    check(grid_rows(driver, grid)['rows'] == sorted(table['rows'], key=number_key),
          f'{table["titles"][number]}: numbers sort as numbers')
    check(titles[number].get_attribute('aria-sort') == 'ascending', 'the sorted title says ascending')
    titles[number].find_element(By.TAG_NAME, 'button').click()
    check(grid_rows(driver, grid)['rows'] == sorted(table['rows'], key=number_key, reverse=True), 'a second click reverses')
    check(titles[number].get_attribute('aria-sort') == 'descending', 'the sorted title says descending')
    titles[date].find_element(By.TAG_NAME, 'button').click()
    check(grid_rows(driver, grid)['rows'] == sorted(table['rows'], key=lambda r: r[date]), 'dates sort as dates')
    check(titles[number].get_attribute('aria-sort') is None, 'only one title is marked')
    rows_now = driver.execute_script("return [...document.querySelectorAll('#panel-sales tr.row')].map(r => r.className)")
    check(rows_now[:3] == ['row', 'row striped', 'row'], f'rows are striped: {rows_now[:3]}')

    # --- filtering, with the window's date forms ---------------------------------------------
    filter_box = driver.find_element(By.CSS_SELECTOR, '#panel-sales .filter input[type=search]')
    filter_box.send_keys('s003')
    check([r[0] for r in grid_rows(driver, grid)['rows']] == [r[0] for r in table['rows'] if 'S003' in r],
          'the filter finds a text in any cell, Latin case ignored')
    check('顯示 1 / 5 筆' in strip_text(driver), 'the strip counts the rows the filter keeps')
    retype(filter_box)
    dates = [('2008/3', '097/03/31', lambda d: d.startswith('2008/03')), ('20080305', '2008-3-5', lambda d: d == '2008/03/05'),
             ('2009', '', lambda d: d >= '2009')]
    date_from = driver.find_element(By.CSS_SELECTOR, '#panel-sales .filter input.date')
    check(date_from.is_displayed(), 'a grid with dates offers a date range')
    date_to = driver.find_elements(By.CSS_SELECTOR, '#panel-sales .filter input.date')[1]
    for low, high, keep in dates:
        retype(date_from, low)
        retype(date_to, high)
        want = sorted([r for r in table['rows'] if keep(r[date][:10])], key=lambda r: r[date])
        check(grid_rows(driver, grid)['rows'] == want, f'dates from {low!r} to {high!r} keep {len(want)} rows')
    retype(date_to, 'not a date')
    check('invalid' in date_to.get_attribute('class'), 'a date box that holds no date says so')
    for b in (date_from, date_to):
        retype(b)

    # --- exports and print hold the rows shown, in the order shown -------------------------------
    retype(filter_box, '2008')
    titles[number].find_element(By.TAG_NAME, 'button').click()
    titles[number].find_element(By.TAG_NAME, 'button').click()
    view = grid_rows(driver, grid)
    check(0 < len(view['rows']) < len(table['rows']), f'the filter keeps {len(view["rows"])} of {len(table["rows"])} rows')
    line = f'篩選：2008 · {len(view["rows"])} / {len(table["rows"])} 筆'
    links = {a.get_attribute('href').split('?')[0].rsplit('.', 1)[1]: a.get_attribute('href')
             for a in driver.find_elements(By.CSS_SELECTOR, '#panel-sales .exports a')}
    text = download(driver, links['csv']).decode('utf-8-sig')
    check(list(csv.reader(io.StringIO(text))) == [view['titles']] + view['rows'], 'CSV: the rows shown, in the order shown')
    sheet = xlsx_rows(download(driver, links['xlsx']))
    body = sheet[1:1 + len(view['rows'])]
    check([str(v) for v in sheet[0][:len(view['titles'])]] == view['titles'] and
          all(cell_matches(v, c) for row, want in zip(body, view['rows']) for v, c in zip(row, want)) and
          len(body) == len(view['rows']) and (len(sheet) <= 1 + len(view['rows']) or not any(sheet[1 + len(view['rows'])])),
          'Excel: the rows shown, in the order shown')
    check(any(line in str(r[0]) for r in sheet if r and r[0]), f'Excel: the filter said: {line}')
    pdf = '\n'.join(pdf_pages(download(driver, links['pdf'])))
    check(line in pdf and 'A0001' in pdf, f'PDF: the product and the filter said: {line}')
    # A column of texts that tells the rows apart: found in the PDF in the rows' order.
    ids = next((c for c, t in enumerate(table['types']) if t == 'text' and all(r[c] for r in view['rows']) and
                len({r[c] for r in view['rows']}) == len(view['rows'])), None)
    at = [pdf.find(r[ids]) for r in view['rows']] if ids is not None else []
    check(at and min(at) >= 0 and at == sorted(at), f'PDF: the rows shown, in the order shown: {at}')
    page_print = printed(driver)
    check(page_print and page_print[0]['rows'] == view['rows'] and page_print[0]['titles'] == view['titles'],
          'print: the rows shown, in the order shown')
    check(page_print and page_print[0]['heading'][0].startswith('銷項資料') and 'A0001 紅茶' in page_print[0]['heading'][0] and
          '查詢於' in page_print[0]['heading'][1] and page_print[0]['heading'][-1] == line,
          f'print: the tab, product, run time and filter head the table: {page_print and page_print[0]["heading"]}')
    after_print(driver)
    retype(filter_box)

    # --- addresses: deep link, back and forward, reload -------------------------------------
    driver.get(f'{URL}/p/{PRODUCT}/ledger')
    wait_for_answer(driver, 'ledger', PRODUCT)
    check(driver.find_element(By.ID, 'tab-ledger').get_attribute('aria-selected') == 'true', 'a shared address opens its tab')
    choose_tab(driver, 'transfers')
    check(path(driver) == f'/p/{PRODUCT}/transfers', 'a tab chosen is a new address')
    box = driver.find_element(By.ID, 'product')
    retype(box, '4710001', Keys.ENTER)
    wait_for_answer(driver, 'transfers', 'A0001 紅茶（條碼 4710001）')
    check(path(driver) == '/p/4710001/transfers', 'a barcode is an address too')
    driver.back()
    wait_for_answer(driver, 'transfers', 'A0001 紅茶 ·')
    check(driver.find_element(By.ID, 'product').get_attribute('value') == PRODUCT, 'back: the product before')
    driver.back()
    wait_for_answer(driver, 'ledger', PRODUCT)
    check(path(driver) == f'/p/{PRODUCT}/ledger', 'back again: the tab before')
    driver.forward()
    wait_for_answer(driver, 'transfers', PRODUCT)
    check(path(driver) == f'/p/{PRODUCT}/transfers', 'forward: the next tab')
    driver.refresh()
    wait_for_answer(driver, 'transfers', PRODUCT)
    check(driver.find_element(By.ID, 'tab-transfers').get_attribute('aria-selected') == 'true', 'a reload keeps the place')
    box = driver.find_element(By.ID, 'product')
    box.send_keys(Keys.END, 'X')
    check('商品框已改為「A0001X」' in strip_text(driver), 'the strip says when the box names another product')
    box.send_keys(Keys.BACKSPACE)

    # --- a key no product has ---------------------------------------------------------------------
    retype(box, 'ZZ9999', Keys.ENTER)
    wait(driver, lambda d: strip_text(d) == '查無此商品：ZZ9999', 'an unknown key is said: 查無此商品：ZZ9999')
    check(driver.find_element(By.ID, 'product-name').get_attribute('value') == '', 'the name box names no product')
    check(not driver.find_elements(By.CSS_SELECTOR, '#panel-transfers tr.row') and
          not driver.find_elements(By.CSS_SELECTOR, '#panel-transfers .exports a'), 'no rows and no files of the product before')
    screenshot(driver, 'desktop-unknown-key')

    # --- 找商品 as one types ------------------------------------------------------------------
    retype(box, '紅')
    wait(driver, lambda d: shown(d, '#found li[role=option]'), 'products found as one types')
    found = [li.text for li in driver.find_elements(By.CSS_SELECTOR, '#found li[role=option]')]
    check(found and found[0].startswith('A0001'), f'the list names the product: {found}')
    box.send_keys(Keys.ARROW_DOWN, Keys.ENTER)
    wait_for_answer(driver, 'transfers', PRODUCT)
    check(box.get_attribute('value') == PRODUCT, 'the product picked is in the box')

    # --- the keyboard alone -------------------------------------------------------------------
    driver.get(f'{URL}/p/{PRODUCT}/receiving')
    wait_for_answer(driver, 'receiving', PRODUCT)
    driver.execute_script('document.activeElement.blur()')
    body = driver.find_element(By.TAG_NAME, 'body')
    reached = []
    for _ in range(40):
        ActionChains(driver).send_keys(Keys.TAB).perform()
        e = driver.switch_to.active_element
        reached.append(e.get_attribute('id') or e.get_attribute('role') or e.tag_name)
        if e.get_attribute('role') == 'tab':
            break
    check('product' in reached and 'run' in reached and reached[-1].startswith('tab-'), f'Tab reaches the product box, 查詢 and the tabs: {reached}')
    outline = driver.execute_script('return getComputedStyle(document.activeElement).outlineStyle')
    check(outline not in ('none', ''), f'the focus is seen: outline {outline}')
    ActionChains(driver).send_keys(Keys.ARROW_RIGHT).perform()
    wait_for_answer(driver, 'sales', PRODUCT)
    check(driver.switch_to.active_element.get_attribute('id') == 'tab-sales', 'the arrow key moves to the next tab and runs it')
    ActionChains(driver).send_keys(Keys.END).perform()
    check(driver.switch_to.active_element.get_attribute('id') == 'tab-yearly', 'End goes to the last tab')
    ActionChains(driver).send_keys(Keys.HOME).perform()
    wait_for_answer(driver, 'receiving', PRODUCT)
    ActionChains(driver).send_keys(Keys.TAB).perform()
    reached = driver.switch_to.active_element
    for _ in range(12):
        if reached.get_attribute('class') == 'sort':
            break
        ActionChains(driver).send_keys(Keys.TAB).perform()
        reached = driver.switch_to.active_element
    check(reached.get_attribute('class') == 'sort', 'Tab reaches a grid\'s titles')
    ActionChains(driver).send_keys(Keys.ENTER).perform()
    check(driver.execute_script("return document.activeElement.closest('th').getAttribute('aria-sort')") == 'ascending',
          'Enter on a title sorts')
    for css in ('[role=tab][aria-selected=true]', '[role=tab][aria-selected=false]', '.grid thead .title', '.grid td',
                '#strip', '#run', '.exports a', '#who', '#product'):
        ratio = contrast(driver, css)
        check(ratio is not None and ratio >= 4.5, f'{css}: contrast {ratio and round(ratio, 2)} ≥ 4.5')

    # --- print: the grid alone, under the product and the run's time ---------------------------
    page_print = printed(driver)
    check(page_print and page_print[0]['heading'][0] == '進項資料　A0001 紅茶' and '查詢於' in page_print[0]['heading'][1],
          'the printed page names the product and the time')
    check(page_print and page_print[0]['landscape'] and len(page_print[0]['titles']) >= 15,
          f'進項資料\'s {page_print and len(page_print[0]["titles"])} columns print landscape')
    if not WEBKIT:
        driver.execute_cdp_cmd('Emulation.setEmulatedMedia', {'media': 'print'})
        check(not driver.find_element(By.ID, 'app').is_displayed(), 'nothing of the page but the grid prints')
        driver.execute_cdp_cmd('Emulation.setEmulatedMedia', {'media': ''})
        after_print(driver)
        width, height = pdf_page_sizes(print_to_pdf(driver))
        check(width > height > 0, f'進項資料 prints on landscape pages: {width} x {height} pt')
        # A filtered grid of many pages: each page under the tab, product, run time and filter.
        choose_tab(driver, 'transfers')
        retype(driver.find_element(By.CSS_SELECTOR, '#panel-transfers .filter input[type=search]'), '調撥')
        pages = pdf_pages(print_to_pdf(driver))
        counted = strip_text(driver).split('顯示 ')[-1].split(' 筆')[0]
        heading = [lambda p: '分倉調撥' in p.split('\n')[0] and 'A0001 紅茶' in p.split('\n')[0], lambda p: '查詢於' in p, lambda p: f'篩選：調撥 · {counted} 筆' in p]
        lacking = [n for n, p in enumerate(pages) if not all(h(p) for h in heading)]
        check(len(pages) > 2 and not lacking, f'every one of {len(pages)} printed pages names the tab, product, run time '
              f'and filter: {[pages[n][:300] for n in lacking[:2]]}')
        retype(driver.find_element(By.CSS_SELECTOR, '#panel-transfers .filter input[type=search]'))
    after_print(driver)

    # --- a phone ----------------------------------------------------------------------------------
    resize(driver, PHONE)
    driver.get(f'{URL}/p/{PRODUCT}/ledger')
    wait_for_answer(driver, 'ledger', PRODUCT)
    sizes = driver.execute_script("""
      const tabs = document.getElementById('tabs');
      const grid = document.querySelector('#panel-ledger .grid-scroll');
      const buttons = [...document.querySelectorAll('button, a.button, input, select')].filter(b => b.offsetParent &&
          !b.closest('.grid') && !b.closest('[hidden]'));
      return {page: document.documentElement.scrollWidth, tabs: [tabs.scrollWidth, tabs.clientWidth, getComputedStyle(tabs).overflowX],
              grid: [grid.scrollWidth, grid.clientWidth],
              small: buttons.filter(b => b.getBoundingClientRect().height < 44 && b.type !== 'radio').map(b => b.outerHTML.slice(0, 60)),
              productTop: document.getElementById('product').getBoundingClientRect().top,
              width: window.innerWidth,
              title: grid.querySelector('thead th').getBoundingClientRect().height};
    """)
    check(sizes['page'] <= sizes['width'], f'nothing is wider than the phone: {sizes["page"]} of {sizes["width"]}')
    check(sizes['title'] >= 44, f'the grid\'s titles are 44 px high as every control: {sizes["title"]}')
    check(sizes['tabs'][0] > sizes['tabs'][1] and sizes['tabs'][2] == 'auto', f'the tabs scroll sideways: {sizes["tabs"]}')
    check(sizes['grid'][0] > sizes['grid'][1], f'the grid scrolls sideways: {sizes["grid"]}')
    check(not sizes['small'], f'every button is at least 44 px high: {sizes["small"]}')
    check(sizes['productTop'] < 20, 'the product box is at the top')
    stuck = driver.execute_script("""
      const grid = document.querySelector('#panel-ledger .grid-scroll');
      grid.scrollLeft = 300;
      const first = grid.querySelector('tr.row td').getBoundingClientRect().left;
      const title = grid.querySelector('thead th').getBoundingClientRect().left;
      const second = grid.querySelector('tr.row td:nth-child(3)').getBoundingClientRect().left;
      const left = grid.getBoundingClientRect().left;
      return [first - left, title - left, second - left];
    """)
    check(abs(stuck[0]) <= 2 and abs(stuck[1]) <= 2 and stuck[2] < 300, f'the first column stays in view sideways: {stuck}')
    screenshot(driver, 'phone-ledger-sideways')
    driver.execute_script("document.querySelector('#panel-ledger .grid-scroll').scrollLeft = 0")
    # Scrolled to the end of the tab, with the strip on two lines: the grid's
    # titles stay in view, above the strip.
    seen = driver.execute_script("""
      // The strip as it reads when the box names another product (typing
      // would drop 找商品's list over the tabs).
      const strip = document.getElementById('strip');
      const oneLine = strip.getBoundingClientRect().height;
      strip.textContent += ' · 商品框已改為「A0001-2」，按 Enter 查詢';
      const panel = document.getElementById('panel-ledger');
      panel.scrollTop = panel.scrollHeight;
      const title = panel.querySelector('.grid thead th').getBoundingClientRect();
      return {oneLine, lines: strip.getBoundingClientRect().height, top: title.top, bottom: title.bottom, panelTop: panel.getBoundingClientRect().top,
              stripTop: strip.getBoundingClientRect().top};
    """)
    check(seen['lines'] > seen['oneLine'] + 8, f'the strip takes two lines: {seen["oneLine"]} px, then {seen["lines"]} px')
    check(seen['top'] >= seen['panelTop'] - 1 and seen['bottom'] <= seen['stripTop'],
          f'scrolled to the end, the grid\'s titles are in view: {seen}')
    screenshot(driver, 'phone-ledger-end')
    driver.execute_script("document.getElementById('panel-ledger').scrollTop = 0")
    for tab in [t.get_attribute('data-inquiry') for t in driver.find_elements(By.CSS_SELECTOR, '[role=tab]')]:
        driver.execute_script('arguments[0].scrollIntoView()', driver.find_element(By.ID, f'tab-{tab}'))
        choose_tab(driver, tab)
        screenshot(driver, f'phone-{tab}')
    resize(driver, DESKTOP)

    errors = js_errors(driver)
    check(not errors, f'no script errors or refused content: {errors}')

    # --- signing out -----------------------------------------------------------------------------
    driver.find_element(By.ID, 'signout').click()
    wait(driver, lambda d: shown(d, '#signin-name'), 'signing out shows the sign-in form')
    check(api(driver, '/api/me')[0] == 401, 'the session is over')
    check(driver.find_elements(By.CSS_SELECTOR, '.grid .row') == [], 'no rows stay in the page')
    check(driver.find_element(By.ID, 'signin-name').get_attribute('value') == '', 'the 帳號 box keeps no account\'s name')
    print(f'the tour took {time.monotonic() - started:.0f} s in {"WebKit" if WEBKIT else "Chromium"}', flush=True)
finally:
    driver.quit()
finish()
