// The page end to end in headless Chromium: typing, "calcola", the labels
// and the canvas's pixels, the export's bytes, the error display, and a long
// span during which the page still answers. Exits 77 (skipped) only when the
// browser cannot start.
//   node page_test.js SITE_DIR MENUTRAVE_CALC
'use strict';

const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const crypto = require('crypto');
const { spawnSync } = require('child_process');
const { serve, launchChromium, fakeFilePickers, pickedSave, runNative, decodePng, pngGreys, asPrinted } = require('./support.js');

const [site, calc] = process.argv.slice(2);
if (!site || !calc) {
  console.error('usage: node page_test.js SITE_DIR MENUTRAVE_CALC');
  process.exit(2);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'menutrave-page-test-'));
const labelIds = ['ntxt', 'pntxt', 'untxt', 'Mcamptxt', 'xmaxtxt'];

async function openPage(browser, url, { picker = true, language = null, viewport = null, downloadLimit = null } = {}) {
  const page = await browser.newPage();
  // A busy machine may be slow; only a hang should fail.
  page.setDefaultTimeout(120000);
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  if (viewport) await page.setViewport(viewport);
  if (picker) await page.evaluateOnNewDocument(fakeFilePickers);
  else {
    await page.evaluateOnNewDocument(() => {
      delete window.showSaveFilePicker;
      delete window.showOpenFilePicker;
    });
  }
  if (downloadLimit !== null) {
    await page.evaluateOnNewDocument((limit) => { window.menutraveDownloadLimit = limit; }, downloadLimit);
  }
  if (language) {
    await page.evaluateOnNewDocument((tag) => {
      Object.defineProperty(navigator, 'language', { get: () => tag });
    }, language);
  }
  // Each check starts as a first visit: no texts kept from another, no
  // service worker or files it kept.
  const session = await page.createCDPSession();
  await session.send('Storage.clearDataForOrigin', {
    origin: new URL(url).origin, storageTypes: 'local_storage,service_workers,cache_storage',
  });
  await session.detach();
  await page.goto(url);
  await page.waitForSelector('html[data-stato="pronto"]', { timeout: 120000 });
  return page;
}

const fieldIds = ['ltxt', 'qtxt', 'mstxt', 'mdtxt', 'tstxt', 'tdtxt'];
const fieldsOf = (page) => page.evaluate((ids) => ids.map((id) => document.getElementById(id).value), fieldIds);

async function typeInto(page, id, text) {
  await page.click(`#${id}`, { clickCount: 3 });
  await page.keyboard.press('Backspace');
  if (text !== '') await page.keyboard.type(text);
}

async function typeInputs(page, [L, Q, Ms, Ts]) {
  await typeInto(page, 'ltxt', L);
  await typeInto(page, 'qtxt', Q);
  await typeInto(page, 'mstxt', Ms);
  await typeInto(page, 'tstxt', Ts);
}

const labelsOf = (page) => page.evaluate((ids) => Object.fromEntries(ids.map((id) => [id, document.getElementById(id).textContent])), labelIds);
const barOf = (page) => page.evaluate(() => {
  const bar = document.getElementById('barra');
  return { maximum: Number(bar.getAttribute('aria-valuemax')), position: Number(bar.getAttribute('aria-valuenow')) };
});

// Clicks "calcola" and waits until the command has ended: the bar is full
// or the error display is open.
const commandsEnded = 'Number(document.documentElement.dataset.comandi || 0)';
async function calculate(page) {
  const before = await page.evaluate(commandsEnded);
  await page.click('#calcolo');
  await page.waitForFunction(`${commandsEnded} > ${before} || document.getElementById('errore').open`,
    { timeout: 120000 });
}

async function canvasGreys(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('disegno');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const greys = new Array(canvas.width * canvas.height);
    for (let k = 0; k < greys.length; k += 1) greys[k] = data[4 * k];
    return { width: canvas.width, height: canvas.height, greys };
  });
}

async function exportWithPicker(page, name) {
  return pickedSave(page, () => page.click('#esporta'), name);
}

// The file the fake picker received is the batch command's, byte for byte.
function assertSameFile(saved, expected, what) {
  assert.strictEqual(saved.size, expected.length, `${what}: size`);
  assert.strictEqual(saved.sha256, crypto.createHash('sha256').update(expected).digest('hex'), `${what}: bytes`);
}

function native(args, separator = ',') {
  const dxf = path.join(work, `native-${Math.random().toString(36).slice(2)}.dxf`);
  const png = `${dxf}.png`;
  const result = runNative(calc, ['--sep', separator, '--dxf', dxf, '--png', png, '--', ...args]);
  if (result.ok) {
    result.dxf = fs.readFileSync(dxf);
    result.png = pngGreys(png);
  }
  return result;
}

const checks = [];
function check(name, body) { checks.push({ name, body }); }

// What the core itself lists, asked under node as the worker asks it.
async function coreLists() {
  const createCore = require(path.resolve(site, 'menutrave-core.js'));
  const { wrap } = require(path.resolve(site, 'core-api.js'));
  const wasm = new WebAssembly.Module(fs.readFileSync(path.join(site, 'menutrave-core.wasm')));
  const api = wrap(await createCore({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance));
      return {};
    },
  }));
  return { fields: api.fieldNames(), labels: api.labelNames(), initial: api.labels() };
}

check('every field and result label the core lists is on the page, the fields in tab order', async ({ browser, url }) => {
  const lists = await coreLists();
  const page = await openPage(browser, `${url}?sep=,`);
  const found = await page.evaluate(({ fields, labels }) => {
    const window0 = document.getElementById('tmenutrave');
    const of = (id) => {
      const e = document.getElementById(id);
      return e && window0.contains(e) ? { tag: e.tagName, text: e.textContent } : null;
    };
    return {
      fields: fields.map(of),
      labels: Object.fromEntries(labels.map((id) => [id, of(id)])),
      controls: Array.from(window0.querySelectorAll('input, button'), (e) => e.id),
    };
  }, lists);
  assert.deepStrictEqual(found.fields, lists.fields.map(() => ({ tag: 'INPUT', text: '' })));
  assert.deepStrictEqual(found.labels, Object.fromEntries(lists.labels.map((id) => [id, { tag: 'SPAN', text: lists.initial[id] }])));
  assert.deepStrictEqual(found.controls, [...lists.fields, 'calcolo', 'esporta']);
  await page.close();
});

check('a new page shows the window as it starts', async ({ browser, url }) => {
  const page = await openPage(browser, `${url}?sep=,`);
  const state = await page.evaluate(() => ({
    title: document.title,
    fields: ['ltxt', 'qtxt', 'mstxt', 'mdtxt', 'tstxt', 'tdtxt'].map((id) => document.getElementById(id).value),
    focus: document.activeElement.id,
    drawn: document.getElementById('disegno').classList.contains('disegnato'),
    components: ['Label1', 'Label2', 'Label3', 'Label4', 'Label5', 'Label6', 'Mcamptxt', 'ntxt', 'xmaxtxt', 'Label7',
      'Label8', 'Label9', 'Label10', 'Label11', 'Label12', 'Label13', 'Label14', 'Label15', 'Label16', 'Label17',
      'pntxt', 'untxt', 'Label20', 'Label21', 'Label22', 'Label23', 'Label24', 'disegno', 'Image1', 'testo', 'ltxt',
      'qtxt', 'mstxt', 'mdtxt', 'tstxt', 'tdtxt', 'calcolo', 'barra', 'esporta', 'sd']
      .filter((id) => !document.getElementById(id)),
    canvas: document.getElementById('disegno').tagName,
    places: ['ltxt', 'calcolo', 'barra', 'disegno', 'esporta', 'Image1'].map((id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      const o = document.getElementById('tmenutrave').getBoundingClientRect();
      return [id, Math.round(r.left - o.left), Math.round(r.top - o.top), Math.round(r.width), Math.round(r.height)];
    }),
    background: getComputedStyle(document.getElementById('tmenutrave')).backgroundColor,
  }));
  assert.strictEqual(state.title, 'M max in campata e grafico');
  assert.deepStrictEqual(state.fields, ['4,6', '70,75', '37,31', '191,59', '129,19', '196,26']);
  assert.deepStrictEqual(await labelsOf(page), Object.fromEntries(labelIds.map((id) => [id, '000,00'])));
  assert.strictEqual(state.focus, 'ltxt');
  assert.strictEqual(state.drawn, false);
  assert.deepStrictEqual(state.components, []);
  assert.strictEqual(state.canvas, 'CANVAS');
  assert.deepStrictEqual(state.places, [['ltxt', 56, 8, 60, 21], ['calcolo', 155, 144, 238, 25],
    ['barra', 8, 175, 385, 18], ['disegno', 406, 8, 320, 300], ['esporta', 406, 314, 320, 22],
    ['Image1', 75, 199, 250, 112]]);
  assert.strictEqual(state.background, 'rgb(79, 167, 255)');
  // Tab goes through the fields, then the two buttons, then back.
  const order = [];
  for (let k = 0; k < 9; k += 1) {
    order.push(await page.evaluate(() => document.activeElement.id));
    await page.keyboard.press('Tab');
  }
  assert.deepStrictEqual(order, ['ltxt', 'qtxt', 'mstxt', 'mdtxt', 'tstxt', 'tdtxt', 'calcolo', 'esporta', 'ltxt']);
  // Enter in a field runs no command.
  await page.keyboard.press('Enter');
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.strictEqual(await page.$eval('#ntxt', (e) => e.textContent), '000,00');
  await page.close();
});

