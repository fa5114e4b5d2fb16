// The server's JSON API as the page uses it: every failure becomes one of
// three errors the page tells apart — signed out, server unreachable, or the
// server's own Chinese sentence.

// reason: why the session ended, as the server's 401 says it (expired,
// signedOut, replaced, accountChanged, restarted; none: never signed in).
export class SignedOut extends Error {
  constructor(message, reason) {
    super(message);
    this.reason = reason || 'none';
  }
}

// No answer from the server itself: the network, a stopped server, or a proxy
// in front of it answering for it.
export class Unreachable extends Error {
  constructor() {
    super('無法連線到查詢伺服器，恢復後會自動重試');
  }
}

export class ServerError extends Error {
  constructor(status, message, retryAfter, choices) {
    super(message);
    this.status = status;
    this.retryAfter = retryAfter;
    this.choices = choices; // a key of several products: {titles, rows} to choose from
  }
}

// The server's JSON error: its sentence, why a session ended, and the
// products to choose from when the key names several.
async function errorOf(response) {
  try {
    const body = await response.json();
    if (body && typeof body.error === 'string') return { text: body.error, reason: body.reason, choices: body.choices };
  } catch {
    // not the server's JSON: a proxy's page
  }
  return { text: null };
}

// GET or POST; the parsed JSON of a 2xx answer.
export async function call(path, { method = 'GET', body, signal } = {}) {
  let response;
  try {
    response = await fetch(path, {
      method,
      signal,
      credentials: 'same-origin',
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
  } catch (e) {
    if (e.name === 'AbortError') throw e;
    throw new Unreachable();
  }
  if (response.ok) return response.json();
  const { text, reason, choices } = await errorOf(response);
  if (response.status === 401 && path !== '/api/signin') throw new SignedOut(text || '請先登入', reason);
  // A gateway error without the server's JSON is a proxy saying the server is gone.
  if (text === null && [502, 503, 504].includes(response.status)) throw new Unreachable();
  const retry = Number(response.headers.get('Retry-After')) || 0;
  throw new ServerError(response.status, text || `查詢伺服器回答 ${response.status}`, retry, choices);
}

// The query string of an inquiry: product first, then its options.
export function inquiryQuery(product, options = {}) {
  const q = new URLSearchParams({ product });
  for (const [name, value] of Object.entries(options)) {
    if (value === undefined || value === null || value === '' || value === false) continue;
    q.set(name, value === true ? '1' : String(value));
  }
  return q.toString();
}

export const inquiryPath = (name, product, options) => `/api/inquiry/${name}?${inquiryQuery(product, options)}`;
// view: the grid's filter and sort ({filter, from, to, sort, desc}), so the
// file holds the rows shown in the order shown.
export const exportPath = (name, kind, product, options, view = {}) =>
  `/api/export/${name}.${kind}?${inquiryQuery(product, { ...options, ...view })}`;
