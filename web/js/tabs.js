// The ten tabs as a tab list: a click or Enter chooses, the arrow keys,
// Home and End move between tabs (and choose), as a desktop tab control does.
export class Tabs {
  // items: [{name, caption}]; onChoose(name) when the user picks a tab.
  constructor(listElement, items, onChoose) {
    this.list = listElement;
    this.onChoose = onChoose;
    this.list.setAttribute('role', 'tablist');
    this.list.setAttribute('aria-label', '查詢項目');
    this.buttons = items.map((item) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.id = `tab-${item.name}`;
      b.className = 'tab';
      b.setAttribute('role', 'tab');
      b.setAttribute('aria-controls', `panel-${item.name}`);
      b.dataset.inquiry = item.name;
      b.textContent = item.caption;
      b.addEventListener('click', () => this.onChoose(item.name));
      b.addEventListener('keydown', (e) => this.key(e));
      return b;
    });
    this.list.replaceChildren(...this.buttons);
  }

  key(event) {
    const i = this.buttons.indexOf(event.currentTarget);
    let to = -1;
    if (event.key === 'ArrowRight' || event.key === 'ArrowDown') to = (i + 1) % this.buttons.length;
    else if (event.key === 'ArrowLeft' || event.key === 'ArrowUp') to = (i - 1 + this.buttons.length) % this.buttons.length;
    else if (event.key === 'Home') to = 0;
    else if (event.key === 'End') to = this.buttons.length - 1;
    if (to < 0) return;
    event.preventDefault();
    this.buttons[to].focus();
    this.onChoose(this.buttons[to].dataset.inquiry);
  }

  select(name) {
    for (const b of this.buttons) {
      const on = b.dataset.inquiry === name;
      b.setAttribute('aria-selected', on ? 'true' : 'false');
      b.tabIndex = on ? 0 : -1;
      if (on) b.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    }
  }
}