check('calculate and export: labels, pixels and bytes as the batch command\'s', async ({ browser, url }) => {
  const page = await openPage(browser, `${url}?sep=,`);
  let shown = await labelsOf(page);
  for (const inputs of [['4,6', '70,75', '37,31', '129,19'], ['12,5', '33,3', '-4', '100'], ['0', '1', '2', '3'],
    ['250', '-10', '20', '-400']]) {
    await typeInputs(page, inputs);
    await calculate(page);
    const expected = native(inputs);
    assert.ok(expected.ok);
    // The batch command starts from a new window; a label this calculation
    // does not set keeps the page's earlier text.
    const kept = Object.fromEntries(labelIds.map((id) => [id, expected.labels[id] === '000,00' ? shown[id] : expected.labels[id]]));
    shown = await labelsOf(page);
    assert.deepStrictEqual(shown, kept, inputs.join(' '));
    const bar = await barOf(page);
    assert.strictEqual(bar.position, bar.maximum);
    assert.strictEqual(bar.maximum, Number(expected.labels.ntxt) + 1);
    const canvas = await canvasGreys(page);
    assert.deepStrictEqual([canvas.width, canvas.height], [expected.png.width, expected.png.height]);
    assert.ok(Buffer.from(canvas.greys).equals(expected.png.greys), `canvas pixels for ${inputs.join(' ')}`);
    const saved = await exportWithPicker(page, 'prova.dxf');
    assertSameFile(saved, expected.dxf, `DXF for ${inputs.join(' ')}`);
  }
  // Two exports in a row write the same bytes; the offered name is the last
  // one confirmed.
  const again = await exportWithPicker(page, 'ancora.dxf');
  const expected = native(['250', '-10', '20', '-400']);
  assertSameFile(again, expected.dxf, 'second export');
  assert.strictEqual(await page.evaluate(() => window.lastPickerOptions.suggestedName), 'prova.dxf');
  assert.deepStrictEqual(await page.evaluate(() => window.lastPickerOptions.types),
    [{ description: 'Grafico momento DXF', accept: { 'application/dxf': ['.dxf'] } }]);
  await page.close();
});

// The button under the window writes Ts and Td as menutrave-calc
// --da-equilibrio prints them; labels and drawing stay; a missing Md is said.
check('Ts and Td from equilibrium fill their fields', async ({ browser, url }) => {
  for (const [sep, L, Q, Ms, Md] of [[',', '4,6', '70,75', '37,31', '191,59'], ['.', '3', '10', '0', '10']]) {
    const page = await openPage(browser, `${url}?sep=${sep}`);
    await typeInto(page, 'ltxt', L);
    await typeInto(page, 'qtxt', Q);
    await typeInto(page, 'mstxt', Ms);
    await typeInto(page, 'mdtxt', Md);
    const before = await page.evaluate(commandsEnded);
    await page.click('#equilibrio');
    await page.waitForFunction(`${commandsEnded} > ${before}`, { timeout: 120000 });
    const native = spawnSync(calc, ['--sep', sep, '--md', Md, '--da-equilibrio', L, Q, Ms], { encoding: 'utf8' });
    assert.strictEqual(native.status, 0, native.stderr);
    const [, Ts, Td] = native.stdout.match(/^Ts: (.*)\nTd: (.*)\n/);
    assert.strictEqual(await page.$eval('#tstxt', (e) => e.value), Ts);
    assert.strictEqual(await page.$eval('#tdtxt', (e) => e.value), Td);
    assert.strictEqual((await labelsOf(page)).Mcamptxt, '000,00');
    // Outside the window's box, which keeps its components.
    assert.strictEqual(await page.$eval('#cornice', (frame) => frame.contains(document.getElementById('equilibrio'))), false);

    await typeInto(page, 'mdtxt', '');
    await page.click('#equilibrio');
    await page.waitForFunction(() => document.getElementById('errore').open, { timeout: 120000 });
    assert.strictEqual(await page.$eval('#erroremessaggio', (e) => e.textContent),
      "Ts e Td non ricavabili dall'equilibrio: Md: '' is not a valid floating point value.");
    assert.strictEqual(await page.$eval('#tstxt', (e) => e.value), Ts);
    await page.click('#erroreok');
    await page.close();
  }
});

check('a failure shows its exact message and leaves what the failure leaves', async ({ browser, url }) => {
  const page = await openPage(browser, `${url}?sep=,`);
  await calculate(page);
  const good = await labelsOf(page);
  await typeInto(page, 'qtxt', '');
  await calculate(page);
  assert.strictEqual(await page.$eval('#erroremessaggio', (e) => e.textContent), "'' is not a valid floating point value.");
  assert.strictEqual(await page.$eval('#erroretitolo', (e) => e.textContent), 'calcolo digramma momento trave');
  // The dialog is modal: the fields take no clicks until OK.
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'erroreok');
  await page.click('#erroreok');
  await page.waitForFunction(() => !document.getElementById('errore').open);
  assert.deepStrictEqual(await labelsOf(page), good);
  assert.deepStrictEqual(await barOf(page), { maximum: 460, position: 460 });

  await typeInto(page, 'qtxt', '70,75');
  await typeInto(page, 'ltxt', '-0,02');
  await calculate(page);
  assert.strictEqual(await page.$eval('#erroremessaggio', (e) => e.textContent), 'TProgressBar property out of range.');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !document.getElementById('errore').open);
  assert.deepStrictEqual(await labelsOf(page), { ...good, ntxt: '-2' });
  assert.deepStrictEqual(await barOf(page), { maximum: 460, position: 0 });
  const white = await canvasGreys(page);
  assert.ok(white.greys.every((g) => g === 255), 'the drawing is white');
  const header = await exportWithPicker(page, 'testata.dxf');
  assertSameFile(header, Buffer.from('0\r\nSECTION\r\n2\r\nENTITIES\r\n', 'latin1'), 'header only');

  // A cancelled export writes nothing and keeps the offered name.
  const count = await page.evaluate(() => { window.cancelNextPicker = true; return window.savedFiles.length; });
  await page.click('#esporta');
  await page.waitForFunction(() => !window.cancelNextPicker);
  await page.click('#esporta');
  await page.waitForFunction((c) => window.savedFiles.length > c && window.savedFiles[c].closed, {}, count);
  assert.strictEqual(await page.evaluate((c) => window.savedFiles.length - c, count), 1);
  assert.strictEqual(await page.evaluate(() => window.lastPickerOptions.suggestedName), 'testata.dxf');
  await page.close();
});

// Results of earlier values are marked, their texts unchanged, until a
// "calcola" completes; the first texts are no results and are never marked.
check('after an edit or a failure the results are marked until the next calcola', async ({ browser, url }) => {
  const page = await openPage(browser, `${url}?sep=,`);
  const note = await page.$eval('#cornice', (e) => e.dataset.precedenti);
  assert.ok(note.includes('calcola'), note);
  const marksOf = () => page.evaluate((ids) => ids.map((id) => {
    const label = document.getElementById(id);
    const style = getComputedStyle(label);
    return { text: label.textContent, marked: label.classList.contains('precedente'), title: label.title,
      description: label.getAttribute('aria-description'), italic: style.fontStyle === 'italic', colour: style.color };
  }), labelIds);
  const fresh = (marks) => marks.every((m) => !m.marked && !m.italic && m.title === '' && m.description === null &&
    m.colour === 'rgb(0, 0, 0)');
  const stale = (marks, texts) => marks.every((m, k) => m.marked && m.italic && m.title === note &&
    m.description === note && m.colour === 'rgb(56, 56, 56)' && m.text === texts[k].text);

  await typeInto(page, 'mdtxt', '1');
  assert.ok(fresh(await marksOf()), 'nothing computed, nothing marked');
  await calculate(page);
  const computed = await marksOf();
  assert.ok(fresh(computed), JSON.stringify(computed));
  for (const id of ['ltxt', 'qtxt', 'mstxt', 'mdtxt', 'tstxt', 'tdtxt']) {
    await page.type(`#${id}`, '0');
    assert.ok(stale(await marksOf(), computed), `after typing into ${id}`);
    await page.keyboard.press('Backspace');
    await calculate(page);
    assert.ok(fresh(await marksOf()), `after calcola, ${id}`);
  }

  // A failure leaves the labels as it leaves them, marked.
  await typeInto(page, 'ltxt', '-0,02');
  await calculate(page);
  await page.click('#erroreok');
  await page.waitForFunction(() => !document.getElementById('errore').open);
  const failed = await marksOf();
  assert.strictEqual(failed[0].text, '-2');
  assert.ok(stale(failed, failed), JSON.stringify(failed));
  await typeInto(page, 'ltxt', '4,6');
  await calculate(page);
  assert.deepStrictEqual(await marksOf(), computed);
  await page.close();
});

