// The page: the window's controls, its two commands and its error display.
// The window itself (its fields, labels, texts and sizes) is written into the
// page from the core's form; the calculation runs in worker.js, and every
// rule of the window (the fields it reads, the labels it sets, the messages,
// the default extension) comes from the core through it.

// A part of the DXF document: about 4096 records, some 250 KB.
const recordsPerPart = 4096;

const $ = (id) => document.getElementById(id);

// ---- the decimal separator ----

// The browser's language decides, as the locale does on the desktop;
// ?sep=, or ?sep=. overrides it.
function decimalSeparator() {
  const asked = new URLSearchParams(window.location.search).get('sep');
  if (asked === ',' || asked === '.') return asked;
  try {
    const part = new Intl.NumberFormat(navigator.language).formatToParts(1.5).find((p) => p.type === 'decimal');
    if (part && part.value.length === 1 && part.value.charCodeAt(0) < 0x80) return part.value;
  } catch (error) {
    // an unknown language tag: as below
  }
  return '.';
}

// ---- the texts typed last ----

// Each field's last text, kept in the browser under the core's name of the
// field. A browser that keeps nothing (private windows, storage refused)
// starts each time with the initial texts.
const keptPrefix = 'menutrave.campo.';
function keptText(name) {
  try {
    return window.localStorage.getItem(keptPrefix + name);
  } catch (error) {
    return null;
  }
}
function keep(name, text) {
  try {
    if (text === null) window.localStorage.removeItem(keptPrefix + name);
    else window.localStorage.setItem(keptPrefix + name, text);
  } catch (error) {
    // nothing kept: as above
  }
}

// The project data, kept the same way under their keys.
const projectPrefix = 'menutrave.progetto.';
function projectKeys() {
  return Array.from(document.querySelectorAll('#progetto input'), (input) => input.id);
}
function keptProject() {
  const project = {};
  for (const key of projectKeys()) {
    try {
      project[key] = window.localStorage.getItem(projectPrefix + key) || '';
    } catch (error) {
      project[key] = '';
    }
  }
  return project;
}
// In memory as well: a browser that keeps nothing still reports them until
// the page is left.
let projectNow = keptProject();
function keepProject(project) {
  projectNow = { ...project };
  for (const [key, text] of Object.entries(project)) {
    try {
      if (text === '') window.localStorage.removeItem(projectPrefix + key);
      else window.localStorage.setItem(projectPrefix + key, text);
    } catch (error) {
      // kept in memory only
    }
  }
}

// ---- the worker ----

class Core {
  constructor() {
    this.worker = window.menutraveWorker || new Worker('worker.js');
    this.pending = new Map();
    this.nextId = 1;
    this.onProgress = () => {};
    this.onOtherVersion = () => {};
    // Settles with what the core says before any command: the fields' names.
    this.ready = new Promise((resolve, reject) => {
      this.worker.onmessage = (event) => {
        const reply = event.data;
        if (reply.kind === 'ready') resolve(reply);
        else if (reply.kind === 'progress') this.onProgress(reply.maximum, reply.position);
        else if (reply.kind === 'otherVersion') this.onOtherVersion();
        else if (reply.id !== undefined && this.pending.has(reply.id)) {
          const { resolve: done, reject: fail } = this.pending.get(reply.id);
          this.pending.delete(reply.id);
          if (reply.kind === 'broken') fail(new Error(reply.message));
          else done(reply);
        } else if (reply.kind === 'broken') reject(new Error(reply.message));
      };
      this.worker.onerror = (event) => reject(new Error(event.message || 'worker'));
      for (const event of window.menutraveEarly || []) {
        if (event.type === 'error') this.worker.onerror(event);
        else this.worker.onmessage(event);
      }
      window.menutraveEarly = [];
    });
  }

  // `transfer`: buffers among the fields that move to the worker.
  ask(kind, fields = {}, transfer = []) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.worker.postMessage({ kind, id, ...fields }, transfer);
    });
  }

  // A text the core forms (kind: shownMessage, cannotCreate, ...).
  async text(kind, fields = {}) {
    await this.ready;
    return (await this.ask(kind, fields)).text;
  }
}

// ---- the error display ----

// A failure whose message the core has already put as the display shows it.
class ShownError extends Error {}

function showError(shownText) {
  const dialog = $('errore');
  $('erroremessaggio').textContent = shownText;
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => resolve(), { once: true });
    dialog.showModal();
    $('erroreok').focus();
  });
}

