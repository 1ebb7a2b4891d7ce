// Runs the calculate command and reads the DXF document, away from the page's
// thread so that the page answers while a long span is worked out.
/* global importScripts, createMenutraveCore, menutraveCoreApi */
'use strict';

importScripts('menutrave-core.js', 'core-api.js');

// About 30 pictures of the bar a second.
const progressInterval = 33;
let lastProgress = 0;

const ready = createMenutraveCore({
  onProgress(maximum, position) {
    const now = Date.now();
    if (now - lastProgress < progressInterval) return;
    lastProgress = now;
    self.postMessage({ kind: 'progress', maximum, position });
  },
}).then((core) => menutraveCoreApi.wrap(core));

// The report's PDF library, its writer and its fonts: fetched at the first
// report, then kept. Settles with the fonts' bytes, or fails with the file
// that could not be loaded.
const reportDir = 'relazione/';
let reportTools = null;
function loadReportTools(api) {
  if (reportTools) return reportTools;
  const load = async () => {
    const fetched = async (name) => {
      let response;
      try {
        response = await fetch(reportDir + name);
      } catch (error) {
        throw new MissingFile(reportDir + name, error);
      }
      // The service worker's refusal of a file of another version.
      if (response.status === 409) throw new OtherVersion(reportDir + name);
      if (!response.ok) throw new MissingFile(reportDir + name, `${response.status} ${response.statusText}`);
      return response;
    };
    for (const name of ['pdf-lib.min.js', 'fontkit.umd.min.js', 'relazione.js']) {
      const script = await (await fetched(name)).blob();
      const address = URL.createObjectURL(new Blob([script], { type: 'text/javascript' }));
      try {
        importScripts(address);
      } catch (error) {
        throw new MissingFile(reportDir + name, error);
      } finally {
        URL.revokeObjectURL(address);
      }
    }
    const names = await (await fetched('caratteri.json')).json();
    const fonts = await Promise.all(names.map(async (name) => new Uint8Array(await (await fetched(name)).arrayBuffer())));
    if (fonts.length !== api.reportFaceCount()) throw new MissingFile(`${reportDir}caratteri.json`, 'caratteri');
    const read = api.reportFonts(fonts);
    if (!read.ok) throw new Error(read.message);
    return fonts;
  };
  reportTools = load();
  // A failure is tried again at the next report.
  reportTools.catch(() => { reportTools = null; });
  return reportTools;
}

class MissingFile extends Error {
  constructor(name, reason) {
    super(String((reason && reason.message) || reason || ''));
    this.file = name;
  }
}

class OtherVersion extends Error {
  constructor(name) {
    super(name);
    this.file = name;
  }
}

// The report's PDF bytes, or the message to show.
async function reportPdf(api, request) {
  let fonts;
  try {
    fonts = await loadReportTools(api);
  } catch (error) {
    if (error instanceof MissingFile) return { ok: false, message: api.reportFileMissing(error.file, error.message) };
    if (error instanceof OtherVersion) {
      self.postMessage({ kind: 'otherVersion' });
      return { ok: false, message: api.reportOfAnotherVersion(error.file) };
    }
    throw error;
  }
  const made = api.report(request.typed, request.separator, request.project || {}, request.date);
  if (!made.ok) return made;
  return { ok: true, bytes: await self.menutraveReportPdf.writePdf(made.drawing, fonts) };
}