// The fields start in the page's separator, so the first "calcola" works
// whatever it is; the comma texts typed under a full stop are refused.
check('the separator follows the browser\'s language unless ?sep= says otherwise', async ({ browser, url }) => {
  const comma = ['4,6', '70,75', '37,31', '191,59', '129,19', '196,26'];
  const fullStop = comma.map((text) => text.replace(',', '.'));
  for (const [language, query, sep] of [['it-IT', '', ','], ['de-DE', '', ','],
    ['en-US', '', '.'], ['en-US', '?sep=,', ','], ['it-IT', '?sep=.', '.']]) {
    const what = `${language} ${query}`;
    const page = await openPage(browser, url + query, { language });
    assert.deepStrictEqual(await fieldsOf(page), sep === ',' ? comma : fullStop, what);
    await calculate(page);
    const shown = await page.evaluate(() => (document.getElementById('errore').open
      ? document.getElementById('erroremessaggio').textContent : null));
    assert.strictEqual(shown, null, what);
    assert.deepStrictEqual(await labelsOf(page), native(sep === ',' ? comma.slice(0, 3).concat(comma[4])
      : fullStop.slice(0, 3).concat(fullStop[4]), sep).labels, what);
    if (sep === '.') {
      await typeInputs(page, ['4,6', '70,75', '37,31', '129,19']);
      await calculate(page);
      assert.strictEqual(await page.$eval('#erroremessaggio', (e) => e.textContent),
        "'4,6' is not a valid floating point value.", what);
    }
    await page.close();
  }
  const page = await openPage(browser, `${url}?sep=.`);
  await typeInputs(page, ['4.6', '70.75', '37.31', '129.19']);
  await calculate(page);
  assert.deepStrictEqual(await labelsOf(page), native(['4.6', '70.75', '37.31', '129.19'], '.').labels);
  await page.close();
});

check('during a long span the page answers and the bar moves', async ({ browser, url }) => {
  const page = await openPage(browser, `${url}?sep=,`);
  await typeInto(page, 'ltxt', '6000');
  await page.evaluate(() => {
    window.barSeen = [];
    const bar = document.getElementById('barra');
    new MutationObserver(() => {
      window.barSeen.push([Number(bar.getAttribute('aria-valuemax')), Number(bar.getAttribute('aria-valuenow'))]);
    }).observe(bar, { attributes: true });
  });
  // The click on "calcola", then the next task of the page's thread: a click
  // on a field, handled while the command still runs. Driven from inside the
  // page, as the browser's own round trips could outlast the calculation.
  const during = await page.evaluate(() => new Promise((resolve) => {
    document.getElementById('calcolo').click();
    setTimeout(() => {
      const field = document.getElementById('mdtxt');
      const at = field.getBoundingClientRect();
      const options = { bubbles: true, cancelable: true, clientX: at.left + 5, clientY: at.top + 5 };
      field.dispatchEvent(new MouseEvent('mousedown', options));
      field.focus();
      field.dispatchEvent(new MouseEvent('mouseup', options));
      field.dispatchEvent(new MouseEvent('click', options));
      resolve({ focus: document.activeElement.id, ntxt: document.getElementById('ntxt').textContent });
    }, 0);
  }));
  assert.strictEqual(during.focus, 'mdtxt');
  assert.strictEqual(during.ntxt, '000,00', 'the click was handled before the calculation ended');
  await page.keyboard.press('End');
  await page.keyboard.type('1');
  assert.strictEqual(await page.$eval('#mdtxt', (e) => e.value), '191,591');
  await page.waitForFunction(() => document.getElementById('ntxt').textContent !== '000,00', { timeout: 120000 });
  const seen = await page.evaluate(() => window.barSeen);
  assert.ok(seen.some(([maximum, position]) => maximum === 600000 && position > 0 && position < maximum),
    `bar moved: ${JSON.stringify(seen)}`);
  const expected = native(['6000', '70,75', '37,31', '129,19']);
  assert.deepStrictEqual(await labelsOf(page), expected.labels);
  const saved = await exportWithPicker(page, 'lunga.dxf');
  assert.ok(saved.parts > 10, `written in ${saved.parts} parts`);
  assertSameFile(saved, expected.dxf, 'DXF for L = 6000');
  await page.close();
});

check('without a save picker: a name dialog, then a download', async ({ browser, url }) => {
  const page = await openPage(browser, `${url}?sep=,`, { picker: false });
  const downloads = path.join(work, 'scaricati');
  fs.mkdirSync(downloads);
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await calculate(page);
  // Cancelled: nothing written.
  await page.click('#esporta');
  await page.waitForFunction(() => document.getElementById('sd').open);
  assert.strictEqual(await page.$eval('#sdnome', (e) => e.value), 'grafico momento');
  assert.strictEqual(await page.$eval('#sd .tipo', (e) => e.textContent), 'Salva come: Grafico momento DXF (*.dxf)');
  await page.click('#sdannulla');
  await page.waitForFunction(() => !document.getElementById('sd').open);
  // Confirmed without an extension: ".dxf" is added.
  await page.click('#esporta');
  await page.waitForFunction(() => document.getElementById('sd').open);
  await typeInto(page, 'sdnome', 'diagramma');
  await page.click('#sdsalva');
  const file = path.join(downloads, 'diagramma.dxf');
  const expected = native(['4,6', '70,75', '37,31', '129,19']).dxf;
  for (let k = 0; k < 2400 && !(fs.existsSync(file) && fs.statSync(file).size === expected.length); k += 1) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.deepStrictEqual(fs.readdirSync(downloads), ['diagramma.dxf']);
  assert.ok(fs.readFileSync(file).equals(expected));
  await page.click('#esporta');
  await page.waitForFunction(() => document.getElementById('sd').open);
  assert.strictEqual(await page.$eval('#sdnome', (e) => e.value), 'diagramma.dxf');
  await page.keyboard.press('Escape');
  await page.close();
});

// Downloads into a new folder of the work folder.
async function allowDownloads(page, folder) {
  const downloads = path.join(work, folder);
  fs.mkdirSync(downloads);
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  return downloads;
}

// Waits, boundedly, until `file` has `size` bytes.
async function downloaded(file, size) {
  for (let k = 0; k < 2400 && !(fs.existsSync(file) && fs.statSync(file).size === size); k += 1) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return fs.existsSync(file) ? fs.readFileSync(file) : null;
}

check('"esporta in DXF" clicked during a long calculation saves, once it ends, that calculation\'s drawing', async ({ browser, url }) => {
  const inputs = ['2000', '70,75', '37,31', '129,19'];
  const expected = native(inputs);
  assert.ok(expected.ok);
  for (const picker of [true, false]) {
    const mode = picker ? 'picker' : 'download';
    const page = await openPage(browser, `${url}?sep=,`, { picker });
    const downloads = picker ? null : await allowDownloads(page, 'durante');
    // An earlier drawing, which is not the one to save.
    await calculate(page);
    const earlier = await page.$eval('#ntxt', (e) => e.textContent);
    await typeInto(page, 'ltxt', inputs[0]);
    await page.evaluate(() => {
      // The calculation's reply waits for the test: the click on "esporta"
      // surely comes while the command runs, however fast the machine.
      const worker = window.menutraveWorker;
      const deliver = worker.onmessage;
      const held = [];
      let holding = true;
      worker.onmessage = (event) => {
        if (holding && event.data.kind === 'calculated') held.push(event);
        else deliver(event);
      };
      window.calculationHeld = () => held.length > 0;
      window.releaseCalculation = () => {
        holding = false;
        held.splice(0).forEach(deliver);
      };
      document.getElementById('esporta').addEventListener('click', () => {
        window.atExportClick = {
          ntxt: document.getElementById('ntxt').textContent,
          held: window.calculationHeld(),
        };
      }, { once: true, capture: true });
    });
    await page.click('#calcolo');
    // The worker has worked the calculation out and the page waits for its
    // reply. The bar is no sign of it: a calculation shorter than the bar's
    // interval between pictures never moves it.
    await page.waitForFunction(() => window.calculationHeld(), { polling: 20 });
    if (picker) await page.evaluate(() => { window.nextPickedName = 'durante.dxf'; });
    await page.click('#esporta');
    if (!picker) {
      await page.waitForFunction(() => document.getElementById('sd').open);
      await typeInto(page, 'sdnome', 'durante');
      await page.click('#sdsalva');
    }
    await page.evaluate(() => window.releaseCalculation());
    const at = await page.evaluate(() => window.atExportClick);
    // After the calculation had started and before the page had its end
    // (the labels change then).
    assert.ok(at.held, `${mode}: ${JSON.stringify(at)}`);
    assert.strictEqual(at.ntxt, earlier, `${mode}: clicked before the calculation ended`);
    if (picker) {
      await page.waitForFunction(() => document.getElementById('errore').open
        || (window.savedFiles.length > 0 && window.savedFiles[0].closed), { timeout: 120000 });
      assert.strictEqual(await page.$eval('#erroremessaggio', (e) => e.textContent), '', 'no error shown');
      const saved = await page.evaluate(() => ({ size: window.savedFiles[0].size, sha256: window.savedFiles[0].sha256 }));
      assertSameFile(saved, expected.dxf, 'DXF saved through the picker');
    } else {
      const file = await downloaded(path.join(downloads, 'durante.dxf'), expected.dxf.length);
      assert.ok(file && file.equals(expected.dxf), 'the downloaded DXF is the batch command\'s');
    }
    assert.strictEqual(await page.$eval('#errore', (e) => e.open), false);
    assert.strictEqual(await page.$eval('#ntxt', (e) => e.textContent), expected.labels.ntxt);
    await page.close();
  }
});

