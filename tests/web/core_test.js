// The WebAssembly core under node against the native batch command, case by
// case: label texts, failure messages, DXF bytes and surface pixels.
//   node core_test.js SITE_DIR MENUTRAVE_CALC
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const crypto = require('crypto');
const { runNative, pngGreys, asPrinted } = require('./support.js');

const [site, calc] = process.argv.slice(2);
if (!site || !calc) {
  console.error('usage: node core_test.js SITE_DIR MENUTRAVE_CALC');
  process.exit(2);
}
const createCore = require(path.resolve(site, 'menutrave-core.js'));
const { wrap } = require(path.resolve(site, 'core-api.js'));
const wasm = new WebAssembly.Module(fs.readFileSync(path.join(site, 'menutrave-core.wasm')));

// A new module instance is a new window, as each batch run is.
async function newWindow(onProgress = () => {}) {
  const core = await createCore({
    onProgress,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance));
      return {};
    },
  });
  // The module's memory, which grows and never shrinks: its size shows
  // what a call held at its peak.
  return Object.assign(wrap(core), { heapBytes: () => core.HEAPU8.length });
}

// The four texts of the batch command's operands, by the fields' object
// names; Md and Td are not given, as without --md and --td.
const span = (L, Q, Ms, Ts) => ({ ltxt: L, qtxt: Q, mstxt: Ms, tstxt: Ts });

// L, Q, Ms, Ts as typed, and the separator.
const cases = [
  ['4,6', '70,75', '37,31', '129,19', ','],
  ['4.6', '70.75', '37.31', '129.19', '.'],
  ['4,6', '70,75', '37,31', '129,19', '.'],
  ['4,6', '', '37,31', '129,19', ','],
  ['abc', '70,75', '37,31', '129,19', ','],
  ['4,6', '70,75', 'x', '', ','],
  ['-0,02', '70,75', '37,31', '129,19', ','],
  ['-0,01', '70,75', '37,31', '129,19', ','],
  ['-5', '70,75', '37,31', '129,19', ','],
  ['0', '70,75', '37,31', '129,19', ','],
  ['0,01', '70,75', '37,31', '129,19', ','],
  ['0,005', '70,75', '37,31', '129,19', ','],
  ['0,015', '70,75', '37,31', '129,19', ','],
  ['0,0149', '10', '0', '0', ','],
  ['1', '1', '1', '1', ','],
  ['3,2', '0', '0', '0', ','],
  ['10', '70,75', '37,31', '129,19', ','],
  ['100', '70,75', '37,31', '129,19', ','],
  ['321,5', '12,25', '-40', '900', ','],
  ['1000', '70,75', '37,31', '129,19', ','],
  ['6', '-70', '-20', '-210', ','],
  ['6', '20', '0', '60', ','],
  ['7,77', '44,4', '55,5', '0', ','],
  ['8', '10', '-30', '40', ','],
  ['12', '5', '-100', '-1', ','],
  ['2,5', '1000000', '0', '1250000', ','],
  ['3', '0,0001', '0,0001', '0,0001', ','],
  ['4,00005', '70,75', '37,31', '129,19', ','],
  ['4,00015', '70,75', '37,31', '129,19', ','],
  ['4,123456', '70,75', '37,31', '129,19', ','],
  [' 4,6', '70,75', '37,31', '129,19', ','],
  ['4,6 ', '70,75', '37,31', '129,19', ','],
  ['+4,6', '70,75', '37,31', '129,19', ','],
  ['4,', '70,75', '37,31', '129,19', ','],
  [',5', '70,75', '37,31', '129,19', ','],
  ['1e3', '70,75', '37,31', '129,19', ','],
  ['0x10', '70,75', '37,31', '129,19', ','],
  ['-0', '70,75', '37,31', '129,19', ','],
  ['--1', '70,75', '37,31', '129,19', ','],
  ['4,6', '７', '37,31', '129,19', ','],
  ['4,6', 'àè', '37,31', '129,19', ','],
  ['21474837', '70,75', '37,31', '129,19', ','],
  ['922337203685477,5807', '1', '0', '0', ','],
  ['922337203685477,5808', '1', '0', '0', ','],
  ['-922337203685477,5808', '1', '0', '0', ','],
  ['10000', '900000000000000', '0', '0', ','],
  ['2', '900000000000000', '0', '0', ','],
  ['5', '1', '922337203685477', '0', ','],
  ['4.6', '70,75', '37,31', '129,19', '.'],
  ['0.31', '70.75', '37.31', '129.19', '.'],
];

// More spans from a fixed seed: both separators, loads and end actions of
// either sign.
let seed = 20081126;
function random() {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
}
function decimal(limit, signed, separator) {
  const value = Math.round((signed ? random() * 2 - 1 : random()) * limit * 100);
  const sign = value < 0 ? '-' : '';
  const digits = String(Math.abs(value)).padStart(3, '0');
  return `${sign}${digits.slice(0, -2)}${separator}${digits.slice(-2)}`;
}
for (let k = 0; k < 20; k += 1) {
  const separator = k % 2 === 0 ? ',' : '.';
  cases.push([decimal(40, false, separator), decimal(300, true, separator), decimal(500, true, separator),
    decimal(900, true, separator), separator]);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'menutrave-core-test-'));
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));

