// The page's dialogs and its guide on a phone and on tablets, as a finger and
// an eye need them: no text under 12 px, no control under 44 px, nothing
// wider than the screen, each value of a table's row shown beside its
// column's name; the guide's pictures load; one typeface for the controls.
// Exits 77 (skipped) only when the browser cannot start.
//   node touch_test.js SITE_DIR GUIDE_MD EXAMPLE_CSV
'use strict';

const assert = require('node:assert');
const fs = require('fs');
const { serve, launchChromium } = require('./support.js');

const [site, guideSource, example] = process.argv.slice(2);
if (!site || !guideSource || !example) {
  console.error('usage: node touch_test.js SITE_DIR GUIDE_MD EXAMPLE_CSV');
  process.exit(2);
}
const exampleText = fs.readFileSync(example, 'utf8');
const guidePictures = (fs.readFileSync(guideSource, 'utf8').match(/!\[[^\]]*\]\([^)]+\)/g) || []).length;

// A phone, a tablet upright and on its side.
const screens = [[390, 844, 3], [820, 1180, 2], [1180, 820, 2]];

async function openPage(browser, url, viewport) {
  const page = await browser.newPage();
  page.setDefaultTimeout(120000);
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  await page.setViewport(viewport);
  // Without the file pickers, the page's own name dialog asks.
  await page.evaluateOnNewDocument(() => {
    delete window.showSaveFilePicker;
    delete window.showOpenFilePicker;
  });
  const session = await page.createCDPSession();
  await session.send('Storage.clearDataForOrigin', {
    origin: new URL(url).origin, storageTypes: 'local_storage,service_workers,cache_storage',
  });
  await session.detach();
  await page.goto(`${url}?sep=,`);
  await page.waitForSelector('html[data-stato="pronto"][data-combinazioni="pronte"]');
  return page;
}

const touchScreen = (width, height, ratio) => ({ width, height, deviceScaleFactor: ratio, isMobile: true, hasTouch: true });

const commandsEnded = () => Number(document.documentElement.dataset.comandi || 0);

async function command(page, action) {
  const before = await page.evaluate(commandsEnded);
  await action();
  await page.waitForFunction(`(${commandsEnded})() > ${before} || document.getElementById('errore').open`);
}

async function setValue(page, selector, text) {
  await page.$eval(selector, (e, t) => {
    e.value = t;
    e.dispatchEvent(new Event('input', { bubbles: true }));
  }, text);
}

const opened = (page, id) => page.waitForFunction((d) => document.getElementById(d).open, {}, id);

// What a finger and an eye meet inside `selector` (the whole page when
// null): every shown element within the screen's width and holding its
// content without a sideways scroll bar (an input, its whole value), every
// text at 12 px or more, every control 44 px or more a side; and each
// cell of a table beside its column's name.
function measures(selector) {
  const root = document.documentElement;
  const width = root.clientWidth;
  const scope = selector ? document.querySelector(selector) : document.body;
  const shown = (e) => {
    const r = e.getBoundingClientRect();
    return r.width > 0 && r.height > 0 && getComputedStyle(e).visibility !== 'hidden';
  };
  const name = (e) => e.id || `${e.tagName.toLowerCase()}${e.className ? `.${e.className}` : ''}`;
  const result = { scroll: [root.scrollWidth, width], beyond: [], wide: [], small: [], tooSmall: [], unnamed: [], elements: 0 };
  for (const e of [scope, ...scope.querySelectorAll('*')]) {
    if (!shown(e)) continue;
    result.elements += 1;
    const r = e.getBoundingClientRect();
    if (r.left < -0.5 || r.right > width + 0.5) result.beyond.push(`${name(e)} ${Math.round(r.left)}..${Math.round(r.right)}`);
    if (e.clientWidth > 0 && e.scrollWidth > e.clientWidth + 1) result.wide.push(`${name(e)} ${e.scrollWidth}>${e.clientWidth}`);
  }
  const walker = document.createTreeWalker(scope, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.textContent.trim() === '' || !shown(node.parentElement)) continue;
    const size = parseFloat(getComputedStyle(node.parentElement).fontSize);
    if (size < 12) result.small.push(`${name(node.parentElement)} ${size}px`);
  }
  for (const e of scope.querySelectorAll('input:not([type="file"]), select, textarea, button')) {
    if (!shown(e)) continue;
    const size = parseFloat(getComputedStyle(e).fontSize);
    if (size < 12) result.small.push(`${name(e)} ${size}px`);
    const r = e.getBoundingClientRect();
    if (r.width < 44 || r.height < 44) result.tooSmall.push(`${name(e)} ${r.width}x${r.height}`);
  }
  for (const table of scope.querySelectorAll('table')) {
    if (!table.tHead) continue;
    const headings = Array.from(table.tHead.rows[0].cells, (th) => th.textContent);
    const headed = getComputedStyle(table.tHead).display !== 'none' && table.tHead.getBoundingClientRect().height > 0;
    for (const tr of table.tBodies[0].rows) {
      Array.from(tr.cells).forEach((td, k) => {
        if (td.colSpan > 1 || headings[k] === '') return;
        const label = getComputedStyle(td, '::before').content;
        if (!headed && label !== JSON.stringify(headings[k])) result.unnamed.push(`${table.id} ${headings[k]}: ${label}`);
      });
    }
  }
  return result;
}

