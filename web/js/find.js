// 找商品 as one types into the product box: after a pause the products whose
// id, name or barcode hold the text drop down under the box. The arrow keys
// move in the list and Enter takes the product marked; Enter with nothing
// marked runs the box's own text, so a scanner that types and sends Enter
// works as before.
import { call } from './api.js';

const WAIT_MS = 250;
const LIMIT = 20;

export class FindList {
  // onPick(productId) when a product of the list is taken.
  constructor(input, list, onPick) {
    this.input = input;
    this.list = list;
    this.onPick = onPick;
    this.items = [];
    this.marked = -1;
    this.timer = 0;
    this.controller = null;
    input.setAttribute('role', 'combobox');
    input.setAttribute('aria-autocomplete', 'list');
    input.setAttribute('aria-controls', list.id);
    input.setAttribute('aria-expanded', 'false');
    list.setAttribute('role', 'listbox');
    list.setAttribute('aria-label', '找商品');
    input.addEventListener('input', () => this.typed());
    input.addEventListener('blur', () => setTimeout(() => this.close(), 150));
  }

  typed() {
    clearTimeout(this.timer);
    const text = this.input.value.trim();
    if (!text) {
      this.close();
      return;
    }
    this.timer = setTimeout(() => this.find(text), WAIT_MS);
  }

  async find(text) {
    if (this.controller) this.controller.abort();
    const controller = new AbortController();
    this.controller = controller;
    try {
      const found = await call(`/api/find?${new URLSearchParams({ text, limit: LIMIT })}`, { signal: controller.signal });
      if (controller !== this.controller || this.input.value.trim() !== text) return;
      this.show(found);
    } catch {
      // the list is a help only: a failure leaves it closed
      if (controller === this.controller) this.close();
    }
  }

  show(found) {
    this.items = found.rows;
    this.marked = -1;
    this.list.replaceChildren();
    if (!found.rows.length) {
      this.close();
      return;
    }
    found.rows.forEach((row, i) => {
      const li = document.createElement('li');
      li.id = `found-${i}`;
      li.setAttribute('role', 'option');
      li.setAttribute('aria-selected', 'false');
      const id = document.createElement('span');
      id.className = 'found-id';
      id.textContent = row[0];
      const name = document.createElement('span');
      name.className = 'found-name';
      name.textContent = row[1];
      const price = document.createElement('span');
      price.className = 'found-price';
      price.textContent = row[3] ?? '';
      li.append(id, name, price);
      li.addEventListener('mousedown', (e) => {
        e.preventDefault();
        this.pick(i);
      });
      this.list.append(li);
    });
    if (found.total > found.rows.length) {
      const more = document.createElement('li');
      more.className = 'found-more';
      more.textContent = `共 ${found.total} 項，只列前 ${found.rows.length} 項`;
      this.list.append(more);
    }
    this.list.hidden = false;
    this.input.setAttribute('aria-expanded', 'true');
  }

  get open() {
    return !this.list.hidden;
  }

  // Keys of the product box; true when the list used the key.
  key(event) {
    if (!this.open) {
      if (event.key === 'ArrowDown' && this.items.length) {
        this.list.hidden = false;
        this.input.setAttribute('aria-expanded', 'true');
        this.mark(0);
        return true;
      }
      return false;
    }
    if (event.key === 'ArrowDown') this.mark(Math.min(this.items.length - 1, this.marked + 1));
    else if (event.key === 'ArrowUp') this.mark(Math.max(-1, this.marked - 1));
    else if (event.key === 'Escape') this.close();
    else if (event.key === 'Enter' && this.marked >= 0) this.pick(this.marked);
    else return false;
    return true;
  }

  mark(i) {
    this.marked = i;
    [...this.list.querySelectorAll('[role=option]')].forEach((li, k) => {
      li.setAttribute('aria-selected', k === i ? 'true' : 'false');
      if (k === i) li.scrollIntoView({ block: 'nearest' });
    });
    if (i >= 0) this.input.setAttribute('aria-activedescendant', `found-${i}`);
    else this.input.removeAttribute('aria-activedescendant');
  }

  pick(i) {
    const row = this.items[i];
    this.close();
    if (row) this.onPick(row[0]);
  }

  close() {
    clearTimeout(this.timer);
    if (this.controller) this.controller.abort();
    this.controller = null;
    this.list.hidden = true;
    this.marked = -1;
    this.input.setAttribute('aria-expanded', 'false');
    this.input.removeAttribute('aria-activedescendant');
  }
}
