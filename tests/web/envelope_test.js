// The combinations' dialog of the page in headless Chromium against the batch
// command: the three-span example pasted in, the envelope's text, the diagram,
// the table and the annotated drawing, the rows kept on reload and in the
// saved inputs. Exits 77 (skipped) only when the browser cannot start.
//   node envelope_test.js SITE_DIR MENUTRAVE_CALC EXAMPLE_CSV
'use strict';

const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { serve, launchChromium, fakeFilePickers, pickedSave, asPrinted } = require('./support.js');

const [site, calc, example] = process.argv.slice(2);
if (!site || !calc || !example) {
  console.error('usage: node envelope_test.js SITE_DIR MENUTRAVE_CALC EXAMPLE_CSV');
  process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'menutrave-envelope-test-'));
const exampleText = fs.readFileSync(example, 'utf8');

async function openPage(browser, url, { clear = true, viewport = null } = {}) {
  const page = await browser.newPage();
  page.setDefaultTimeout(120000);
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  if (viewport) await page.setViewport(viewport);
  await page.evaluateOnNewDocument(fakeFilePickers);
  if (clear) {
    const session = await page.createCDPSession();
    await session.send('Storage.clearDataForOrigin', {
      origin: new URL(url).origin, storageTypes: 'local_storage,service_workers,cache_storage',
    });
    await session.detach();
  }
  await page.goto(url);
  await page.waitForSelector('html[data-stato="pronto"][data-combinazioni="pronte"]');
  return page;
}

const commandsEnded = () => Number(document.documentElement.dataset.comandi || 0);

// Runs `action` and waits until one more command of the page has ended.
async function command(page, action) {
  const before = await page.evaluate(commandsEnded);
  await action();
  await page.waitForFunction(`(${commandsEnded})() > ${before} || document.getElementById('errore').open`);
  const error = await page.evaluate(() => (document.getElementById('errore').open
    ? document.getElementById('erroremessaggio').textContent : null));
  assert.strictEqual(error, null, 'the error display opened');
}

async function setValue(page, selector, text) {
  await page.$eval(selector, (e, t) => {
    e.value = t;
    e.dispatchEvent(new Event('input', { bubbles: true }));
  }, text);
}

// The fields: the span of the example and its first row, the drawing's and
// the table's own row.
const fields = { ltxt: '5', qtxt: '35', mstxt: '68,75', mdtxt: '68,75', tstxt: '87,5', tdtxt: '87,5' };
const ends = { invAppoggioSinistro: '0,3', invAppoggioDestro: '0,4', invDistanzaD: '0,25', invEI: '120000' };
const endOptions = ['--appoggio-sinistro', '0,3', '--appoggio-destro', '0,4', '--distanza-d', '0,25', '--ei', '120000'];

async function fill(page) {
  for (const [id, text] of Object.entries(fields)) await setValue(page, `#${id}`, text);
  await page.click('#azioneCombinazioni');
  await page.waitForFunction(() => document.getElementById('combinazioni').open);
  await setValue(page, '#invIncolla', exampleText);
  await command(page, () => page.click('#invLeggi'));
  for (const [id, text] of Object.entries(ends)) await setValue(page, `#${id}`, text);
}

const shownRows = (page) => page.$$eval('#invRighe tbody tr',
  (rows) => rows.map((tr) => Array.from(tr.querySelectorAll('[data-colonna]'), (c) => c.value)));
const shownEnds = (page) => page.$$eval('#invEstremi input', (inputs) => inputs.map((i) => i.value));

// The example's rows as its file has them, read here on their own.
const exampleRows = exampleText.split('\n').filter((l) => l !== '' && !l.startsWith('#')).slice(1)
  .map((l) => l.split(';'));

// The dialog's verdict and summary, a line each as the batch command prints
// them (its items indented by two spaces).
async function shownSummary(page) {
  return page.evaluate(() => {
    const lines = [document.getElementById('invEsito').textContent];
    for (const p of document.querySelectorAll('#invRiepilogo p')) {
      lines.push((p.className === 'voce' ? '  ' : '') + p.textContent);
    }
    return `${lines.join('\n')}\n`;
  });
}

function native(args) {
  const run = spawnSync(calc, ['--sep', ',', ...args], { encoding: 'utf8', env: { ...process.env, LC_ALL: 'C' } });
  // 3: a row beyond a check's tolerance, still printed.
  assert.ok(run.status === 0 || run.status === 3, `${args.join(' ')}: ${run.status} ${run.stderr}`);
  return run.stdout;
}

