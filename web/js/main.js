// The inquiry page: signs in, then shows the window's product bar, its tabs
// (those the account may run) and the strip, and keeps the place in the
// address so it can be reloaded, shared and walked with back and forward.
import { call, ServerError, SignedOut, Unreachable } from './api.js';
import { Busy } from './busy.js';
import { Card } from './card.js';
import { Connection } from './connection.js';
import { FindList } from './find.js';
import { makePanel } from './panels.js';
import { fillPrintArea, clearPrintArea } from './print.js';
import { go, readAddress } from './route.js';
import { canScan, Scanner } from './scan.js';
import { showSignIn } from './signin.js';
import { Tabs } from './tabs.js';

const $ = (id) => document.getElementById(id);

// A key that names no product (no name, no id other than the key) and finds
// no rows, as the window tells an unknown key. The inquiries that need the
// product (the ledger, the summary) refuse it themselves, with 404.
function isUnknownProduct(answers) {
  const p = answers[0].product;
  return p.name === '' && p.id === p.key && answers.every((a) => a.tables[a.tables.length - 1].rows.length === 0);
}

class Page {
  constructor() {
    this.productBox = $('product');
    this.productName = $('product-name');
    this.strip = $('strip');
    this.panels = new Map();
    this.product = '';
    this.active = null;
    this.pending = null;
    this.begun = false;
    this.busy = new Busy($('busy'));
    this.connection = new Connection($('connection'), {
      onBack: (me) => this.back(me),
      onSignedOut: (e) => this.signedOut(e),
    });
    this.card = new Card($('card'), {
      open: (caption) => this.choose(this.items.find((i) => i.caption === caption)?.name),
      pick: (id) => {
        this.productBox.value = id;
        this.enter();
      },
    });
    this.find = new FindList(this.productBox, $('found'), (id) => {
      this.productBox.value = id;
      this.enter();
    });
    this.productBox.addEventListener('keydown', (e) => {
      if (e.isComposing) return;
      if (this.find.key(e)) {
        e.preventDefault();
      } else if (e.key === 'Enter') {
        e.preventDefault();
        this.find.close();
        this.enter();
      }
    });
    this.productBox.addEventListener('input', () => this.showStrip());
    $('run').addEventListener('click', () => this.enter());
    $('signout').addEventListener('click', () => this.signOut());
    if (canScan()) {
      const scanner = new Scanner($('scanner'), (code) => {
        this.productBox.value = code;
        this.enter();
      });
      $('scan').hidden = false;
      $('scan').addEventListener('click', () => scanner.start());
    }
    // Esc cancels a running query, as 取消 does (unless a list took the key).
    document.addEventListener('keydown', (e) => {
      if (e.key !== 'Escape' || e.defaultPrevented || !this.busy.controller) return;
      e.preventDefault();
      this.busy.cancel();
    });
    window.addEventListener('popstate', () => {
      if (this.begun) this.place(readAddress(location));
    });
    window.addEventListener('beforeprint', () => this.active && fillPrintArea($('print-area'), this.active));
    window.addEventListener('afterprint', () => clearPrintArea($('print-area')));
  }

  async start() {
    try {
      this.begin(await call('/api/me'));
    } catch (e) {
      if (e instanceof SignedOut) this.signedOut(e);
      else if (e instanceof Unreachable) this.connection.lose();
      else this.say(e.message);
    }
  }

  // Signed in: the tabs of this account, then the place the address names.
  begin(me) {
    this.me = me;
    this.begun = true;
    $('who').textContent = `${me.name}（${me.role === 'manager' ? '主管' : '店員'}）`;
    const items = me.inquiries.filter((i) => i.tab >= 0 && !i.withheld).sort((a, b) => a.tab - b.tab);
    this.items = items;
    this.panels.clear();
    const hooks = {
      run: (panel) => this.runOwnButton(panel),
      counts: (panel) => panel === this.active && this.showStrip(),
      chartFailed: (e) => this.say(e.message),
    };
    const sections = [];
    for (const item of items) {
      const panel = makePanel(item, hooks);
      this.panels.set(item.name, panel);
      sections.push(panel.section);
    }
    $('panels').replaceChildren(...sections);
    this.tabs = new Tabs($('tabs'), items, (name) => this.choose(name));
    $('app').hidden = false;
    this.place(readAddress(location), true);
    if (!this.productBox.value) this.productBox.focus();
  }