// ---- the controls the commands change ----

const bar = {
  show(maximum, position) {
    const element = $('barra');
    element.setAttribute('aria-valuemax', String(maximum));
    element.setAttribute('aria-valuenow', String(position));
    const share = maximum > 0 ? Math.min(Math.max(position / maximum, 0), 1) : 0;
    element.firstElementChild.style.width = `${share * 100}%`;
  },
};

function showSurface(surface) {
  const canvas = $('disegno');
  const context = canvas.getContext('2d');
  const image = context.createImageData(surface.width, surface.height);
  const rgba = image.data;
  const pixels = surface.pixels;
  for (let k = 0, o = 0; k < pixels.length; k += 1, o += 4) {
    const level = pixels[k] === 0 ? 0 : 255;
    rgba[o] = level;
    rgba[o + 1] = level;
    rgba[o + 2] = level;
    rgba[o + 3] = 255;
  }
  context.putImageData(image, 0, 0);
  canvas.classList.add('disegnato');
  // What stands above it may have moved since the page was fitted.
  fitWindow();
}

// ---- scaling ----

// Each surface pixel a square of whole device pixels, never smoothed.
function fitDrawing(k = Math.max(1, Math.floor(window.devicePixelRatio + 1e-6))) {
  const devicePixels = window.devicePixelRatio;
  const canvas = $('disegno');
  canvas.style.width = `${(canvas.width * k) / devicePixels}px`;
  canvas.style.height = `${(canvas.height * k) / devicePixels}px`;
  // Its corner on a whole device pixel, or the squares would straddle them.
  canvas.style.translate = '';
  const box = canvas.getBoundingClientRect();
  const ratio = window.devicePixelRatio;
  const dx = Math.round(box.left * ratio) - box.left * ratio;
  const dy = Math.round(box.top * ratio) - box.top * ratio;
  if (Math.abs(dx) > 1e-6 || Math.abs(dy) > 1e-6) canvas.style.translate = `${dx / devicePixels}px ${dy / devicePixels}px`;
}

// A touch screen, or one where the window would have to shrink (its 11 px
// text smaller still): the touch layout, one column.
const coarsePointer = window.matchMedia('(pointer: coarse)');

// The drawing at the largest whole number of device pixels a surface pixel
// that fits the column's width and the screen's height.
function fitTouchDrawing() {
  const canvas = $('disegno');
  const area = $('tmenutrave');
  const style = getComputedStyle(area);
  const width = area.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  const height = document.documentElement.clientHeight - 16;
  const ratio = window.devicePixelRatio;
  const k = Math.floor(Math.min((width * ratio) / canvas.width, (height * ratio) / canvas.height) + 1e-6);
  fitDrawing(Math.max(1, k));
}

function fitWindow() {
  const root = document.documentElement;
  const frame = $('cornice');
  root.classList.remove('tocco');
  const natural = frame.offsetWidth;
  const room = document.documentElement.clientWidth;
  if (natural > room || coarsePointer.matches) {
    root.classList.add('tocco');
    fitTouchDrawing();
  } else fitDrawing();
}

function watchPixelRatio() {
  const query = window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
  query.addEventListener('change', () => {
    fitWindow();
    watchPixelRatio();
  }, { once: true });
}

// ---- the commands ----

const separator = decimalSeparator();
const core = new Core();
// The save dialog as the page was written: the name it offers first.
let offeredName = $('sdnome').defaultValue;
// The picker opens within the click, before any answer of the worker could
// arrive: the name it suggests is asked for whenever the offered one changes.
let suggestedName = offeredName;
function offer(name) {
  offeredName = name;
  suggestedName = name;
  core.text('drawingName', { name }).then((withExtension) => {
    if (offeredName === name) suggestedName = withExtension;
  }, () => {});
}
offer(offeredName);

core.onProgress = (maximum, position) => bar.show(maximum, position);

// One command at a time, in the order of the clicks, as the window's event
// loop takes them. The root element counts the commands that have ended, for
// scripts that drive the page.
let queue = Promise.resolve();