check('without a save picker a drawing above the download limit is refused, naming the batch command', async ({ browser, url }) => {
  const page = await openPage(browser, `${url}?sep=,`, { picker: false, downloadLimit: 1500000 });
  const downloads = await allowDownloads(page, 'limite');
  const large = ['200', '70,75', '37,31', '129,19'];
  const small = ['4,6', '70,75', '37,31', '129,19'];
  assert.ok(native(large).dxf.length > 1500000);
  await typeInputs(page, large);
  await calculate(page);
  await page.click('#esporta');
  await page.waitForFunction(() => document.getElementById('sd').open);
  await typeInto(page, 'sdnome', 'grande');
  await page.click('#sdsalva');
  await page.waitForFunction(() => document.getElementById('errore').open);
  assert.strictEqual(await page.$eval('#erroremessaggio', (e) => e.textContent),
    'Il disegno supera 1,5 MB, il massimo che la pagina sa scaricare in questo browser: per un disegno più '
    + 'grande usare il comando menutrave-calc --dxf FILE con gli stessi dati.');
  await page.click('#erroreok');
  // A drawing within the limit still downloads; the refused one never did.
  await typeInputs(page, small);
  await calculate(page);
  await page.click('#esporta');
  await page.waitForFunction(() => document.getElementById('sd').open);
  await typeInto(page, 'sdnome', 'piccolo');
  await page.click('#sdsalva');
  const expected = native(small).dxf;
  const file = await downloaded(path.join(downloads, 'piccolo.dxf'), expected.length);
  assert.ok(file && file.equals(expected));
  assert.deepStrictEqual(fs.readdirSync(downloads), ['piccolo.dxf']);
  await page.close();
});

// Below the window's width the page takes the touch layout, whose drawing
// fills the column: 376 CSS px wide at 400, so 2 device pixels a pixel.
check('the drawing keeps exact pixels at any pixel ratio; a narrow screen fits the page', async ({ browser, url }) => {
  for (const [scale, width, expectedK] of [[1, 900, 1], [2, 900, 2], [1.5, 900, 1], [3, 900, 3], [2, 400, 2]]) {
    const page = await openPage(browser, `${url}?sep=,`, { viewport: { width, height: 500, deviceScaleFactor: scale } });
    await calculate(page);
    const shown = await page.evaluate(() => {
      const canvas = document.getElementById('disegno');
      const r = canvas.getBoundingClientRect();
      const frame = document.getElementById('cornice').getBoundingClientRect();
      return { width: r.width, height: r.height, smoothing: getComputedStyle(canvas).imageRendering, frame: frame.width };
    });
    // Each surface pixel is a square of k whole device pixels.
    assert.ok(Math.abs(shown.width * scale - 320 * expectedK) < 0.05, `${scale} ${width}: ${JSON.stringify(shown)}`);
    assert.ok(Math.abs(shown.height * scale - 300 * expectedK) < 0.05);
    assert.notStrictEqual(shown.smoothing, 'auto');
    // What reaches the screen: every device pixel of the area is its
    // surface pixel's black or white, nothing in between.
    if (width >= 734) {
      const surface = native(['4,6', '70,75', '37,31', '129,19']).png;
      // The whole viewport, then the area's device pixels from its corner.
      const corner = await page.$eval('#disegno', (c) => {
        const r = c.getBoundingClientRect();
        return [Math.round(r.left * window.devicePixelRatio), Math.round(r.top * window.devicePixelRatio)];
      });
      const whole = decodePng(Buffer.from(await page.screenshot({ type: 'png' })));
      const shot = { width: 320 * expectedK, height: 300 * expectedK, rgba: Buffer.alloc(320 * expectedK * 300 * expectedK * 4) };
      for (let y = 0; y < shot.height; y += 1) {
        const from = 4 * ((corner[1] + y) * whole.width + corner[0]);
        whole.rgba.copy(shot.rgba, 4 * y * shot.width, from, from + 4 * shot.width);
      }
      let wrong = 0;
      for (let y = 0; y < shot.height; y += 1) {
        for (let x = 0; x < shot.width; x += 1) {
          const expected = surface.greys[Math.floor(y / expectedK) * 320 + Math.floor(x / expectedK)];
          const o = 4 * (y * shot.width + x);
          if (shot.rgba[o] !== expected || shot.rgba[o + 1] !== expected || shot.rgba[o + 2] !== expected) wrong += 1;
        }
      }
      assert.strictEqual(wrong, 0, `device pixels off the surface at ratio ${scale}`);
    }
    if (width < 734) assert.ok(shown.frame <= width, `the window fits: ${shown.frame}`);
    else assert.ok(shown.frame >= 734);
    await page.close();
  }
});

// ---- the window's other outputs ----

// The batch command's files and printed text for the operands with Md and Td.
function nativeOutputs([L, Q, Ms, Md, Ts, Td], scale = 50) {
  const base = path.join(work, `uscite-${Math.random().toString(36).slice(2)}`);
  const run = spawnSync(calc, ['--sep', ',', '--dxf-quotato', `${base}.dxf`, '--scala', String(scale),
    '--tabella', `${base}.csv`, '--controlli', '--md', Md, '--td', Td, '--', L, Q, Ms, Ts],
  { encoding: 'buffer', env: { ...process.env, LC_ALL: 'C' } });
  assert.ok(run.status === 0 || run.status === 3, run.stderr.toString());
  return { annotated: fs.readFileSync(`${base}.dxf`), table: fs.readFileSync(`${base}.csv`), stdout: run.stdout.toString('utf8') };
}

const outputInputs = ['4,6', '70,75', '37,31', '40', '129,19', '196,26'];
async function typeAll(page, [L, Q, Ms, Md, Ts, Td]) {
  await typeInputs(page, [L, Q, Ms, Ts]);
  await typeInto(page, 'mdtxt', Md);
  await typeInto(page, 'tdtxt', Td);
}

// Clicks `id` and gives the file the fake picker received, whole.
async function saveWithPicker(page, id, name) {
  const saved = await pickedSave(page, () => page.click(`#${id}`), name, { whole: true });
  return { ...saved, bytes: Array.from(saved.bytes) };
}

check('the outputs\' buttons stand under the window, which keeps its size', async ({ browser, url }) => {
  const page = await openPage(browser, `${url}?sep=,`, { viewport: { width: 1280, height: 800 } });
  const boxes = await page.evaluate(() => {
    const rect = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
    const ids = ['azioneControlli', 'azioneCopiaRisultati', 'azioneDxfQuotato', 'scalaDisegno', 'azioneTabella', 'azioneSalvaDati', 'azioneApriDati'];
    return { window: rect('tmenutrave'), buttons: ids.map(rect),
      captions: ids.map((id) => document.getElementById(id).textContent) };
  });
  assert.strictEqual(boxes.window.width, 734);
  assert.strictEqual(boxes.window.height, 338);
  for (const b of boxes.buttons) assert.ok(b.top >= boxes.window.bottom && b.height > 0, JSON.stringify(b));
  assert.deepStrictEqual(boxes.captions.filter((c, k) => k !== 3),
    ['Controlli\u2026', 'Copia risultati', 'DXF quotato\u2026', 'Tabella CSV\u2026', 'Salva dati\u2026', 'Apri dati\u2026']);
  await page.close();
});

check('"Controlli" shows the batch command\'s verdict first, then its lines by group', async ({ browser, url }) => {
  for (const inputs of [outputInputs, ['6', '20', '0', '0', '60', '60']]) {
    const page = await openPage(browser, `${url}?sep=,`);
    await typeAll(page, inputs);
    await page.click('#azioneControlli');
    await page.waitForFunction(() => document.getElementById('controlli').open);
    const shown = await page.evaluate(() => ({
      verdict: document.getElementById('esitoControlli').textContent,
      failed: document.getElementById('esitoControlli').classList.contains('fuori'),
      rows: Array.from(document.querySelectorAll('#tabellaControlli tbody tr'), (tr) => Array.from(tr.cells, (c) => c.textContent)),
    }));
    const printed = nativeOutputs(inputs).stdout.split('\n');
    const from = printed.findIndex((line) => line.startsWith('esito:'));
    assert.strictEqual(asPrinted(shown.verdict), printed[from]);
    assert.strictEqual(shown.failed, /fuori tolleranza:/.test(printed[from]));
    const lines = printed.slice(from + 1).filter((line) => line !== '');
    assert.strictEqual(shown.rows.length, lines.length);
    shown.rows.forEach((cells, k) => {
      if (cells.length === 1) assert.strictEqual(asPrinted(cells[0]), lines[k]);
      else {
        assert.ok(lines[k].startsWith(`${asPrinted(cells[0])}:`), `${cells[0]} / ${lines[k]}`);
        for (const term of cells[1].split('\n').filter((t) => t)) assert.ok(lines[k].includes(asPrinted(term)), `${term} in ${lines[k]}`);
      }
    });
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.getElementById('controlli').open);
    await page.close();
  }
});

