// The sign-in form: name and password; the server's refusals said in its words.
import { call, ServerError, Unreachable } from './api.js';

// notice: why the last session ended, said above the form until the next try.
export function showSignIn(page, onSignedIn, notice = '') {
  const form = page.querySelector('form');
  const name = form.querySelector('#signin-name');
  const password = form.querySelector('#signin-password');
  const error = form.querySelector('.error');
  const button = form.querySelector('button[type=submit]');
  page.hidden = false;
  error.textContent = notice;
  password.value = '';
  (name.value ? password : name).focus();
  form.onsubmit = async (event) => {
    event.preventDefault();
    error.textContent = '';
    button.disabled = true;
    try {
      const who = await call('/api/signin', { method: 'POST', body: { name: name.value, password: password.value } });
      page.hidden = true;
      password.value = '';
      onSignedIn(who);
    } catch (e) {
      // A lockout's message says the wait itself ("請 45 秒後再試").
      if (e instanceof ServerError || e instanceof Unreachable) {
        error.textContent = e.message;
      } else {
        error.textContent = String(e.message || e);
      }
      password.select();
      password.focus();
    } finally {
      button.disabled = false;
    }
  };
}