// The fields start with the texts typed last, else with the initial texts in
// the page's separator (the form is written with commas). A field typed into
// before the core has answered keeps what was typed.
const typedEarly = new Set();
let initialTexts = null;
async function placeTexts() {
  const { fields } = await core.ready;
  initialTexts = (await core.ask('initialTexts', { separator })).texts;
  for (const name of fields) {
    if (typedEarly.has(name)) continue;
    const kept = keptText(name);
    $(name).value = kept === null ? initialTexts[name] : kept;
  }
}
const textsPlaced = placeTexts();
// Every command waits for them.
queue = textsPlaced.catch(() => {});
async function shownText(error) {
  const text = String((error && error.message) || error);
  if (error instanceof ShownError) return text;
  // Without the core no rule of the window applies: the browser's words.
  return core.text('shownMessage', { text }).catch(() => text);
}
function enqueue(command) {
  queue = queue.then(command)
    .catch(async (error) => showError(await shownText(error)))
    .then(() => {
      const root = document.documentElement;
      root.dataset.comandi = String(Number(root.dataset.comandi || 0) + 1);
    });
}

// Results that are not those of the fields as typed now (after an edit or a
// failed "calcola") are drawn grey and italic and say so, until a "calcola"
// completes; their texts never change by it. The page's first texts are no
// results of anything.
const results = Array.from(document.querySelectorAll('.risultato'));
const firstTexts = results.map((label) => label.textContent);
const staleNote = $('cornice').dataset.precedenti;
function markResults(stale) {
  if (stale && results.every((label, k) => label.textContent === firstTexts[k])) return;
  for (const label of results) {
    label.classList.toggle('precedente', stale);
    if (stale) {
      label.title = staleNote;
      label.setAttribute('aria-description', staleNote);
    } else {
      label.removeAttribute('title');
      label.removeAttribute('aria-description');
    }
  }
  document.documentElement.dataset.risultati = stale ? 'precedenti' : 'attuali';
}

async function calcoloClick() {
  const { fields } = await core.ready;
  const typed = Object.fromEntries(fields.map((name) => [name, $(name).value]));
  let completed = false;
  try {
    const result = await core.ask('calculate', { typed, separator });
    for (const [id, text] of Object.entries(result.labels)) $(id).textContent = text;
    bar.show(result.bar.maximum, result.bar.position);
    if (result.surface) showSurface(result.surface);
    completed = result.ok;
    if (!result.ok) await showError(result.message);
  } finally {
    markResults(!completed);
  }
}

// Ts and Td from L, Q, Ms and Md written into their fields; the labels and
// the drawing stay as they are.
async function equilibrioClick() {
  const { fields } = await core.ready;
  const typed = Object.fromEntries(fields.map((name) => [name, $(name).value]));
  const result = await core.ask('shearsFromEquilibrium', { typed, separator });
  if (!result.ok) throw new ShownError(result.message);
  for (const [id, text] of Object.entries(result.texts)) {
    $(id).value = text;
    keep(id, text);
  }
}

// "Valori iniziali": the initial texts back, forgetting the ones kept; the
// results shown are then no longer those of the fields.
async function initialClick() {
  const { fields } = await core.ready;
  for (const name of fields) {
    $(name).value = initialTexts[name];
    keep(name, null);
  }
  markResults(true);
}

// Hands each part of the document to write(), waiting for it before the
// next: one part in memory at a time. With `reused`, write() is done with a
// part once it has settled, so its buffer goes back to carry the next one.
async function writeDocument(write, { reused = false } = {}) {
  const { partRoom } = await core.ask('dxfRewind', { records: recordsPerPart });
  let spare = reused ? new ArrayBuffer(partRoom) : null;
  for (;;) {
    const { part } = await core.ask('dxfNext', { records: recordsPerPart, spare }, spare ? [spare] : []);
    if (part.length === 0) return;
    await write(part);
    if (reused) spare = part.buffer;
  }
}

// The picker's file, or null when cancelled. Called within the click: the
// browser shows a picker only while it counts the user's gesture.
function pickFile() {
  const kind = $('sd').dataset;
  return new Promise((resolve) => {
    resolve(window.showSaveFilePicker({
      suggestedName,
      types: [{ description: kind.tipo, accept: { 'application/dxf': [`.${kind.estensione}`] } }],
    }));
  }).then((handle) => {
    offer(handle.name);
    return handle;
  }, (error) => {
    if (error && error.name === 'AbortError') return null;
    throw error;
  });
}

