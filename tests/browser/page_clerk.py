"""A clerk's page: no tab, chart, title or figure that cost control hides, in
the page's text or in any answer the page received."""
import os

from selenium.webdriver.common.by import By

from page_driver import (URL, api, browser, check, direct_get, direct_sign_in, finish, grid_rows, js_errors, screenshot,
                         shown, sign_in, wait, wait_for_answer)

PRODUCT = 'A0001'
# What the page asked the server for since it was loaded.
ASKED = """return performance.getEntriesByType('resource').map(e => new URL(e.name))
    .filter(u => u.pathname.startsWith('/api/inquiry/') || u.pathname.startsWith('/api/find') ||
                 u.pathname.startsWith('/api/card'))
    .map(u => u.pathname + u.search)"""

manager = direct_sign_in(os.environ['ORLIMAR_MANAGER'], os.environ['ORLIMAR_MANAGER_PASSWORD'])
driver = browser()
try:
    driver.get(f'{URL}/p/{PRODUCT}/summary')
    # An account that guessed too often is told to wait, once, in the server's words.
    said = ''
    for _ in range(8):
        sign_in(driver, 'nobody', 'guess', expect_ok=False)
        wait(driver, lambda d: d.find_element(By.CSS_SELECTOR, '#signin .error').text != '', 'a refusal is said')
        said = driver.find_element(By.CSS_SELECTOR, '#signin .error').text
        if '太多次' in said:
            break
    check('太多次' in said and said.count('秒後再試') == 1, f'the wait is said once: {said}')
    screenshot(driver, 'desktop-signin-locked')
    sign_in(driver, os.environ['ORLIMAR_CLERK'], os.environ['ORLIMAR_CLERK_PASSWORD'])
    tabs = [t.get_attribute('data-inquiry') for t in driver.find_elements(By.CSS_SELECTOR, '[role=tab]')]
    check('summary' not in tabs and len(tabs) == 9, f'the clerk has no 匯整資料 tab: {tabs}')
    check('匯整資料' not in driver.find_element(By.TAG_NAME, 'body').text, 'no word of the summary in the page')
    wait_for_answer(driver, tabs[0], PRODUCT)
    check(driver.execute_script('return location.pathname') == f'/p/{PRODUCT}/{tabs[0]}',
          'an address of the withheld tab opens the first tab instead')

    # Every tab, with every option the tab has.
    page_text = []
    for tab in tabs:
        driver.find_element(By.ID, f'tab-{tab}').click()
        wait_for_answer(driver, tab, PRODUCT)
        if tab in ('purchases', 'orders'):
            driver.find_element(By.XPATH, f"//section[@id='panel-{tab}']//label[.//span[text()='所有資料']]").click()
            driver.find_element(By.CSS_SELECTOR, f'#panel-{tab} button.run').click()
            wait_for_answer(driver, tab, PRODUCT)
        for scroller in driver.find_elements(By.CSS_SELECTOR, f'#panel-{tab} .grid-scroll'):
            if scroller.is_displayed():
                shown = grid_rows(driver, scroller)
                page_text += shown['titles'] + [c for r in shown['rows'] for c in r]
        page_text += driver.find_element(By.TAG_NAME, 'body').text.split()
        screenshot(driver, f'clerk-{tab}')
    check(not driver.find_elements(By.CSS_SELECTOR, '.stock-chart'), 'the clerk\'s page has no stock chart')

    # Every answer the page received, asked again through the clerk's session.
    asked = driver.execute_script(ASKED)
    # One store's sales, by its address (the page is loaded again).
    driver.get(f'{URL}/p/{PRODUCT}/store-sales?warehouse=W01')
    wait_for_answer(driver, 'store-sales', PRODUCT)
    check(driver.find_element(By.CSS_SELECTOR, '#panel-store-sales select').get_attribute('value') == 'W01',
          'the address chooses the store')
    for scroller in driver.find_elements(By.CSS_SELECTOR, '#panel-store-sales .grid-scroll'):
        shown = grid_rows(driver, scroller)
        page_text += shown['titles'] + [c for r in shown['rows'] for c in r]
    page_text += driver.find_element(By.TAG_NAME, 'body').text.split()
    asked += driver.execute_script(ASKED)
    asked = sorted(set(asked))
    check(any('warehouse=W01' in a for a in asked), 'the page asked for one store')
    check(len(asked) >= 10, f'the page asked {len(asked)} inquiries')
    check(not any('/summary' in a for a in asked), 'the page never asked for the summary')
    hidden_titles, hidden_cells, clerk_cells, clerk_titles = {}, set(), set(), set()
    for path in asked:
        status, clerks = api(driver, path)
        check(status == 200 and clerks.get('costControl', True) is not False, f'{path}: answered under cost control')
        if not path.startswith('/api/inquiry/'):
            continue
        managers = direct_get(manager, path)
        hidden_titles[path] = set()
        for mine, theirs in zip(clerks['tables'], managers['tables']):
            hidden_titles[path] |= set(theirs['titles']) - set(mine['titles'])
            mine_cells = {c for r in mine['rows'] for c in r}
            clerk_cells |= mine_cells
            clerk_titles |= set(mine['titles'])
            hidden_cells |= {c for r in theirs['rows'] for c in r} - mine_cells
    # What no answer of the clerk's shows anywhere.
    hidden_cells -= clerk_cells | clerk_titles
    hidden_cells.discard('')
    never_shown_titles = set().union(*hidden_titles.values()) - clerk_titles
    check(never_shown_titles and hidden_cells, f'cost control hides titles {sorted(never_shown_titles)} and figures {sorted(hidden_cells)}')
    for path in asked:
        status, clerks = api(driver, path)
        tables = clerks.get('tables', [clerks])
        titles = {t for table in tables for t in table.get('titles', [])}
        cells = {c for table in tables for r in table.get('rows', []) for c in r}
        check(not (titles & hidden_titles.get(path, set())) and not (cells & hidden_cells),
              f'{path}: nothing hidden in the answer')
    check(not (set(page_text) & (never_shown_titles | hidden_cells)), 'nothing hidden in the page\'s text')
    links = [a.get_attribute('href') for a in driver.find_elements(By.CSS_SELECTOR, '.exports a')]
    for link in links:
        if link.endswith('.csv') or '.csv?' in link:
            text = driver.execute_async_script("""const done = arguments[arguments.length - 1];
                fetch(arguments[0]).then(r => r.text()).then(done)""", link)
            check(not any(t in text for t in never_shown_titles), f'{link}: no hidden title in the export')
    check(api(driver, f'/api/inquiry/summary?product={PRODUCT}')[0] == 403, 'the server refuses the clerk the summary')
    check(any(a.startswith('/api/card') for a in asked), 'the page asked for the product card')
    errors = js_errors(driver)
    check(not errors, f'no script errors: {errors}')
finally:
    driver.quit()
finish()