  // Shows the product, tab and options of an address, running what is not shown yet.
  place(p, first = false) {
    const name = this.panels.has(p.inquiry) ? p.inquiry : this.items[0].name;
    this.product = p.product;
    this.productBox.value = p.product;
    this.card.show(p.product);
    const panel = this.panels.get(name);
    panel.setOptions(p.options);
    this.activate(panel);
    if (first) go(this.placeOf(panel), true);
    this.runIfNeeded(panel);
  }

  placeOf(panel) {
    return { product: this.product, inquiry: panel.name, options: panel.options() };
  }

  activate(panel) {
    this.active = panel;
    for (const p of this.panels.values()) p.section.hidden = p !== panel;
    this.tabs.select(panel.name);
    panel.wasShown();
    if (panel.name === 'store-sales') this.loadWarehouses(panel);
    const a = panel.answers[0];
    if (a) this.showName(a.product);
    this.showStrip();
  }

  // The name box: the name of the product an answer is of ('' for none).
  showName(product) {
    this.productName.value = product ? product.name : '';
    this.namedKey = product ? product.key : null;
  }

  async loadWarehouses(panel) {
    if (panel.loaded) return;
    try {
      panel.fillWarehouses(await call('/api/warehouses'));
    } catch (e) {
      this.failed(e, panel, () => this.loadWarehouses(panel));
    }
  }

  // A tab chosen: shown, and run when it does not show this product yet.
  choose(name) {
    const panel = this.panels.get(name);
    if (!panel || panel === this.active) return;
    this.activate(panel);
    if (this.product) go(this.placeOf(panel));
    this.runIfNeeded(panel);
  }

  // Enter in the product box, 查詢 beside it, a product picked or scanned.
  enter() {
    const key = this.productBox.value;
    if (key === '') return;
    this.product = key;
    this.card.show(key);
    go(this.placeOf(this.active));
    this.run(this.active);
  }

  // The tab's own button: its options, the product of the box.
  runOwnButton(panel) {
    if (this.productBox.value !== '') this.product = this.productBox.value;
    if (!this.product) {
      this.productBox.focus();
      return;
    }
    go(this.placeOf(panel));
    this.run(panel);
  }

  runIfNeeded(panel) {
    if (this.product && panel.shownKey !== this.keyOf(panel)) this.run(panel);
  }

  keyOf(panel) {
    return JSON.stringify([this.product, panel.options()]);
  }