// Writes through the picked file's handle; the file keeps what it had when
// anything fails, for the browser writes aside until close().
async function writeToHandle(handle, write) {
  let writable;
  try {
    writable = await handle.createWritable();
  } catch (error) {
    const reason = String((error && error.message) || error || '');
    throw new ShownError(await core.text('cannotCreate', { name: handle.name, reason }));
  }
  try {
    await write(writable);
    await writable.close();
  } catch (error) {
    await writable.abort().catch(() => {});
    throw new ShownError(await core.text('streamWriteError'));
  }
}

function saveWithPicker(handle) {
  return writeToHandle(handle, (writable) => writeDocument((part) => writable.write(part), { reused: true }));
}

// The name confirmed in the page's own dialog, with its extension, or null.
function askName() {
  const dialog = $('sd');
  const field = $('sdnome');
  field.value = offeredName;
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => {
      if (dialog.returnValue !== 'salva') {
        resolve(null);
        return;
      }
      resolve(core.text('drawingName', { name: field.value }).then((name) => {
        offer(name);
        return name;
      }));
    }, { once: true });
    dialog.returnValue = '';
    dialog.showModal();
    field.select();
  });
}

// The core's limit, unless a script that drives the page has set a lower one
// (window.menutraveDownloadLimit, in bytes) to try the refusal on a small
// drawing.
function downloadLimit() {
  const lowered = window.menutraveDownloadLimit;
  return typeof lowered === 'number' ? lowered : undefined;
}

// The download is put together in memory: a drawing above the limit is
// refused with the core's message before any of it is made.
async function download(name) {
  const check = await core.ask('dxfDownloadable', { limit: downloadLimit() });
  if (!check.ok) {
    await showError(check.message);
    return;
  }
  const parts = [];
  await writeDocument((part) => { parts.push(part); });
  downloadBlob(name, new Blob(parts, { type: 'application/dxf' }));
}

// The browser's download of `blob` under the file part of `name`.
function downloadBlob(name, blob) {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name.split(/[\\/]/).pop();
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// Where the file goes is asked at the click; the writing takes its turn
// behind the commands clicked before, so the drawing saved is that of the
// calculation running at the click, once it has ended.
let choosing = false;
function esportaClick() {
  // As behind the window's modal file dialog.
  if (choosing) return;
  choosing = true;
  const picker = typeof window.showSaveFilePicker === 'function';
  // Settled here; a failure is shown when its turn comes.
  const chosen = (picker ? pickFile() : askName()).then((value) => ({ value }), (error) => ({ error }));
  chosen.then(() => { choosing = false; });
  enqueue(async () => {
    const { value, error } = await chosen;
    if (error) throw error;
    if (value === null) return;
    await core.ready;
    if (picker) await saveWithPicker(value);
    else await download(value);
  });
}

// ---- the window's other outputs ----
// The checks, the copy of the results, the annotated drawing, the table and
// the saved inputs, each made whole by the core; a file is chosen at the
// click, as the drawing's, and written when its turn comes.

async function typedNow() {
  const { fields } = await core.ready;
  return Object.fromEntries(fields.map((name) => [name, $(name).value]));
}

async function controlliClick() {
  const result = await core.ask('checks', { typed: await typedNow(), separator });
  if (!result.ok) throw new ShownError(result.message);
  const dialog = $('controlli');
  const verdict = $('esitoControlli');
  verdict.textContent = result.verdict;
  verdict.classList.toggle('fuori', result.failed);
  const body = $('tabellaControlli').tBodies[0];
  body.replaceChildren();
  for (const row of result.rows) {
    const tr = body.insertRow();
    if (row.title !== undefined) {
      const cell = tr.insertCell();
      cell.colSpan = 3;
      cell.className = 'gruppo';
      cell.textContent = row.title;
      continue;
    }
    for (const text of [row.caption, row.values, row.outcome]) tr.insertCell().textContent = text;
    // The core's Verdict: 0 within the tolerance, 1 beyond it.
    if (row.verdict === 0) tr.cells[2].className = 'entro';
    if (row.verdict === 1) tr.cells[2].className = 'fuori';
  }
  await new Promise((resolve) => {
    dialog.addEventListener('close', () => resolve(), { once: true });
    dialog.showModal();
    $('controllichiudi').focus();
    // The verdict in sight, above a list taller than a phone.
    dialog.scrollTop = 0;
  });
}

// A script that drives the page may take the copied text here
// (window.menutraveClipboard) instead of the system's clipboard.
async function copiaClick() {
  const result = await core.ask('copiedResults', { typed: await typedNow(), separator });
  if (!result.ok) throw new ShownError(result.message);
  if (typeof window.menutraveClipboard === 'function') window.menutraveClipboard(result.text);
  else await navigator.clipboard.writeText(result.text);
}

// Each file's kind as the page was written: its button's data.
const fileKinds = {};
function addFileKind(id) {
  const kind = { ...$(id).dataset };
  kind.offered = kind.nome;
  kind.suggested = kind.nome;
  fileKinds[id] = kind;
  return kind;
}
for (const id of ['azioneDxfQuotato', 'azioneTabella', 'azioneRelazione', 'azioneSalvaDati']) addFileKind(id);
function offerFile(kind, name) {
  kind.offered = name;
  kind.suggested = name;
  core.text('fileName', { name, suffix: kind.estensione }).then((withExtension) => {
    if (kind.offered === name) kind.suggested = withExtension;
  }, () => {});
}
Object.values(fileKinds).forEach((kind) => offerFile(kind, kind.nome));

// The picker's file, or null when cancelled; within the click.
function pickFileOf(kind) {
  return new Promise((resolve) => {
    resolve(window.showSaveFilePicker({
      suggestedName: kind.suggested,
      types: [{ description: kind.tipo, accept: { 'application/octet-stream': [`.${kind.estensione}`] } }],
    }));
  }).then((handle) => {
    offerFile(kind, handle.name);
    return handle;
  }, (error) => {
    if (error && error.name === 'AbortError') return null;
    throw error;
  });
}

// The page's name dialog for `kind`, or null.
function askNameOf(kind) {
  const dialog = $('sd');
  const field = $('sdnome');
  const filter = dialog.querySelector('.tipo');
  const drawingFilter = filter.textContent;
  filter.textContent = drawingFilter.replace(dialog.dataset.filtro, kind.filtro);
  field.value = kind.offered;
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => {
      filter.textContent = drawingFilter;
      if (dialog.returnValue !== 'salva') {
        resolve(null);
        return;
      }
      resolve(core.text('fileName', { name: field.value, suffix: kind.estensione }).then((name) => {
        offerFile(kind, name);
        return name;
      }));
    }, { once: true });
    dialog.returnValue = '';
    dialog.showModal();
    field.select();
  });
}

