// The page's address: /p/PRODUCT/INQUIRY?options, so a place can be kept,
// shared, reloaded, and walked with back and forward.

const OPTION_NAMES = ['warehouse', 'all', 'year', 'month'];

// {product, inquiry, options} of an address; product '' and inquiry null at '/'.
// Each part keeps its place: in "/p//receiving" the product is empty, and
// "receiving" is the tab, never a product.
export function readAddress(location) {
  const parts = location.pathname.split('/').slice(1);
  const place = { product: '', inquiry: null, options: {} };
  if (parts[0] === 'p') {
    try {
      place.product = parts[1] !== undefined ? decodeURIComponent(parts[1]) : '';
      place.inquiry = parts[2] ? decodeURIComponent(parts[2]) : null;
    } catch {
      // a hand-made address with a broken escape: start empty
    }
  }
  const query = new URLSearchParams(location.search);
  for (const name of OPTION_NAMES) if (query.has(name)) place.options[name] = query.get(name);
  if (place.options.all !== undefined) place.options.all = place.options.all === '1';
  return place;
}

// No product, no place to keep: the bare address.
export function addressOf({ product, inquiry, options = {} }) {
  if (!product) return '/';
  let path = `/p/${encodeURIComponent(product)}`;
  if (inquiry) path += `/${encodeURIComponent(inquiry)}`;
  const query = new URLSearchParams();
  for (const name of OPTION_NAMES) {
    const value = options[name];
    if (value === undefined || value === null || value === '' || value === false) continue;
    query.set(name, value === true ? '1' : String(value));
  }
  const text = query.toString();
  return text ? `${path}?${text}` : path;
}

// A new entry in the history unless the address is already this one.
export function go(place, replace = false) {
  const address = addressOf(place);
  if (address === location.pathname + location.search) return;
  if (replace) history.replaceState(null, '', address);
  else history.pushState(null, '', address);
}
