// The two charts, drawn by Chart.js from Debian (loaded when first needed):
// the stock after each row of the summary over its dates, as steps, with the
// desktop chart's spans (3 個月, 1 年, 全部); and the yearly sales as bars, by
// month or by day.

const DAY_MS = 24 * 60 * 60 * 1000;
// One colour a series, each told from the others also in grey print.
const COLOURS = ['#1f5fa8', '#b3541e', '#2e7d32', '#7b3fa0', '#c49a00'];
let loading = null;

function loadChartJs() {
  if (window.Chart) return Promise.resolve(window.Chart);
  if (!loading) {
    loading = new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = '/vendor/chart.js/chart.min.js';
      script.onload = () => {
        const Chart = window.Chart;
        Chart.defaults.font.family = getComputedStyle(document.documentElement).fontFamily;
        Chart.defaults.font.size = 13;
        Chart.defaults.color = '#1a1a1a';
        resolve(Chart);
      };
      script.onerror = () => {
        loading = null;
        reject(new Error('無法載入圖表元件'));
      };
      document.head.append(script);
    });
  }
  return loading;
}

const dateMs = (text) => {
  const m = /^(\d{4})\/(\d{2})\/(\d{2})/.exec(text || '');
  return m ? Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])) : NaN;
};

// A day of the month's grid that the calendar has (the grid keeps 31 rows a month).
const isRealDay = (text) => {
  const m = /^(\d{4})\/(\d{2})\/(\d{2})$/.exec(text || '');
  if (!m) return true;
  const d = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])));
  return d.getUTCMonth() === Number(m[2]) - 1;
};

const dateText = (ms) => {
  const d = new Date(ms);
  const two = (n) => String(n).padStart(2, '0');
  return `${d.getUTCFullYear()}/${two(d.getUTCMonth() + 1)}/${two(d.getUTCDate())}`;
};

// Points of the stock line from the summary table: rows without a date or a
// number left out; the opening balance drawn at the first movement (its own
// date lies long before and would squeeze every movement to the right).
export function stockPoints(table) {
  const col = (title, usual) => {
    const i = table.titles.indexOf(title);
    return i >= 0 ? i : usual;
  };
  const kind = col('單別', 0);
  const date = col('日期', 1);
  const stock = col('期末庫存', 6);
  const points = [];
  for (const row of table.rows) {
    const x = dateMs(row[date]);
    const y = Number(row[stock]);
    if (Number.isNaN(x) || row[stock] === '' || Number.isNaN(y)) continue;
    points.push({ x, y, opening: (row[kind] || '').trim() === '期初' });
  }
  const firstMove = points.find((p) => !p.opening);
  if (firstMove) for (const p of points) if (p.opening) p.x = firstMove.x;
  return points.map(({ x, y }) => ({ x, y }));
}

function baseOptions() {
  return {
    responsive: true,
    maintainAspectRatio: false,
    animation: false,
    plugins: { legend: { labels: { boxWidth: 14 } } },
  };
}

export class StockChart {
  constructor(host) {
    this.host = host;
    this.canvas = host.querySelector('canvas');
    this.spans = [...host.querySelectorAll('[data-months]')];
    for (const b of this.spans) b.addEventListener('click', () => this.showMonths(Number(b.dataset.months)));
    this.chart = null;
    this.points = [];
  }

  async show(table, title) {
    this.points = stockPoints(table);
    this.host.hidden = this.points.length === 0;
    if (!this.points.length) return;
    const Chart = await loadChartJs();
    if (this.chart) this.chart.destroy();
    this.chart = new Chart(this.canvas, {
      type: 'line',
      data: {
        datasets: [{ label: '期末庫存', data: this.points, stepped: 'before', borderColor: COLOURS[0], pointRadius: 0, borderWidth: 2 }],
      },
      options: {
        ...baseOptions(),
        parsing: false,
        plugins: { ...baseOptions().plugins, title: { display: true, text: title } },
        scales: {
          // A date is about 80 px wide: a phone gets fewer of them.
          x: {
            type: 'linear',
            ticks: { callback: (v) => dateText(v), maxRotation: 0, maxTicksLimit: Math.max(3, Math.floor(this.host.clientWidth / 110)) },
          },
          y: { title: { display: true, text: '庫存' } },
        },
      },
    });
    this.showMonths(this.months ?? 0);
  }

  // The last months up to the last movement; 0: every date.
  showMonths(months) {
    this.months = months;
    for (const b of this.spans) b.setAttribute('aria-pressed', Number(b.dataset.months) === months ? 'true' : 'false');
    if (!this.chart || !this.points.length) return;
    const last = this.points[this.points.length - 1].x;
    const first = this.points[0].x;
    const x = this.chart.options.scales.x;
    x.min = months > 0 ? Math.max(first, last - months * 30.44 * DAY_MS) : first;
    x.max = last === x.min ? last + DAY_MS : last;
    this.chart.update();
  }

  clear() {
    if (this.chart) this.chart.destroy();
    this.chart = null;
    this.host.hidden = true;
  }

  redraw() {
    redraw(this.chart);
  }
}

// A chart drawn again at its canvas's size once its tab shows: a canvas
// sized while hidden (WebKit) stays blank until then.
function redraw(chart) {
  if (!chart) return;
  requestAnimationFrame(() => {
    chart.resize();
    chart.update('none');
  });
}

// The yearly table as the chart draws it: a bar a quantity, a group a month
// or a day the calendar has; a price (the days' 門市售價) a line on an axis
// of its own, so that quantities of a few keep their height beside it.
export function yearSeries(table) {
  const rows = table.rows.filter((r) => isRealDay(r[0]));
  const datasets = table.titles.slice(1).map((name, i) => {
    const price = name.includes('價');
    const colour = COLOURS[i % COLOURS.length];
    // A day without a till sale has no price (the grid says 0): a gap in the line, not a fall to nought.
    const data = rows.map((r) => {
      const v = Number(String(r[i + 1]).replace(/,/g, '')) || 0;
      return price && v === 0 ? null : v;
    });
    return price
      ? { type: 'line', label: name, data, yAxisID: 'price', borderColor: colour, backgroundColor: colour, spanGaps: true }
      : { type: 'bar', label: name, data, yAxisID: 'y', backgroundColor: colour };
  });
  return { labels: rows.map((r) => r[0]), datasets };
}

export class YearChart {
  constructor(host) {
    this.host = host;
    this.canvas = host.querySelector('canvas');
    this.chart = null;
  }

  async show(table, title) {
    const { labels, datasets } = yearSeries(table);
    this.host.hidden = labels.length === 0;
    if (!labels.length) return;
    const Chart = await loadChartJs();
    if (this.chart) this.chart.destroy();
    const scales = { y: { beginAtZero: true, title: { display: true, text: '數量' } } };
    if (datasets.some((d) => d.yAxisID === 'price')) {
      scales.price = { position: 'right', beginAtZero: true, grid: { drawOnChartArea: false }, title: { display: true, text: '售價' } };
    }
    this.chart = new Chart(this.canvas, {
      type: 'bar',
      data: { labels, datasets },
      options: { ...baseOptions(), scales, plugins: { ...baseOptions().plugins, title: { display: true, text: title } } },
    });
  }

  clear() {
    if (this.chart) this.chart.destroy();
    this.chart = null;
    this.host.hidden = true;
  }

  redraw() {
    redraw(this.chart);
  }
}