function writeWhole(handle, bytes) {
  return writeToHandle(handle, (writable) => writable.write(bytes));
}

function downloadWhole(name, bytes) {
  downloadBlob(name, new Blob([bytes], { type: 'application/octet-stream' }));
}

// Saves the core's `file` of the fields as they are when its turn comes.
function saveOutput(buttonId, file, extra = () => ({})) {
  if (choosing) return;
  choosing = true;
  const kind = fileKinds[buttonId];
  const picker = typeof window.showSaveFilePicker === 'function';
  const asked = extra();
  const chosen = (picker ? pickFileOf(kind) : askNameOf(kind)).then((value) => ({ value }), (error) => ({ error }));
  chosen.then(() => { choosing = false; });
  enqueue(async () => {
    const { value, error } = await chosen;
    if (error) throw error;
    if (value === null) return;
    const made = await core.ask('file', { file, typed: await typedNow(), separator, ...asked });
    if (!made.ok) throw new ShownError(made.message);
    if (picker) await writeWhole(value, made.bytes);
    else downloadWhole(value, made.bytes);
  });
}

// A file larger than the core reads is refused before any byte of it is
// read, as the batch command refuses it.
async function checkFileSize(file, fileKind) {
  const checked = await core.ask('fileSizeCheck', { fileKind, size: file.size, name: file.name });
  if (!checked.ok) throw new ShownError(checked.message);
}

// The file's texts put into the fields, as typed; the results stay as they
// are, marked as not those of the fields.
async function openInputsFrom(file) {
  await checkFileSize(file, 'savedInputs');
  const bytes = new Uint8Array(await file.arrayBuffer());
  const result = await core.ask('openInputs', { name: file.name, bytes, separator });
  if (!result.ok) throw new ShownError(result.message);
  for (const [id, text] of Object.entries(result.texts)) $(id).value = text;
  keepProject(result.project);
  markResults(true);
  document.dispatchEvent(new Event('menutrave-aperto'));
}

