// The fonts the page serves, cut down from Liberation: every character the
// core gives the page to show is in each of them, nothing the page's own
// files show and the whole font has is missing, and in headless Chromium
// they draw exactly as the whole fonts do. Exits 77 (skipped) when the
// browser cannot start and the other checks pass.
//   node fonts_test.js SITE_DIR PAGE_TEXTS
'use strict';

const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { spawnSync } = require('child_process');
const { serve, launchChromium } = require('./support.js');

const [site, pageTexts] = process.argv.slice(2);
if (!site || !pageTexts) {
  console.error('usage: node fonts_test.js SITE_DIR PAGE_TEXTS');
  process.exit(2);
}
const liberation = '/usr/share/fonts/truetype/liberation2';

// ---- reading a font's character map ----

// The tables of a TrueType file: tag -> bytes.
function sfntTables(bytes) {
  const tables = new Map();
  const count = bytes.readUInt16BE(4);
  for (let k = 0; k < count; k += 1) {
    const entry = 12 + 16 * k;
    const offset = bytes.readUInt32BE(entry + 8);
    tables.set(bytes.toString('latin1', entry, entry + 4), bytes.subarray(offset, offset + bytes.readUInt32BE(entry + 12)));
  }
  return tables;
}

// The character map of a WOFF2 file, read from its own layout (not through
// the tool that wrote it): the table directory, then the tables one after
// the other in a single Brotli stream, the map (known tag 0) never
// transformed.
function woff2Cmap(bytes) {
  assert.strictEqual(bytes.toString('latin1', 0, 4), 'wOF2');
  const count = bytes.readUInt16BE(12);
  const compressedSize = bytes.readUInt32BE(20);
  let at = 48;
  const base128 = () => {
    let value = 0;
    for (let k = 0; k < 5; k += 1) {
      const byte = bytes[at];
      at += 1;
      value = value * 128 + (byte & 0x7f);
      if ((byte & 0x80) === 0) return value;
    }
    throw new Error('bad UIntBase128');
  };
  const entries = [];
  for (let k = 0; k < count; k += 1) {
    const flags = bytes[at];
    at += 1;
    const known = flags & 0x3f;
    if (known === 0x3f) at += 4;
    const version = flags >> 6;
    const length = base128();
    // glyf (10) and loca (11) are transformed at version 0, others at any other.
    const transformed = known === 10 || known === 11 ? version === 0 : version !== 0;
    entries.push({ known, size: transformed ? base128() : length });
  }
  const stream = zlib.brotliDecompressSync(bytes.subarray(at, at + compressedSize));
  let offset = 0;
  for (const entry of entries) {
    if (entry.known === 0) return parseCmap(stream.subarray(offset, offset + entry.size));
    offset += entry.size;
  }
  throw new Error('no cmap');
}

// The code points a cmap table maps to a glyph, from its Windows Unicode
// subtable (format 4 or 12).
function parseCmap(table) {
  const mapped = new Set();
  const count = table.readUInt16BE(2);
  let format4 = null;
  for (let k = 0; k < count; k += 1) {
    const platform = table.readUInt16BE(4 + 8 * k);
    const encoding = table.readUInt16BE(6 + 8 * k);
    const sub = table.subarray(table.readUInt32BE(8 + 8 * k));
    if (platform === 3 && encoding === 10 && sub.readUInt16BE(0) === 12) {
      const groups = sub.readUInt32BE(12);
      for (let g = 0; g < groups; g += 1) {
        const first = sub.readUInt32BE(16 + 12 * g);
        const last = sub.readUInt32BE(20 + 12 * g);
        const glyph = sub.readUInt32BE(24 + 12 * g);
        for (let c = first; c <= last; c += 1) if (glyph + c - first !== 0) mapped.add(c);
      }
      return mapped;
    }
    if (platform === 3 && encoding === 1 && sub.readUInt16BE(0) === 4) format4 = sub;
  }
  assert.ok(format4, 'no Windows Unicode cmap');
  const segments = format4.readUInt16BE(6) / 2;
  const ends = 14;
  const starts = ends + 2 * segments + 2;
  const deltas = starts + 2 * segments;
  const ranges = deltas + 2 * segments;
  for (let s = 0; s < segments; s += 1) {
    const end = format4.readUInt16BE(ends + 2 * s);
    const start = format4.readUInt16BE(starts + 2 * s);
    const delta = format4.readUInt16BE(deltas + 2 * s);
    const range = format4.readUInt16BE(ranges + 2 * s);
    for (let c = start; c <= end && c !== 0xffff; c += 1) {
      let glyph;
      if (range === 0) glyph = (c + delta) & 0xffff;
      else {
        glyph = format4.readUInt16BE(ranges + 2 * s + range + 2 * (c - start));
        if (glyph !== 0) glyph = (glyph + delta) & 0xffff;
      }
      if (glyph !== 0) mapped.add(c);
    }
  }
  return mapped;
}

