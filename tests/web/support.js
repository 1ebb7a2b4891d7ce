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
  '.txt': 'text/plain; charset=utf-8',
};

// Serves `root` on 127.0.0.1 at a free port.
function serve(root) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    let file = path.normalize(path.join(root, decodeURIComponent(url.pathname)));
    if (!file.startsWith(path.resolve(root))) {
      response.writeHead(403).end();
      return;
    }
    if (url.pathname.endsWith('/')) file = path.join(file, 'index.html');
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      response.end(data);
    });
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() });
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

// Runs menutrave-calc; its labels, or its message when it fails.
function runNative(calc, args) {
  const run = spawnSync(calc, args, { encoding: 'buffer', env: { ...process.env, LC_ALL: 'C' } });
  const stdout = run.stdout.toString('utf8');
  const stderr = run.stderr.toString('utf8');
  if (run.status === 0) {
    const value = (caption) => {
      const line = stdout.split('\n').find((l) => l.startsWith(`${caption}: `));
      return line === undefined ? undefined : line.slice(caption.length + 2);
    };
    return {
      ok: true,
      labels: {
        ntxt: value('intervalli usati'),
        pntxt: value('primo nullo'),
        untxt: value('ultimo nullo'),
        Mcamptxt: value('Momento in campata'),
        xmaxtxt: value('Posizione da inizio trave'),
      },
    };
  }
  if (run.status === 1) return { ok: false, message: stderr.replace(/\n$/, '') };
  throw new Error(`menutrave-calc ${args.join(' ')} exited with ${run.status}: ${stderr}`);
}

// The grey levels of the batch command's PNG (8-bit greyscale, stored
// deflate blocks through zlib), row by row, without the filter bytes.
function pngGreys(file) {
  const zlib = require('zlib');
  const bytes = fs.readFileSync(file);
  let at = 8;
  let width = 0;
  let height = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 0) throw new Error('not 8-bit greyscale');
    } else if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const greys = Buffer.alloc(width * height);
  for (let row = 0; row < height; row += 1) {
    const line = row * (width + 1);
    if (raw[line] !== 0) throw new Error('filtered rows are not expected');
    raw.copy(greys, row * width, line + 1, line + 1 + width);
  }
  return { width, height, greys };
}

module.exports = { serve, launchChromium, runNative, pngGreys };
