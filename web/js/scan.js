// 掃描: the back camera reads a barcode into the product box. The browser's
// own BarcodeDetector where it has one (Chrome, Edge, Samsung Internet on
// Android); elsewhere (Safari, Firefox, iPhones) the same interface from the
// vendored ZXing-C++ WebAssembly build, loaded only when first needed. Where
// the camera cannot be had, the dialog says why in a sentence.
const FORMATS = ['ean_13', 'ean_8', 'upc_a', 'upc_e', 'code_128', 'code_39', 'qr_code'];
const DECODER = '/vendor/barcode-detector/';

// The button is always offered: where scanning cannot work, pressing it says why.
export function canScan() {
  return true;
}

// Why this page cannot use a camera at all; null when it may try.
export function cameraProblem() {
  if (!window.isSecureContext) return '這個網頁不是以安全連線（HTTPS）開啟，瀏覽器不讓它使用相機。請改用 https:// 的網址。';
  if (!navigator.mediaDevices?.getUserMedia) return '這個瀏覽器不提供相機給網頁使用，請改用手機的 Chrome 或 Safari。';
  return null;
}

function cameraFailure(e) {
  switch (e.name) {
    case 'NotAllowedError':
    case 'SecurityError':
      return '沒有使用相機的權限：請在瀏覽器的網站設定中允許這個網站使用相機，再按一次掃描。';
    case 'NotFoundError':
    case 'OverconstrainedError':
      return '這台裝置沒有可用的相機。';
    case 'NotReadableError':
    case 'AbortError':
      return '相機正由其他程式使用中：請關閉那個程式後再試。';
    default:
      return `無法使用相機：${e.message || e.name}`;
  }
}

let wasmDetector = null;

async function nativeDetector() {
  if (!('BarcodeDetector' in window)) return null;
  try {
    const supported = await window.BarcodeDetector.getSupportedFormats();
    const formats = FORMATS.filter((f) => supported.includes(f));
    return formats.length ? new window.BarcodeDetector({ formats }) : null;
  } catch {
    return null;
  }
}

// The WebAssembly decoder, from this server only.
async function vendoredDetector() {
  if (!wasmDetector) {
    const module = await import(`${DECODER}barcode-detector.js`);
    module.setZXingModuleOverrides({
      locateFile: (path, prefix) => (path.endsWith('.wasm') ? `${DECODER}zxing_reader.wasm` : prefix + path),
    });
    wasmDetector = new module.BarcodeDetector({ formats: FORMATS });
  }
  return wasmDetector;
}

// A short beep and a buzz: the clerk knows it read without looking.
function signalRead() {
  try {
    navigator.vibrate?.(120);
    const audio = new AudioContext();
    const tone = audio.createOscillator();
    const gain = audio.createGain();
    tone.frequency.value = 1800;
    gain.gain.value = 0.15;
    tone.connect(gain).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.12);
    tone.onended = () => audio.close();
  } catch {
    // no sound on this browser: the dialog closing says it
  }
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

  say(text, problem = false) {
    this.status.textContent = text;
    this.dialog.classList.toggle('scan-problem', problem);
    this.video.hidden = problem;
  }

  async start() {
    this.dialog.showModal();
    const problem = cameraProblem();
    if (problem) return this.say(problem, true);
    this.say('正在開啟相機…');
    const session = {};
    this.session = session;
    try {
      this.stream = await navigator.mediaDevices.getUserMedia({
        video: { facingMode: { ideal: 'environment' }, width: { ideal: 1280 }, height: { ideal: 720 } },
        audio: false,
      });
    } catch (e) {
      return this.say(cameraFailure(e), true);
    }
    if (this.session !== session) return this.stop(); // cancelled while the camera opened
    this.video.srcObject = this.stream;
    try {
      await this.video.play();
      const native = await nativeDetector();
      this.dialog.dataset.decoder = native ? 'native' : 'wasm';
      if (!native) this.say('正在載入條碼辨識…');
      this.detector = native || (await vendoredDetector());
    } catch (e) {
      this.stop(false);
      return this.say(`無法辨識條碼：${e.message || e.name}`, true);
    }
    if (this.session !== session) return undefined;
    this.say('把條碼對準鏡頭');
    performance.mark('orlimar:scan-ready');
    this.look(session);
    return undefined;
  }

  // Reads frame after frame until a code is found or the dialog closes.
  async look(session) {
    if (this.session !== session) return;
    try {
      const codes = this.video.readyState >= 2 ? await this.detector.detect(this.video) : [];
      if (this.session !== session) return;
      if (codes.length) {
        performance.mark('orlimar:read');
        signalRead();
        const code = codes[0].rawValue;
        this.stop();
        this.onCode(code);
        return;
      }
    } catch {
      // a frame not ready yet
    }
    this.timer = setTimeout(() => this.look(session), 80);
  }

  stop(close = true) {
    this.session = null;
    clearTimeout(this.timer);
    if (this.stream) for (const track of this.stream.getTracks()) track.stop();
    this.stream = null;
    this.video.srcObject = null;
    if (close && this.dialog.open) this.dialog.close();
  }
}
