// A lost connection to the server: said once in a banner, then /api/me is
// asked every few seconds until the server answers again, and whatever was
// waiting for it runs again.
import { call, SignedOut, Unreachable } from './api.js';

const POLL_MS = 3000;

export class Connection {
  constructor(banner, { onBack, onSignedOut }) {
    this.banner = banner;
    this.onBack = onBack;
    this.onSignedOut = onSignedOut;
    this.timer = 0;
  }

  get lost() {
    return this.timer !== 0;
  }

  lose() {
    this.banner.textContent = new Unreachable().message;
    this.banner.hidden = false;
    if (!this.timer) this.timer = setTimeout(() => this.poll(), POLL_MS);
  }

  async poll() {
    try {
      const me = await call('/api/me');
      this.recover(me);
    } catch (e) {
      if (e instanceof SignedOut) {
        this.stop();
        this.onSignedOut(e);
      } else {
        this.timer = setTimeout(() => this.poll(), POLL_MS);
      }
    }
  }

  recover(me) {
    this.stop();
    this.onBack(me);
  }

  stop() {
    clearTimeout(this.timer);
    this.timer = 0;
    this.banner.hidden = true;
    this.banner.textContent = '';
  }
}
