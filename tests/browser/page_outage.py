"""Long queries and lost connections: a long ledger cancelled from the page; a
connection lost and found again (the page retries on its own); the server
stopped and a new one started (the page asks to sign in again and returns to
the same place). The test that runs this script stops and starts the server
when it prints STOP SERVER and START SERVER."""
import os
import socket
import threading
import time
from urllib.parse import urlparse

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from page_driver import retype, URL, browser, check, finish, screenshot, shown, sign_in, wait, wait_for_answer

PRODUCT = 'A0001'
LOST = '無法連線到查詢伺服器，恢復後會自動重試'


class Relay:
    """A TCP relay in front of the server: the browser talks to it, and closing
    it is the network going away while the server and its sessions stay."""

    def __init__(self, target_port):
        self.target = target_port
        self.port = 0
        self.sockets = []
        self.listener = None
        self.open()

    def open(self):
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(('127.0.0.1', self.port))
        self.port = self.listener.getsockname()[1]
        self.listener.listen(32)
        threading.Thread(target=self.accept, args=(self.listener,), daemon=True).start()

    def accept(self, listener):
        while True:
            try:
                client, _ = listener.accept()
            except OSError:
                return
            try:
                upstream = socket.create_connection(('127.0.0.1', self.target))
            except OSError:
                client.close()
                continue
            self.sockets += [client, upstream]
            for a, b in ((client, upstream), (upstream, client)):
                threading.Thread(target=self.pump, args=(a, b), daemon=True).start()

    @staticmethod
    def pump(source, sink):
        try:
            while data := source.recv(65536):
                sink.sendall(data)
        except OSError:
            pass
        for s in (source, sink):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def close(self):
        # shutdown, not close alone: the thread blocked in accept() would keep it listening.
        try:
            self.listener.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.listener.close()
        for s in self.sockets:
            try:
                s.shutdown(socket.SHUT_RDWR)
                s.close()
            except OSError:
                pass
        self.sockets = []


relay = Relay(urlparse(URL).port)
base = f'https://127.0.0.1:{relay.port}'
driver = browser()
try:
    driver.get(f'{base}/p/{PRODUCT}/sales')
    sign_in(driver, os.environ['ORLIMAR_MANAGER'], os.environ['ORLIMAR_MANAGER_PASSWORD'])
    wait_for_answer(driver, 'sales', PRODUCT)

    # --- a long query and 取消 ------------------------------------------------------------
    driver.find_element(By.ID, 'tab-ledger').click()
    started = time.monotonic()
    wait(driver, lambda d: shown(d, '#busy'), 'a running query is said')
    check(time.monotonic() - started >= 0.4, 'not before half a second')
    check('存量明細查詢中' in driver.find_element(By.ID, 'busy').text, 'the line names the tab that runs')
    screenshot(driver, 'desktop-long-query')
    driver.find_element(By.CSS_SELECTOR, '#busy button').click()
    wait(driver, lambda d: not shown(d, '#busy'), '取消 ends the wait')
    cancelled = f'存量明細（{PRODUCT}）查詢已取消'
    check(driver.find_element(By.ID, 'strip').text == cancelled,
          f'the strip says which inquiry of which product was cancelled: {driver.find_element(By.ID, "strip").text}')
    check(driver.find_element(By.ID, 'product').is_enabled(), 'the page stays usable')
    check(not driver.find_elements(By.CSS_SELECTOR, '#panel-ledger .exports a'), 'nothing cancelled to export')
    # Esc cancels as 取消 does.
    driver.find_element(By.ID, 'tab-sales').click()
    wait_for_answer(driver, 'sales', PRODUCT)
    driver.find_element(By.ID, 'tab-ledger').click()
    wait(driver, lambda d: shown(d, '#busy'), 'the long query runs again')
    ActionChains(driver).send_keys(Keys.ESCAPE).perform()
    wait(driver, lambda d: not shown(d, '#busy'), 'Esc ends the wait')
    check(driver.find_element(By.ID, 'strip').text == cancelled, 'Esc: the strip says what was cancelled')
    screenshot(driver, 'desktop-cancelled')

    # --- the connection lost and found ------------------------------------------------------
    driver.find_element(By.ID, 'tab-sales').click()
    wait_for_answer(driver, 'sales', PRODUCT)
    relay.close()
    box = driver.find_element(By.ID, 'product')
    retype(box, '4710001', Keys.ENTER)
    wait(driver, lambda d: d.find_element(By.ID, 'connection').text == LOST, 'a lost connection is said')
    screenshot(driver, 'desktop-connection-lost')
    time.sleep(4)
    check(shown(driver, '#connection'), 'still said while the server cannot be reached')
    relay.open()
    wait(driver, lambda d: not shown(d, '#connection'), 'the page finds the server again on its own', 20)
    wait_for_answer(driver, 'sales', 'A0001 紅茶（條碼 4710001）', 20)
    check(not shown(driver, '#signin-name'), 'the session went on')

    # --- the server stopped, a new one started ------------------------------------------------
    print('STOP SERVER', flush=True)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        try:
            socket.create_connection(('127.0.0.1', urlparse(URL).port), timeout=1).close()
            time.sleep(0.2)
        except OSError:
            break
    driver.find_element(By.CSS_SELECTOR, '#panel-sales button.run').click()
    wait(driver, lambda d: d.find_element(By.ID, 'connection').text == LOST, 'a stopped server is said')
    print('START SERVER', flush=True)
    wait(driver, lambda d: shown(d, '#signin-name'), 'a new server asks to sign in again', 90)
    check(driver.execute_script('return location.pathname') == '/p/4710001/sales', 'the address is kept')
    check(not shown(driver, '#connection'), 'nothing said of the connection any more')
    sign_in(driver, os.environ['ORLIMAR_MANAGER'], os.environ['ORLIMAR_MANAGER_PASSWORD'])
    wait_for_answer(driver, 'sales', 'A0001 紅茶（條碼 4710001）')
    check(driver.find_element(By.ID, 'product').get_attribute('value') == '4710001', 'back at the same place')
finally:
    driver.quit()
    relay.close()
finish()