function sha256(data) {
  return crypto.createHash('sha256').update(data).digest('hex');
}

test('the table has enough cases', () => {
  assert.ok(cases.length >= 50, `${cases.length} cases`);
});

for (const [L, Q, Ms, Ts, separator] of cases) {
  test(`L=${JSON.stringify(L)} Q=${JSON.stringify(Q)} Ms=${JSON.stringify(Ms)} Ts=${JSON.stringify(Ts)} sep ${separator}`, async () => {
    const dxf = path.join(work, 'native.dxf');
    const png = path.join(work, 'native.png');
    fs.rmSync(dxf, { force: true });
    fs.rmSync(png, { force: true });
    const native = runNative(calc, ['--sep', separator, '--dxf', dxf, '--png', png, '--', L, Q, Ms, Ts]);

    const api = await newWindow();
    const result = api.calculate(span(L, Q, Ms, Ts), separator);
    assert.strictEqual(result.ok, native.ok, result.message || native.message);
    if (!native.ok) {
      assert.strictEqual(result.message, native.message);
      return;
    }
    assert.deepStrictEqual(result.labels, native.labels);
    assert.strictEqual(result.bar.position, result.bar.maximum);

    // The document in parts, as the page saves it: every part carried in one
    // buffer of the room the core gives for that many records.
    const hash = crypto.createHash('sha256');
    let size = 0;
    const spare = new ArrayBuffer(api.dxfPartRoom(4096));
    api.dxfRewind();
    for (let part = api.dxfNext(4096, spare); part.length > 0; part = api.dxfNext(4096, spare)) {
      assert.strictEqual(part.buffer, spare, `a part of ${part.length} bytes outgrew the room`);
      hash.update(part);
      size += part.length;
    }
    const expected = fs.readFileSync(dxf);
    assert.strictEqual(size, expected.length);
    assert.strictEqual(hash.digest('hex'), sha256(expected));

    const surface = api.surface();
    const { width, height, greys } = pngGreys(png);
    assert.deepStrictEqual([surface.width, surface.height], [width, height]);
    const mine = Buffer.from(surface.pixels.map((p) => (p === 0 ? 0 : 255)));
    assert.ok(mine.equals(greys), 'surface pixels differ from the batch command\'s PNG');
  });
}

// What the batch command cannot show: a window's state across calculations.
test('a failure leaves what the earlier steps did', async () => {
  const api = await newWindow();
  const first = api.calculate(span('4,6', '70,75', '37,31', '129,19'), ',');
  assert.ok(first.ok);
  api.dxfRewind();
  const before = Buffer.from(api.dxfNext(1 << 20));
  const bad = api.calculate(span('-0,02', '70,75', '37,31', '129,19'), ',');
  assert.strictEqual(bad.message, 'TProgressBar property out of range.');
  assert.deepStrictEqual(bad.labels, { ...first.labels, ntxt: '-2' });
  assert.deepStrictEqual(bad.bar, { maximum: 460, position: 0 });
  assert.ok(api.surface().pixels.every((p) => p === 1), 'the drawing is white');
  api.dxfRewind();
  assert.strictEqual(Buffer.from(api.dxfNext(1 << 20)).toString('latin1'), '0\r\nSECTION\r\n2\r\nENTITIES\r\n');
  const parse = api.calculate(span('4,6', 'q', '37,31', '129,19'), ',');
  assert.strictEqual(parse.message, "'q' is not a valid floating point value.");
  assert.deepStrictEqual(parse.bar, bad.bar);
  assert.ok(before.length > 100);
});

// Out of memory in the page's core, as in a tab at its limit: the module's
// memory cannot grow and nearly all it has is taken, so the first
// calculation cannot allocate its drawing. The message is the one the window
// and the batch command show for the same failure.
test('a calculation that runs out of memory says so as the other front ends do', async () => {
  const core = await createCore({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance));
      return {};
    },
  });
  const api = wrap(core);
  const grow = WebAssembly.Memory.prototype.grow;
  const taken = [];
  let result;
  WebAssembly.Memory.prototype.grow = function refuse() { throw new RangeError('no more memory'); };
  try {
    let last64k = 0;
    for (const size of [1 << 20, 1 << 16, 1 << 12, 1 << 8]) {
      for (let p = core._malloc(size); p !== 0; p = core._malloc(size)) {
        taken.push(p);
        if (size === 1 << 16) last64k = taken.length - 1;
      }
    }
    // 64 KB free between blocks still held: room for the typed texts and the
    // failure, not for the drawing's 96 000 bytes.
    assert.ok(last64k > 0);
    core._free(taken.splice(last64k, 1)[0]);
    result = api.calculate(span('4,6', '70,75', '37,31', '129,19'), ',');
  } finally {
    WebAssembly.Memory.prototype.grow = grow;
    for (const p of taken) core._free(p);
  }
  assert.strictEqual(result.ok, false);
  assert.strictEqual(result.message, "Memoria insufficiente per completare l'operazione.");
});