// "Dati del progetto…": the data kept, edited, kept again when confirmed.
async function progettoClick() {
  const dialog = $('progetto');
  for (const [key, text] of Object.entries(projectNow)) $(key).value = text;
  await new Promise((resolve) => {
    dialog.addEventListener('close', () => resolve(), { once: true });
    dialog.returnValue = '';
    dialog.showModal();
    $(projectKeys()[0]).select();
  });
  if (dialog.returnValue !== 'ok') return;
  keepProject(Object.fromEntries(projectKeys().map((key) => [key, $(key).value])));
}

// The report's date as the desktop prints it: dd/mm/yyyy, local time.
function today() {
  const now = new Date();
  const two = (n) => String(n).padStart(2, '0');
  return `${two(now.getDate())}/${two(now.getMonth() + 1)}/${now.getFullYear()}`;
}

// Opens one file of `kind` and hands it to `use` in the queue of commands:
// through the open picker where there is one, asked for during the click,
// else through the hidden `input`.
function fileOpener(kind, input, use) {
  input.addEventListener('change', () => {
    const [file] = input.files;
    if (file) enqueue(() => use(file));
  });
  return () => {
    if (typeof window.showOpenFilePicker !== 'function') {
      input.value = '';
      input.click();
      return;
    }
    const chosen = new Promise((resolve) => {
      resolve(window.showOpenFilePicker({
        types: [{ description: kind.tipo, accept: { 'application/octet-stream': [`.${kind.estensione}`] } }],
      }));
    }).then(([handle]) => handle.getFile(), (error) => {
      if (error && error.name === 'AbortError') return null;
      throw error;
    });
    enqueue(async () => {
      const file = await chosen;
      if (file) await use(file);
    });
  };
}

$('azioneControlli').addEventListener('click', () => enqueue(controlliClick));
$('azioneCopiaRisultati').addEventListener('click', () => enqueue(copiaClick));
$('azioneDxfQuotato').addEventListener('click',
  () => saveOutput('azioneDxfQuotato', 'annotatedDxf',
    () => ({ scale: Number($('scalaDisegno').value), project: projectNow })));
$('azioneTabella').addEventListener('click', () => saveOutput('azioneTabella', 'valueTable'));
$('azioneSalvaDati').addEventListener('click', () => saveOutput('azioneSalvaDati', 'savedInputs', () => ({ project: projectNow })));
$('azioneRelazione').addEventListener('click',
  () => saveOutput('azioneRelazione', 'report', () => ({ project: projectNow, date: today() })));
$('azioneDatiProgetto').addEventListener('click', () => enqueue(progettoClick));
$('azioneApriDati').addEventListener('click', fileOpener(fileKinds.azioneSalvaDati, $('apriDatiFile'), openInputsFrom));

// Controls that only show one of the page's own dialogs ("Informazioni").
for (const control of document.querySelectorAll('button[data-dialogo]')) {
  control.addEventListener('click', () => {
    const dialog = $(control.dataset.dialogo);
    if (!dialog.open) dialog.showModal();
  });
}

// ---- the menu ----
// The window's menu bar as the page has it: each entry clicks the page's
// control it names (data-comando), so it runs exactly as that control does;
// an entry without one is shown disabled. Keys as a menu bar's: arrows,
// Home and End, Enter and space, Escape; F10 reaches the bar.

const menuBar = $('vociMenu');
const menuHeads = Array.from(menuBar.querySelectorAll(':scope > li > button'));
const itemsOf = (head) => Array.from(head.nextElementSibling.querySelectorAll('[role="menuitem"]'));
let focusBeforeMenu = null;

function closeMenus() {
  for (const head of menuHeads) head.setAttribute('aria-expanded', 'false');
}

function openMenu(head, focusItem = null) {
  if (!menuHeads.some((h) => h.getAttribute('aria-expanded') === 'true') && !menuBar.contains(document.activeElement)) {
    focusBeforeMenu = document.activeElement;
  }
  closeMenus();
  head.setAttribute('aria-expanded', 'true');
  for (const h of menuHeads) h.tabIndex = h === head ? 0 : -1;
  const items = itemsOf(head);
  if (focusItem === 'first') items[0].focus();
  else if (focusItem === 'last') items[items.length - 1].focus();
  else head.focus();
}

function leaveMenu() {
  closeMenus();
  $('barraMenu').classList.remove('aperto');
  $('apriMenu').setAttribute('aria-expanded', 'false');
  const back = focusBeforeMenu;
  focusBeforeMenu = null;
  if (back && document.contains(back) && !menuBar.contains(back)) back.focus();
}

