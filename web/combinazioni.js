// The combinations' dialog: the rows of end actions for the span, kept in the
// browser and in the core (whose table the saved inputs write), the envelope
// worked out by the core in the worker and drawn here. Every text comes from
// the core: the dialog as the page was written, the rest through the worker.
import {
  core, enqueue, separator, typedNow, showError, ShownError, saveOutput, addFileKind, offerFile, fileOpener,
  textsPlaced, checkFileSize, projectNow,
} from './menutrave.js';

const $ = (id) => document.getElementById(id);
const dialog = $('combinazioni');
const body = $('invRighe').tBodies[0];
const endIds = Array.from($('invEstremi').querySelectorAll('input'), (input) => input.id);

// ---- the table ----

const keptKey = 'menutrave.combinazioni';
function keepTable(table) {
  try {
    window.localStorage.setItem(keptKey, JSON.stringify(table));
  } catch (error) {
    // a browser that keeps nothing: the rows last until the page closes
  }
}
function keptText() {
  try {
    return window.localStorage.getItem(keptKey);
  } catch (error) {
    return null;
  }
}
function forgetTable() {
  try {
    window.localStorage.removeItem(keptKey);
  } catch (error) {
    // nothing kept anyway
  }
}
const isText = (t) => typeof t === 'string';
// The table kept, { table } as the dialog holds one, or { refused } with the
// message that drops it; the text is measured
// against the core's limit before it is read.
async function keptTable(text) {
  const checked = await core.ask('fileSizeCheck', { fileKind: 'keptTable', size: new TextEncoder().encode(text).length, name: '' });
  if (!checked.ok) return { refused: checked.message };
  let table = null;
  try {
    table = JSON.parse(text);
  } catch (error) {
    // as below
  }
  if (!table || !Array.isArray(table.ends) || !Array.isArray(table.rows) || !table.ends.every(isText)
      || !table.rows.every((r) => Array.isArray(r) && r.every(isText))) {
    return { refused: await core.text('keptRowsNotTable') };
  }
  return { table };
}

const cellsOf = (tr) => Array.from(tr.querySelectorAll('[data-colonna]'));

function addRow(cells = []) {
  const tr = $('invRiga').content.firstElementChild.cloneNode(true);
  cellsOf(tr).forEach((cell, k) => { cell.value = cells[k] === undefined ? '' : cells[k]; });
  body.appendChild(tr);
  return tr;
}

// The table as shown; a row left wholly blank is no row.
function shownTable() {
  const rows = Array.from(body.rows, (tr) => cellsOf(tr).map((cell) => cell.value))
    .filter((cells) => cells.some((c) => c !== ''));
  return { ends: endIds.map((id) => $(id).value), rows };
}

function showTable(table) {
  endIds.forEach((id, k) => { $(id).value = table.ends[k] || ''; });
  body.replaceChildren();
  for (const cells of table.rows) addRow(cells);
  if (table.rows.length === 0) addRow();
}

// The core's table follows every edit, so that the next save writes the
// rows as shown. The worker takes requests in order: a save asked after an
// edit finds it.
function tableChanged() {
  const table = shownTable();
  keepTable(table);
  core.ask('setCombinations', { table }).catch(() => {});
}

dialog.addEventListener('input', (event) => {
  if (event.target.closest('#invRighe, #invEstremi')) tableChanged();
});
dialog.addEventListener('change', (event) => {
  if (event.target.tagName === 'SELECT' && event.target.closest('#invRighe')) tableChanged();
});
body.addEventListener('click', (event) => {
  const remove = event.target.closest('button.togli');
  if (!remove) return;
  remove.closest('tr').remove();
  if (body.rows.length === 0) addRow();
  tableChanged();
});
$('invAggiungi').addEventListener('click', () => {
  const tr = addRow();
  tr.querySelector('input').focus();
});

// Rows from a spreadsheet replace the table's, read by the core's rules.
async function pasteRows(text) {
  const result = await core.ask('parseCombinationRows', { text, separator });
  if (!result.ok) throw new ShownError(result.message);
  showTable({ ends: shownTable().ends, rows: result.rows });
  tableChanged();
}
$('invLeggi').addEventListener('click', () => {
  const text = $('invIncolla').value;
  enqueue(async () => {
    await pasteRows(text);
    $('invIncolla').value = '';
  });
});
// Cells copied from a spreadsheet and pasted into a cell of the table.
body.addEventListener('paste', (event) => {
  const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
  if (!/[\t\n;]/.test(text)) return;
  event.preventDefault();
  enqueue(() => pasteRows(text));
});