check('"Copia risultati" copies the labels of the last calculation beside the exact values', async ({ browser, url }) => {
  const page = await openPage(browser, `${url}?sep=,`);
  await page.evaluate(() => {
    window.copied = [];
    window.menutraveClipboard = (text) => window.copied.push(text);
  });
  await calculate(page);
  const labels = await labelsOf(page);
  const before = await page.evaluate(commandsEnded);
  await page.click('#azioneCopiaRisultati');
  await page.waitForFunction(`${commandsEnded} > ${before}`);
  const [copied] = await page.evaluate(() => window.copied);
  for (const id of labelIds) assert.ok(copied.includes(`\t${labels[id]}`), `${labels[id]} in ${copied}`);
  // The same core under node, after the same calculation, copies the same text.
  const createCore = require(path.resolve(site, 'menutrave-core.js'));
  const { wrap } = require(path.resolve(site, 'core-api.js'));
  const wasm = new WebAssembly.Module(fs.readFileSync(path.join(site, 'menutrave-core.wasm')));
  const api = wrap(await createCore({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance));
      return {};
    },
  }));
  const typed = await page.evaluate(() => Object.fromEntries(['ltxt', 'qtxt', 'mstxt', 'mdtxt', 'tstxt', 'tdtxt']
    .map((id) => [id, document.getElementById(id).value])));
  api.calculate(typed, ',');
  assert.strictEqual(copied, api.copiedResults(typed, ',').text);
  await page.close();
});

check('with a save picker the annotated drawing, the table and the saved inputs are the batch command\'s', async ({ browser, url }) => {
  const page = await openPage(browser, `${url}?sep=,`);
  await typeAll(page, outputInputs);
  await page.select('#scalaDisegno', '20');
  const expected = nativeOutputs(outputInputs, 20);
  const annotated = await saveWithPicker(page, 'azioneDxfQuotato', 'quotato.dxf');
  assert.strictEqual(annotated.suggested, 'grafico quotato.dxf');
  assert.ok(Buffer.from(annotated.bytes).equals(expected.annotated), 'annotated drawing');
  const table = await saveWithPicker(page, 'azioneTabella', 'valori.csv');
  assert.strictEqual(table.suggested, 'tabella dei valori.csv');
  assert.ok(Buffer.from(table.bytes).equals(expected.table), 'table');
  const saved = await saveWithPicker(page, 'azioneSalvaDati', 'prova.trave');
  assert.strictEqual(saved.suggested, 'trave.trave');
  // The batch command reads the page's file as the operands it holds.
  const trave = path.join(work, 'prova.trave');
  fs.writeFileSync(trave, Buffer.from(saved.bytes));
  const fromFile = spawnSync(calc, ['--sep', ',', '--dati', trave, '--controlli'], { encoding: 'utf8', env: { ...process.env, LC_ALL: 'C' } });
  assert.strictEqual(fromFile.stdout, expected.stdout);
  // Opened again in a new page, the fields hold the texts as typed.
  const other = await openPage(browser, `${url}?sep=,`);
  await other.evaluate((bytes) => { window.nextOpened = { name: 'prova.trave', bytes }; }, saved.bytes);
  const before = await other.evaluate(commandsEnded);
  await other.click('#azioneApriDati');
  await other.waitForFunction(`${commandsEnded} > ${before}`);
  const texts = await other.evaluate(() => ['ltxt', 'qtxt', 'mstxt', 'mdtxt', 'tstxt', 'tdtxt'].map((id) => document.getElementById(id).value));
  assert.deepStrictEqual(texts, outputInputs);
  // A file that does not read is refused in the error display, by name.
  await other.evaluate(() => { window.nextOpened = { name: 'rotto.trave', bytes: Array.from(new TextEncoder().encode('L = 1\n')) }; });
  await other.click('#azioneApriDati');
  await other.waitForFunction(() => document.getElementById('errore').open);
  assert.match(await other.$eval('#erroremessaggio', (e) => e.textContent), /rotto\.trave/);
  await other.close();
  await page.close();
});

check('without pickers: the outputs download under the name confirmed, and saved inputs open from a file input', async ({ browser, url }) => {
  const page = await openPage(browser, `${url}?sep=,`, { picker: false });
  const downloads = await allowDownloads(page, 'uscite');
  await typeAll(page, outputInputs);
  const expected = nativeOutputs(outputInputs, 50);
  for (const [id, typed, file, bytes, filter] of [
    ['azioneDxfQuotato', 'quotato', 'quotato.dxf', expected.annotated, 'Grafico quotato DXF (*.dxf)'],
    ['azioneTabella', 'valori', 'valori.csv', expected.table, 'Tabella dei valori CSV (*.csv)']]) {
    await page.click(`#${id}`);
    await page.waitForFunction(() => document.getElementById('sd').open);
    assert.strictEqual(await page.$eval('#sd .tipo', (e) => e.textContent), `Salva come: ${filter}`);
    await typeInto(page, 'sdnome', typed);
    await page.click('#sdsalva');
    const got = await downloaded(path.join(downloads, file), bytes.length);
    assert.ok(got && got.equals(bytes), file);
  }
  // The drawing's own dialog still names its own kind.
  await page.click('#esporta');
  await page.waitForFunction(() => document.getElementById('sd').open);
  assert.strictEqual(await page.$eval('#sd .tipo', (e) => e.textContent), 'Salva come: Grafico momento DXF (*.dxf)');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('sd').open);
  // Saved inputs through a download, then opened through the file input.
  await page.click('#azioneSalvaDati');
  await page.waitForFunction(() => document.getElementById('sd').open);
  assert.strictEqual(await page.$eval('#sdnome', (e) => e.value), 'trave');
  await page.click('#sdsalva');
  const trave = path.join(downloads, 'trave.trave');
  for (let k = 0; k < 2400 && !fs.existsSync(trave); k += 1) await new Promise((resolve) => setTimeout(resolve, 50));
  await new Promise((resolve) => setTimeout(resolve, 200));
  const other = await openPage(browser, `${url}?sep=,`, { picker: false });
  const [chooser] = await Promise.all([other.waitForFileChooser({ timeout: 60000 }), other.click('#azioneApriDati')]);
  const before = await other.evaluate(commandsEnded);
  await chooser.accept([trave]);
  await other.waitForFunction(`${commandsEnded} > ${before}`);
  const texts = await other.evaluate(() => ['ltxt', 'qtxt', 'mstxt', 'mdtxt', 'tstxt', 'tdtxt'].map((id) => document.getElementById(id).value));
  assert.deepStrictEqual(texts, outputInputs);
  await other.close();
  await page.close();
});

check('the last texts typed come back on reload; "Valori iniziali" puts back the initial ones', async ({ browser, url }) => {
  const page = await openPage(browser, `${url}?sep=.`);
  const initial = await fieldsOf(page);
  await typeInputs(page, ['5.2', '60', '12.5', '100.5']);
  // Ts and Td as the window writes them are kept too; so is a field emptied.
  await typeInto(page, 'ltxt', '5');
  const before = await page.evaluate(commandsEnded);
  await page.click('#equilibrio');
  await page.waitForFunction(`${commandsEnded} > ${before}`);
  await typeInto(page, 'mdtxt', '');
  const typed = await fieldsOf(page);
  assert.strictEqual(typed[0], '5');
  assert.strictEqual(typed[3], '');
  assert.notStrictEqual(typed[4], '100.5', 'Ts from the equilibrium');
  assert.notStrictEqual(typed[5], initial[5], 'Td from the equilibrium');
  await page.reload();
  await page.waitForSelector('html[data-stato="pronto"]');
  assert.deepStrictEqual(await fieldsOf(page), typed);
  await calculate(page);
  const computed = await labelsOf(page);
  assert.deepStrictEqual(computed, native([typed[0], typed[1], typed[2], typed[4]], '.').labels);

  const ended = await page.evaluate(commandsEnded);
  await page.click('#iniziali');
  await page.waitForFunction(`${commandsEnded} > ${ended}`);
  assert.deepStrictEqual(await fieldsOf(page), initial);
  // The results are no longer those of the fields.
  assert.strictEqual(await page.evaluate(() => document.documentElement.dataset.risultati), 'precedenti');
  assert.deepStrictEqual(await labelsOf(page), computed);
  await page.reload();
  await page.waitForSelector('html[data-stato="pronto"]');
  assert.deepStrictEqual(await fieldsOf(page), initial);
  await page.close();
});

// ---- the calculation report and the project data ----

// poppler's tools, found beside each other.
const pdftotext = process.env.MENUTRAVE_PDFTOTEXT || 'pdftotext';
const pdffonts = path.join(path.dirname(pdftotext), 'pdffonts');

// The text poppler reads from a PDF's bytes, plain and laid out in columns
// (the columns only for reading: pdf-lib gives each glyph its width to the
// thousandth of an em, so a column may come out one character apart).
function pdfText(bytes) {
  const file = path.join(work, `relazione-${Math.random().toString(36).slice(2)}.pdf`);
  fs.writeFileSync(file, bytes);
  const read = (args) => {
    const run = spawnSync(pdftotext, [...args, file, '-'], { encoding: 'utf8' });
    assert.strictEqual(run.status, 0, run.stderr);
    return run.stdout;
  };
  // The report's date is the day it is made: a test running across midnight
  // would otherwise compare two days.
  const undated = (text) => text.replace(/\b\d\d\/\d\d\/\d{4}\b/g, 'gg/mm/aaaa');
  return { plain: undated(read([])), layout: undated(read(['-layout'])), file };
}