function runEntry(item) {
  const control = item.dataset.comando;
  if (!control) return;
  leaveMenu();
  $(control).click();
}

for (const head of menuHeads) {
  head.addEventListener('click', () => {
    if (head.getAttribute('aria-expanded') === 'true') leaveMenu();
    else openMenu(head);
  });
  head.addEventListener('pointerenter', () => {
    const open = menuHeads.find((h) => h.getAttribute('aria-expanded') === 'true');
    if (open && open !== head && !document.documentElement.classList.contains('tocco')) openMenu(head);
  });
  head.addEventListener('keydown', (event) => {
    const at = menuHeads.indexOf(head);
    const step = { ArrowRight: 1, ArrowLeft: -1 }[event.key];
    if (step) {
      const next = menuHeads[(at + step + menuHeads.length) % menuHeads.length];
      if (head.getAttribute('aria-expanded') === 'true') openMenu(next);
      else {
        head.tabIndex = -1;
        next.tabIndex = 0;
        next.focus();
      }
    } else if (event.key === 'ArrowDown' || event.key === 'Enter' || event.key === ' ') openMenu(head, 'first');
    else if (event.key === 'ArrowUp') openMenu(head, 'last');
    else if (event.key === 'Home') menuHeads[0].focus();
    else if (event.key === 'End') menuHeads[menuHeads.length - 1].focus();
    else if (event.key === 'Escape') leaveMenu();
    else return;
    event.preventDefault();
  });
  for (const item of itemsOf(head)) {
    item.addEventListener('click', () => runEntry(item));
    item.addEventListener('keydown', (event) => {
      const items = itemsOf(head);
      const at = items.indexOf(item);
      const step = { ArrowDown: 1, ArrowUp: -1 }[event.key];
      if (step) items[(at + step + items.length) % items.length].focus();
      else if (event.key === 'Home') items[0].focus();
      else if (event.key === 'End') items[items.length - 1].focus();
      else if (event.key === 'ArrowRight' || event.key === 'ArrowLeft') {
        const move = event.key === 'ArrowRight' ? 1 : -1;
        openMenu(menuHeads[(menuHeads.indexOf(head) + move + menuHeads.length) % menuHeads.length], 'first');
      } else if (event.key === 'Escape') {
        closeMenus();
        head.focus();
      } else if (event.key === 'Tab') {
        leaveMenu();
        return;
      } else if (event.key === 'Enter' || event.key === ' ') runEntry(item);
      else return;
      event.preventDefault();
    });
  }
}
document.addEventListener('pointerdown', (event) => {
  if (!$('barraMenu').contains(event.target)) {
    closeMenus();
    $('barraMenu').classList.remove('aperto');
    $('apriMenu').setAttribute('aria-expanded', 'false');
  }
});
// Where the bar has no room: one button shows it.
$('apriMenu').addEventListener('click', () => {
  const nav = $('barraMenu');
  const open = !nav.classList.contains('aperto');
  if (open) focusBeforeMenu = null;
  nav.classList.toggle('aperto', open);
  $('apriMenu').setAttribute('aria-expanded', String(open));
  if (open) menuHeads[0].focus();
  else closeMenus();
});

// The entries' shortcuts, as the page was written with them. Ctrl is also
// the Mac's Command key. The browser's own copy wins while text is selected
// or a field has the focus.
const browserCopy = 'Ctrl+C';
const shortcuts = Array.from(menuBar.querySelectorAll('[data-tasti][data-comando]'), (item) => {
  const parts = item.dataset.tasti.split('+');
  return { item, text: item.dataset.tasti, key: parts.pop().toLowerCase(),
    ctrl: parts.includes('Ctrl'), shift: parts.includes('Shift'), alt: parts.includes('Alt') };
});
function ordinaryCopy() {
  const active = document.activeElement;
  if (active && (active.tagName === 'INPUT' || active.tagName === 'TEXTAREA')) return true;
  return String(window.getSelection()) !== '';
}
window.addEventListener('keydown', (event) => {
  if (document.querySelector('dialog[open]')) return;
  if (event.key === 'F10' && !event.ctrlKey && !event.altKey && !event.shiftKey) {
    event.preventDefault();
    if (menuBar.contains(document.activeElement)) leaveMenu();
    else {
      focusBeforeMenu = document.activeElement;
      if (document.documentElement.classList.contains('tocco')) $('apriMenu').click();
      else menuHeads[0].focus();
    }
    return;
  }
  const ctrl = event.ctrlKey || event.metaKey;
  const found = shortcuts.find((s) => s.key === event.key.toLowerCase() && s.ctrl === ctrl
    && s.shift === event.shiftKey && s.alt === event.altKey);
  if (!found || (found.text === browserCopy && ordinaryCopy())) return;
  event.preventDefault();
  runEntry(found.item);
}, true);