test('a long run reports the bar while it goes', async () => {
  const seen = [];
  const api = await newWindow((maximum, position) => seen.push([maximum, position]));
  const result = api.calculate(span('3000', '70,75', '37,31', '129,19'), ',');
  assert.ok(result.ok);
  assert.ok(seen.some(([maximum, position]) => maximum === 300000 && position > 0 && position < maximum),
    JSON.stringify(seen));
});

// What no command line can carry: a NUL typed in a field. It reaches the
// core, and the message shows it escaped, as every control character.
test('a typed NUL reaches the core and its message whole', async () => {
  const api = await newWindow();
  const result = api.calculate(span('4\u00006', '70,75', '37,31', '129,19'), ',');
  assert.strictEqual(result.message, "'4\\x006' is not a valid floating point value.");
});

// The page's download from memory: a document is refused exactly when it has
// more bytes than the limit.
test('the download limit counts the document\'s bytes exactly', async () => {
  const api = await newWindow();
  assert.ok(api.dxfDownloadable(0).ok, 'no document yet');
  // A failed calculation leaves the header, which the batch command does not save.
  const header = Buffer.byteLength('0\r\nSECTION\r\n2\r\nENTITIES\r\n');
  for (const [L, Q, Ms, Ts] of [['4,6', '70,75', '37,31', '129,19'], ['-0,02', '70,75', '37,31', '129,19'],
    ['250', '-10', '20', '-400']]) {
    const dxf = path.join(work, 'limit.dxf');
    fs.rmSync(dxf, { force: true });
    const size = runNative(calc, ['--sep', ',', '--dxf', dxf, '--', L, Q, Ms, Ts]).ok ? fs.statSync(dxf).size : header;
    api.calculate(span(L, Q, Ms, Ts), ',');
    assert.deepStrictEqual(api.dxfDownloadable(size), { ok: true, message: '' }, `L=${L}: ${size} bytes`);
    const refused = api.dxfDownloadable(size - 1);
    assert.strictEqual(refused.ok, false, `L=${L}: ${size - 1} bytes`);
    assert.match(refused.message, /^Il disegno supera \d+(,\d+)? MB, /);
    // The check leaves the document whole for the export that follows.
    api.dxfRewind();
    let read = 0;
    for (let part = api.dxfNext(4096); part.length > 0; part = api.dxfNext(4096)) read += part.length;
    assert.strictEqual(read, size);
  }
});

test('the refusal states the limit in MB and names the batch command', async () => {
  const api = await newWindow();
  api.calculate(span('250', '-10', '20', '-400'), ',');
  const tail = ', il massimo che la pagina sa scaricare in questo browser: per un disegno più grande usare il '
    + 'comando menutrave-calc --dxf FILE con gli stessi dati.';
  for (const [limit, shown] of [[256e6, null], [1e6, '1'], [1500000, '1,5'], [2000001, '2,000001'], [1, '0,000001'],
    [1.9, '0,000001'], [0, '0'], [-5, '0'], [NaN, '0']]) {
    const result = api.dxfDownloadable(limit);
    if (shown === null) assert.ok(result.ok, `${limit}`);
    else assert.deepStrictEqual(result, { ok: false, message: `Il disegno supera ${shown} MB${tail}` }, `${limit}`);
  }
});

test('by default a drawing is downloadable up to 256 MB, and a larger one is refused without being held', async () => {
  const api = await newWindow();
  // The batch command writes about 249 MB for the first span, 300 MB for the second.
  for (const [L, refused] of [['25000', false], ['30000', true]]) {
    assert.ok(api.calculate(span(L, '70,75', '37,31', '129,19'), ',').ok);
    const before = api.heapBytes();
    const result = api.dxfDownloadable();
    assert.strictEqual(result.ok, !refused, `L=${L}`);
    if (refused) assert.match(result.message, /^Il disegno supera 256 MB, /);
    assert.ok(api.heapBytes() === before && before < 64e6, `L=${L}: ${before} bytes of memory before, ${api.heapBytes()} after`);
  }
});

test('the document before any calculation is empty', async () => {
  const api = await newWindow();
  api.dxfRewind();
  assert.strictEqual(api.dxfNext(4096).length, 0);
  assert.strictEqual(api.surface(), null);
});

// What the page takes from the core instead of knowing it: the labels' names
// and order; and the drawing's size before any calculation, which the page
// is written with from the same table.
test('the labels and the drawing\'s size are the batch command\'s', async () => {
  const api = await newWindow();
  const png = path.join(work, 'size.png');
  const native = runNative(calc, ['--sep', ',', '--png', png, '--', '4,6', '70,75', '37,31', '129,19']);
  assert.deepStrictEqual(api.labelNames(), Object.keys(native.labels));
  const { width, height } = pngGreys(png);
  assert.deepStrictEqual(api.surfaceSize(), { width, height });
  assert.strictEqual(api.surface(), null, 'no drawing yet');
  // Each name reads its own label.
  api.calculate(span('4,6', '70,75', '37,31', '129,19'), ',');
  assert.deepStrictEqual(Object.entries(api.labels()), Object.entries(native.labels));
});

