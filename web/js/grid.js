// A grid of one table of an answer: the server's titles, cells and order,
// striped rows, a click on a title sorts (a second click reverses), and a
// filter. Only the rows in view are in the page (each row one fixed height),
// so 100 000 rows scroll and filter as quickly as 100.
import { dateBound, RowMatcher } from './row_filter.js';
import { sortedOrder } from './sorting.js';

const OVERSCAN = 8;
const MAX_AUTO_WIDTH = 360;

function element(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

// Roughly how wide a text shows: a Chinese character about twice a Latin one.
function textWidth(text) {
  let w = 0;
  for (const ch of String(text)) w += ch.codePointAt(0) > 0x2e80 ? 16 : 9;
  return w;
}

// The window's width where it gives one, but never narrower than the title
// or than the widest of the first rows (this page's font is larger).
function columnWidths(table) {
  const sample = table.rows.slice(0, 200);
  return table.titles.map((title, c) => {
    const titled = textWidth(title) + 30;  // room for the sort mark
    const given = table.widths ? table.widths[c] : -1;
    let widest = 0;
    for (const row of sample) widest = Math.max(widest, textWidth(row[c] ?? ''));
    const contents = Math.min(MAX_AUTO_WIDTH, widest + 18);
    return Math.max(titled, contents, given > 0 ? Math.round(given * 1.15) : 0);
  });
}

export class Grid {
  // label: what a screen reader calls the grid; onCounts(shown, total) after each change of the rows shown.
  constructor(label, onCounts = () => {}) {
    this.onCounts = onCounts;
    this.box = element('div', 'grid-box');
    this.scroller = element('div', 'grid-scroll');
    this.scroller.tabIndex = 0;
    this.scroller.setAttribute('role', 'region');
    this.scroller.setAttribute('aria-label', label);
    this.tableElement = element('table', 'grid');
    this.scroller.append(this.tableElement);
    this.empty = element('p', 'grid-empty', '沒有資料');
    this.empty.hidden = true;
    this.box.append(this.scroller, this.empty);
    this.table = null;
    this.view = [];
    this.order = [];
    this.sort = null;  // {column, descending}
    this.criteria = { text: '', from: '', to: '' };
    this.pool = [];
    this.framed = false;
    this.scroller.addEventListener('scroll', () => this.scheduleRender(), { passive: true });
    // A resize may cross into the phone's layout, whose rows are taller.
    new ResizeObserver(() => {
      this.height = 0;
      this.scheduleRender();
    }).observe(this.scroller);
  }

  get element() {
    return this.box;
  }

  hasDateColumn() {
    return !!this.matcher && this.matcher.dateColumn >= 0;
  }

  // A new answer's table: titles, types, widths, rows; null empties the grid.
  setTable(table) {
    this.table = table;
    this.sort = null;
    this.pool = [];
    const t = this.tableElement;
    t.replaceChildren();
    if (!table) {
      this.view = [];
      this.order = [];
      this.matcher = null;
      this.empty.hidden = true;
      this.onCounts(0, 0);
      return;
    }
    this.matcher = new RowMatcher(table.titles, table.rows);
    this.order = Array.from(table.rows.keys());
    const widths = columnWidths(table);
    const colgroup = element('colgroup');
    for (const w of widths) {
      const col = element('col');
      col.style.width = `${w}px`;
      colgroup.append(col);
    }
    t.style.width = `${widths.reduce((a, b) => a + b, 0)}px`;
    t.setAttribute('aria-colcount', String(table.titles.length));
    const head = element('thead');
    const titleRow = element('tr');
    titleRow.setAttribute('aria-rowindex', '1');
    this.titleCells = this.titles().map((title, c) => {
      const th = element('th');
      th.scope = 'col';
      const button = element('button', 'sort');
      button.type = 'button';
      button.append(element('span', 'title', title), element('span', 'mark'));
      button.lastChild.setAttribute('aria-hidden', 'true');
      button.addEventListener('click', () => this.sortBy(c));
      if (table.types[c] === 'number') th.classList.add('number');
      th.append(button);
      titleRow.append(th);
      return th;
    });
    head.append(titleRow);
    this.body = element('tbody');
    this.spacerTop = this.spacer();
    this.spacerBottom = this.spacer();
    this.body.append(this.spacerTop, this.spacerBottom);
    t.append(colgroup, head, this.body);
    this.numberColumns = table.types.map((type) => type === 'number');
    this.scroller.scrollTop = 0;
    this.scroller.scrollLeft = 0;
    this.applyFilter();
  }

  spacer() {
    const tr = element('tr', 'spacer');
    tr.setAttribute('aria-hidden', 'true');
    const td = element('td');
    td.colSpan = Math.max(1, this.table.titles.length);
    tr.append(td);
    return tr;
  }

  // Ascending on a first click, the reverse on a second click of the same title.
  sortBy(column) {
    if (!this.table) return;
    const descending = !!this.sort && this.sort.column === column && !this.sort.descending;
    this.sort = { column, descending };
    this.order = sortedOrder(this.table.rows, column, this.table.types[column], descending);
    this.titleCells.forEach((th, c) => {
      const mark = th.querySelector('.mark');
      if (c === column) {
        th.setAttribute('aria-sort', descending ? 'descending' : 'ascending');
        mark.textContent = descending ? '▼' : '▲';
      } else {
        th.removeAttribute('aria-sort');
        mark.textContent = '';
      }
    });
    this.applyFilter();
  }

  // criteria: {text, from, to}; from and to as the window's date boxes take them.
  setFilter(criteria) {
    this.criteria = { ...this.criteria, ...criteria };
    if (this.table) this.applyFilter();
  }

  // Folds the rows for the filter ahead of the first keystroke.
  prepareFilter() {
    if (this.matcher) this.matcher.prepare();
  }

  applyFilter() {
    this.view = this.matcher.keep(this.order, this.criteria);
    this.tableElement.setAttribute('aria-rowcount', String(this.view.length + 1));
    this.empty.hidden = this.view.length > 0;
    this.render();
    this.onCounts(this.view.length, this.table.rows.length);
  }

  // Every row shown now, in order (for printing).
  shownRows() {
    return Array.from(this.view, (r) => this.table.rows[r]);
  }

  // The titles the grid shows: the words a file of it carries, where the
  // server gives them (the till lines), else the table's own.
  titles() {
    return this.table ? this.table.exportTitles ?? this.table.titles : [];
  }

  // The filter and sort of the rows shown, as an export's address takes them,
  // so the file holds these rows in this order. Date bounds go only where the
  // grid has dates and only when they are dates, as they apply here.
  viewQuery() {
    const q = {};
    const c = this.criteria;
    if (c.text.trim() !== '') q.filter = c.text;
    if (this.hasDateColumn()) {
      if (dateBound(c.from) !== '') q.from = c.from;
      if (dateBound(c.to) !== '') q.to = c.to;
    }
    if (this.sort) {
      q.sort = this.sort.column;
      if (this.sort.descending) q.desc = true;
    }
    return q;
  }

  rowHeight() {
    if (!this.height) {
      const h = parseFloat(getComputedStyle(this.box).getPropertyValue('--row-height'));
      this.height = Number.isFinite(h) && h > 0 ? h : 28;
    }
    return this.height;
  }

  scheduleRender() {
    if (this.framed || !this.table) return;
    this.framed = true;
    requestAnimationFrame(() => {
      this.framed = false;
      this.render();
    });
  }

  render() {
    if (!this.table) return;
    const h = this.rowHeight();
    const n = this.view.length;
    const top = this.scroller.scrollTop;
    const seen = this.scroller.clientHeight || 600;
    const first = Math.max(0, Math.floor(top / h) - OVERSCAN);
    const last = Math.min(n, Math.ceil((top + seen) / h) + OVERSCAN);
    this.spacerTop.firstChild.style.height = `${first * h}px`;
    this.spacerBottom.firstChild.style.height = `${(n - last) * h}px`;
    this.spacerTop.hidden = first === 0;
    this.spacerBottom.hidden = last === n;
    const count = Math.max(0, last - first);
    const columns = this.table.titles.length;
    while (this.pool.length < count) {
      const tr = element('tr', 'row');
      for (let c = 0; c < columns; ++c) tr.append(element('td', this.numberColumns[c] ? 'number' : ''));
      this.pool.push(tr);
    }
    const rows = this.pool.slice(0, count);
    for (let i = 0; i < count; ++i) {
      const at = first + i;
      const tr = rows[i];
      const cells = this.table.rows[this.view[at]];
      tr.setAttribute('aria-rowindex', String(at + 2));
      tr.classList.toggle('striped', at % 2 === 1);
      for (let c = 0; c < columns; ++c) {
        const td = tr.children[c];
        const text = cells[c] ?? '';
        if (td.textContent !== text) td.textContent = text;
      }
    }
    // Only move rows that are not already in place.
    const wanted = [this.spacerTop, ...rows, this.spacerBottom];
    const current = this.body.children;
    let same = current.length === wanted.length;
    for (let i = 0; same && i < wanted.length; ++i) same = current[i] === wanted[i];
    if (!same) this.body.replaceChildren(...wanted);
  }
}
