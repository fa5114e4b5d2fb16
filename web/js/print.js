// Printing the page prints the tab's whole grid (every row the filter keeps,
// not only those in view, in the order shown). The tab, product, run time and
// filter head every page: they sit in the table's head, which a browser
// repeats on each page. A grid too wide for a portrait page prints landscape.

// An A4 page less 12 mm margins, in CSS pixels, and how wide the print's
// 10 pt text runs: a Chinese character about a square, a Latin one half.
const PORTRAIT_WIDTH = ((210 - 24) / 25.4) * 96;
const EM = (10 / 72) * 96;
const CELL_PADDING = 8;
const SAMPLE_ROWS = 200;

function textWidth(text) {
  let w = 0;
  for (const ch of String(text)) w += ch.codePointAt(0) > 0x2e80 ? EM : EM * 0.55;
  return w;
}

// Whether the columns, each as wide as its widest cell (up to a cap where
// a cell would rather wrap), need more than a portrait page.
export function needsLandscape(titles, rows) {
  const cap = 18 * EM;
  let total = 0;
  titles.forEach((title, c) => {
    let widest = textWidth(title);
    for (const row of rows.slice(0, SAMPLE_ROWS)) widest = Math.max(widest, textWidth(row[c] ?? ''));
    total += Math.min(cap, widest) + CELL_PADDING;
  });
  return total > PORTRAIT_WIDTH;
}

function cell(tag, text, className) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  e.textContent = text;
  return e;
}

export function fillPrintArea(area, panel) {
  clearPrintArea(area);
  const a = panel.answers[0];
  if (!a) return;
  const tables = panel.printedTables();
  const heading = `${panel.caption}　${a.product.label}`;
  const when = [a.optionsText, `查詢於 ${a.ranAt}`].filter(Boolean).join('　');
  area.classList.toggle('landscape', tables.some((t) => needsLandscape(t.titles, t.rows)));
  for (const t of tables) {
    const table = document.createElement('table');
    const thead = document.createElement('thead');
    const head = document.createElement('tr');
    head.className = 'print-heading';
    const th = document.createElement('th');
    th.colSpan = t.titles.length;
    th.append(cell('div', heading, 'print-caption'), cell('div', when));
    if (t.filter) th.append(cell('div', t.filter, 'print-filter'));
    head.append(th);
    const titles = document.createElement('tr');
    for (const title of t.titles) titles.append(cell('th', title));
    thead.append(head, titles);
    const body = document.createElement('tbody');
    for (const row of t.rows) {
      const r = document.createElement('tr');
      row.forEach((text, c) => r.append(cell('td', text, t.types[c] === 'number' ? 'number' : '')));
      body.append(r);
    }
    table.append(thead, body);
    area.append(table);
  }
}

export function clearPrintArea(area) {
  area.replaceChildren();
  area.classList.remove('landscape');
}