// The page sends every field by the core's list: each text reaches its own
// field, Md and Td included, and they change nothing the batch command does
// not change for the same --md and --td.
test('the fields are the form\'s, and each text reaches its own field', async () => {
  const api = await newWindow();
  assert.deepStrictEqual(api.fieldNames(), ['ltxt', 'qtxt', 'mstxt', 'mdtxt', 'tstxt', 'tdtxt']);
  const initial = { ltxt: '4,6', qtxt: '70,75', mstxt: '37,31', mdtxt: '191,59', tstxt: '129,19', tdtxt: '196,26' };
  for (const name of ['ltxt', 'qtxt', 'mstxt', 'tstxt']) {
    const result = api.calculate({ ...initial, [name]: `x${name}` }, ',');
    assert.strictEqual(result.message, `'x${name}' is not a valid floating point value.`, name);
  }
  for (const [Md, Td] of [['191,59', '196,26'], ['xmd', 'xtd'], ['', '-1']]) {
    const native = runNative(calc, ['--sep', ',', '--md', Md, '--td', Td, '--', '12,5', '33,3', '-4', '100']);
    const result = (await newWindow()).calculate({ ...span('12,5', '33,3', '-4', '100'), mdtxt: Md, tdtxt: Td }, ',');
    assert.strictEqual(result.ok, native.ok, `Md=${Md} Td=${Td}`);
    assert.deepStrictEqual(result.labels, native.labels, `Md=${Md} Td=${Td}`);
  }
  assert.throws(() => api.calculate({ ...initial, Ltxt: '4,6' }, ','), /no field Ltxt/);
});

// The browser's refusal and a failed write read as the batch command's
// messages for the same file; the browser's reason is trimmed as the
// system's is.
test('the save failures are worded as the batch command words them', async () => {
  const api = await newWindow();
  for (const name of [path.join(work, 'manca', 'x.dxf'), path.join(work, 'manca', 'a\u0001b "c".dxf'),
    path.join(work, 'manca', 'è\u200b')]) {
    const native = runNative(calc, ['--sep', ',', '--dxf', name, '--', '4,6', '70,75', '37,31', '129,19']);
    assert.strictEqual(native.ok, false);
    assert.match(native.message, /^Cannot create file ".*"\. No such file or directory\.$/);
    for (const reason of ['No such file or directory', 'No such file or directory.', 'No such file or directory. \n\u0000\u007f']) {
      assert.strictEqual(api.cannotCreate(name, reason), native.message, JSON.stringify(reason));
    }
  }
  const full = runNative(calc, ['--sep', ',', '--dxf', '/dev/full', '--', '4,6', '70,75', '37,31', '129,19']);
  assert.strictEqual(api.streamWriteError(), full.message);
});

// The error display's rule on any text: a full stop unless the text ends in
// punctuation up to the full stop's code, then control and invisible
// characters escaped.
test('a failure\'s text is shown by the display\'s rule', async () => {
  const api = await newWindow();
  for (const [text, shown] of [['abc', 'abc.'], ['abc.', 'abc.'], ['abc!', 'abc!'], ['abc,', 'abc,'], ['abc-', 'abc-'],
    ['abc/', 'abc/.'], ['', ''], ['a\u0007', 'a\\x07'], ['riga\n', 'riga\\x0a'], ['caffè', 'caffè.'],
    ['x\u200b', 'x\\u200b.'], ['a\u0000b', 'a\\x00b.']]) {
    assert.strictEqual(api.shownMessage(text), shown, JSON.stringify(text));
  }
  // A calculation's failure and the same text put through the rule agree.
  const failed = api.calculate(span('x\u0007', '70,75', '37,31', '129,19'), ',');
  assert.strictEqual(api.shownMessage("'x\u0007' is not a valid floating point value"), failed.message);
});

// The save dialogs' rule, as the window's dialog applies it: ".dxf" unless the
// name ends with it, in any case.
test('a drawing\'s name gets ".dxf" unless it ends with it', async () => {
  const api = await newWindow();
  for (const [typed, used] of [['grafico momento', 'grafico momento.dxf'], ['diagramma.txt', 'diagramma.txt.dxf'],
    ['trave 4.6', 'trave 4.6.dxf'], ['PIANTA.DXF', 'PIANTA.DXF'], ['a.b/diagramma', 'a.b/diagramma.dxf'],
    ['diagramma.', 'diagramma.dxf'], ['.dxf', '.dxf'], ['', '.dxf'], ['perché', 'perché.dxf'],
    ['cartella/', 'cartella/.dxf']]) {
    assert.strictEqual(api.drawingName(typed), used, JSON.stringify(typed));
  }
});