// The batch command's report for the six texts, with the project data as
// its options (or from a saved file).
function nativeReport([L, Q, Ms, Md, Ts, Td], project = {}, dataFile = null) {
  const file = path.join(work, `nativa-${Math.random().toString(36).slice(2)}.pdf`);
  const options = Object.entries(project).flatMap(([key, text]) => [`--${key}`, text]);
  const operands = dataFile ? ['--dati', dataFile] : ['--md', Md, '--td', Td, '--', L, Q, Ms, Ts];
  const run = spawnSync(calc, ['--sep', ',', '--relazione', file, ...options, ...operands],
    { encoding: 'buffer', env: { ...process.env, LC_ALL: 'C' } });
  assert.strictEqual(run.status, 0, run.stderr.toString());
  return fs.readFileSync(file);
}

// Types the project data into the page's dialog and confirms them.
async function typeProject(page, project) {
  await page.click('#azioneDatiProgetto');
  await page.waitForFunction(() => document.getElementById('progetto').open);
  for (const [key, text] of Object.entries(project)) await typeInto(page, key, text);
  await page.click('#progettook');
  await page.waitForFunction(() => !document.getElementById('progetto').open);
}

const projectData = {
  opera: 'Scuola «Verdi» — ampliamento, via Roma 3',
  elemento: 'Trave T3 del piano primo, tra i pilastri P7 e P8, con un nome che va a capo nella tabella',
  combinazione: 'SLU fondamentale',
  progettista: 'Ing. Maria Rossi',
};

check('"Relazione PDF" writes the batch command\'s report: the same text, its fonts embedded', async ({ browser, url, requested }) => {
  const page = await openPage(browser, `${url}?sep=,`);
  // The report's files wait for the first report: neither the page nor the
  // service worker's first filling fetches them.
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 120000 });
  const reportFiles = () => requested.filter((p) => p.startsWith('/relazione/'));
  assert.deepStrictEqual(reportFiles(), []);
  const cases = [
    ['initial inputs', await fieldsOf(page), {}],
    ['a failing check', ['6', '20', '90', '90', '75', '70'], {}],
    ['with project data', outputInputs, projectData],
  ];
  const suggested = [];
  for (const [what, inputs, project] of cases) {
    await typeAll(page, inputs);
    if (Object.keys(project).length > 0) await typeProject(page, project);
    const saved = await saveWithPicker(page, 'azioneRelazione', `${what}.pdf`);
    suggested.push(saved.suggested);
    const shown = pdfText(Buffer.from(saved.bytes));
    const expected = pdfText(nativeReport(inputs, project));
    assert.strictEqual(shown.plain, expected.plain, `${what}: text`);
    assert.match(shown.plain, /Pagina 1 di \d+/, what);
    for (const text of Object.values(project)) assert.ok(shown.layout.replace(/\s+/g, ' ').includes(text.split(',')[0]), text);
    // The four faces embedded with their Unicode maps; as subsets, for the
    // four font files alone weigh 2.4 MB.
    const fonts = spawnSync(pdffonts, [shown.file], { encoding: 'utf8' }).stdout.split('\n').slice(2).filter((l) => l);
    assert.strictEqual(fonts.length, 4, fonts.join('\n'));
    for (const line of fonts) assert.match(line, /^\S*DejaVuSans\S*\s.*\byes\s+\S+\s+yes\s/, line);
    assert.ok(saved.bytes.length < 300000, `${saved.bytes.length} bytes`);
  }
  // The name offered first, then the one picked last.
  assert.deepStrictEqual(suggested, ['relazione di calcolo.pdf', 'initial inputs.pdf', 'a failing check.pdf']);
  // Fetched at the first report, once each.
  const fetched = reportFiles();
  assert.ok(fetched.includes('/relazione/pdf-lib.min.js') && fetched.includes('/relazione/DejaVuSans.ttf'), fetched.join(' '));
  assert.strictEqual(new Set(fetched).size, fetched.length, fetched.join(' '));
  // Inputs that cannot be calculated make no report: the batch command's message.
  await typeInto(page, 'ltxt', 'x');
  const count = await page.evaluate(() => window.savedFiles.length);
  await page.evaluate(() => { window.nextPickedName = 'rotta.pdf'; });
  await page.click('#azioneRelazione');
  await page.waitForFunction(() => document.getElementById('errore').open);
  const run = spawnSync(calc, ['--sep', ',', '--relazione', path.join(work, 'rotta.pdf'), '--', 'x', '70,75', '37,31', '129,19'],
    { encoding: 'utf8', env: { ...process.env, LC_ALL: 'C' } });
  assert.notStrictEqual(run.status, 0);
  assert.ok(run.stderr.includes(await page.$eval('#erroremessaggio', (e) => e.textContent)), run.stderr);
  assert.strictEqual(await page.evaluate(() => window.savedFiles.length), count);
  await page.close();
});

check('once a report was made, the next one needs no network', async ({ browser, url }) => {
  const page = await openPage(browser, `${url}?sep=,`);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 120000 });
  // Its worker now goes through the service worker, which keeps what it fetches.
  await page.reload();
  await page.waitForSelector('html[data-stato="pronto"]');
  const online = pdfText(Buffer.from((await saveWithPicker(page, 'azioneRelazione', 'in rete.pdf')).bytes));
  await page.setOfflineMode(true);
  await page.reload();
  await page.waitForSelector('html[data-stato="pronto"]');
  const offline = pdfText(Buffer.from((await saveWithPicker(page, 'azioneRelazione', 'senza rete.pdf')).bytes));
  assert.strictEqual(offline.plain, online.plain);
  await page.setOfflineMode(false);
  await page.close();
});

check('the project data: typed in their dialog, kept on reload, saved and opened with the inputs as the desktop does', async ({ browser, url }) => {
  const page = await openPage(browser, `${url}?sep=,`);
  await typeAll(page, outputInputs);
  await typeProject(page, projectData);
  // Cancelled, the dialog changes nothing.
  await page.click('#azioneDatiProgetto');
  await page.waitForFunction(() => document.getElementById('progetto').open);
  await typeInto(page, 'opera', 'da non tenere');
  await page.click('#progettoannulla');
  await page.waitForFunction(() => !document.getElementById('progetto').open);
  // What the dialog shows when opened, then closed with Escape.
  const shownProject = async (p) => {
    await p.click('#azioneDatiProgetto');
    await p.waitForFunction(() => document.getElementById('progetto').open);
    const shown = await p.evaluate((keys) => Object.fromEntries(keys.map((key) => [key, document.getElementById(key).value])),
      Object.keys(projectData));
    await p.keyboard.press('Escape');
    await p.waitForFunction(() => !document.getElementById('progetto').open);
    return shown;
  };
  await page.reload();
  await page.waitForSelector('html[data-stato="pronto"]');
  assert.deepStrictEqual(await shownProject(page), projectData);
  const saved = await saveWithPicker(page, 'azioneSalvaDati', 'progetto.trave');
  // The batch command reads the project data from the page's file: its report
  // is the one with the same data as options.
  const trave = path.join(work, 'progetto.trave');
  fs.writeFileSync(trave, Buffer.from(saved.bytes));
  assert.strictEqual(pdfText(nativeReport(outputInputs, {}, trave)).plain,
    pdfText(nativeReport(outputInputs, projectData)).plain);
  assert.ok(Buffer.from(saved.bytes).toString('utf8').includes(`#@ opera = ${projectData.opera}\n`));
  // Opened in a new page, the file gives its project data to the dialog.
  const other = await openPage(browser, `${url}?sep=,`);
  await typeProject(other, { opera: 'altra opera' });
  await other.evaluate((bytes) => { window.nextOpened = { name: 'progetto.trave', bytes }; }, saved.bytes);
  const before = await other.evaluate(commandsEnded);
  await other.click('#azioneApriDati');
  await other.waitForFunction(`${commandsEnded} > ${before}`);
  assert.deepStrictEqual(await shownProject(other), projectData);
  await other.close();
  await page.close();
});

check('installable, and after one visit the page works with no network', async ({ browser, url }) => {
  const page = await openPage(browser, `${url}?sep=,`);
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    const response = await fetch(link.href);
    const data = await response.json();
    const icons = await Promise.all(data.icons.map(async (icon) => {
      const image = new Image();
      image.src = new URL(icon.src, link.href).href;
      await image.decode();
      return { sizes: icon.sizes, type: icon.type, width: image.naturalWidth, height: image.naturalHeight };
    }));
    return { ...data, icons };
  });
  assert.strictEqual(manifest.name, 'menutrave');
  assert.strictEqual(manifest.short_name, 'menutrave');
  assert.strictEqual(manifest.display, 'standalone');
  assert.strictEqual(manifest.lang, 'it');
  assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
  for (const size of [192, 512]) {
    assert.ok(manifest.icons.some((icon) => icon.sizes === `${size}x${size}` && icon.width === size
      && icon.height === size && icon.type === 'image/png'), `icon ${size}`);
  }
  const session = await page.createCDPSession();
  const parsed = await session.send('Page.getAppManifest');
  assert.deepStrictEqual(parsed.errors, [], 'the browser reads the manifest');

  // The worker controls the page once it has kept every file.
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 120000 });
  const kept = await page.evaluate(async () => {
    const names = await caches.keys();
    return Promise.all(names.map(async (name) => [name, (await (await caches.open(name)).keys()).length]));
  });
  assert.strictEqual(kept.length, 1, JSON.stringify(kept));
  assert.match(kept[0][0], /^menutrave-[0-9a-f]{16}$/);
  const installability = await session.send('Page.getInstallabilityErrors');
  assert.deepStrictEqual(installability.installabilityErrors, [], 'installable');
  await session.detach();

  await page.setOfflineMode(true);
  await page.reload();
  await page.waitForSelector('html[data-stato="pronto"]');
  assert.strictEqual(await page.evaluate(() => navigator.onLine), false);
  await calculate(page);
  const inputs = ['4,6', '70,75', '37,31', '129,19'];
  const expected = native(inputs);
  assert.deepStrictEqual(await labelsOf(page), expected.labels);
  assertSameFile(await exportWithPicker(page, 'senza-rete.dxf'), expected.dxf, 'offline DXF');
  // A file the page never had is not made up.
  const missing = await page.evaluate(() => fetch('nessuno.txt').then((r) => r.status, () => 'no network'));
  assert.strictEqual(missing, 'no network');
  await page.setOfflineMode(false);
  await page.close();
});

