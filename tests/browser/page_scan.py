"""At the shelf: a barcode shown to the phone's camera fills the product box,
the card and the open tab show the product; once with the browser's own
BarcodeDetector where it has one, once with it removed before the page loads,
so that the vendored WebAssembly decoder reads it. A barcode and a temporary
id typed on 存量明細 and 年度銷售 show the product's rows with both keys in the
strip. The camera is a video made here from a barcode drawn by zint."""
import os
import subprocess
import tempfile

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from page_driver import (DESKTOP, PHONE, URL, browser, check, finish, js_errors, retype, screenshot, shown, sign_in,
                         wait, wait_for_answer)

BARCODE = '4712345000015'  # A0001's, set by the test
LABEL = f'A0001 紅茶（條碼 {BARCODE}）'


def barcode_video(folder):
    """A Y4M video of an EAN-13 on white, 640x480, that Chromium loops as its camera."""
    bmp = os.path.join(folder, 'ean.bmp')
    subprocess.run(['zint', '-b', 'EANX', '-d', BARCODE[:12], '--scale=2', '--filetype=BMP', '-o', bmp], check=True)
    data = open(bmp, 'rb').read()
    offset = int.from_bytes(data[10:14], 'little')
    w = int.from_bytes(data[18:22], 'little', signed=True)
    h = int.from_bytes(data[22:26], 'little', signed=True)
    bits = int.from_bytes(data[28:30], 'little')
    colours = int.from_bytes(data[46:50], 'little') or (1 << bits if bits <= 8 else 0)
    palette = [data[54 + 4 * i:57 + 4 * i] for i in range(colours)]
    stride = ((w * bits + 31) // 32) * 4
    W, H = 640, 480
    luma = bytearray(b'\xff' * (W * H))
    left, top = (W - w) // 2, (H - abs(h)) // 2
    for y in range(abs(h)):
        row = data[offset + (abs(h) - 1 - y if h > 0 else y) * stride:]
        for x in range(w):
            if bits == 24:
                b, g, r = row[3 * x:3 * x + 3]
            elif bits == 32:
                b, g, r = row[4 * x:4 * x + 3]
            else:
                per = 8 // bits
                index = (row[x // per] >> (8 - bits * (x % per + 1))) & ((1 << bits) - 1)
                b, g, r = palette[index]
            luma[(top + y) * W + left + x] = (r * 299 + g * 587 + b * 114) // 1000
    video = os.path.join(folder, 'ean.y4m')
    with open(video, 'wb') as out:
        out.write(f'YUV4MPEG2 W{W} H{H} F10:1 Ip A1:1 C420jpeg\n'.encode())
        chroma = b'\x80' * (W * H // 4)
        for _ in range(10):
            out.write(b'FRAME\n' + bytes(luma) + chroma + chroma)
    return video


def camera_browser(video, size, remove_detector):
    """Chromium whose camera shows the video (None: its own moving test picture)."""
    args = ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream', '--disable-background-networking',
            '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required']
    if video:
        args.append(f'--use-file-for-fake-video-capture={video}')
    driver = browser(size, args)
    if remove_detector:
        driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': 'delete window.BarcodeDetector;'})
    return driver


def card_product(driver):
    return driver.execute_script("const c = document.getElementById('card'); return c.hidden ? null : c.dataset.product || null")


def scan_once(video, remove_detector, size, tag):
    """Signs in on 存量明細, scans; the box, the card and the tab show A0001."""
    driver = camera_browser(video, size, remove_detector)
    figures = {}
    try:
        driver.get(f'{URL}/')
        sign_in(driver, os.environ['ORLIMAR_MANAGER'], os.environ['ORLIMAR_MANAGER_PASSWORD'])
        has_native = driver.execute_script("return 'BarcodeDetector' in window")
        check(not (remove_detector and has_native), f'{tag}: no BarcodeDetector when removed')
        driver.find_element(By.ID, 'tab-ledger').click()
        scan = driver.find_element(By.ID, 'scan')
        check(scan.is_displayed(), f'{tag}: 掃描 is offered')
        scan.click()
        wait(driver, lambda d: shown(d, '#scanner video'), f'{tag}: the camera view opens')
        width = driver.execute_script("return document.querySelector('#scanner video').getBoundingClientRect().width")
        if size == PHONE:
            check(width >= PHONE[0] - 20, f'{tag}: the camera view fills the phone\'s width ({width} px)')
        # The camera's picture in view (the read follows within a moment).
        wait(driver, lambda d: d.execute_script("return document.querySelector('#scanner video').readyState >= 2"
                                                " || document.getElementById('product').value !== ''"),
             f'{tag}: the camera\'s picture shows')
        if not wait(driver, lambda d: d.find_element(By.ID, 'product').get_attribute('value') == BARCODE,
                    f'{tag}: the scanned code fills the product box', 60):
            print('scanner says:', driver.execute_script(
                "const d = document.getElementById('scanner'), v = d.querySelector('video');"
                "return [d.querySelector('.scan-status').textContent, d.dataset.decoder, v.readyState, v.videoWidth]"),
                driver.get_log('browser'), flush=True)
        decoder = driver.execute_script("return document.getElementById('scanner').dataset.decoder")
        if remove_detector:
            check(decoder == 'wasm', f'{tag}: the WebAssembly decoder read it ({decoder})')
        check(not driver.find_element(By.ID, 'scanner').is_displayed(), f'{tag}: the camera view closes on a read')
        wait(driver, lambda d: card_product(d) == 'A0001', f'{tag}: the card shows A0001')
        wait_for_answer(driver, 'ledger', LABEL)
        rows = driver.find_elements(By.CSS_SELECTOR, '#panel-ledger .grid .row')
        check(len(rows) > 0, f'{tag}: 存量明細 shows the product\'s rows ({len(rows)})')
        card = driver.find_element(By.ID, 'card').text
        check('紅茶' in card and BARCODE in card and '庫存' in card, f'{tag}: the card names the product and its stock')
        screenshot(driver, f'scan-card-{tag}')
        figures = driver.execute_script("""
          const at = (n) => performance.getEntriesByName(n).map(e => e.startTime).pop() || 0;
          return {ready: at('orlimar:scan-ready'), read: at('orlimar:read'), card: at('orlimar:card')};""")
        print(f'figures {tag}: decoder ready at {figures["ready"]:.0f} ms, read after {figures["read"] - figures["ready"]:.0f} ms,'
              f' card drawn {figures["card"] - figures["read"]:.0f} ms after the read', flush=True)
        errors = js_errors(driver)
        check(not errors, f'{tag}: no script errors: {errors}')
    finally:
        driver.quit()


def scan_view():
    """The camera's view with no barcode in it: it reads on, says what to do, and 取消 closes it."""
    driver = camera_browser(None, PHONE, True)
    try:
        driver.get(f'{URL}/')
        sign_in(driver, os.environ['ORLIMAR_CLERK'], os.environ['ORLIMAR_CLERK_PASSWORD'])
        driver.find_element(By.ID, 'scan').click()
        wait(driver, lambda d: d.find_element(By.CSS_SELECTOR, '#scanner .scan-status').text == '把條碼對準鏡頭',
             'the decoder is ready and reading', 60)
        screenshot(driver, 'scan-view-phone')
        width = driver.execute_script("return document.querySelector('#scanner video').getBoundingClientRect().width")
        check(width >= PHONE[0] - 20, f'the camera view fills the phone\'s width ({width} px)')
        driver.find_element(By.CSS_SELECTOR, '#scanner button').click()
        check(not driver.find_element(By.ID, 'scanner').is_displayed(), '取消 closes the camera view')
        check(driver.execute_script("return document.querySelector('#scanner video').srcObject") is None,
              'the camera is let go')
    finally:
        driver.quit()


def keys_on_tabs():
    """A barcode and a temporary id on 存量明細 and 年度銷售: the product's rows, both keys in the strip;
    a figure of the card opens its tab; the card beside the tabs on a desktop."""
    driver = browser(DESKTOP)
    try:
        driver.get(f'{URL}/p/A0001/ledger')
        sign_in(driver, os.environ['ORLIMAR_MANAGER'], os.environ['ORLIMAR_MANAGER_PASSWORD'])
        wait_for_answer(driver, 'ledger', 'A0001 紅茶')
        by_id = len(driver.find_elements(By.CSS_SELECTOR, '#panel-ledger .grid .row'))
        box = driver.find_element(By.ID, 'product')
        for tab in ('ledger', 'yearly'):
            driver.find_element(By.ID, f'tab-{tab}').click()
            for key, word in ((BARCODE, '條碼'), ('T0001', '臨時編號')):
                retype(box, key, Keys.ENTER)
                if tab == 'yearly':
                    driver.find_element(By.CSS_SELECTOR, '#panel-yearly button.run').click()
                label = f'A0001 紅茶（{word} {key}）'
                wait_for_answer(driver, tab, label)
                strip = driver.find_element(By.ID, 'strip').text
                check(strip.startswith(label), f'{tab} by {key}: the strip says both keys ({strip})')
                rows = driver.find_elements(By.CSS_SELECTOR, f'#panel-{tab} .grid .row')
                if tab == 'ledger':
                    check(len(rows) == by_id, f'ledger by {key}: the product\'s {by_id} rows ({len(rows)})')
                else:
                    check(len(rows) > 0, f'yearly by {key}: the product\'s months')
                wait(driver, lambda d: card_product(d) == 'A0001', f'{tab} by {key}: the card shows A0001')
        card = driver.find_element(By.ID, 'card')
        tabs = driver.find_element(By.ID, 'tabs')
        check(card.rect['x'] >= tabs.rect['x'] + tabs.rect['width'] - 2, 'on a desktop the card stands beside the tabs')
        screenshot(driver, 'card-desktop')
        driver.find_element(By.CSS_SELECTOR, '#card .card-figure[data-tab="門市銷售"]').click()
        # A store figure of the card opens 門市銷售 with the product's answer.
        wait_for_answer(driver, 'store-sales', 'A0001 紅茶')
        # A barcode of two products: the card lists both to choose from.
        retype(box, '4719999', Keys.ENTER)
        wait(driver, lambda d: len(d.find_elements(By.CSS_SELECTOR, '#card .card-choice')) == 2,
             'a barcode of two products lists both in the card')
        driver.find_element(By.CSS_SELECTOR, '#card .card-choice').click()
        wait(driver, lambda d: card_product(d) == 'C0003', 'a product chosen from the list shows its card')
        errors = js_errors(driver)
        check(not [e for e in errors if 'status of 300' not in e and 'status of 404' not in e], f'no script errors: {errors}')
    finally:
        driver.quit()


scan_view()
with tempfile.TemporaryDirectory() as folder:
    video = barcode_video(folder)
    scan_once(video, False, PHONE, 'phone')
    scan_once(video, True, PHONE, 'phone-wasm')
keys_on_tabs()
finish()