// The page under the dialog takes no clicks while it is open: closed first
// for a button of the page, opened for one of its own.
async function saveThrough(page, button, name) {
  const inDialog = button.startsWith('inv');
  if (inDialog !== await page.$eval('#combinazioni', (d) => d.open)) {
    await page.click(inDialog ? '#azioneCombinazioni' : '#invChiudi');
    await page.waitForFunction((open) => document.getElementById('combinazioni').open === open, {}, inDialog);
  }
  return (await pickedSave(page, () => command(page, () => page.click(`#${button}`)), name, { whole: true })).bytes;
}

// Pixels of each curve's colour in the top (M) and bottom (V) halves: the
// core's palette, the largest red and the smallest blue, as the window, the
// report and the drawing have them.
function curvePixels() {
  const canvas = document.getElementById('invDiagramma');
  const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
  const count = { Mmax: 0, Mmin: 0, Vmax: 0, Vmin: 0 };
  for (let p = 0; p < data.length; p += 4) {
    const top = p / 4 / canvas.width < canvas.height / 2;
    const [r, g, b, a] = [data[p], data[p + 1], data[p + 2], data[p + 3]];
    if (a !== 255) continue;
    if (r === 200 && g === 30 && b === 30) count[top ? 'Mmax' : 'Vmax'] += 1;
    if (r === 0 && g === 80 && b === 200) count[top ? 'Mmin' : 'Vmin'] += 1;
  }
  return count;
}

const checks = [];
function check(name, body) { checks.push({ name, body }); }

check('the pasted example: rows, envelope text, diagram and hover as the batch command', async ({ browser, url }) => {
  const page = await openPage(browser, `${url}?sep=,`);
  await fill(page);
  assert.deepStrictEqual(await shownRows(page), exampleRows);
  await command(page, () => page.click('#invCalcola'));
  const rowsFile = path.join(work, 'righe.csv');
  fs.writeFileSync(rowsFile, exampleText);
  assert.strictEqual(asPrinted(await shownSummary(page)), native(['--combinazioni', rowsFile, ...endOptions, '--', '5']));

  // Both curves of M and of V are drawn.
  const pixels = await page.evaluate(curvePixels);
  for (const [curve, n] of Object.entries(pixels)) assert.ok(n > 50, `${curve}: ${JSON.stringify(pixels)}`);

  // At the left end M = -Ms and V = Ts of each row (M(0) = -Ms): the largest
  // and smallest over the example's rows by hand.
  await page.$eval('#invDiagramma', (e) => e.scrollIntoView({ block: 'center' }));
  const box = await (await page.$('#invDiagramma')).boundingBox();
  await page.mouse.move(box.x + 1, box.y + box.height / 2);
  await page.waitForFunction(() => document.getElementById('invPunto').textContent.startsWith('x = '));
  const lines = (await page.$eval('#invPunto', (e) => e.textContent)).split('\n');
  assert.deepStrictEqual(lines.slice(1), [
    'M massimo: \u221262,5 kN·m (q sulle campate 2 e 3)',
    'M minimo: \u221293,75 kN·m (q sulle campate 1 e 2)',
    'V massimo: 93,75 kN (q sulle campate 1 e 2)',
    'V minimo: 50 kN (q sulle campate esterne)',
  ]);
  await page.close();
});

check('the table and the annotated drawing with the envelope equal the batch command\'s', async ({ browser, url }) => {
  const page = await openPage(browser, `${url}?sep=,`);
  await fill(page);
  const saved = await saveThrough(page, 'azioneSalvaDati', 'trave.trave');
  const data = path.join(work, 'trave.trave');
  fs.writeFileSync(data, saved);
  const rowsFile = path.join(work, 'righe.csv');
  fs.writeFileSync(rowsFile, exampleText);
  const table = await saveThrough(page, 'invTabella', 'inviluppo.csv');
  const dxf = await saveThrough(page, 'invDxfQuotato', 'inviluppo.dxf');
  const [nativeTable, nativeDxf] = [path.join(work, 'n.csv'), path.join(work, 'n.dxf')];
  native(['--combinazioni', rowsFile, '--dati', data, '--tabella', nativeTable, '--dxf-quotato', nativeDxf]);
  assert.ok(table.equals(fs.readFileSync(nativeTable)), 'table');
  assert.ok(dxf.equals(fs.readFileSync(nativeDxf)), 'drawing');
  // The envelope's curves are in the drawing, beside the row's: a file
  // equal to one without them would pass the comparison above as well.
  for (const layer of ['INVILUPPO_M_MAX', 'INVILUPPO_M_MIN', 'INVILUPPO_V_MAX', 'INVILUPPO_V_MIN']) {
    assert.ok(dxf.includes(`\n${layer}\r\n`) || dxf.includes(`\n${layer}\n`), layer);
  }
  await page.close();
});