check('a page keeps to its own version: a file of another on the server is refused, not used, and the new one offered', async ({ browser }) => {
  // A server of its own, whose files move on to another version while the
  // page is open: another report writer, and the service worker that lists it.
  const folder = fs.mkdtempSync(path.join(work, 'sito-'));
  fs.cpSync(site, folder, { recursive: true });
  const server = await serve(folder);
  try {
    const page = await openPage(browser, `${server.url}?sep=,`);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 120000 });
    const writer = path.join(folder, 'relazione', 'relazione.js');
    const oldHash = crypto.createHash('sha256').update(fs.readFileSync(writer)).digest('hex');
    const second = 'seconda versione';
    fs.appendFileSync(writer, `\nself.menutraveReportPdf = { writePdf: async () => new TextEncoder().encode('${second}') };\n`);
    const newHash = crypto.createHash('sha256').update(fs.readFileSync(writer)).digest('hex');
    const worker = path.join(folder, 'service-worker.js');
    const listed = fs.readFileSync(worker, 'utf8');
    assert.ok(listed.includes(oldHash));
    fs.writeFileSync(worker, listed.replace(oldHash, newHash).replace(/menutrave-[0-9a-f]{16}/, 'menutrave-0123456789abcdef'));

    // The first report of the open page: its writer is not on the server any
    // more; the next version's is refused, nothing is written.
    const count = await page.evaluate(() => window.savedFiles.length);
    await page.click('#azioneRelazione');
    await page.waitForFunction(() => document.getElementById('errore').open);
    assert.match(await page.$eval('#erroremessaggio', (e) => e.textContent), /"relazione\/relazione\.js": /);
    assert.ok(await page.evaluate((c) => window.savedFiles.slice(c).every((f) => !f.closed), count));
    await page.click('#erroreok');
    await page.waitForSelector('#nuovaVersione');
    // Nothing of the other version was kept under this one.
    const kept = await page.evaluate(async () => {
      const names = await caches.keys();
      return Promise.all(names.map(async (name) => [name, (await (await caches.open(name)).keys())
        .map((r) => new URL(r.url).pathname)]));
    });
    const own = kept.find(([name]) => name !== 'menutrave-0123456789abcdef');
    assert.ok(own && !own[1].includes('/relazione/relazione.js'), JSON.stringify(kept));

    // Taking the new version: the page reloads with it, whose report is its own.
    await page.waitForFunction(async () => Boolean((await navigator.serviceWorker.getRegistration()).waiting),
      { timeout: 120000 });
    await Promise.all([page.waitForNavigation(), page.click('#usaNuovaVersione')]);
    await page.waitForSelector('html[data-stato="pronto"]');
    const saved = await pickedSave(page, () => page.click('#azioneRelazione'), 'relazione.pdf', { whole: true });
    assert.strictEqual(saved.bytes.toString('utf8'), second);
    assert.deepStrictEqual(await page.evaluate(() => caches.keys()), ['menutrave-0123456789abcdef']);
    await page.close();
  } finally {
    server.close();
  }
});

// ---- the menu and the touch layout ----

check('the menu bar runs its entries by mouse, by keyboard and by their shortcuts', async ({ browser, url }) => {
  const page = await openPage(browser, `${url}?sep=,`, { viewport: { width: 1280, height: 800 } });
  // Between the title bar and the window, which keeps its size.
  const boxes = await page.evaluate(() => {
    const rect = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
    return { bar: rect('barraMenu'), title: rect('barratitolo'), window: rect('tmenutrave'),
      toggle: getComputedStyle(document.getElementById('apriMenu')).display };
  });
  assert.ok(boxes.bar.top >= boxes.title.bottom && boxes.bar.bottom <= boxes.window.top, JSON.stringify(boxes));
  assert.strictEqual(boxes.window.width, 734);
  assert.strictEqual(boxes.toggle, 'none');
  const ended = () => page.evaluate(commandsEnded);
  const waitEnded = (before) => page.waitForFunction(`${commandsEnded} > ${before}`);
  // By mouse: Calcolo, then Calcola.
  let before = await ended();
  await page.click('#menuCalcolo');
  assert.strictEqual(await page.$eval('#menuCalcolo', (e) => e.getAttribute('aria-expanded')), 'true');
  await page.click('#voce-azioneCalcola');
  await waitEnded(before);
  const expected = native(['4,6', '70,75', '37,31', '129,19']);
  assert.deepStrictEqual(await labelsOf(page), expected.labels);
  assert.strictEqual(await page.$eval('#menuCalcolo', (e) => e.getAttribute('aria-expanded')), 'false');
  // By keyboard: F10, right to Calcolo, down to Controlli, Enter; Escape closes the dialog.
  await page.keyboard.press('F10');
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'menuFile');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowDown');
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'voce-azioneCalcola');
  await page.keyboard.press('ArrowDown');
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'voce-azioneControlli');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('controlli').open);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('controlli').open);
  // Escape leaves a menu opened from the keyboard, focus back where it was.
  await page.focus('#qtxt');
  await page.keyboard.press('F10');
  await page.keyboard.press('ArrowDown');
  assert.strictEqual(await page.$eval('#menuFile', (e) => e.getAttribute('aria-expanded')), 'true');
  await page.keyboard.press('Escape');
  assert.strictEqual(await page.$eval('#menuFile', (e) => e.getAttribute('aria-expanded')), 'false');
  await page.keyboard.press('Escape');
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'qtxt');
  // A disabled entry does nothing and leaves the menu open. Every entry has
  // its control today, so one is written as the page writes an entry without.
  await page.$eval('#voce-azioneGuida', (e) => {
    e.removeAttribute('data-comando');
    e.setAttribute('aria-disabled', 'true');
  });
  await page.click('#menuAiuto');
  before = await ended();
  await page.click('#voce-azioneGuida');
  assert.strictEqual(await page.$eval('#menuAiuto', (e) => e.getAttribute('aria-expanded')), 'true');
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  assert.strictEqual(await ended(), before);

  // Shortcuts: F9 calculates, Ctrl+Shift+E saves the drawing, Ctrl+K checks.
  await typeInto(page, 'ltxt', '5');
  before = await ended();
  await page.keyboard.press('F9');
  await waitEnded(before);
  assert.deepStrictEqual(await labelsOf(page), native(['5', '70,75', '37,31', '129,19']).labels);
  const saved = await pickedSave(page, async () => {
    await page.keyboard.down('Control');
    await page.keyboard.down('Shift');
    await page.keyboard.press('KeyE');
    await page.keyboard.up('Shift');
    await page.keyboard.up('Control');
  }, 'tasti.dxf');
  assertSameFile(saved, native(['5', '70,75', '37,31', '129,19']).dxf, 'DXF by Ctrl+Shift+E');
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyK');
  await page.keyboard.up('Control');
  await page.waitForFunction(() => document.getElementById('controlli').open);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('controlli').open);

  // Ctrl+C: the results when nothing is selected and no field has the focus;
  // the browser's own copy otherwise.
  await page.evaluate(() => {
    window.copied = [];
    window.menutraveClipboard = (text) => window.copied.push(text);
  });
  const ctrlC = async () => {
    const at = await ended();
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyC');
    await page.keyboard.up('Control');
    return at;
  };
  await page.focus('#ltxt');
  await page.evaluate(() => document.getElementById('ltxt').select());
  await ctrlC();
  await page.evaluate(() => {
    document.activeElement.blur();
    const range = document.createRange();
    range.selectNodeContents(document.getElementById('Label7'));
    window.getSelection().removeAllRanges();
    window.getSelection().addRange(range);
  });
  await ctrlC();
  // Nothing copied by the page so far; with nothing selected it copies.
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.deepStrictEqual(await page.evaluate(() => window.copied), []);
  await page.evaluate(() => window.getSelection().removeAllRanges());
  await waitEnded(await ctrlC());
  const copied = await page.evaluate(() => window.copied);
  assert.strictEqual(copied.length, 1);
  const labels = await labelsOf(page);
  for (const id of labelIds) assert.ok(copied[0].includes(`\t${labels[id]}`), `${labels[id]} in ${copied[0]}`);
  await page.close();
});

