// 掃描 on a phone: the back camera reads a barcode into the product box.
// Only where the browser can read barcodes itself; elsewhere no button.
export function canScan() {
  return 'BarcodeDetector' in window && !!navigator.mediaDevices?.getUserMedia;
}

export class Scanner {
  // dialog: a <dialog> with a <video>, a status line and a 取消 button.
  constructor(dialog, onCode) {
    this.dialog = dialog;
    this.video = dialog.querySelector('video');
    this.status = dialog.querySelector('.scan-status');
    this.onCode = onCode;
    dialog.querySelector('button').addEventListener('click', () => this.stop());
    dialog.addEventListener('cancel', () => this.stop());
  }

  async start() {
    this.dialog.showModal();
    this.status.textContent = '把條碼對準鏡頭';
    try {
      this.stream = await navigator.mediaDevices.getUserMedia({ video: { facingMode: 'environment' }, audio: false });
      this.video.srcObject = this.stream;
      await this.video.play();
      const detector = new window.BarcodeDetector();
      const look = async () => {
        if (!this.stream) return;
        try {
          const codes = await detector.detect(this.video);
          if (codes.length) {
            const code = codes[0].rawValue;
            this.stop();
            this.onCode(code);
            return;
          }
        } catch {
          // a frame not ready yet
        }
        this.timer = setTimeout(look, 200);
      };
      look();
    } catch (e) {
      this.status.textContent = `無法使用相機：${e.message || e.name}`;
    }
  }

  stop() {
    clearTimeout(this.timer);
    if (this.stream) for (const track of this.stream.getTracks()) track.stop();
    this.stream = null;
    this.video.srcObject = null;
    if (this.dialog.open) this.dialog.close();
  }
}
