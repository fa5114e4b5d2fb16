// One tab's page: its options and button as the window has them, a filter,
// the export links, and the grids (and charts) of its answers.
import { exportPath, inquiryPath } from './api.js';
import { StockChart, YearChart } from './charts.js';
import { Grid } from './grid.js';
import { filterLine, isDateBoundValid } from './row_filter.js';

const RUN_CAPTION = { summary: '檢視資料', ledger: '展示', 'store-sales': '門市查詢' };
const EXPORTS = [
  ['csv', 'CSV'],
  ['xlsx', 'Excel'],
  ['pdf', 'PDF'],
];

function element(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

function labelled(text, input, className = 'field') {
  const label = element('label', className);
  label.append(element('span', 'label-text', text), input);
  return label;
}

let uniqueId = 0;

class Panel {
  // info: {name, caption}; hooks: {run(panel), counts(panel)}
  constructor(info, hooks) {
    this.name = info.name;
    this.caption = info.caption;
    this.hooks = hooks;
    this.answers = [];
    this.shownKey = null;
    this.section = element('section', 'panel');
    this.section.id = `panel-${this.name}`;
    this.section.setAttribute('role', 'tabpanel');
    this.section.setAttribute('aria-labelledby', `tab-${this.name}`);
    this.section.hidden = true;

    this.toolbar = element('div', 'toolbar');
    this.optionsBox = element('div', 'options');
    this.runButton = element('button', 'run', RUN_CAPTION[this.name] ?? '查詢');
    this.runButton.type = 'button';
    this.runButton.addEventListener('click', () => this.hooks.run(this));
    this.optionsBox.append(this.runButton);

    this.filterText = element('input');
    this.filterText.type = 'search';
    this.filterText.autocomplete = 'off';
    this.filterFrom = element('input', 'date');
    this.filterTo = element('input', 'date');
    for (const box of [this.filterFrom, this.filterTo]) {
      box.placeholder = '年/月/日';
      box.autocomplete = 'off';
    }
    this.dates = element('span', 'dates');
    this.dates.append(labelled('日期從', this.filterFrom), labelled('到', this.filterTo));
    this.dates.hidden = true;
    const filter = element('div', 'filter');
    this.filterText.placeholder = '任一欄含…';
    filter.append(labelled('篩選', this.filterText), this.dates);
    for (const box of [this.filterText, this.filterFrom, this.filterTo]) {
      box.addEventListener('input', () => this.filter());
      box.addEventListener('focus', () => this.grids.forEach((g) => g.prepareFilter()), { once: true });
    }

    this.exports = element('div', 'exports');
    this.toolbar.append(this.optionsBox, filter, this.exports);
    this.error = element('div', 'error');
    this.error.setAttribute('role', 'alert');
    this.error.hidden = true;
    this.content = element('div', 'content');
    this.section.append(this.toolbar, this.error, this.content);
    this.grids = [];
  }

  addGrid(label) {
    // A filter or a sort changes what the exports hold as well as the strip.
    const grid = new Grid(label, () => {
      this.updateExports();
      this.hooks.counts(this);
    });
    this.grids.push(grid);
    return grid;
  }

  // The options of the next run, as the API names them.
  options() {
    return {};
  }

  setOptions() {}

  // What a run fetches: one path a table set; the first is the tab's answer.
  paths(product, options = this.options()) {
    return [inquiryPath(this.name, product, options)];
  }

  // One set of links an answer: the grid whose rows its files hold.
  exportSets() {
    const a = this.answers[0];
    return a ? [{ name: this.name, product: a.product.key, options: this.apiOptions(a), title: '', grid: this.grids[0] }] : [];
  }

  // The options an answer ran with, as the API takes them again: only those
  // this tab has.
  apiOptions(answer) {
    const o = answer.options || {};
    const own = this.options();
    const out = {};
    if ('warehouse' in own) out.warehouse = o.warehouse;
    if ('all' in own) out.all = o.all;
    if ('year' in own) {
      if (o.month) out.month = o.month;
      else out.year = o.year;
    }
    return out;
  }

  show(answers) {
    this.answers = answers;
    this.error.hidden = true;
    this.failed = false;
    this.render(answers);
    this.exports.replaceChildren();
    this.links = [];
    for (const set of this.exportSets()) {
      const group = element('span', 'export-set');
      group.append(element('span', 'label-text', set.title ? `匯出${set.title}` : '匯出'));
      for (const [kind, text] of EXPORTS) {
        const a = element('a', 'button', text);
        a.setAttribute('download', '');
        a.setAttribute('aria-label', `匯出${set.title}${text}`);
        group.append(a);
        this.links.push({ a, kind, set });
      }
      this.exports.append(group);
    }
    this.filter();
    this.updateExports();
  }

  // The links name the grid's filter and sort: a file holds the rows shown.
  updateExports() {
    for (const { a, kind, set } of this.links ?? []) {
      a.href = exportPath(set.name, kind, set.product, set.options, set.grid ? set.grid.viewQuery() : {});
    }
  }

  // No answer to label a file or a print by (a cancelled or refused run).
  dropAnswers() {
    this.answers = [];
    this.links = [];
    this.exports.replaceChildren();
  }

  // The tab is shown again: a chart drawn while it was hidden is drawn anew.
  wasShown() {}

  render(answers) {
    this.mainGrid().setTable(answers[0].tables[answers[0].tables.length - 1]);
  }

  mainGrid() {
    if (!this.grids.length) this.content.append(this.addGrid(this.caption).element);
    return this.grids[0];
  }

  // An error of the server: said in the tab; the grid empty, its titles kept.
  showError(text) {
    this.error.textContent = text;
    this.error.hidden = false;
    this.failed = true;
    this.links = [];
    this.exports.replaceChildren();
    this.emptyRows();
  }

  emptyRows() {
    for (const g of this.grids) if (g.table) g.setTable({ ...g.table, rows: [] });
    this.hooks.counts(this);
  }

  filter() {
    for (const box of [this.filterFrom, this.filterTo]) box.classList.toggle('invalid', !isDateBoundValid(box.value));
    this.dates.hidden = !this.grids.some((g) => g.hasDateColumn());
    const criteria = { text: this.filterText.value, from: this.filterFrom.value, to: this.filterTo.value };
    for (const g of this.grids) g.setFilter(criteria);
  }

  // [shown, total] rows of the tab's main grid.
  counts() {
    const g = this.grids[0];
    return g && g.table ? [g.view.length, g.table.rows.length] : [0, 0];
  }

  isFiltered() {
    return this.filterText.value.trim() !== '' || this.filterFrom.value.trim() !== '' || this.filterTo.value.trim() !== '';
  }

  // Every table shown, for printing: its rows as the grid shows them and the
  // filter that chose them.
  printedTables() {
    const criteria = { text: this.filterText.value, from: this.filterFrom.value, to: this.filterTo.value };
    return this.grids
      .filter((g) => g.table)
      .map((g) => {
        const rows = g.shownRows();
        return {
          titles: g.titles(),
          types: g.table.types,
          rows,
          filter: filterLine(criteria, g.hasDateColumn(), rows.length, g.table.rows.length),
        };
      });
  }
}

// 最近資料 / 所有資料 of the purchase and order tabs.
class LatestOrAllPanel extends Panel {
  constructor(info, hooks) {
    super(info, hooks);
    const group = element('fieldset', 'radio-group');
    group.append(element('legend', 'visually-hidden', '範圍'));
    const name = `range-${++uniqueId}`;
    this.radios = ['最近資料', '所有資料'].map((text, i) => {
      const radio = element('input');
      radio.type = 'radio';
      radio.name = name;
      radio.value = i ? 'all' : 'latest';
      radio.checked = i === 0;
      group.append(labelled(text, radio, 'radio'));
      return radio;
    });
    this.optionsBox.prepend(group);
  }

  options() {
    return { all: this.radios[1].checked };
  }

  setOptions(o) {
    this.radios[o.all ? 1 : 0].checked = true;
  }
}

// 門市銷售: the stores' figures, the till lines, one store or all.
class StoreSalesPanel extends Panel {
  constructor(info, hooks) {
    super(info, hooks);
    this.warehouse = element('select');
    this.warehouse.append(new Option('所有門市', ''));
    this.optionsBox.prepend(labelled('分倉選擇', this.warehouse));
    this.figures = element('div', 'figures');
    this.content.append(this.figures);
    this.loaded = false;
  }

  // The stores' list, once (the window fills it before it first drops down).
  fillWarehouses(list) {
    if (this.loaded) return;
    this.loaded = true;
    const chosen = this.wanted ?? this.warehouse.value;
    while (this.warehouse.options.length > 1) this.warehouse.remove(1);
    for (const [id, name] of list.rows) this.warehouse.append(new Option(`${id} ${name}`, id));
    // A store an address names stays chosen even when the list lacks it.
    if (chosen && !list.rows.some(([id]) => id === chosen)) this.warehouse.append(new Option(chosen, chosen));
    this.warehouse.value = chosen;
  }

  options() {
    return { warehouse: this.warehouse.value || null };
  }

  setOptions(o) {
    this.wanted = o.warehouse ?? '';
    if (!this.loaded && this.wanted) this.warehouse.append(new Option(this.wanted, this.wanted));
    this.warehouse.value = this.wanted;
  }

  render(answers) {
    const tables = answers[0].tables;
    const figures = tables.find((t) => t.name === 'figures');
    const lines = tables.find((t) => t.name === 'lines') ?? tables[tables.length - 1];
    this.figures.replaceChildren();
    if (figures) {
      const table = element('table', 'figure-table');
      const head = element('tr');
      for (const t of figures.titles) head.append(Object.assign(element('th', '', t), { scope: 'col' }));
      const thead = element('thead');
      thead.append(head);
      const body = element('tbody');
      for (const row of figures.rows) {
        const tr = element('tr');
        row.forEach((cell, c) => tr.append(element(c === 0 ? 'th' : 'td', figures.types[c] === 'number' ? 'number' : '', cell)));
        body.append(tr);
      }
      table.append(thead, body);
      this.figures.append(table);
    }
    if (!this.grids.length) this.content.append(this.addGrid('今日銷售明細').element);
    this.grids[0].setTable(lines);
  }
}

// 匯整資料: the summary's grid and its stock over time.
class SummaryPanel extends Panel {
  constructor(info, hooks) {
    super(info, hooks);
    const host = element('div', 'chart stock-chart');
    host.hidden = true;
    const spans = element('div', 'chart-spans');
    spans.setAttribute('role', 'group');
    spans.setAttribute('aria-label', '圖表期間');
    for (const [months, text] of [
      [3, '3 個月'],
      [12, '1 年'],
      [0, '全部'],
    ]) {
      const b = element('button', '', text);
      b.type = 'button';
      b.dataset.months = String(months);
      spans.append(b);
    }
    const canvasBox = element('div', 'canvas-box');
    const canvas = element('canvas');
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', '庫存走勢圖');
    canvasBox.append(canvas);
    host.append(spans, canvasBox);
    this.chart = new StockChart(host);
    this.chartHost = host;
  }

  render(answers) {
    super.render(answers);
    this.content.append(this.chartHost);
    const a = answers[0];
    this.chart.show(a.tables[a.tables.length - 1], `${a.product.label} 庫存`).catch((e) => this.hooks.chartFailed?.(e));
  }

  emptyRows() {
    super.emptyRows();
    this.chart.clear();
  }

  wasShown() {
    this.chart.redraw();
  }
}

// 年度銷售: a year's months, and the days of a month chosen.
class YearlyPanel extends Panel {
  constructor(info, hooks) {
    super(info, hooks);
    this.year = element('input', 'year');
    this.year.inputMode = 'numeric';
    this.year.maxLength = 4;
    this.year.size = 4;
    this.year.value = String(new Date().getFullYear());
    this.month = element('select');
    this.month.append(new Option('（不看各日）', ''));
    for (let m = 1; m <= 12; ++m) this.month.append(new Option(`${m} 月`, String(m).padStart(2, '0')));
    this.optionsBox.prepend(labelled('年度', this.year), labelled('月份各日', this.month));
    this.year.addEventListener('keydown', (e) => {
      if (e.key === 'Enter') this.hooks.run(this);
    });
    this.monthsPart = this.part('各月銷售');
    this.daysPart = this.part('各日銷售');
  }

  part(label) {
    const box = element('div', 'year-part');
    box.hidden = true;
    const grid = this.addGrid(label);
    const host = element('div', 'chart');
    const canvasBox = element('div', 'canvas-box');
    const canvas = element('canvas');
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', `${label}圖`);
    canvasBox.append(canvas);
    host.append(canvasBox);
    box.append(element('h2', 'part-title', label), grid.element, host);
    this.content.append(box);
    return { box, grid, chart: new YearChart(host) };
  }

  options() {
    const year = this.year.value.trim();
    return { year, month: this.month.value ? `${year}/${this.month.value}` : null };
  }

  setOptions(o) {
    if (o.month) {
      this.year.value = o.month.slice(0, 4);
      const month = o.month.slice(5);
      // A month an address names stays asked for even when the list lacks it
      // (2008/13): the server says what is wrong with it.
      if (![...this.month.options].some((m) => m.value === month)) this.month.append(new Option(`${month} 月`, month));
      this.month.value = month;
    } else {
      if (o.year) this.year.value = o.year;
      this.month.value = '';
    }
  }

  paths(product, options = this.options()) {
    const out = [inquiryPath(this.name, product, { year: options.year })];
    if (options.month) out.push(inquiryPath(this.name, product, { month: options.month }));
    return out;
  }

  exportSets() {
    return this.answers.map((a, i) => ({
      name: this.name,
      product: a.product.key,
      options: this.apiOptions(a),
      title: i ? '各日' : '各月',
      grid: i ? this.daysPart.grid : this.monthsPart.grid,
    }));
  }

  render(answers) {
    const parts = [this.monthsPart, this.daysPart];
    parts.forEach((part, i) => {
      const a = answers[i];
      part.box.hidden = !a;
      if (!a) {
        part.grid.setTable(null);
        part.chart.clear();
        return;
      }
      const table = a.tables[a.tables.length - 1];
      part.grid.setTable(table);
      const title = `${a.product.label} ${a.optionsText || ''}`.trim();
      part.chart.show(table, title).catch((e) => this.hooks.chartFailed?.(e));
    });
  }

  emptyRows() {
    super.emptyRows();
    this.monthsPart.chart.clear();
    this.daysPart.chart.clear();
  }

  wasShown() {
    this.monthsPart.chart.redraw();
    this.daysPart.chart.redraw();
  }
}

export function makePanel(info, hooks) {
  if (info.name === 'purchases' || info.name === 'orders') return new LatestOrAllPanel(info, hooks);
  if (info.name === 'store-sales') return new StoreSalesPanel(info, hooks);
  if (info.name === 'summary') return new SummaryPanel(info, hooks);
  if (info.name === 'yearly') return new YearlyPanel(info, hooks);
  return new Panel(info, hooks);
}