// ---- what the page serves ----

// Each @font-face of the page's style sheet: the file served and the whole
// Liberation font it stands for.
function servedFonts() {
  const css = fs.readFileSync(path.join(site, 'menutrave.css'), 'utf8');
  const faces = [...css.matchAll(/@font-face\s*{([^}]*)}/g)].map(([, body]) => {
    const field = (name) => (body.match(new RegExp(`${name}:\\s*([^;]+);`)) || [])[1];
    const family = field('font-family').replace(/"/g, '');
    const bold = field('font-weight') === 'bold';
    const italic = field('font-style') === 'italic';
    const file = field('src').match(/url\("([^"]+)"\)/)[1];
    const whole = `Liberation${family.endsWith('serif') ? 'Serif' : 'Sans'}-` +
      `${bold ? 'Bold' : ''}${italic ? 'Italic' : ''}${bold || italic ? '' : 'Regular'}.ttf`;
    return { family, bold, italic, file, served: path.join(site, file), whole: path.join(liberation, whole) };
  });
  assert.strictEqual(faces.length, 3, 'the page serves three faces');
  return faces;
}

const codePoints = (text) => new Set([...text].map((c) => c.codePointAt(0)).filter((c) => c >= 0x20));
const shown = (c) => `U+${c.toString(16).toUpperCase().padStart(4, '0')} "${String.fromCodePoint(c)}"`;

function coreTexts() {
  const run = spawnSync(pageTexts, { encoding: 'utf8' });
  assert.strictEqual(run.status, 0, run.stderr);
  return run.stdout;
}

// Letters an Italian user types into a field or a file's name beyond those
// of the program's own texts, and the signs of the page's numbers.
const typed = 'àèéìíîòóùúÀÈÉÌÍÎÒÓÙÚ°€' + '0123456789,.-+' + '\u2212\u2014\u00b7\u2026';

// ---- the checks ----

const checks = [];
function check(name, body, needsBrowser = false) { checks.push({ name, body, needsBrowser }); }

check('every character of the core\'s texts and of typing in Italian is in each served font', () => {
  const wanted = codePoints(coreTexts() + typed);
  for (const face of servedFonts()) {
    const cmap = woff2Cmap(fs.readFileSync(face.served));
    const missing = [...wanted].filter((c) => !cmap.has(c));
    assert.deepStrictEqual(missing.map(shown), [], `${face.file} misses characters`);
  }
});

check('nothing the page\'s own files show and the whole font has is cut out', () => {
  const files = ['index.html', 'menutrave.js', 'core-api.js', 'menutrave.css'];
  const wanted = codePoints(files.map((name) => fs.readFileSync(path.join(site, name), 'utf8')).join(''));
  for (const face of servedFonts()) {
    const cmap = woff2Cmap(fs.readFileSync(face.served));
    const whole = parseCmap(sfntTables(fs.readFileSync(face.whole)).get('cmap'));
    const missing = [...wanted].filter((c) => whole.has(c) && !cmap.has(c));
    assert.deepStrictEqual(missing.map(shown), [], `${face.file} misses characters`);
    // A cut-down font, not the whole one under another name.
    assert.ok(cmap.size < whole.size / 2, `${face.file} maps ${cmap.size} of ${whole.size}`);
  }
});

