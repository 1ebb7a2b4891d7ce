// What the web tests and the benchmark share: a static server on the loopback
// address, Debian's Chromium started headless, the native batch command.
'use strict';

const http = require('http');
const fs = require('fs');
const path = require('path');
const os = require('os');
const { spawnSync } = require('child_process');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.ttf': 'font/ttf',
  '.woff2': 'font/woff2',
  '.txt': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
};

// What a static server sends compressed when the browser accepts it (the
// rest is compressed already).
const compressible = new Set(['.html', '.css', '.js', '.wasm', '.txt', '.webmanifest']);

// Serves `root` on 127.0.0.1 at a free port. With `gzip`, compressible files
// go out gzipped (compressed once, as a server of precompressed files would)
// and every response's bytes on the wire are counted, with how it was asked
// for: `traffic()` gives them, `resetTraffic()` starts again.
function serve(folder, { gzip = false } = {}) {
  const root = path.resolve(folder);
  const zlib = require('zlib');
  const packed = new Map();
  let log = [];
  // Every path asked, in order, for checks of what the page loads when.
  const requested = [];
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    requested.push(url.pathname);
    let file = path.normalize(path.join(root, decodeURIComponent(url.pathname)));
    if (file !== root && !file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    if (url.pathname.endsWith('/')) file = path.join(file, 'index.html');
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      const extension = path.extname(file);
      const headers = { 'Content-Type': types[extension] || 'application/octet-stream' };
      let body = data;
      if (gzip && compressible.has(extension) && /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
        if (!packed.has(file)) packed.set(file, zlib.gzipSync(data, { level: 9 }));
        body = packed.get(file);
        headers['Content-Encoding'] = 'gzip';
        headers.Vary = 'Accept-Encoding';
      }
      const socket = request.socket;
      const before = socket.bytesWritten;
      response.on('finish', () => {
        log.push({
          path: url.pathname,
          bytes: socket.bytesWritten - before,
          // The service worker's own script and what it fetches to keep.
          offlineCopy: request.headers['service-worker'] === 'script' ||
            /service-worker\.js$/.test(request.headers.referer || ''),
        });
      });
      response.writeHead(200, headers);
      response.end(body);
    });
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => server.close(),
        traffic: () => log.slice(),
        resetTraffic: () => { log = []; },
        requested,
      });
    });
  });
}

const chromiumPath = process.env.MENUTRAVE_CHROMIUM || '/usr/bin/chromium';

// The browser, or a reason why it cannot start.
async function launchChromium() {
  if (!fs.existsSync(chromiumPath)) return { reason: `no browser at ${chromiumPath}` };
  let puppeteer;
  try {
    puppeteer = require('puppeteer-core');
  } catch (error) {
    return { reason: `puppeteer-core not installed (${error.message})` };
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'menutrave-chromium-'));
  const args = [
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-gpu', `--user-data-dir=${profile}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  try {
    const browser = await puppeteer.launch({ executablePath: chromiumPath, headless: true, args, timeout: 60000 });
    const close = browser.close.bind(browser);
    browser.close = async () => {
      await close();
      fs.rmSync(profile, { recursive: true, force: true });
    };
    return { browser };
  } catch (error) {
    fs.rmSync(profile, { recursive: true, force: true });
    return { reason: `Chromium did not start: ${error.message.split('\n')[0]}` };
  }
}

// The captions the batch command prints before each result label's text.
const captions = {
  ntxt: 'intervalli usati',
  pntxt: 'primo nullo',
  untxt: 'ultimo nullo',
  Mcamptxt: 'Momento in campata',
  xmaxtxt: 'Posizione da inizio trave',
};

// Runs menutrave-calc; its labels (in the order it prints them), or its
// message when it fails.
function runNative(calc, args) {
  const run = spawnSync(calc, args, { encoding: 'buffer', env: { ...process.env, LC_ALL: 'C' } });
  const stdout = run.stdout.toString('utf8');
  const stderr = run.stderr.toString('utf8');
  if (run.status === 0) {
    const labels = {};
    for (const line of stdout.split('\n')) {
      const name = Object.keys(captions).find((n) => line.startsWith(`${captions[n]}: `));
      if (name !== undefined && !(name in labels)) labels[name] = line.slice(captions[name].length + 2);
    }
    return { ok: true, labels };
  }
  if (run.status === 1) return { ok: false, message: stderr.replace(/\n$/, '') };
  throw new Error(`menutrave-calc ${args.join(' ')} exited with ${run.status}: ${stderr}`);
}