function assertFits(shown, what, { targets = true } = {}) {
  assert.ok(shown.elements > 0, `${what}: nothing shown`);
  assert.ok(shown.scroll[0] <= shown.scroll[1], `${what}: sideways scroll ${shown.scroll}`);
  assert.deepStrictEqual(shown.beyond, [], `${what}: past the screen's edge`);
  assert.deepStrictEqual(shown.wide, [], `${what}: wider than its box`);
  assert.deepStrictEqual(shown.small, [], `${what}: text under 12 px`);
  if (targets) assert.deepStrictEqual(shown.tooSmall, [], `${what}: targets under 44 px`);
  assert.deepStrictEqual(shown.unnamed, [], `${what}: values without their column's name`);
}

const checks = [];
function check(name, body) { checks.push({ name, body }); }

check('every dialog on a phone and on tablets: readable, finger-sized, no sideways scroll, each value named', async ({ browser, url }) => {
  for (const [width, height, ratio] of screens) {
    const screen = `${width}x${height}`;
    const page = await openPage(browser, url, touchScreen(width, height, ratio));
    assert.ok(await page.evaluate(() => document.documentElement.classList.contains('tocco')), screen);
    const close = async (id) => {
      await page.evaluate((d) => document.getElementById(d).close(), id);
      await page.waitForFunction((d) => !document.getElementById(d).open, {}, id);
    };

    await page.tap('#azioneControlli');
    await opened(page, 'controlli');
    assert.ok(await page.$$eval('#tabellaControlli tbody tr', (rows) => rows.length) > 3);
    // The verdict in sight as the dialog opens, above the list.
    const verdict = await page.$eval('#esitoControlli', (e) => e.getBoundingClientRect().toJSON());
    assert.ok(verdict.top >= 0 && verdict.bottom <= height, `${screen}: verdict at ${verdict.top}`);
    assertFits(await page.evaluate(measures, '#controlli'), `${screen} Controlli`);
    await close('controlli');

    // The span of the three-span example and its rows, with the envelope
    // and its diagram shown.
    for (const [id, text] of Object.entries({ ltxt: '5', qtxt: '35', mstxt: '68,75', mdtxt: '68,75', tstxt: '87,5', tdtxt: '87,5' }))
      await setValue(page, `#${id}`, text);
    await page.tap('#azioneCombinazioni');
    await opened(page, 'combinazioni');
    await setValue(page, '#invIncolla', exampleText);
    await command(page, () => page.tap('#invLeggi'));
    assert.ok(await page.$$eval('#invRighe tbody tr', (rows) => rows.length) >= 4);
    await command(page, () => page.tap('#invCalcola'));
    assert.strictEqual(await page.$eval('#errore', (d) => d.open), false, screen);
    assert.ok(await page.$$eval('#invRiepilogo p', (ps) => ps.length) > 3, screen);
    assertFits(await page.evaluate(measures, '#combinazioni'), `${screen} Combinazioni`);
    await close('combinazioni');

    await page.tap('#azioneDatiProgetto');
    await opened(page, 'progetto');
    assertFits(await page.evaluate(measures, '#progetto'), `${screen} Dati del progetto`);
    await close('progetto');

    await page.evaluate(() => document.getElementById('informazioni').showModal());
    assertFits(await page.evaluate(measures, '#informazioni'), `${screen} Informazioni`);
    await close('informazioni');

    await command(page, () => page.tap('#calcolo'));
    await page.tap('#esporta');
    await opened(page, 'sd');
    assertFits(await page.evaluate(measures, '#sd'), `${screen} Salva con nome`);
    await close('sd');

    await setValue(page, '#ltxt', 'x');
    await page.tap('#calcolo');
    await opened(page, 'errore');
    assertFits(await page.evaluate(measures, '#errore'), `${screen} errore`);
    await close('errore');
    await page.close();
  }
});