// ---- the window's other outputs against the batch command ----

// The batch command's run with every operand, Md and Td included; its
// standard output and status as they are (a failed check exits with 3).
function runBatch(args) {
  const run = spawnSyncBatch(calc, args);
  return { status: run.status, stdout: run.stdout.toString('utf8'), stderr: run.stderr.toString('utf8') };
}
function spawnSyncBatch(command, args) {
  return require('child_process').spawnSync(command, args, { encoding: 'buffer', env: { ...process.env, LC_ALL: 'C' } });
}

// L, Q, Ms, Md, Ts, Td as typed, the separator and the annotated drawing's scale.
const outputCases = [
  ['4,6', '70,75', '37,31', '37,31', '129,19', '196,26', ',', 50],
  ['4.6', '70.75', '37.31', '', '129.19', '', '.', 20],
  ['6', '20', '0', '0', '60', '60', ',', 100],
  ['8', '10', '-30', '12,5', '40', '41', ',', 10],
  ['12', '5', '-100', 'x', '-1', '7', ',', 200],
  ['3,2', '0', '0', '0', '0', '0', ',', 25],
  [' 7,77 ', '44,4', '55,5', '3', '0', '2', ',', 50],
];
const typedOf = ([L, Q, Ms, Md, Ts, Td]) => ({ ltxt: L, qtxt: Q, mstxt: Ms, mdtxt: Md, tstxt: Ts, tdtxt: Td });
const batchOperands = ([L, Q, Ms, Md, Ts, Td, sep]) => ['--sep', sep, '--md', Md, '--td', Td, '--', L, Q, Ms, Ts];

test('the annotated drawing and the table are the batch command\'s, byte for byte', async () => {
  const api = await newWindow();
  for (const c of outputCases) {
    const [, , , , , , sep, scale] = c;
    const dxf = path.join(work, 'quotato.dxf');
    const csv = path.join(work, 'tabella.csv');
    fs.rmSync(dxf, { force: true });
    fs.rmSync(csv, { force: true });
    const run = runBatch(['--dxf-quotato', dxf, '--scala', String(scale), '--tabella', csv, ...batchOperands(c)]);
    assert.ok(run.status === 0 || run.status === 3, `${c}: ${run.stderr}`);
    const annotated = api.annotatedDxf(typedOf(c), sep, scale);
    assert.ok(annotated.ok, annotated.message);
    assert.ok(Buffer.from(annotated.bytes).equals(fs.readFileSync(dxf)), `annotated drawing of ${c}`);
    const table = api.valueTable(typedOf(c), sep);
    assert.ok(table.ok, table.message);
    assert.ok(Buffer.from(table.bytes).equals(fs.readFileSync(csv)), `table of ${c}`);
  }
  assert.strictEqual(api.defaultDrawingScale(), 50);
});

test('the project data head the drawing\'s title block, as the batch command writes them', async () => {
  const api = await newWindow();
  const c = outputCases[0];
  const [, , , , , , sep, scale] = c;
  const dxf = path.join(work, 'progetto.dxf');
  const run = runBatch(['--opera', 'Scuola media', '--progettista', 'Ing. Rossi', '--dxf-quotato', dxf, '--scala',
    String(scale), ...batchOperands(c)]);
  assert.ok(run.status === 0 || run.status === 3, run.stderr);
  const annotated = api.annotatedDxf(typedOf(c), sep, scale, { opera: 'Scuola media', progettista: 'Ing. Rossi' });
  assert.ok(annotated.ok, annotated.message);
  assert.ok(Buffer.from(annotated.bytes).includes('\r\nOpera: Scuola media\r\n'));
  assert.ok(Buffer.from(annotated.bytes).equals(fs.readFileSync(dxf)));
});

test('a drawing or a table of fields that do not read fails with the batch command\'s message', async () => {
  const api = await newWindow();
  const c = ['4,6', 'abc', '37,31', '0', '129,19', '0', ',', 50];
  const run = runBatch(['--dxf-quotato', path.join(work, 'mai.dxf'), ...batchOperands(c)]);
  assert.strictEqual(run.status, 1);
  const annotated = api.annotatedDxf(typedOf(c), ',', 50);
  const table = api.valueTable(typedOf(c), ',');
  assert.strictEqual(annotated.ok, false);
  assert.strictEqual(table.ok, false);
  assert.ok(run.stderr.includes(annotated.message.replace(/\.$/, '')), `${run.stderr} / ${annotated.message}`);
  assert.strictEqual(table.message, annotated.message);
  assert.ok(!fs.existsSync(path.join(work, 'mai.dxf')));
});