// An 8-bit PNG's pixels as RGBA, row by row: the batch command's greyscale
// files and the browser's screenshots.
function decodePng(bytes) {
  const zlib = require('zlib');
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) throw new Error('not a plain 8-bit PNG');
    } else if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let row = 0; row < height; row += 1) {
    const filter = raw[row * (stride + 1)];
    const line = raw.subarray(row * (stride + 1) + 1, (row + 1) * (stride + 1));
    const out = row * stride;
    for (let k = 0; k < stride; k += 1) {
      const left = k >= channels ? rows[out + k - channels] : 0;
      const up = row > 0 ? rows[out - stride + k] : 0;
      const corner = row > 0 && k >= channels ? rows[out - stride + k - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - corner);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      rows[out + k] = (line[k] + predicted) & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let p = 0; p < width * height; p += 1) {
    const c = rows.subarray(p * channels, (p + 1) * channels);
    const grey = channels <= 2;
    rgba[4 * p] = c[0];
    rgba[4 * p + 1] = grey ? c[0] : c[1];
    rgba[4 * p + 2] = grey ? c[0] : c[2];
    rgba[4 * p + 3] = channels === 2 ? c[1] : channels === 4 ? c[3] : 255;
  }
  return { width, height, rgba };
}

// The grey levels of the batch command's PNG.
function pngGreys(file) {
  const { width, height, rgba } = decodePng(fs.readFileSync(file));
  const greys = Buffer.alloc(width * height);
  for (let p = 0; p < greys.length; p += 1) greys[p] = rgba[4 * p];
  return { width, height, greys };
}

// A save picker that keeps what the page writes, part by part. Like the
// browser's, it opens only during the user's gesture; stricter than the
// browser, whose gesture lasts a few seconds, only while the click is being
// handled: a picker asked for after anything awaited fails at once, as it
// does in the browser after a long calculation.
function fakeFilePickers() {
  window.savedFiles = [];
  let handlingClick = 0;
  window.addEventListener('click', () => { handlingClick += 1; }, true);
  window.addEventListener('click', () => { handlingClick -= 1; });
  window.showSaveFilePicker = async (options) => {
    if (!navigator.userActivation.isActive || handlingClick === 0) {
      throw new DOMException('Must be handling a user gesture to show a file picker.', 'SecurityError');
    }
    window.lastPickerOptions = options;
    if (window.cancelNextPicker) {
      window.cancelNextPicker = false;
      throw new DOMException('cancelled', 'AbortError');
    }
    const file = { name: window.nextPickedName || 'grafico momento.dxf', parts: [], closed: false, aborted: false };
    return {
      name: file.name,
      async createWritable() {
        window.savedFiles.push(file);
        return {
          async write(part) { file.parts.push(new Uint8Array(part)); },
          async close() {
            const size = file.parts.reduce((sum, p) => sum + p.length, 0);
            const whole = new Uint8Array(size);
            let at = 0;
            for (const p of file.parts) {
              whole.set(p, at);
              at += p.length;
            }
            const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', whole));
            file.size = size;
            file.sha256 = Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
            file.head = new TextDecoder('latin1').decode(whole.subarray(0, 200));
            file.whole = whole;
            file.closed = true;
          },
          async abort() { file.aborted = true; },
        };
      },
    };
  };
  // An open picker that hands the page window.nextOpened ({ name, bytes }),
  // or a File made in the page (window.nextOpened.file).
  window.showOpenFilePicker = async () => {
    if (!navigator.userActivation.isActive || handlingClick === 0) {
      throw new DOMException('Must be handling a user gesture to show a file picker.', 'SecurityError');
    }
    if (window.nextOpened.file) {
      const { file } = window.nextOpened;
      return [{ name: file.name, getFile: async () => file }];
    }
    const { name, bytes } = window.nextOpened;
    return [{ name, getFile: async () => new File([new Uint8Array(bytes)], name) }];
  };
}

// Runs `action`, which makes the page save through the fake picker as `name`,
// and gives what the picker received: its name and suggested name, the
// number of parts, the size, SHA-256 and first 200 bytes, with `whole` the
// bytes themselves (a Buffer).
async function pickedSave(page, action, name, { whole = false } = {}) {
  const count = await page.evaluate((n) => { window.nextPickedName = n; return window.savedFiles.length; }, name);
  await action();
  await page.waitForFunction((c) => window.savedFiles.length > c && window.savedFiles[c].closed, { timeout: 120000 }, count);
  const saved = await page.evaluate((c, withBytes) => {
    const file = window.savedFiles[c];
    return { name: file.name, suggested: window.lastPickerOptions && window.lastPickerOptions.suggestedName,
      parts: file.parts.length, size: file.size, sha256: file.sha256, head: file.head,
      bytes: withBytes ? Array.from(file.whole) : null };
  }, count, whole);
  if (whole) saved.bytes = Buffer.from(saved.bytes);
  return saved;
}

// A text the page shows as the batch command prints it: the page writes the
// minus sign U+2212, the batch command a hyphen for programs that read it.
const asPrinted = (text) => text.replace(/\u2212/g, '-');

module.exports = { serve, launchChromium, runNative, decodePng, pngGreys, fakeFilePickers, pickedSave, asPrinted };
