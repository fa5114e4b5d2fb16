"""A manager's walk through the page: sign-in, every tab against the server's
answer, sorting, filtering, addresses, the keyboard alone, a phone, print,
screenshots of every tab, sign-out."""
import os
from urllib.parse import quote

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from page_driver import (retype, DESKTOP, PHONE, URL, api, browser, check, finish, grid_rows, js_errors, resize, screenshot,
                         shown, sign_in, wait, wait_for_answer)

MANAGER = os.environ['ORLIMAR_MANAGER']
PASSWORD = os.environ['ORLIMAR_MANAGER_PASSWORD']
PRODUCT = 'A0001'


def main_table(answer):
    tables = answer['tables']
    return next((t for t in tables if t['name'] == 'lines'), tables[-1])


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
    sign_in(driver, MANAGER, 'not-the-password', expect_ok=False)
    wait(driver, lambda d: d.find_element(By.CSS_SELECTOR, '#signin .error').text != '', 'a refusal is said')
    check(driver.find_element(By.CSS_SELECTOR, '#signin .error').text == '帳號或密碼不對',
          'a wrong password is said in the server\'s words')
    sign_in(driver, MANAGER, PASSWORD)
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
    check(driver.find_element(By.ID, 'product-name').text == '紅茶', 'the name box shows the product\'s name')
    check(path(driver) == f'/p/{PRODUCT}/receiving', 'the address names the product and the tab')
    strip = driver.find_element(By.ID, 'strip').text
    check(strip.startswith('A0001 紅茶 · 1 筆 · ') and ' ms · 查詢於 ' in strip, f'the strip says product, rows, ms and time: {strip}')
    for inquiry in [i['name'] for i in sorted(me['inquiries'], key=lambda i: i['tab']) if i['tab'] >= 0]:
        if inquiry != 'receiving':
            choose_tab(driver, inquiry)
        status, answer = api(driver, f'/api/inquiry/{inquiry}?product={PRODUCT}')
        check(status == 200, f'{inquiry}: the server answers')
        table = main_table(answer)
        shown_grid = grid_rows(driver, grid_of(driver, inquiry))
        check(shown_grid['titles'] == table['titles'], f'{inquiry}: the grid\'s titles are the server\'s')
        check(shown_grid['rows'] == table['rows'], f'{inquiry}: the grid\'s {len(table["rows"])} rows are the server\'s, in order')
        if inquiry == 'transfers':
            in_page = len(driver.find_elements(By.CSS_SELECTOR, '#panel-transfers tr.row'))
            check(len(table['rows']) > 200 and in_page < 80, f'only the rows in view are in the page: {in_page} of {len(table["rows"])}')
        if inquiry == 'store-sales':
            figures = next(t for t in answer['tables'] if t['name'] == 'figures')
            cells = driver.execute_script("""return [...document.querySelectorAll('#panel-store-sales .figure-table tbody tr')]
                .map(tr => [...tr.children].map(c => c.textContent))""")
            check(cells == figures['rows'], 'store-sales: the three periods\' figures are the server\'s')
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
    month = driver.execute_script("return String(new Date().getMonth() + 1).padStart(2, '0')")
    year = driver.execute_script('return String(new Date().getFullYear())')
    driver.find_element(By.CSS_SELECTOR, f'#panel-yearly select option[value="{month}"]').click()
    driver.find_element(By.CSS_SELECTOR, '#panel-yearly button.run').click()
    wait(driver, lambda d: d.execute_script("return location.search.includes('month=')") and
         shown(d, '#panel-yearly .year-part:nth-of-type(2) .grid .row'), 'the days of the month show')
    status, days = api(driver, f'/api/inquiry/yearly?product={PRODUCT}&month={year}/{month}')
    check(grid_rows(driver, grid_of(driver, 'yearly', 1))['rows'] == main_table(days)['rows'], 'the days\' grid is the server\'s')
    screenshot(driver, 'desktop-yearly-days')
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
    check('顯示 1 / 5 筆' in driver.find_element(By.ID, 'strip').text, 'the strip counts the rows the filter keeps')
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
    check('商品框已改為「A0001X」' in driver.find_element(By.ID, 'strip').text, 'the strip says when the box names another product')
    box.send_keys(Keys.BACKSPACE)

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
    driver.execute_script("window.dispatchEvent(new Event('beforeprint'))")
    driver.execute_cdp_cmd('Emulation.setEmulatedMedia', {'media': 'print'})
    printed = driver.find_element(By.ID, 'print-area').text
    check(printed.startswith('進項資料　A0001 紅茶') and '查詢於' in printed, 'the printed page names the product and the time')
    check(not driver.find_element(By.ID, 'app').is_displayed(), 'nothing of the page but the grid prints')
    driver.execute_cdp_cmd('Emulation.setEmulatedMedia', {'media': ''})
    driver.execute_script("window.dispatchEvent(new Event('afterprint'))")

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
              productTop: document.getElementById('product').getBoundingClientRect().top};
    """)
    check(sizes['page'] <= 360, f'nothing is wider than the phone: {sizes["page"]}')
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
finally:
    driver.quit()
finish()
