// The whole page after "calcola" at phone and tablet sizes, as the README shows it:
// docs/web-telefono.png, docs/web-tablet.png, docs/web-tablet-orizzontale.png;
// and the window alone on a desktop screen, docs/screenshot-web.png.
// At one device pixel a CSS pixel, re-encoded losslessly as small as zlib
// makes them (a palette where the picture has 256 colours or fewer).
//   NODE_PATH=build/tests/web/npm/node_modules node scripts/web-screenshots.js build-web docs
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { serve, launchChromium, decodePng } = require('../tests/web/support.js');

const [site, out] = process.argv.slice(2);
const sizes = [['web-telefono.png', 390, 844, true], ['web-tablet.png', 820, 1180, true],
  ['web-tablet-orizzontale.png', 1180, 820, true], ['screenshot-web.png', 1280, 800, false]];

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
  return Buffer.concat([head, body, crc]);
}

// Each row with the filter whose bytes add up smallest.
function filtered(rows, stride, channels) {
  const parts = [];
  for (let y = 0; y < rows.length / stride; y += 1) {
    const line = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    let best = null;
    for (let f = 0; f < 5; f += 1) {
      const o = Buffer.alloc(stride + 1);
      o[0] = f;
      let cost = 0;
      for (let k = 0; k < stride; k += 1) {
        const a = k >= channels ? line[k - channels] : 0;
        const b = up[k];
        const c = k >= channels ? up[k - channels] : 0;
        let p = 0;
        if (f === 1) p = a;
        else if (f === 2) p = b;
        else if (f === 3) p = (a + b) >> 1;
        else if (f === 4) {
          const q = a + b - c;
          const pa = Math.abs(q - a);
          const pb = Math.abs(q - b);
          const pc = Math.abs(q - c);
          p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
        o[k + 1] = (line[k] - p) & 0xff;
        cost += o[k + 1] < 128 ? o[k + 1] : 256 - o[k + 1];
      }
      if (!best || cost < best.cost) best = { o, cost };
    }
    parts.push(best.o);
  }
  return Buffer.concat(parts);
}

function encode({ width, height, rgba }) {
  const colours = new Map();
  for (let p = 0; p < width * height && colours.size <= 256; p += 1) {
    const key = rgba.readUInt32BE(4 * p) >>> 8;
    if (!colours.has(key)) colours.set(key, colours.size);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  const parts = [];
  let data;
  if (colours.size <= 256) {
    header[9] = 3;
    const palette = Buffer.alloc(3 * colours.size);
    for (const [key, index] of colours) palette.writeUIntBE(key, 3 * index, 3);
    parts.push(chunk('PLTE', palette));
    const rows = Buffer.alloc(width * height);
    for (let p = 0; p < width * height; p += 1) rows[p] = colours.get(rgba.readUInt32BE(4 * p) >>> 8);
    data = filtered(rows, width, 1);
  } else {
    header[9] = 2;
    const rows = Buffer.alloc(width * height * 3);
    for (let p = 0; p < width * height; p += 1) rgba.copy(rows, 3 * p, 4 * p, 4 * p + 3);
    data = filtered(rows, width * 3, 3);
  }
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header), ...parts,
    chunk('IDAT', zlib.deflateSync(data, { level: 9, memLevel: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

async function main() {
  const { browser, reason } = await launchChromium();
  if (!browser) throw new Error(reason);
  const server = await serve(site);
  try {
    for (const [name, width, height, touch] of sizes) {
      const page = await browser.newPage();
      await page.setViewport({ width, height, deviceScaleFactor: 1, isMobile: touch, hasTouch: touch });
      await page.goto(`${server.url}?sep=,`);
      await page.waitForSelector('html[data-stato="pronto"]');
      if (touch) await page.tap('#calcolo');
      else await page.click('#calcolo');
      await page.waitForFunction(() => Number(document.documentElement.dataset.comandi || 0) > 0);
      await page.evaluate(() => document.activeElement && document.activeElement.blur());
      const shot = touch ? page.screenshot({ type: 'png', fullPage: true })
        : (await page.$('#cornice')).screenshot({ type: 'png' });
      const png = encode(decodePng(Buffer.from(await shot)));
      fs.writeFileSync(path.join(out, name), png);
      console.log(`${name}: ${png.length} bytes`);
      await page.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