// ---- start ----

$('calcolo').addEventListener('click', () => enqueue(calcoloClick));
$('tmenutrave').addEventListener('input', (event) => {
  markResults(true);
  const name = event.target.id;
  typedEarly.add(name);
  core.ready.then(({ fields }) => {
    if (fields.includes(name)) keep(name, $(name).value);
  }, () => {});
});
$('iniziali').addEventListener('click', () => enqueue(initialClick));
$('esporta').addEventListener('click', esportaClick);
$('equilibrio').addEventListener('click', () => enqueue(equilibrioClick));
// Tab cycles through the window's controls, as on the desktop: the page has
// them in tab order.
const controls = Array.from($('tmenutrave').querySelectorAll('input, button'));
const [firstControl, lastControl] = [controls[0], controls[controls.length - 1]];
lastControl.addEventListener('keydown', (event) => {
  if (event.key === 'Tab' && !event.shiftKey) {
    event.preventDefault();
    firstControl.focus();
  }
});
firstControl.addEventListener('keydown', (event) => {
  if (event.key === 'Tab' && event.shiftKey) {
    event.preventDefault();
    lastControl.focus();
  }
});
window.addEventListener('resize', fitWindow);
coarsePointer.addEventListener('change', fitWindow);
fitWindow();
watchPixelRatio();
firstControl.focus();
// ---- another version on the server ----
// The page goes on with the files of its own version; it offers the new one,
// which its service worker takes once no other page keeps the old one.

let movingOn = false;
async function offerNewVersion() {
  if ($('nuovaVersione')) return;
  const texts = (await core.ask('newVersionTexts')).texts;
  const notice = document.createElement('div');
  notice.id = 'nuovaVersione';
  notice.setAttribute('role', 'status');
  const words = document.createElement('span');
  words.textContent = texts.notice;
  const button = document.createElement('button');
  button.type = 'button';
  button.id = 'usaNuovaVersione';
  button.textContent = texts.button;
  notice.append(words, ' ', button);
  document.body.prepend(notice);
  button.addEventListener('click', async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const waiting = registration && registration.waiting;
    if (!waiting) {
      // Nothing kept of the old version: the server's files, all of one version.
      if (!navigator.serviceWorker.controller) window.location.reload();
      else if (registration) registration.update().catch(() => {});
      return;
    }
    movingOn = true;
    const reply = new MessageChannel();
    reply.port1.onmessage = (event) => {
      if (event.data === 'altre-pagine') {
        movingOn = false;
        words.textContent = texts.others;
      }
    };
    waiting.postMessage({ kind: 'menutrave-attiva' }, [reply.port2]);
  });
}

function watchVersions(registration) {
  const offerWhenInstalled = (worker) => {
    const installed = () => {
      if (worker.state === 'installed' && navigator.serviceWorker.controller) offerNewVersion();
    };
    installed();
    worker.addEventListener('statechange', installed);
  };
  if (registration.waiting) offerWhenInstalled(registration.waiting);
  registration.addEventListener('updatefound', () => {
    if (registration.installing) offerWhenInstalled(registration.installing);
  });
}

core.onOtherVersion = () => offerNewVersion();
textsPlaced.then(() => {
  document.documentElement.dataset.stato = 'pronto';
  // Once ready, so as not to slow the first load: the files kept for use with
  // no network. Only where the browser allows it (http(s), a secure context).
  if ('serviceWorker' in navigator && window.isSecureContext && /^https?:$/.test(window.location.protocol)) {
    navigator.serviceWorker.addEventListener('message', (event) => {
      if (event.data && event.data.kind === 'menutrave-altra-versione') offerNewVersion();
    });
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (movingOn) window.location.reload();
    });
    navigator.serviceWorker.register('service-worker.js').then(watchVersions, () => {});
  }
}, (error) => showError(String(error.message || error)));

// What the page's other dialogs share with it.
export {
  core, enqueue, separator, typedNow, showError, ShownError, saveOutput, addFileKind, offerFile, fileOpener, textsPlaced,
  checkFileSize, projectNow,
};