// Each case in equilibrium on the 6 m span.
const casesText = 'caso; categoria; Q; Ms; Md; Ts; Td\nG1;; 20; 30; 42; 58; 62\nG2;; 8; 12; 18; 23; 25\n'
  + 'Q1; B; 10; 0; 30; 25; 35\n';

check('rows from a file of load cases are the batch command\'s, and a file that does not read leaves the rows', async ({ browser, url }) => {
  const page = await openPage(browser, `${url}?sep=,`);
  await fill(page);
  await setValue(page, '#ltxt', '6');
  const casesFile = path.join(work, 'casi.csv');
  fs.writeFileSync(casesFile, casesText);
  const broken = Buffer.from('G2;; 8; 12; 18; 23; 25\n');  // no G1
  await page.evaluate((bytes) => { window.nextOpened = { name: 'rotti.csv', bytes }; }, Array.from(broken));
  await page.click('#invDaCasi');
  await page.waitForFunction(() => document.getElementById('errore').open);
  assert.match(await page.$eval('#erroremessaggio', (e) => e.textContent), /^"rotti\.csv": manca il caso G1/);
  assert.deepStrictEqual(await shownRows(page), exampleRows);
  const before = await page.evaluate(commandsEnded);
  await page.click('#erroreok');
  await page.waitForFunction(`(${commandsEnded})() > ${before}`);
  await page.evaluate((bytes) => { window.nextOpened = { name: 'casi.csv', bytes }; }, Array.from(Buffer.from(casesText)));
  await command(page, () => page.click('#invDaCasi'));
  const written = await shownRows(page);
  assert.ok(written.length > 0 && written[0][0].startsWith('SLU'), JSON.stringify(written));
  await command(page, () => page.click('#invCalcola'));
  assert.strictEqual(asPrinted(await shownSummary(page)), native(['--casi', casesFile, ...endOptions, '6']));
  await page.close();
});

check('the rows survive a reload and a save and open of the inputs', async ({ browser, url }) => {
  let page = await openPage(browser, `${url}?sep=,`);
  await fill(page);
  const endTexts = Object.values(ends);
  await page.reload();
  await page.waitForSelector('html[data-stato="pronto"][data-combinazioni="pronte"]');
  assert.deepStrictEqual(await shownRows(page), exampleRows);
  assert.deepStrictEqual(await shownEnds(page), endTexts);

  // One row changed and one removed after the reload: the file holds the
  // table as shown.
  await page.click('#azioneCombinazioni');
  await setValue(page, '#invRighe tbody tr:nth-child(2) [data-colonna="1"]', '21');
  await page.$eval('#invRighe tbody tr:nth-child(4) button.togli', (b) => b.click());
  const edited = exampleRows.filter((_, k) => k !== 3).map((r, k) => (k === 1 ? [r[0], '21', ...r.slice(2)] : r));
  assert.deepStrictEqual(await shownRows(page), edited);
  const saved = await saveThrough(page, 'azioneSalvaDati', 'trave.trave');
  const text = saved.toString('utf8');
  // Each row as its line of the section, the ends after them.
  for (const row of edited) assert.ok(text.includes(`#@ inviluppo.riga = ${row.join('; ')}\n`), `${row}\n${text}`);
  assert.ok(text.includes('#@ inviluppo.appoggio sinistro = 0,3\n'), text);
  assert.ok(text.includes('#@ inviluppo.EI = 120000\n'), text);
  // The batch command reads the file's ends with its own rows: the envelope
  // the page shows for the same.
  const data = path.join(work, 'letto.trave');
  fs.writeFileSync(data, saved);
  const rowsFile = path.join(work, 'modificate.csv');
  fs.writeFileSync(rowsFile, `${edited.map((r) => r.join(';')).join('\n')}\n`);
  await page.click('#azioneCombinazioni');
  await command(page, () => page.click('#invCalcola'));
  assert.strictEqual(asPrinted(await shownSummary(page)), native(['--combinazioni', rowsFile, '--dati', data]));
  await page.close();

  // A new browser's page opens the file: the same rows and ends, and its
  // save writes the same bytes.
  page = await openPage(browser, `${url}?sep=,`);
  assert.deepStrictEqual(await shownRows(page), [['', '', '', '', '', '', '']]);
  await page.evaluate((bytes) => { window.nextOpened = { name: 'trave.trave', bytes }; }, Array.from(saved));
  await command(page, () => page.click('#azioneApriDati'));
  await page.waitForFunction((n) => document.querySelectorAll('#invRighe tbody tr').length === n, {}, edited.length);
  assert.deepStrictEqual(await shownRows(page), edited);
  assert.deepStrictEqual(await shownEnds(page), endTexts);
  const again = await saveThrough(page, 'azioneSalvaDati', 'ancora.trave');
  assert.ok(again.equals(saved), again.toString('utf8'));
  await page.close();
});