const handlers = {
  calculate(api, request) {
    lastProgress = Date.now();
    const result = api.calculate(request.typed, request.separator);
    const surface = api.surface();
    const reply = { kind: 'calculated', ...result, surface };
    return { reply, transfer: surface ? [surface.pixels.buffer] : [] };
  },
  shearsFromEquilibrium(api, request) {
    return { reply: { kind: 'shears', ...api.shearsFromEquilibrium(request.typed, request.separator) }, transfer: [] };
  },
  initialTexts(api, request) {
    return { reply: { kind: 'texts', texts: api.initialTexts(request.separator) }, transfer: [] };
  },
  dxfRewind(api, request) {
    api.dxfRewind();
    return { reply: { kind: 'dxfRewound', lines: api.dxfLines(), partRoom: api.dxfPartRoom(request.records) }, transfer: [] };
  },
  dxfDownloadable(api, request) {
    return { reply: { kind: 'dxfDownloadable', ...api.dxfDownloadable(request.limit) }, transfer: [] };
  },
  dxfNext(api, request) {
    const part = api.dxfNext(request.records, request.spare);
    return { reply: { kind: 'dxfPart', part }, transfer: [part.buffer] };
  },
  shownMessage(api, request) {
    return { reply: { kind: 'text', text: api.shownMessage(request.text) }, transfer: [] };
  },
  cannotCreate(api, request) {
    return { reply: { kind: 'text', text: api.cannotCreate(request.name, request.reason) }, transfer: [] };
  },
  streamWriteError(api) {
    return { reply: { kind: 'text', text: api.streamWriteError() }, transfer: [] };
  },
  checks(api, request) {
    return { reply: { kind: 'checks', ...api.checks(request.typed, request.separator) }, transfer: [] };
  },
  copiedResults(api, request) {
    return { reply: { kind: 'copied', ...api.copiedResults(request.typed, request.separator) }, transfer: [] };
  },
  // A whole file of the window's other outputs, by the api's name for it.
  async file(api, request) {
    const { typed, separator, scale, project } = request;
    const made = await {
      annotatedDxf: () => api.annotatedDxf(typed, separator, scale, project || {}),
      valueTable: () => api.valueTable(typed, separator),
      savedInputs: () => api.savedInputs(typed, project || {}, separator),
      report: () => reportPdf(api, request),
      envelopeTable: () => api.envelopeTable(typed, separator),
      envelopeDxf: () => api.envelopeDxf(typed, separator, scale, project || {}),
    }[request.file]();
    return { reply: { kind: 'file', ...made }, transfer: made.ok ? [made.bytes.buffer] : [] };
  },
  openInputs(api, request) {
    return { reply: { kind: 'opened', ...api.openInputs(request.name, request.bytes, request.separator) }, transfer: [] };
  },
  projectFields(api) {
    return { reply: { kind: 'projectFields', fields: api.projectFields() }, transfer: [] };
  },
  fileName(api, request) {
    return { reply: { kind: 'text', text: api.fileName(request.name, request.suffix) }, transfer: [] };
  },
  drawingName(api, request) {
    return { reply: { kind: 'text', text: api.drawingName(request.name) }, transfer: [] };
  },

  // The combinations' dialog.
  combinations(api) {
    return { reply: { kind: 'table', table: api.combinations() }, transfer: [] };
  },
  setCombinations(api, request) {
    return { reply: { kind: 'set', ...api.setCombinations(request.table, request.kept) }, transfer: [] };
  },
  newVersionTexts(api) {
    return { reply: { kind: 'texts', texts: api.newVersionTexts() }, transfer: [] };
  },
  keptRowsNotTable(api) {
    return { reply: { kind: 'text', text: api.keptRowsNotTable() }, transfer: [] };
  },
  fileSizeCheck(api, request) {
    return { reply: { kind: 'sizeChecked', ...api.fileSizeCheck(request.fileKind, request.size, request.name) }, transfer: [] };
  },
  rowsFromCases(api, request) {
    return { reply: { kind: 'rows', ...api.rowsFromCases(request.name, request.bytes, request.separator) }, transfer: [] };
  },
  parseCombinationRows(api, request) {
    return { reply: { kind: 'rows', ...api.parseCombinationRows(request.text, request.separator) }, transfer: [] };
  },
  envelope(api, request) {
    const result = api.envelope(request.typed, request.separator);
    const transfer = result.ok ? Object.values(result.curves).map((c) => c.buffer) : [];
    return { reply: { kind: 'envelope', ...result }, transfer };
  },
  envelopeAt(api, request) {
    return { reply: { kind: 'text', text: api.envelopeAt(request.which, request.separator) }, transfer: [] };
  },
};

// What the page asks the core before any command: the fields it reads.
ready.then((api) => self.postMessage({ kind: 'ready', fields: api.fieldNames() }),
  (error) => self.postMessage({ kind: 'broken', message: String(error) }));

self.onmessage = (event) => {
  const request = event.data;
  ready.then(async (api) => {
    let answer;
    try {
      answer = await handlers[request.kind](api, request);
    } catch (error) {
      answer = { reply: { kind: 'broken', message: String(error) }, transfer: [] };
    }
    answer.reply.id = request.id;
    self.postMessage(answer.reply, answer.transfer);
  });
};