test('saved inputs open again as typed and give the batch command the same files', async () => {
  const api = await newWindow();
  for (const c of outputCases) {
    const [, , , , , , sep, scale] = c;
    const saved = api.savedInputs(typedOf(c), {}, sep);
    assert.ok(saved.ok, saved.message);
    const trave = path.join(work, 'dati.trave');
    fs.writeFileSync(trave, saved.bytes);
    // The batch command reads the page's file as the operands it holds.
    const fromFile = [path.join(work, 'da-file.dxf'), path.join(work, 'da-file.csv')];
    const direct = [path.join(work, 'diretto.dxf'), path.join(work, 'diretto.csv')];
    const a = runBatch(['--sep', sep, '--dati', trave, '--dxf-quotato', fromFile[0], '--scala', String(scale), '--tabella', fromFile[1], '--controlli']);
    const b = runBatch(['--dxf-quotato', direct[0], '--scala', String(scale), '--tabella', direct[1], '--controlli', ...batchOperands(c)]);
    assert.strictEqual(a.status, b.status, `${c}: ${a.stderr}`);
    assert.strictEqual(a.stdout, b.stdout);
    for (const k of [0, 1]) assert.ok(fs.readFileSync(fromFile[k]).equals(fs.readFileSync(direct[k])), `${c}`);
    // And the page opens it into the same texts, blanks and all.
    const opened = api.openInputs('dati.trave', saved.bytes, ',');
    assert.ok(opened.ok, opened.message);
    assert.deepStrictEqual(opened.texts, typedOf(c));
  }
});

test('a saved file that does not read is refused, naming the file and the line', async () => {
  const api = await newWindow();
  const good = Buffer.from(api.savedInputs(typedOf(outputCases[0]), {}, ',').bytes);
  for (const bytes of [Buffer.from('L = 4,6\n'), Buffer.concat([good, Buffer.from('X = 1\n')]),
    Buffer.from([0xff, 0xfe, 0x00])]) {
    const opened = api.openInputs('rotto.trave', new Uint8Array(bytes), ',');
    assert.strictEqual(opened.ok, false);
    assert.match(opened.message, /rotto\.trave/);
    const file = path.join(work, 'rotto.trave');
    fs.writeFileSync(file, bytes);
    const run = runBatch(['--dati', file]);
    assert.strictEqual(run.status, 1);
    // The batch command names its path where the page names the file.
    assert.ok(run.stderr.includes(opened.message.replace('rotto.trave', file).replace(/\.$/, '')),
      `${run.stderr} / ${opened.message}`);
  }
});

test('the checks are those the batch command prints, verdict first', async () => {
  const api = await newWindow();
  for (const c of outputCases) {
    const run = runBatch(['--controlli', ...batchOperands(c)]);
    const printed = run.stdout.split('\n');
    const from = printed.findIndex((line) => line.startsWith('esito:'));
    assert.ok(from >= 0, run.stdout);
    const checks = api.checks(typedOf(c), c[6]);
    assert.ok(checks.ok, checks.message);
    assert.strictEqual(asPrinted(checks.verdict), printed[from]);
    assert.strictEqual(checks.failed, run.status === 3);
    // Row by row: a group's title, or a line whose caption, terms and
    // outcome the printed line holds in that order.
    const lines = printed.slice(from + 1).filter((line) => line !== '');
    assert.strictEqual(checks.rows.length, lines.length);
    checks.rows.forEach((row, k) => {
      if (row.title !== undefined) {
        assert.strictEqual(lines[k], asPrinted(row.title));
        return;
      }
      let at = 0;
      for (const piece of [`${row.caption}:`, ...row.values.split('\n'), ...row.outcome.split('\n')].filter((p) => p).map(asPrinted)) {
        const found = lines[k].indexOf(piece, at);
        assert.ok(found >= at, `${JSON.stringify(piece)} in ${JSON.stringify(lines[k])}`);
        at = found + piece.length;
      }
      assert.ok(lines[k].startsWith(`${asPrinted(row.caption)}:`));
    });
  }
});

test('the copy holds the labels of the last calculation beside the exact values of the fields', async () => {
  const api = await newWindow();
  const c = outputCases[0];
  const before = api.copiedResults(typedOf(c), ',');
  assert.ok(before.ok);
  api.calculate(typedOf(c), ',');
  const run = runNative(calc, ['--sep', ',', '--', c[0], c[1], c[2], c[4]]);
  const copied = api.copiedResults(typedOf(c), ',').text;
  for (const text of Object.values(run.labels)) assert.ok(copied.includes(`\t${text}`), `${text} in ${copied}`);
  assert.notStrictEqual(copied, before.text);
  // Fields changed after the calculation: the labels stay, the exact values follow the fields.
  // The labels' part: its title, a line per label and the final newline.
  const labelsPart = (t) => t.split('\n').slice(-(api.labelNames().length + 2)).join('\n');
  const changed = api.copiedResults({ ...typedOf(c), ltxt: '5' }, ',').text;
  assert.strictEqual(labelsPart(changed), labelsPart(copied));
  assert.notStrictEqual(changed, copied);
  // Fields that do not read: the labels alone, the exact values said missing.
  const unread = api.copiedResults({ ...typedOf(c), ltxt: 'x' }, ',').text;
  assert.ok(unread.endsWith(labelsPart(copied)));
  assert.ok(unread.length < copied.length);
});