check('a paste that does not read is refused with the core\'s message', async ({ browser, url }) => {
  const page = await openPage(browser, `${url}?sep=,`);
  await page.click('#azioneCombinazioni');
  await setValue(page, '#invIncolla', 'a;1;1,2x;;3;\n');
  const before = await page.evaluate(commandsEnded);
  await page.click('#invLeggi');
  await page.waitForFunction(() => document.getElementById('errore').open);
  assert.strictEqual(await page.$eval('#erroremessaggio', (e) => e.textContent),
    "riga 1, colonna Ms: '1,2x' is not a valid floating point value.");
  await page.click('#erroreok');
  await page.waitForFunction(`(${commandsEnded})() > ${before}`);
  assert.deepStrictEqual(await shownRows(page), [['', '', '', '', '', '', '']]);
  await page.close();
});

// Names holding the characters a text joined by separators would split at
// (and the last rows' values as a spreadsheet's).
const oddRows = [
  ['a\x1fb', '35', '68,75', '68,75', '87,5', '87,5', 'SLU'],
  ['c\x1ed', '20', '80,64', '', '50', '', 'SLE frequente'],
  ['e\x1e\x1ff', '12', '40', '40', '30', '30', ''],
];

check('names holding any character stay in their cells: the rows shown are the ones the core keeps and saves', async ({ browser, url }) => {
  const page = await openPage(browser, `${url}?sep=,`);
  const fieldLines = ['L = 5', 'Q = 35', 'Ms = 68,75', 'Md = 68,75', 'Ts = 87,5', 'Td = 87,5'];
  const rowLines = oddRows.map((r) => `#@ inviluppo.riga = ${r.join('; ')}`);
  const file = Buffer.from(`${['# menutrave: dati della trave', ...fieldLines, ...rowLines].join('\n')}\n`);
  await page.evaluate((bytes) => { window.nextOpened = { name: 'nomi.trave', bytes }; }, Array.from(file));
  await command(page, () => page.click('#azioneApriDati'));
  await page.waitForFunction((n) => document.querySelectorAll('#invRighe tbody tr').length === n, {}, oddRows.length);
  assert.deepStrictEqual(await shownRows(page), oddRows);
  // An edit sends the table as shown to the core: what it saves is the same
  // rows, the edited cell aside.
  await page.click('#azioneCombinazioni');
  await page.waitForFunction(() => document.getElementById('combinazioni').open);
  await setValue(page, '#invRighe tbody tr:nth-child(1) [data-colonna="1"]', '36');
  const edited = oddRows.map((r, k) => (k === 0 ? [r[0], '36', ...r.slice(2)] : r));
  assert.deepStrictEqual(await shownRows(page), edited);
  const saved = (await saveThrough(page, 'azioneSalvaDati', 'nomi.trave')).toString('utf8');
  const savedRows = saved.split('\n').filter((l) => l.startsWith('#@ inviluppo.riga = '))
    .map((l) => l.slice('#@ inviluppo.riga = '.length).split(';').map((c) => c.trim()));
  assert.deepStrictEqual(savedRows, edited);
  await page.close();
});

