// Which rows a grid's filter keeps, as the window's filter decides: the typed
// text anywhere in a row's cells (Latin case ignored, never across two
// cells), and the row's date within a typed range. The rows are folded into
// one lower-case string each once; a keystroke only scans those strings.

const CELL_SEPARATOR = '\u001f';
const DATE_SAMPLE = 50;

function validDay(year, month, day) {
  const d = new Date(Date.UTC(year, month - 1, day));
  return d.getUTCFullYear() === year && d.getUTCMonth() === month - 1 && d.getUTCDate() === day;
}

// A typed date as the tables write dates: "2008-3-5" → "2008/03/05",
// "2008/3" → "2008/03", "20260601", "2026.06" and the Republic-of-China
// "115/06/01" (three digits and a month) are understood; '' for no date.
export function dateBound(typed) {
  const text = String(typed ?? '');
  let m = /^\s*(\d{4})(\d{2})(\d{2})\s*$/.exec(text);
  if (!m) m = /^\s*(\d{3,4})(?:[/.-](\d{1,2})(?:[/.-](\d{1,2}))?)?\s*$/.exec(text);
  if (!m) return '';
  let year = Number(m[1]);
  const month = m[2] ? Number(m[2]) : 0;
  const day = m[3] ? Number(m[3]) : 0;
  if (m[1].length === 3) {
    if (!m[2]) return '';
    year += 1911;
  }
  if (m[2] && (month < 1 || month > 12)) return '';
  if (m[3] && !validDay(year, month, day)) return '';
  let out = String(year).padStart(4, '0');
  if (month) out += '/' + String(month).padStart(2, '0');
  if (day) out += '/' + String(day).padStart(2, '0');
  return out;
}

export const isDateBoundValid = (typed) => String(typed).trim() === '' || dateBound(typed) !== '';

const looksLikeDate = (text) => /^\d{4}\/\d{2}\/\d{2}(\s|$)/.test(text);

// The first column holding dates, one titled 日期 first; -1 when none does.
export function findDateColumn(titles, rows) {
  const holdsDates = (c) => {
    let seen = 0;
    for (let r = 0; r < rows.length && seen < DATE_SAMPLE; ++r) {
      const text = rows[r][c];
      if (!text) continue;
      if (!looksLikeDate(text)) return false;
      ++seen;
    }
    return seen > 0;
  };
  for (let c = 0; c < titles.length; ++c) if (titles[c].includes('日期') && holdsDates(c)) return c;
  for (let c = 0; c < titles.length; ++c) if (holdsDates(c)) return c;
  return -1;
}

export class RowMatcher {
  constructor(titles, rows) {
    this.rows = rows;
    this.dateColumn = findDateColumn(titles, rows);
    this.texts = null;
  }

  // Folding 100 000 rows takes a moment: done once, before the first filter.
  prepare() {
    if (this.texts) return;
    const texts = new Array(this.rows.length);
    for (let r = 0; r < this.rows.length; ++r) texts[r] = this.rows[r].join(CELL_SEPARATOR).toLowerCase();
    this.texts = texts;
  }

  // Whether any criterion is set.
  static isEmpty({ text = '', from = '', to = '' }) {
    return text.trim() === '' && dateBound(from) === '' && dateBound(to) === '';
  }

  // The row indexes of `order` that the criteria keep, in that order.
  keep(order, { text = '', from = '', to = '' }) {
    const needle = text.trim().toLowerCase();
    const low = this.dateColumn >= 0 ? dateBound(from) : '';
    const high = this.dateColumn >= 0 ? dateBound(to) : '';
    if (!needle && !low && !high) return order;
    if (needle) this.prepare();
    // One buffer for every keystroke: no new array of 100 000 rows to collect each time.
    if (!this.buffer || this.buffer.length < order.length) this.buffer = new Int32Array(this.rows.length);
    const out = this.buffer;
    let n = 0;
    const { texts, rows, dateColumn } = this;
    for (let i = 0; i < order.length; ++i) {
      const r = order[i];
      if (low || high) {
        const date = rows[r][dateColumn] || '';
        if (!date) continue;
        // A bound that is a year or a month compares with the same prefix.
        if (low && date.slice(0, low.length) < low) continue;
        if (high && date.slice(0, high.length) > high) continue;
      }
      if (needle && !texts[r].includes(needle)) continue;
      out[n++] = r;
    }
    return out.subarray(0, n);
  }
}

// The line a filtered grid's print and files carry, as the window's:
// "篩選：進貨 · 2008/01–2008/03 · 30 / 740 筆"; '' when nothing is filtered.
// Date bounds count only where the grid has dates.
export function filterLine({ text = '', from = '', to = '' }, hasDates, shown, total) {
  const low = hasDates ? dateBound(from) : '';
  const high = hasDates ? dateBound(to) : '';
  const needle = text.trim();
  if (!needle && !low && !high) return '';
  const parts = [];
  if (needle) parts.push(needle);
  if (low && high) parts.push(`${low}–${high}`);
  else if (low) parts.push(`${low} 起`);
  else if (high) parts.push(`至 ${high}`);
  parts.push(`${shown} / ${total} 筆`);
  return `篩選：${parts.join(' · ')}`;
}