test('a file\'s name gets its extension unless it ends with it', async () => {
  const api = await newWindow();
  for (const [typed, suffix, used] of [['tabella dei valori', 'csv', 'tabella dei valori.csv'], ['T.CSV', 'csv', 'T.CSV'],
    ['trave 4.6', 'trave', 'trave 4.6.trave'], ['grafico quotato', 'dxf', 'grafico quotato.dxf'], ['x.', 'csv', 'x.csv']]) {
    assert.strictEqual(api.fileName(typed, suffix), used);
  }
});

// A new window's texts in either separator: the numbers of the comma texts,
// so what the batch command gives for them in that separator.
test('the initial texts in either separator calculate as the comma ones', async () => {
  const comma = { L: '4,6', Q: '70,75', Ms: '37,31', Md: '191,59', Ts: '129,19', Td: '196,26' };
  for (const separator of [',', '.']) {
    const api = await newWindow();
    const texts = api.initialTexts(separator);
    assert.deepStrictEqual(Object.keys(texts), api.fieldNames());
    const typed = Object.fromEntries(Object.entries(comma).map(([k, v]) => [k, v.replace(',', separator)]));
    assert.deepStrictEqual(texts, { ltxt: typed.L, qtxt: typed.Q, mstxt: typed.Ms, mdtxt: typed.Md, tstxt: typed.Ts, tdtxt: typed.Td });
    const dxf = path.join(work, `initial${separator === ',' ? 'comma' : 'stop'}.dxf`);
    const native = runNative(calc, ['--sep', separator, '--md', typed.Md, '--td', typed.Td, '--dxf', dxf,
      '--', typed.L, typed.Q, typed.Ms, typed.Ts]);
    assert.ok(native.ok);
    const result = api.calculate(texts, separator);
    assert.ok(result.ok, result.message);
    assert.deepStrictEqual(result.labels, native.labels, separator);
    api.dxfRewind();
    const parts = [];
    for (let part = api.dxfNext(4096); part.length > 0; part = api.dxfNext(4096)) parts.push(Buffer.from(part));
    assert.ok(Buffer.concat(parts).equals(fs.readFileSync(dxf)), separator);
  }
});

