// Printing the page prints the tab's whole grid (every row the filter keeps,
// not only those in view), under the product and the time of the run.
export function fillPrintArea(area, panel) {
  clearPrintArea(area);
  const a = panel.answers[0];
  if (!a) return;
  const head = document.createElement('h1');
  head.textContent = `${panel.caption}　${a.product.label}`;
  const when = document.createElement('p');
  when.textContent = [a.optionsText, `查詢於 ${a.ranAt}`].filter(Boolean).join('　');
  area.append(head, when);
  for (const t of panel.printedTables()) {
    const table = document.createElement('table');
    const thead = document.createElement('thead');
    const tr = document.createElement('tr');
    for (const title of t.titles) {
      const th = document.createElement('th');
      th.textContent = title;
      tr.append(th);
    }
    thead.append(tr);
    const body = document.createElement('tbody');
    for (const row of t.rows) {
      const r = document.createElement('tr');
      row.forEach((cell, c) => {
        const td = document.createElement('td');
        if (t.types[c] === 'number') td.className = 'number';
        td.textContent = cell;
        r.append(td);
      });
      body.append(r);
    }
    table.append(thead, body);
    area.append(table);
  }
}

export function clearPrintArea(area) {
  area.replaceChildren();
}
