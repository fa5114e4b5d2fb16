// The product at a glance: the card above the tabs (beside them on a wide
// screen). It asks /api/card for the product of the box, as the server
// resolves it (an id, or the barcode or temporary id of one product), and
// each figure opens the tab it comes from. A key of several products lists
// them to choose from.
import { call, ServerError } from './api.js';

const el = (tag, cls, text) => {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
};

// Figures as the card shows them: "" and absent alike as "—".
const shown = (text) => (text === undefined || text === '' ? '—' : text);

export class Card {
  // box: the card's element; hooks.open(caption) opens a tab by its caption;
  // hooks.pick(id) asks for one product of a list.
  constructor(box, hooks) {
    this.box = box;
    this.hooks = hooks;
    this.key = null;
    this.controller = null;
  }

  clear() {
    this.controller?.abort();
    this.key = null;
    this.box.hidden = true;
    this.box.replaceChildren();
  }

  async show(key) {
    if (!key) return this.clear();
    if (key === this.key) return;
    this.controller?.abort();
    const controller = new AbortController();
    this.controller = controller;
    this.key = key;
    this.box.hidden = false;
    this.box.setAttribute('aria-busy', 'true');
    try {
      const answer = await call(`/api/card?product=${encodeURIComponent(key)}`, { signal: controller.signal });
      this.draw(answer);
      performance.mark('orlimar:card');
    } catch (e) {
      if (e.name === 'AbortError') return;
      this.key = null; // asked again on the next Enter
      if (e instanceof ServerError && e.choices) this.drawChoices(e.message, e.choices);
      else if (e instanceof ServerError) this.drawMessage(e.message);
      else this.clear(); // signed out or unreachable: the page says so
    } finally {
      if (this.controller === controller) this.box.removeAttribute('aria-busy');
    }
  }

  figure(label, value, caption, extra) {
    const b = el('button', 'card-figure');
    b.type = 'button';
    b.append(el('span', 'card-label', label), el('span', 'card-value', shown(value)));
    if (extra) b.append(el('span', 'card-extra', extra));
    if (caption) {
      b.title = `開啟「${caption}」`;
      b.dataset.tab = caption;
      b.addEventListener('click', () => this.hooks.open(caption));
    } else {
      b.disabled = true;
    }
    return b;
  }

  draw(answer) {
    const rows = answer.tables[0].rows;
    const item = new Map(rows.map(([name, value, from]) => [name, { value, from }]));
    const v = (name) => item.get(name)?.value ?? '';
    const from = (name) => item.get(name)?.from ?? '';
    const head = el('div', 'card-head');
    const title = el('h2', 'card-title');
    title.append(el('span', 'card-id', v('單品編號')), ' ', el('span', 'card-name', v('商品名稱')));
    const keyWord = answer.product.keyWord;
    const sub = el('p', 'card-sub', `條碼 ${shown(v('品號條碼'))}`);
    if (keyWord === '臨時編號') sub.append(`　臨時編號 ${answer.product.key}`);
    head.append(title, sub);
    const price = this.figure('售價', v('售價'), from('售價'));
    price.classList.add('card-price');
    head.append(price);

    const figures = el('div', 'card-figures');
    const stock = this.figure('庫存', v('庫存'), from('庫存'));
    stock.classList.add('card-stock');
    figures.append(stock);
    for (const period of ['今日', '本月', '90天']) {
      const amount = v(`${period}銷售金額`);
      figures.append(
        this.figure(`${period}銷售`, v(`${period}銷售數量`), from(`${period}銷售數量`), amount ? `$${amount}` : ''),
      );
    }
    const last = el('div', 'card-last');
    const receipt = v('最近進貨日期');
    last.append(
      this.figure('最近進貨', receipt, from('最近進貨日期'), receipt ? `${v('最近進貨數量')} 件` : ''),
      this.figure('最近銷售', v('最近銷售日期'), from('最近銷售日期')),
    );
    this.box.replaceChildren(head, figures, last);
    this.box.dataset.product = v('單品編號');
  }

  drawChoices(message, choices) {
    const list = el('ul', 'card-choices');
    for (const [id, name, barcode] of choices.rows) {
      const b = el('button', 'card-choice');
      b.type = 'button';
      b.append(el('span', 'card-id', id), ' ', el('span', 'card-name', name), el('span', 'card-extra', barcode));
      b.addEventListener('click', () => this.hooks.pick(id));
      const li = el('li');
      li.append(b);
      list.append(li);
    }
    this.box.replaceChildren(el('p', 'card-message', message), list);
    delete this.box.dataset.product;
  }

  drawMessage(message) {
    this.box.replaceChildren(el('p', 'card-message', message));
    delete this.box.dataset.product;
  }
}