// The report as the page writes it: the core's drawing of its pages, written
// by the page's PDF library under node with the page's fonts. poppler reads
// the batch command's text from it.
test('the report written with the page\'s library reads as the batch command\'s', async () => {
  const { spawnSync } = require('child_process');
  const pdftotext = process.env.MENUTRAVE_PDFTOTEXT || 'pdftotext';
  const dir = path.resolve(site, 'relazione');
  global.PDFLib = require(path.join(dir, 'pdf-lib.min.js'));
  global.fontkit = require(path.join(dir, 'fontkit.umd.min.js'));
  const { menutraveReportPdf } = require(path.join(dir, 'relazione.js'));
  const names = JSON.parse(fs.readFileSync(path.join(dir, 'caratteri.json'), 'utf8'));
  const fonts = names.map((name) => new Uint8Array(fs.readFileSync(path.join(dir, name))));
  const api = await newWindow();
  assert.strictEqual(fonts.length, api.reportFaceCount());
  // Measured before the fonts are read, the report is refused.
  const typed = { ltxt: '6', qtxt: '20', mstxt: '90', mdtxt: '90', tstxt: '75', tdtxt: '70' };
  const project = { opera: 'Scuola «Verdi»', progettista: 'Ing. Maria Rossi' };
  assert.strictEqual(api.report(typed, ',', project, '16/12/2026').ok, false);
  assert.ok(api.reportFonts(fonts).ok);
  assert.strictEqual(api.reportFonts([new Uint8Array(10)]).ok, false);
  assert.ok(api.reportFonts(fonts).ok);
  const today = (() => {
    const now = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return `${two(now.getDate())}/${two(now.getMonth() + 1)}/${now.getFullYear()}`;
  })();
  const made = api.report(typed, ',', project, today);
  assert.ok(made.ok, made.message);
  const page = path.join(work, 'pagina.pdf');
  fs.writeFileSync(page, await menutraveReportPdf.writePdf(made.drawing, fonts));
  const desktop = path.join(work, 'desktop.pdf');
  const run = spawnSync(calc, ['--sep', ',', '--relazione', desktop, '--opera', project.opera, '--progettista',
    project.progettista, '--md', typed.mdtxt, '--td', typed.tdtxt, '--', typed.ltxt, typed.qtxt, typed.mstxt, typed.tstxt],
  { encoding: 'utf8', env: { ...process.env, LC_ALL: 'C' } });
  assert.strictEqual(run.status, 0, run.stderr);
  const text = (file) => spawnSync(pdftotext, [file, '-'], { encoding: 'utf8' }).stdout;
  assert.ok(text(page).includes('Pagina 1 di'));
  assert.strictEqual(text(page), text(desktop));
  // Inputs that cannot be calculated: the batch command's message.
  const failed = api.report({ ...typed, ltxt: 'x' }, ',', {}, today);
  assert.strictEqual(failed.ok, false);
  const refused = spawnSync(calc, ['--sep', ',', '--relazione', path.join(work, 'no.pdf'), '--', 'x', '20', '90', '75'],
    { encoding: 'utf8', env: { ...process.env, LC_ALL: 'C' } });
  assert.ok(refused.stderr.includes(failed.message), `${failed.message} / ${refused.stderr}`);

  // With the combinations' table kept, the page's report has the envelope's
  // chapter, as the batch command's for the saved file that holds the table.
  const rows = [['carico pieno', '20', '90', '90', '60', '60', 'SLU'],
    ['solo a sinistra', '12', '70', '50', '39,3333', '32,6667', 'SLE quasi permanente']];
  assert.ok(api.setCombinations({ ends: ['', '', '', '40000'], rows }).ok);
  // Empty ends keep their places: EI stays EI, no width.
  assert.deepStrictEqual(api.combinations(), { ends: ['', '', '', '40000'], rows });
  const withTable = api.report(typed, ',', project, today);
  assert.ok(withTable.ok, withTable.message);
  const pageEnvelope = path.join(work, 'pagina-inviluppo.pdf');
  fs.writeFileSync(pageEnvelope, await menutraveReportPdf.writePdf(withTable.drawing, fonts));
  // A row still being typed is shown and kept, but not saved: the file
  // could not be opened again.
  const typing = rows.map((r, k) => (k === 1 ? [...r.slice(0, 2), '1,2x', ...r.slice(3)] : r));
  assert.ok(api.setCombinations({ ends: ['', '', '', '40000'], rows: typing }).ok);
  const notSaved = api.savedInputs(typed, project, ',');
  assert.strictEqual(notSaved.ok, false);
  assert.match(notSaved.message, /^riga 2, colonna Ms: /);
  assert.ok(api.setCombinations({ ends: ['', '', '', '40000'], rows }).ok);
  const saved = api.savedInputs(typed, project, ',');
  assert.ok(saved.ok, saved.message);
  const trave = path.join(work, 'inviluppo.trave');
  fs.writeFileSync(trave, saved.bytes);
  const desktopEnvelope = path.join(work, 'desktop-inviluppo.pdf');
  const fromFile = spawnSync(calc, ['--sep', ',', '--dati', trave, '--relazione', desktopEnvelope],
    { encoding: 'utf8', env: { ...process.env, LC_ALL: 'C' } });
  assert.strictEqual(fromFile.status, 0, fromFile.stderr);
  const envelopeText = text(pageEnvelope);
  assert.ok(envelopeText.includes('Inviluppo delle combinazioni'), envelopeText);
  assert.ok(envelopeText.includes('solo a sinistra'));
  assert.ok(!text(page).includes('Inviluppo delle combinazioni'));
  assert.strictEqual(envelopeText, text(desktopEnvelope));
});

// The project data go into the saved file as the desktop writes them, and
// come back from it by key.
test('saved inputs keep the project data, which the batch command reads back', async () => {
  const { spawnSync } = require('child_process');
  const api = await newWindow();
  const typed = { ltxt: '4,6', qtxt: '70,75', mstxt: '37,31', mdtxt: '191,59', tstxt: '129,19', tdtxt: '196,26' };
  const project = {
    opera: 'Scuola «Verdi» = ampliamento', elemento: ' T3 ', combinazione: '', origine: '', progettista: 'Ing. Rossi',
    ruolo: '', luogo: '',
  };
  const saved = api.savedInputs(typed, project, ',');
  assert.ok(saved.ok, saved.message);
  const text = Buffer.from(saved.bytes).toString('utf8');
  // One "#@ key = text" line per datum that is not empty.
  assert.ok(text.includes('#@ opera = Scuola «Verdi» = ampliamento\n#@ elemento =  T3 \n#@ progettista = Ing. Rossi\n'), text);
  assert.ok(!text.includes('combinazione'), text);
  const opened = api.openInputs('p.trave', saved.bytes, ',');
  assert.ok(opened.ok, opened.message);
  assert.deepStrictEqual(opened.texts, typed);
  assert.deepStrictEqual(opened.project, project);
  assert.deepStrictEqual(api.projectFields().map((f) => f.key), Object.keys(project));
  // Without project data the file is the one the desktop wrote before them.
  assert.ok(!Buffer.from(api.savedInputs(typed, {}, ',').bytes).toString('utf8').includes('#@'));
  // A text that cannot stay on its line is refused, as the desktop refuses it.
  assert.strictEqual(api.savedInputs(typed, { opera: 'a\nL = 1' }, ',').ok, false);
  const file = path.join(work, 'p.trave');
  fs.writeFileSync(file, saved.bytes);
  const run = spawnSync(calc, ['--sep', ',', '--dati', file, '--controlli'], { encoding: 'utf8', env: { ...process.env, LC_ALL: 'C' } });
  assert.strictEqual(run.status, 0, run.stderr);
});