check('a file larger than the core reads is refused before it is read, in the batch command\'s words', async ({ browser, url }) => {
  const page = await openPage(browser, `${url}?sep=,`);
  // Any read of a file's bytes is counted.
  await page.evaluate(() => {
    window.bytesRead = 0;
    for (const method of ['arrayBuffer', 'text', 'stream']) {
      const original = Blob.prototype[method];
      Blob.prototype[method] = function read(...args) {
        window.bytesRead += this.size;
        return original.apply(this, args);
      };
    }
  });
  // The limits of the batch command: 1 MiB of saved inputs, 16 MiB of rows.
  const cases = [
    { button: 'azioneApriDati', name: 'grande.trave', size: (1 << 20) + 1, args: ['--dati', 'grande.trave'] },
    { button: 'invDaCasi', name: 'casi.csv', size: (16 << 20) + 1, args: ['--casi', 'casi.csv', '5'] },
    // A file far beyond either limit costs no reading either.
    { button: 'azioneApriDati', name: 'enorme.trave', size: 50 << 20, args: ['--dati', 'enorme.trave'] },
  ];
  for (const { button, name, size, args } of cases) {
    fs.writeFileSync(path.join(work, name), Buffer.alloc(size, '#'));
    const run = spawnSync(path.resolve(calc), ['--sep', ',', ...args],
      { cwd: work, encoding: 'utf8', env: { ...process.env, LC_ALL: 'C' } });
    assert.strictEqual(run.status, 1, run.stderr);
    const expected = run.stderr.trim();
    fs.rmSync(path.join(work, name));
    const inDialog = button.startsWith('inv');
    if (inDialog !== await page.$eval('#combinazioni', (d) => d.open)) {
      await page.click(inDialog ? '#azioneCombinazioni' : '#invChiudi');
      await page.waitForFunction((open) => document.getElementById('combinazioni').open === open, {}, inDialog);
    }
    await page.evaluate((n, bytes) => { window.nextOpened = { file: new File([new Uint8Array(bytes)], n) }; }, name, size);
    const before = await page.evaluate(commandsEnded);
    await page.click(`#${button}`);
    await page.waitForFunction(() => document.getElementById('errore').open);
    assert.strictEqual(await page.$eval('#erroremessaggio', (e) => e.textContent), expected, name);
    await page.click('#erroreok');
    await page.waitForFunction(`(${commandsEnded})() > ${before}`);
    assert.strictEqual(await page.evaluate(() => window.bytesRead), 0, name);
  }
  await page.close();
});

check('a table kept in the browser that is no table, or larger than a file may be, is dropped once with a word', async ({ browser, url }) => {
  const big = { ends: ['', '', '', ''], rows: Array.from({ length: 100000 }, (_, k) => [`r${k}`, '1', '1', '', '1', '', '']) };
  const kept = [
    '{"rows":[null]}',
    '{"ends":[],"rows":[null]}',
    '{"ends":[1],"rows":[]}',
    '{"ends":[],"rows":[["a","1","1","1","1","1","SLU","in più"]]}',
    '{"ends":[],"rows":[["a","1","1","1","1","1","nessuno"]]}',
    'non JSON',
    JSON.stringify(big),
  ];
  const page = await openPage(browser, `${url}?sep=,`);
  for (const text of kept) {
    const what = text.slice(0, 60);
    await page.evaluate((t) => window.localStorage.setItem('menutrave.combinazioni', t), text);
    await page.reload();
    await page.waitForSelector('html[data-stato="pronto"][data-combinazioni="pronte"]');
    await page.waitForFunction(() => document.getElementById('errore').open);
    assert.match(await page.$eval('#erroremessaggio', (e) => e.textContent),
      /^le combinazioni conservate nel browser non sono state riprese: ./,
      `${what}: ${await page.$eval('#erroremessaggio', (e) => e.textContent)}`);
    await page.click('#erroreok');
    await page.waitForFunction(() => !document.getElementById('errore').open);
    // The dialog works with the core's table, and the next load finds
    // nothing to drop.
    assert.deepStrictEqual(await shownRows(page), [['', '', '', '', '', '', '']], `${what}: ${JSON.stringify(await shownRows(page))}`);
    await page.click('#azioneCombinazioni');
    await page.waitForFunction(() => document.getElementById('combinazioni').open);
    await setValue(page, '#invIncolla', exampleText);
    await command(page, () => page.click('#invLeggi'));
    assert.deepStrictEqual(await shownRows(page), exampleRows, what);
    await page.reload();
    await page.waitForSelector('html[data-stato="pronto"][data-combinazioni="pronte"]');
    assert.strictEqual(await page.$eval('#errore', (d) => d.open), false, what);
    assert.deepStrictEqual(await shownRows(page), exampleRows, what);
  }
  await page.close();
});

async function main() {
  const { browser, reason } = await launchChromium();
  if (!browser) {
    console.log(`SKIPPED: the page's browser tests need Chromium: ${reason}`);
    process.exit(77);
  }
  const site0 = await serve(site);
  let failed = 0;
  try {
    for (const { name, body } of checks) {
      const started = Date.now();
      try {
        await body({ browser, url: site0.url });
        console.log(`ok - ${name} (${Date.now() - started} ms)`);
      } catch (error) {
        failed += 1;
        console.log(`not ok - ${name}\n${error.stack}`);
      }
    }
  } finally {
    await browser.close();
    site0.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  process.exit(failed === 0 ? 0 : 1);
}

main();