// Rows written by the core from a file of load cases replace the table's.
async function rowsFromCases(file) {
  await checkFileSize(file, 'loadCases');
  const bytes = new Uint8Array(await file.arrayBuffer());
  const result = await core.ask('rowsFromCases', { name: file.name, bytes, separator });
  if (!result.ok) throw new ShownError(result.message);
  showTable({ ends: shownTable().ends, rows: result.rows });
  tableChanged();
}
$('invDaCasi').addEventListener('click', fileOpener(addFileKind('invDaCasi'), $('invCasiFile'), rowsFromCases));

// The rows kept in the browser, else the core's (none): once the core is
// ready, and again whenever a saved file is opened (its rows replace them).
// A kept table that does not read as one (the core's checks, as for a file's)
// is dropped, once, with a word.
textsPlaced.then(async () => {
  const text = keptText();
  let refused = null;
  if (text !== null) {
    const kept = await keptTable(text);
    const set = kept.table ? await core.ask('setCombinations', { table: kept.table, kept: true }) : { ok: false, message: kept.refused };
    if (set.ok) showTable(kept.table);
    else refused = set.message;
  }
  if (text === null || refused !== null) showTable((await core.ask('combinations')).table);
  if (refused !== null) {
    forgetTable();
    enqueue(() => showError(refused));
  }
  document.documentElement.dataset.combinazioni = 'pronte';
}, () => {});
document.addEventListener('menutrave-aperto', () => {
  enqueue(async () => {
    showTable((await core.ask('combinations')).table);
    keepTable(shownTable());
  });
});

// ---- the envelope ----

let shown = null;

function showSummary(result) {
  const verdict = $('invEsito');
  verdict.textContent = result.verdict;
  verdict.classList.toggle('fuori', result.failed);
  const summary = $('invRiepilogo');
  summary.replaceChildren();
  const line = (className, text) => {
    const p = document.createElement('p');
    p.className = className;
    p.textContent = text;
    summary.appendChild(p);
  };
  line('intestazione', result.heading);
  for (const l of result.lines) {
    if (l.group !== undefined) line('gruppo', l.group);
    else line('voce', l.item);
  }
}

// The diagram: M above (sagging downwards, on the side of the bottom bars),
// V below; each curve in the colour the core's palette gives it; the zero
// crossings of the M curves marked on the axis with their abscissas.
const colours = { axis: '#000000', cursor: '#555555' };
const margin = { left: 12, right: 12, top: 20, gap: 28, bottom: 8 };

function geometry(canvas) {
  const ratio = window.devicePixelRatio || 1;
  const width = canvas.clientWidth;
  const height = Math.round(width * 0.6);
  return { ratio, width, height, panel: (height - margin.top - margin.gap - margin.bottom) / 2 };
}