  async run(panel) {
    const product = this.product;
    const options = panel.options();
    const key = this.keyOf(panel);
    const controller = this.busy.start(panel.caption);
    this.pending = () => this.run(panel);
    panel.cancelled = null;
    panel.failed = false;
    panel.failure = '';
    panel.notFound = false;
    panel.running = controller;
    panel.section.setAttribute('aria-busy', 'true');
    try {
      const answers = [];
      for (const path of panel.paths(product, options)) answers.push(await call(path, { signal: controller.signal }));
      performance.mark('orlimar:answer');
      panel.shownKey = key;
      panel.show(answers);
      performance.mark('orlimar:rows');
      if (isUnknownProduct(answers)) {
        // No product has the key and nothing was found under it: said as the
        // window says it, with no rows or files of it.
        panel.dropAnswers();
        panel.notFound = true;
        panel.failure = `查無此商品：${product}`;
        if (panel === this.active) this.showName(null);
      } else if (panel === this.active) {
        this.showName(answers[0].product);
      }
      this.pending = null;
    } catch (e) {
      if (e.name === 'AbortError') {
        if (controller.byUser) {
          // Said as what was asked: which tab, which product. Its rows are
          // gone, and with them what a print or file would label.
          panel.cancelled = { caption: panel.caption, product };
          panel.shownKey = null;
          panel.dropAnswers();
          panel.emptyRows();
          if (panel === this.active && this.namedKey !== product) this.showName(null);
          this.pending = null;
        }
        return;
      }
      if (!(e instanceof Unreachable) && !(e instanceof SignedOut)) {
        // A refusal of the server: the tab shows no answer of the product
        // before. No such product: the name box names none either.
        panel.dropAnswers();
        panel.failure = e.message;
        if (e instanceof ServerError && e.status === 404) {
          panel.notFound = true;
          if (panel === this.active) this.showName(null);
        }
      }
      panel.shownKey = e instanceof Unreachable ? null : key;
      this.failed(e, panel, () => this.run(panel));
    } finally {
      if (panel.running === controller) {
        panel.running = null;
        panel.section.removeAttribute('aria-busy');
      }
      this.busy.done(controller);
      if (panel === this.active) this.showStrip();
    }
  }

  failed(error, panel, retry) {
    if (error instanceof SignedOut) {
      this.signedOut(error);
    } else if (error instanceof Unreachable) {
      this.pending = retry;
      this.connection.lose();
    } else {
      panel.showError(error.message);
    }
  }

  // The server answers again: what was waiting runs.
  back(me) {
    if (!this.begun) {
      this.begin(me);
      return;
    }
    const retry = this.pending;
    this.pending = null;
    if (retry) retry();
  }

  // ended: the SignedOut that ended the session, whose reason the form says.
  signedOut(ended) {
    this.busy.cancel(false);
    this.connection.stop();
    this.begun = false;
    $('app').hidden = true;
    $('panels').replaceChildren();
    this.panels.clear();
    this.showName(null);
    this.card.clear();
    showSignIn($('signin-page'), async () => {
      try {
        this.begin(await call('/api/me'));
      } catch (e) {
        if (e instanceof Unreachable) this.connection.lose();
        else this.signedOut();
      }
    }, ended && ended.reason !== 'none' ? ended.message : '');
  }

  async signOut() {
    try {
      await call('/api/signout', { method: 'POST', body: {} });
    } catch {
      // signed out all the same on this side
    }
    // A phone the shop shares: the next person types their own account.
    $('signin-name').value = '';
    this.signedOut({ reason: 'signedOut', message: '已登出' });
  }

  say(text) {
    this.strip.textContent = text;
  }

  // Product, rows, time of the answer and when it was read; a hint when the
  // product box no longer names the product shown.
  showStrip() {
    const panel = this.active;
    if (!panel) return;
    const a = panel.answers[0];
    const parts = [];
    if (a) {
      const [shown, total] = panel.counts();
      parts.push(a.product.label);
      parts.push(panel.isFiltered() ? `顯示 ${shown} / ${total} 筆` : `${total} 筆`);
      parts.push(`${a.ms} ms`);
      parts.push(`查詢於 ${a.ranAt}`);
    }
    if (panel.cancelled) parts.push(`${panel.cancelled.caption}（${panel.cancelled.product}）查詢已取消`);
    else if (panel.notFound) parts.push(panel.failure);
    else if (panel.failed) parts.push(panel.failure ? `查詢失敗：${panel.failure}` : '查詢失敗');
    const typed = this.productBox.value;
    const stale = a && typed !== '' && typed !== a.product.key;
    if (stale) parts.push(`商品框已改為「${typed}」，按 Enter 查詢`);
    this.strip.textContent = parts.join(' · ');
    this.strip.classList.toggle('stale', !!stale);
    document.title = a ? `${panel.caption} ${a.product.label} - 商品查詢` : '商品查詢';
  }
}

new Page().start();