// The surface as the screen shows it, one square of k device pixels a pixel,
// held against the batch command's PNG; the count of device pixels off it.
async function drawingPixelsOff(page, surface, k) {
  await page.evaluate(() => {
    const canvas = document.getElementById('disegno');
    window.scrollTo(0, Math.round(canvas.getBoundingClientRect().top + window.scrollY - 8));
  });
  const corner = await page.$eval('#disegno', (c) => {
    const r = c.getBoundingClientRect();
    return [Math.round(r.left * window.devicePixelRatio), Math.round(r.top * window.devicePixelRatio)];
  });
  const whole = decodePng(Buffer.from(await page.screenshot({ type: 'png' })));
  let wrong = 0;
  for (let y = 0; y < 300 * k; y += 1) {
    for (let x = 0; x < 320 * k; x += 1) {
      const expected = surface.greys[Math.floor(y / k) * 320 + Math.floor(x / k)];
      const o = 4 * ((corner[1] + y) * whole.width + corner[0] + x);
      if (whole.rgba[o] !== expected || whole.rgba[o + 1] !== expected || whole.rgba[o + 2] !== expected) wrong += 1;
    }
  }
  return wrong;
}

// What a finger and an eye need, measured on what the page shows.
function touchMeasures() {
  const visible = (e) => {
    const r = e.getBoundingClientRect();
    const style = getComputedStyle(e);
    return r.width > 0 && r.height > 0 && style.visibility !== 'hidden' && style.display !== 'none';
  };
  const small = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.textContent.trim() === '' || !visible(node.parentElement)) continue;
    const size = parseFloat(getComputedStyle(node.parentElement).fontSize);
    if (size < 12) small.push(`${node.parentElement.id || node.parentElement.tagName} ${size}px`);
  }
  for (const e of document.querySelectorAll('input:not([type="file"]), select, button, [role="menuitem"]')) {
    if (!visible(e)) continue;
    const size = parseFloat(getComputedStyle(e).fontSize);
    if (size < 12 && (e.value || e.textContent).trim() !== '') small.push(`${e.id} ${size}px`);
  }
  const targets = Array.from(document.querySelectorAll('input:not([type="file"]), select, button, a, [role="menuitem"]'))
    .filter(visible).map((e) => ({ id: e.id || e.tagName, ...e.getBoundingClientRect().toJSON() }));
  const root = document.documentElement;
  const canvas = document.getElementById('disegno').getBoundingClientRect();
  return {
    touch: root.classList.contains('tocco'),
    small,
    tooSmall: targets.filter((t) => t.width < 44 || t.height < 44).map((t) => `${t.id} ${t.width}x${t.height}`),
    scroll: { root: [root.scrollWidth, root.clientWidth], body: [document.body.scrollWidth, root.clientWidth] },
    beyond: targets.filter((t) => t.right > root.clientWidth + 0.5 || t.left < -0.5).map((t) => t.id),
    canvas: { width: canvas.width, height: canvas.height, smoothing: getComputedStyle(document.getElementById('disegno')).imageRendering },
    inputmode: Array.from(document.querySelectorAll('.campo'), (e) => e.inputMode),
    // Each field's caption and unit on its row, beside it.
    rows: Array.from(document.querySelectorAll('.campo'), (field) => {
      const f = field.getBoundingClientRect();
      const beside = Array.from(document.querySelectorAll('.etichetta')).filter((label) => {
        const l = label.getBoundingClientRect();
        return l.top < f.bottom && l.bottom > f.top;
      });
      return beside.map((label) => label.textContent);
    }),
    ratio: window.devicePixelRatio,
    columnWidth: document.getElementById('tmenutrave').clientWidth,
  };
}

check('"Informazioni" names the program and the batch command\'s version; "Guida" opens the guide the window shows', async ({ browser, url }) => {
  const page = await openPage(browser, `${url}?sep=,`, { viewport: { width: 1280, height: 800 } });
  const version = spawnSync(calc, ['--version'], { encoding: 'utf8' }).stdout.trim().split(' ').pop();
  await page.click('#menuAiuto');
  await page.click('#voce-azioneInformazioni');
  await page.waitForFunction(() => document.getElementById('informazioni').open);
  const about = await page.$eval('#testoInformazioni', (e) => e.innerText);
  assert.ok(about.startsWith(`menutrave ${version}\n`), about);
  assert.match(about, /Licenza: /);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('informazioni').open);

  // The guide, by F1 as by the menu, in a page of its own.
  const opened = new Promise((resolve) => browser.once('targetcreated', resolve));
  await page.keyboard.press('F1');
  const guide = await (await opened).page();
  await guide.waitForFunction(() => document.readyState === 'complete');
  const shown = await guide.evaluate(() => document.body.innerText);
  const source = fs.readFileSync(path.join(__dirname, '..', '..', 'docs', 'guida.md'), 'utf8');
  const headings = source.split('\n').filter((line) => /^#{1,2} /.test(line)).map((line) => line.replace(/^#+ /, '').replace(/[`*]/g, ''));
  assert.ok(headings.length > 5);
  for (const heading of headings) assert.ok(shown.includes(heading), heading);
  await guide.close();
  await page.close();
});

check('on a phone and on tablets: one column, readable, finger-sized, no sideways scroll, exact drawing', async ({ browser, url }) => {
  const inputs = ['4,6', '70,75', '37,31', '129,19'];
  const expected = native(inputs);
  const captions = await coreLists();
  for (const [width, height, ratio] of [[390, 844, 3], [820, 1180, 2], [1180, 820, 2]]) {
    const what = `${width}x${height}@${ratio}`;
    const page = await openPage(browser, `${url}?sep=,`,
      { viewport: { width, height, deviceScaleFactor: ratio, isMobile: true, hasTouch: true } });
    const before = await page.evaluate(commandsEnded);
    await page.tap('#calcolo');
    await page.waitForFunction(`${commandsEnded} > ${before}`);
    assert.deepStrictEqual(await labelsOf(page), expected.labels, what);
    const shown = await page.evaluate(touchMeasures);
    assert.ok(shown.touch, what);
    assert.deepStrictEqual(shown.small, [], `${what}: text under 12 px`);
    assert.deepStrictEqual(shown.tooSmall, [], `${what}: targets under 44 px`);
    assert.ok(shown.scroll.root[0] <= shown.scroll.root[1] && shown.scroll.body[0] <= shown.scroll.body[1],
      `${what}: sideways scroll ${JSON.stringify(shown.scroll)}`);
    assert.deepStrictEqual(shown.beyond, [], `${what}: past the right edge`);
    assert.deepStrictEqual(shown.inputmode, fieldIds.map(() => 'decimal'), what);
    assert.strictEqual(shown.rows.length, 6);
    shown.rows.forEach((row, k) => assert.strictEqual(row.length, 2, `${what}: ${captions.fields[k]} ${row}`));
    // The largest whole number of device pixels a surface pixel that fits
    // both the column (its padding of 12 px a side aside) and the screen's
    // height (less 16 px).
    const k = Math.floor(Math.min(((shown.columnWidth - 24) * ratio) / 320, ((height - 16) * ratio) / 300));
    assert.ok(k >= 2, `${what}: k ${k}`);
    assert.ok(Math.abs(shown.canvas.width * ratio - 320 * k) < 0.05, `${what}: ${JSON.stringify(shown.canvas)} k ${k}`);
    assert.ok(Math.abs(shown.canvas.height * ratio - 300 * k) < 0.05, what);
    assert.notStrictEqual(shown.canvas.smoothing, 'auto');
    assert.strictEqual(await drawingPixelsOff(page, expected.png, k), 0, `${what}: drawing pixels`);
    // The menu is one button; it opens the menus, and an entry runs.
    await page.tap('#apriMenu');
    await page.tap('#menuCalcolo');
    const open = await page.evaluate(touchMeasures);
    assert.deepStrictEqual(open.small, [], `${what}: menu text`);
    assert.deepStrictEqual(open.tooSmall, [], `${what}: menu targets`);
    assert.deepStrictEqual(open.beyond, [], `${what}: menu past the edge`);
    await page.tap('#voce-azioneControlli');
    await page.waitForFunction(() => document.getElementById('controlli').open);
    assert.strictEqual(await page.$eval('#vociMenu', (e) => getComputedStyle(e).display), 'none', what);
    await page.close();
  }
  // A desktop screen keeps the window, the same as ever.
  const page = await openPage(browser, `${url}?sep=,`, { viewport: { width: 1180, height: 820, deviceScaleFactor: 2 } });
  const desk = await page.evaluate(touchMeasures);
  assert.strictEqual(desk.touch, false);
  assert.strictEqual(await page.$eval('#tmenutrave', (e) => e.getBoundingClientRect().width), 734);
  await page.close();
});

async function main() {
  const { browser, reason } = await launchChromium();
  if (!browser) {
    console.log(`SKIPPED: the page's browser tests need Chromium: ${reason}`);
    process.exit(77);
  }
  const site0 = await serve(site);
  let passed = 0;
  let failed = 0;
  try {
    for (const { name, body } of checks) {
      const started = Date.now();
      try {
        await body({ browser, url: site0.url, requested: site0.requested });
        passed += 1;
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
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

main();