// The guide's pictures, all loaded, as many as its text shows.
function pictures() {
  return Promise.all(Array.from(document.images, (img) => (img.complete ? Promise.resolve() : new Promise((resolve) => {
    img.addEventListener('load', resolve);
    img.addEventListener('error', resolve);
  })))).then(() => Array.from(document.images, (img) => ({ src: img.getAttribute('src'), width: img.naturalWidth })));
}

check('the guide shows its pictures and fits a phone\'s and a tablet\'s screen', async ({ browser, url }) => {
  assert.ok(guidePictures > 0);
  for (const [width, height, ratio] of [...screens, [1280, 800, 1]]) {
    const screen = `${width}x${height}`;
    const page = await browser.newPage();
    await page.setViewport(width < 1280 ? touchScreen(width, height, ratio) : { width, height });
    await page.goto(`${url}guida.html`);
    const shown = await page.evaluate(pictures);
    assert.strictEqual(shown.length, guidePictures, `${screen}: ${JSON.stringify(shown)}`);
    for (const picture of shown) assert.ok(picture.width > 0, `${screen}: ${picture.src} does not load`);
    // Links within the text are words of a sentence, not buttons.
    assertFits(await page.evaluate(measures, null), `${screen} guida`, { targets: false });
    await page.close();
  }
});

// The fonts the browser drew the text of the nodes `selector` finds with.
async function drawnFonts(page, selector) {
  const session = await page.createCDPSession();
  await session.send('DOM.enable');
  await session.send('CSS.enable');
  const { root } = await session.send('DOM.getDocument', { depth: -1 });
  const { nodeIds } = await session.send('DOM.querySelectorAll', { nodeId: root.nodeId, selector });
  const families = new Set();
  for (const nodeId of nodeIds) {
    const { fonts } = await session.send('CSS.getPlatformFontsForNode', { nodeId });
    for (const font of fonts) families.add(font.familyName);
  }
  await session.detach();
  return { nodes: nodeIds.length, families: [...families] };
}

check('the controls of the window, the toolbar and the dialogs share the window\'s typeface', async ({ browser, url }) => {
  for (const viewport of [{ width: 1280, height: 800 }, touchScreen(390, 844, 3)]) {
    const page = await openPage(browser, url, viewport);
    const families = await page.evaluate(() => {
      const text = getComputedStyle(document.getElementById('Label1')).fontFamily;
      const controls = document.querySelectorAll('button, input:not([type="file"]), select, textarea');
      return { text, controls: Array.from(controls, (e) => `${e.id || e.tagName}: ${getComputedStyle(e).fontFamily}`) };
    });
    assert.deepStrictEqual(families.controls.filter((c) => !c.endsWith(`: ${families.text}`)), [], `${viewport.width}: not ${families.text}`);
    // (The menu button's sign, ☰, is in no text face: it is left out.)
    const drawn = await drawnFonts(page, '#vociMenu button, #tmenutrave button, #comandi button, #uscite button, #tmenutrave .etichetta');
    assert.ok(drawn.nodes > 10);
    assert.strictEqual(drawn.families.length, 1, `${viewport.width}: ${drawn.families}`);
    await page.close();
  }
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
      try {
        await body({ browser, url: site0.url });
        passed += 1;
        console.log(`ok - ${name}`);
      } catch (error) {
        failed += 1;
        console.log(`not ok - ${name}\n${error.stack}`);
      }
    }
  } finally {
    await browser.close();
    site0.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

main();