function drawEnvelope(hover = null) {
  const canvas = $('invDiagramma');
  if (!shown) return;
  const g = geometry(canvas);
  canvas.style.height = `${g.height}px`;
  canvas.width = Math.round(g.width * g.ratio);
  canvas.height = Math.round(g.height * g.ratio);
  const c = canvas.getContext('2d');
  c.setTransform(g.ratio, 0, 0, g.ratio, 0, 0);
  c.clearRect(0, 0, g.width, g.height);
  const { curves, L } = shown;
  const names = canvas.dataset.curve.split('|');
  const plotWidth = g.width - margin.left - margin.right;
  const px = (x) => margin.left + (L > 0 ? (x / L) * plotWidth : 0);
  const panels = [
    { top: margin.top, max: curves.Mmax, min: curves.Mmin, down: true, names: names.slice(0, 2),
      colours: shown.colours.slice(0, 2) },
    { top: margin.top + g.panel + margin.gap, max: curves.Vmax, min: curves.Vmin, down: false, names: names.slice(2, 4),
      colours: shown.colours.slice(2, 4) },
  ];
  c.font = '12px "menutrave sans", sans-serif';
  c.textBaseline = 'bottom';
  for (const panel of panels) {
    let lo = 0;
    let hi = 0;
    for (let k = 0; k < panel.max.length; k += 1) {
      hi = Math.max(hi, panel.max[k], panel.min[k]);
      lo = Math.min(lo, panel.max[k], panel.min[k]);
    }
    const span = hi - lo || 1;
    panel.py = (v) => (panel.down ? panel.top + ((v - lo) / span) * g.panel : panel.top + g.panel - ((v - lo) / span) * g.panel);
    c.strokeStyle = colours.axis;
    c.lineWidth = 1;
    c.beginPath();
    c.moveTo(px(0), panel.py(0));
    c.lineTo(px(L), panel.py(0));
    c.stroke();
    [[panel.max, panel.colours[0]], [panel.min, panel.colours[1]]].forEach(([values, colour]) => {
      c.strokeStyle = colour;
      c.lineWidth = 2;
      c.beginPath();
      for (let k = 0; k < values.length; k += 1) {
        if (k === 0) c.moveTo(px(curves.x[k]), panel.py(values[k]));
        else c.lineTo(px(curves.x[k]), panel.py(values[k]));
      }
      c.stroke();
    });
    c.fillStyle = panel.colours[0];
    c.fillText(panel.names[0], margin.left, panel.top - 4);
    c.fillStyle = panel.colours[1];
    c.fillText(panel.names[1], margin.left + c.measureText(panel.names[0]).width + 16, panel.top - 4);
  }
  const m = panels[0];
  c.textBaseline = 'top';
  for (const zero of shown.zeros) {
    const colour = zero.curve === 'M' ? m.colours[0] : m.colours[1];
    c.fillStyle = colour;
    c.beginPath();
    c.arc(px(zero.x), m.py(0), 4, 0, 2 * Math.PI);
    c.fill();
    const text = zero.text;
    const w = c.measureText(text).width;
    const at = Math.min(Math.max(px(zero.x) - w / 2, 0), g.width - w);
    c.fillText(text, at, m.py(0) + (zero.curve === 'M' ? 6 : -20));
  }
  if (hover !== null) {
    c.strokeStyle = colours.cursor;
    c.lineWidth = 1;
    c.setLineDash([4, 3]);
    c.beginPath();
    c.moveTo(px(curves.x[hover]), margin.top);
    c.lineTo(px(curves.x[hover]), g.height - margin.bottom);
    c.stroke();
    c.setLineDash([]);
  }
}

// The sample nearest to a point of the diagram.
function sampleAt(event) {
  const canvas = $('invDiagramma');
  const box = canvas.getBoundingClientRect();
  const plotWidth = box.width - margin.left - margin.right;
  const x = ((event.clientX - box.left - margin.left) / plotWidth) * shown.L;
  const xs = shown.curves.x;
  let low = 0;
  let high = xs.length - 1;
  while (high - low > 1) {
    const mid = (low + high) >> 1;
    if (xs[mid] <= x) low = mid;
    else high = mid;
  }
  return Math.abs(xs[high] - x) < Math.abs(x - xs[low]) ? high : low;
}

let pointed = null;
async function point(event) {
  if (!shown || shown.curves.x.length === 0) return;
  const which = sampleAt(event);
  if (which === pointed) return;
  pointed = which;
  drawEnvelope(which);
  const text = await core.text('envelopeAt', { which, separator });
  if (pointed === which) $('invPunto').textContent = text;
}
$('invDiagramma').addEventListener('pointermove', point);
$('invDiagramma').addEventListener('pointerdown', point);

async function calcolaClick() {
  const result = await core.ask('envelope', { typed: await typedNow(), separator });
  if (!result.ok) throw new ShownError(result.message);
  shown = result;
  pointed = null;
  showSummary(result);
  $('invFigura').hidden = false;
  drawEnvelope();
}
$('invCalcola').addEventListener('click', () => enqueue(calcolaClick));
window.addEventListener('resize', () => { if (dialog.open) drawEnvelope(pointed); });

// ---- the files ----

for (const id of ['invTabella', 'invDxfQuotato']) {
  const kind = addFileKind(id);
  offerFile(kind, kind.nome);
}
$('invTabella').addEventListener('click', () => saveOutput('invTabella', 'envelopeTable'));
$('invDxfQuotato').addEventListener('click',
  () => saveOutput('invDxfQuotato', 'envelopeDxf',
    () => ({ scale: Number($('invScala').value), project: projectNow })));

// ---- the dialog ----

$('azioneCombinazioni').addEventListener('click', () => {
  if (!dialog.open) dialog.showModal();
  if (shown) drawEnvelope(pointed);
});