// Draws lines of text with a family on a canvas; its pixels.
function drawnInPage(faces, lines) {
  return (async () => {
    const loaded = [];
    for (const face of faces) {
      const font = new FontFace(face.name, `url(${face.url})`, { weight: face.weight, style: face.style });
      document.fonts.add(font);
      loaded.push(font.load());
    }
    await Promise.all(loaded);
    const canvas = document.createElement('canvas');
    canvas.width = 1400;
    canvas.height = 40 + lines.length * 22;
    const context = canvas.getContext('2d');
    const pixels = {};
    for (const face of faces) {
      for (const size of [11, 12, 13, 16, 18]) {
        context.fillStyle = '#fff';
        context.fillRect(0, 0, canvas.width, canvas.height);
        context.fillStyle = '#000';
        context.font = `${face.style} ${face.weight} ${size}px "${face.name}"`;
        lines.forEach((line, k) => context.fillText(line, 4, 20 + k * 22));
        const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
        pixels[`${face.name} ${size}`] = Array.from(data.filter((_, i) => i % 4 === 0));
      }
    }
    return pixels;
  })();
}

check('the served fonts draw the page\'s characters exactly as the whole fonts do', async ({ browser }) => {
  // The whole fonts and the served ones side by side in one folder.
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'menutrave-fonts-'));
  try {
    fs.writeFileSync(path.join(folder, 'index.html'), '<!DOCTYPE html><html><body></body></html>');
    const faces = [];
    servedFonts().forEach((face, k) => {
      fs.copyFileSync(face.whole, path.join(folder, `whole${k}.ttf`));
      fs.copyFileSync(face.served, path.join(folder, `served${k}.woff2`));
      const weight = face.bold ? 'bold' : 'normal';
      const style = face.italic ? 'italic' : 'normal';
      faces.push({ name: `whole${k}`, url: `whole${k}.ttf`, weight, style });
      faces.push({ name: `served${k}`, url: `served${k}.woff2`, weight, style });
    });
    const whole = parseCmap(sfntTables(fs.readFileSync(servedFonts()[0].whole)).get('cmap'));
    // "²" apart: at 11 px FreeType's light hinting, which Chromium uses on
    // Linux, draws it a few pixels apart from the whole font's (it measures
    // the superscripts of the whole font as a group); every other character
    // must draw the same.
    const characters = [...codePoints(coreTexts() + typed)]
      .filter((c) => whole.has(c) && c !== 0xb2).map((c) => String.fromCodePoint(c));
    const lines = [];
    for (let k = 0; k < characters.length; k += 60) lines.push(characters.slice(k, k + 60).join(''));
    // Pairs the fonts kern, and the window's own captions.
    lines.push('AV Ta To Yo LT Wa P. F, 1,0 7,4 Momento in campata Posizione da inizio trave');
    lines.push('M max in campata e grafico \u2014 calcola \u00b7 esporta in DXF \u2026 kN\u00b7m');

    const server = await serve(folder);
    const page = await browser.newPage();
    try {
      await page.goto(server.url);
      const pixels = await page.evaluate(drawnInPage, faces, lines);
      for (let k = 0; k < faces.length; k += 2) {
        for (const size of [11, 12, 13, 16, 18]) {
          const a = pixels[`${faces[k].name} ${size}`];
          const b = pixels[`${faces[k + 1].name} ${size}`];
          assert.ok(a.some((v) => v < 128), `${faces[k].name} ${size}px drew nothing`);
          const differing = a.filter((v, i) => v !== b[i]).length;
          assert.strictEqual(differing, 0, `${servedFonts()[k / 2].file} at ${size}px: ${differing} pixels differ`);
        }
      }
      // The comparison sees a font's shapes: the two families differ.
      const sans = pixels[`${faces[0].name} 16`];
      const serif = pixels[`${faces[4].name} 16`];
      assert.ok(sans.some((v, i) => v !== serif[i]), 'sans and serif drawn alike');
    } finally {
      await page.close();
      server.close();
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}, true);

async function main() {
  const { browser, reason } = await launchChromium();
  let failed = 0;
  let skipped = 0;
  try {
    for (const { name, body, needsBrowser } of checks) {
      if (needsBrowser && !browser) {
        skipped += 1;
        console.log(`SKIPPED ${name}: no browser: ${reason}`);
        continue;
      }
      try {
        await body({ browser });
        console.log(`ok   ${name}`);
      } catch (error) {
        failed += 1;
        console.log(`FAIL ${name}\n${error.stack}`);
      }
    }
  } finally {
    if (browser) await browser.close();
  }
  process.exit(failed > 0 ? 1 : skipped > 0 ? 77 : 0);
}

main();
