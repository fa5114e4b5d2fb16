// A running query: after half a second a line says so, with 取消, which
// aborts the request; the server then cancels its statement.
const SHOW_AFTER_MS = 500;

export class Busy {
  constructor(line) {
    this.line = line;
    this.text = line.querySelector('.busy-text');
    this.cancelButton = line.querySelector('button');
    this.cancelButton.addEventListener('click', () => this.cancel());
    this.controller = null;
    this.timer = 0;
    this.tick = 0;
  }

  // A new controller for a run, aborting the one before (one query at a time).
  start(what) {
    this.cancel(false);
    const controller = new AbortController();
    this.controller = controller;
    const began = performance.now();
    this.timer = setTimeout(() => {
      this.line.hidden = false;
      const say = () => {
        const s = Math.floor((performance.now() - began) / 1000);
        this.text.textContent = `${what}查詢中…${s > 0 ? `（${s} 秒）` : ''}`;
      };
      say();
      this.tick = setInterval(say, 1000);
    }, SHOW_AFTER_MS);
    return controller;
  }

  // The run of this controller is over, however it ended.
  done(controller) {
    if (controller !== this.controller) return;
    this.controller = null;
    this.hide();
  }

  hide() {
    clearTimeout(this.timer);
    clearInterval(this.tick);
    this.timer = 0;
    this.line.hidden = true;
  }

  cancel(byUser = true) {
    if (!this.controller) return;
    this.controller.byUser = byUser;
    this.controller.abort();
    this.controller = null;
    this.hide();
  }
}
