// A grid's order by one column, in memory: numbers compare as numbers, dates
// and times as the tables write them ("YYYY/MM/DD", which sorts as text),
// text by its characters. Empty cells come first going up. Equal keys keep
// the order the server gave (the sort is stable).

function numberKeys(rows, column) {
  const keys = new Float64Array(rows.length);
  for (let r = 0; r < rows.length; ++r) {
    const text = rows[r][column];
    const value = text === '' || text === undefined ? NaN : Number(String(text).replace(/,/g, ''));
    keys[r] = value;
  }
  return keys;
}

// The row indexes 0..n-1 in the column's order, ascending or descending.
export function sortedOrder(rows, column, type, descending) {
  const order = Array.from(rows.keys());
  const sign = descending ? -1 : 1;
  if (type === 'number') {
    const keys = numberKeys(rows, column);
    order.sort((a, b) => {
      const x = keys[a];
      const y = keys[b];
      const xe = Number.isNaN(x);
      const ye = Number.isNaN(y);
      if (xe || ye) return xe === ye ? a - b : (xe ? -1 : 1) * sign;
      return x === y ? a - b : (x < y ? -1 : 1) * sign;
    });
  } else {
    order.sort((a, b) => {
      const x = rows[a][column] ?? '';
      const y = rows[b][column] ?? '';
      return x === y ? a - b : (x < y ? -1 : 1) * sign;
    });
  }
  return order;
}
