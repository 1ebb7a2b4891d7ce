// The web page's speed in headless Chromium against the native batch command:
// a 1000 m span calculated and its DXF written, and the page's first load:
// its time to ready and its bytes over the wire.
//
//   make bench-web
//   node bench/web_bench.js [SITE_DIR] [MENUTRAVE_CALC]   (puppeteer-core on NODE_PATH)
//   RUNS=10 node bench/web_bench.js
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { serve, launchChromium } = require('../tests/web/support.js');

const root = path.resolve(__dirname, '..');
const site = process.argv[2] || path.join(root, 'build-web');
const calc = process.argv[3] || path.join(root, 'build/src/cli/menutrave-calc');
const runs = Number(process.env.RUNS || 7);
const inputs = ['1000', '70,75', '37,31', '129,19'];

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(0)} ms`;

function nativeRuns() {
  const dxf = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'menutrave-bench-')), 'x.dxf');
  const times = [];
  for (let k = 0; k < runs + 1; k += 1) {
    const started = process.hrtime.bigint();
    const run = spawnSync(calc, ['--sep', ',', '--dxf', dxf, ...inputs]);
    const elapsed = Number(process.hrtime.bigint() - started) / 1e6;
    if (run.status !== 0) throw new Error(`menutrave-calc failed: ${run.stderr}`);
    if (k > 0) times.push(elapsed);
  }
  const size = fs.statSync(dxf).size;
  fs.rmSync(path.dirname(dxf), { recursive: true, force: true });
  return { times, size };
}

// A picker whose file only counts what it receives.
function countingPicker() {
  window.showSaveFilePicker = async () => ({
    name: 'bench.dxf',
    async createWritable() {
      window.benchSaved = 0;
      return {
        async write(part) { window.benchSaved += part.byteLength; },
        async close() {},
        async abort() {},
      };
    },
  });
}

// Clicks a button in the page and waits for its command to end.
function commandTime(page, id) {
  return page.evaluate((button) => new Promise((resolve) => {
    const rootElement = document.documentElement;
    const before = rootElement.dataset.comandi;
    const started = performance.now();
    const watch = new MutationObserver(() => {
      if (rootElement.dataset.comandi !== before) {
        watch.disconnect();
        resolve(performance.now() - started);
      }
    });
    watch.observe(rootElement, { attributes: true });
    document.getElementById(button).click();
  }), id);
}

async function main() {
  const { browser, reason } = await launchChromium();
  if (!browser) {
    console.error(`cannot run: ${reason}`);
    process.exit(1);
  }
  const server = await serve(site);
  const gzipServer = await serve(site, { gzip: true });
  try {
    // Load to ready, each time in a fresh context (nothing cached), from a
    // server that gzips what a static server would: the time from the
    // navigation's start to the page's ready mark, as the page's own clock
    // reads it, and the bytes on the wire of everything the page fetches
    // (fonts included), apart from the offline copy the service worker then
    // takes of all the page's files.
    const loads = [];
    let firstLoad = [];
    let offlineCopy = 0;
    for (let k = 0; k < runs + 1; k += 1) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.evaluateOnNewDocument(() => {
        const watch = new MutationObserver(() => {
          if (document.documentElement && document.documentElement.dataset.stato === 'pronto') {
            window.benchReady = performance.now();
            watch.disconnect();
          }
        });
        watch.observe(document, { attributes: true, subtree: true, attributeFilter: ['data-stato'] });
      });
      gzipServer.resetTraffic();
      await page.goto(`${gzipServer.url}?sep=,`);
      await page.waitForSelector('html[data-stato="pronto"]', { timeout: 120000 });
      const { ready, kept } = await page.evaluate(async () => {
        await document.fonts.ready;
        const installed = navigator.serviceWorker.ready.then(async (worker) => {
          if (worker.active.state !== 'activated') {
            await new Promise((resolve) => { worker.active.onstatechange = resolve; });
          }
          return true;
        });
        const late = new Promise((resolve) => { setTimeout(() => resolve(false), 30000); });
        return { ready: window.benchReady, kept: await Promise.race([installed, late]) };
      });
      const traffic = gzipServer.traffic();
      if (k > 0) loads.push(ready);
      firstLoad = traffic.filter((r) => !r.offlineCopy);
      offlineCopy = kept ? traffic.filter((r) => r.offlineCopy).reduce((sum, r) => sum + r.bytes, 0) : NaN;
      await context.close();
    }
    const firstBytes = firstLoad.reduce((sum, r) => sum + r.bytes, 0);

    const page = await browser.newPage();
    await page.evaluateOnNewDocument(countingPicker);
    await page.goto(`${server.url}?sep=,`);
    await page.waitForSelector('html[data-stato="pronto"]', { timeout: 120000 });
    await page.$eval('#ltxt', (field, value) => { field.value = value; }, inputs[0]);
    const calculations = [];
    const exports = [];
    let size = 0;
    for (let k = 0; k < runs + 1; k += 1) {
      const calculation = await commandTime(page, 'calcolo');
      const exporting = await commandTime(page, 'esporta');
      size = await page.evaluate(() => window.benchSaved);
      if (k > 0) {
        calculations.push(calculation);
        exports.push(exporting);
      }
    }
    const totals = calculations.map((c, k) => c + exports[k]);
    const native = nativeRuns();
    if (size !== native.size) throw new Error(`the page wrote ${size} bytes, the batch command ${native.size}`);

    console.log(`L = 1000 with the DXF written (${size} bytes), median of ${runs} runs:`);
    console.log(`  page (Chromium):  calcola ${ms(median(calculations))} + esporta ${ms(median(exports))} = ${ms(median(totals))}`);
    console.log(`  menutrave-calc:   ${ms(median(native.times))} (whole process)`);
    console.log(`  ratio:            ${(median(totals) / median(native.times)).toFixed(1)} x (target at most 1.3 x)`);
    console.log(`page load to ready, fresh context each time: median ${ms(median(loads))}, worst ${ms(Math.max(...loads))} (target at most 1000 ms)`);
    const kb = (bytes) => `${(bytes / 1000).toFixed(1)} kB`;
    console.log(`page's first load over the wire (HTTP/1.1, gzip where a static server would use it): ${kb(firstBytes)} ` +
                `in ${firstLoad.length} responses (target at most 400 kB)`);
    for (const r of [...firstLoad].sort((a, b) => b.bytes - a.bytes)) {
      console.log(`  ${kb(r.bytes).padStart(9)}  ${r.path}`);
    }
    // Where the system has neither Tahoma nor Times New Roman (phones,
    // tablets, most Linux) the browser fetches every font the page serves.
    const fetched = new Set(firstLoad.map((r) => r.path));
    const fontFolder = path.join(site, 'caratteri');
    const unfetched = fs.readdirSync(fontFolder)
      .filter((name) => /\.(woff2|ttf)$/.test(name) && !fetched.has(`/caratteri/${name}`))
      .reduce((sum, name) => sum + fs.statSync(path.join(fontFolder, name)).size, 0);
    console.log(`  with every font fetched (no Tahoma nor Times New Roman on the system): at least ${kb(firstBytes + unfetched)}`);
    console.log(Number.isNaN(offlineCopy) ? 'the service worker did not install in 30 s'
      : `then the service worker's offline copy of every file: ${kb(offlineCopy)}`);
  } finally {
    await browser.close();
    server.close();
    gzipServer.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
