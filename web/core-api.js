// The core module's C interface as plain JavaScript values: the form's
// fields, typed texts in; labels, bar, failure message, drawing surface and
// DXF parts out. Loaded by the worker (importScripts) and by node (require).
(function (root) {
  'use strict';

  function wrap(core) {
    const encoder = new TextEncoder();
    const decoder = new TextDecoder();

    const fieldNames = Array.from({ length: core._menutrave_field_count() },
      (_, k) => core.UTF8ToString(core._menutrave_field_name(k)));
    const labelNames = Array.from({ length: core._menutrave_label_count() },
      (_, k) => core.UTF8ToString(core._menutrave_label_name(k)));
    const projectFields = Array.from({ length: core._menutrave_project_field_count() }, (_, k) => ({
      key: core.UTF8ToString(core._menutrave_project_field_key(k)),
      caption: core.UTF8ToString(core._menutrave_project_field_caption(k)),
    }));

    function labels() {
      const shown = {};
      labelNames.forEach((name, k) => { shown[name] = core.UTF8ToString(core._menutrave_label(k)); });
      return shown;
    }

    function message() {
      const p = core._menutrave_message();
      return decoder.decode(core.HEAPU8.subarray(p, p + core._menutrave_message_size()));
    }

    // The core's words for it, asked while there is room for them.
    const outOfMemory = answer(core._menutrave_out_of_memory());

    // The module's copy of `bytes`, or an error when it has no room.
    function copied(bytes) {
      const p = core._malloc(bytes.length + 1);
      if (p === 0) throw new Error(outOfMemory);
      core.HEAPU8.set(bytes, p);
      return p;
    }

    // Calls `f` with each text as a pointer into the module and its size in
    // bytes (a text may hold NUL), freeing them after.
    function withTexts(texts, f) {
      const bytes = texts.map((t) => (t instanceof Uint8Array ? t : encoder.encode(t)));
      const pointers = [];
      try {
        bytes.forEach((b) => pointers.push(copied(b)));
        const args = [];
        bytes.forEach((b, k) => args.push(pointers[k], b.length));
        return f(...args);
      } finally {
        pointers.forEach((p) => core._free(p));
      }
    }

    // The text a text function of the core has just left.
    function answer(size) {
      const p = core._menutrave_answer();
      return decoder.decode(core.HEAPU8.subarray(p, p + size));
    }

    // The texts a cell function of the core has just left, each read by its
    // size: a text holding any character stays one text.
    function answerCells() {
      return Array.from({ length: core._menutrave_cell_count() }, (_, k) => {
        const p = core._menutrave_cell(k);
        return decoder.decode(core.HEAPU8.subarray(p, p + core._menutrave_cell_size(k)));
      });
    }

    // Calls `f` with `texts` as two arrays of 32-bit words in the module, the
    // texts' addresses and their sizes, freeing them after.
    function withCells(texts, f) {
      const pointers = [];
      try {
        const table = copied(new Uint8Array(8 * Math.max(texts.length, 1)));
        pointers.push(table);
        texts.forEach((t, k) => {
          const bytes = encoder.encode(t);
          const p = copied(bytes);
          pointers.push(p);
          core.HEAPU32[table / 4 + k] = p;
          core.HEAP32[table / 4 + texts.length + k] = bytes.length;
        });
        return f(table, table + 4 * texts.length);
      } finally {
        pointers.forEach((p) => core._free(p));
      }
    }

    // Calls `f` with `numbers` as an array of 32-bit words in the module.
    function withWords(numbers, f) {
      const p = copied(new Uint8Array(4 * Math.max(numbers.length, 1)));
      try {
        numbers.forEach((n, k) => { core.HEAP32[p / 4 + k] = n; });
        return f(p);
      } finally {
        core._free(p);
      }
    }

    // The bytes a file function of the core has just left.
    function answerBytes(size) {
      const p = core._menutrave_answer();
      return core.HEAPU8.slice(p, p + size);
    }

    // Calls `f` with the typed texts as two arrays of 32-bit words in the
    // module, the texts' addresses (0: not given) and their sizes, freeing
    // them after.
    function withTyped(typed, f) {
      for (const name of Object.keys(typed)) {
        if (!fieldNames.includes(name)) throw new Error(`no field ${name}`);
      }
      const given = fieldNames.map((name) => (typed[name] === undefined ? null : encoder.encode(typed[name])));
      const words = fieldNames.length;
      const pointers = [];
      try {
        const table = copied(new Uint8Array(8 * words));
        pointers.push(table);
        given.forEach((bytes, k) => {
          const p = bytes === null ? 0 : copied(bytes);
          if (p !== 0) pointers.push(p);
          core.HEAPU32[table / 4 + k] = p;
          core.HEAP32[table / 4 + words + k] = bytes === null ? 0 : bytes.length;
        });
        return f(table, table + 4 * words);
      } finally {
        pointers.forEach((p) => core._free(p));
      }
    }

    // Calls `f` with the project data (texts by key; one left out is empty)
    // as the two arrays withTyped() gives.
    function withProject(project, f) {
      const given = projectFields.map(({ key }) => encoder.encode(project[key] || ''));
      const words = given.length;
      const pointers = [];
      try {
        const table = copied(new Uint8Array(8 * words));
        pointers.push(table);
        given.forEach((bytes, k) => {
          const p = copied(bytes);
          pointers.push(p);
          core.HEAPU32[table / 4 + k] = p;
          core.HEAP32[table / 4 + words + k] = bytes.length;
        });
        return f(table, table + 4 * words);
      } finally {
        pointers.forEach((p) => core._free(p));
      }
    }

    // Lines "name\ttext" into { texts, project }: a name led by "@" is a
    // project datum's key.
    function namedLines(text) {
      const texts = {};
      const project = {};
      for (const line of text.split('\n')) {
        const tab = line.indexOf('\t');
        if (tab <= 0) continue;
        if (line[0] === '@') project[line.slice(1, tab)] = line.slice(tab + 1);
        else texts[line.slice(0, tab)] = line.slice(tab + 1);
      }
      return { texts, project };
    }

    return {
      // typed: the texts as typed, by the fields' object names; a field left
      // out is not given. separator: one character.
      calculate(typed, separator) {
        const ok = withTyped(typed, (texts, sizes) => core._menutrave_calculate(texts, sizes, separator.charCodeAt(0)) === 1);
        return {
          ok,
          message: ok ? '' : message(),
          labels: labels(),
          bar: { maximum: core._menutrave_bar_maximum(), position: core._menutrave_bar_position() },
        };
      },

      // Ts and Td from L, Q, Ms and Md of `typed`, as the fields take them:
      // { ok, texts } (by the fields' object names) or { ok: false, message }
      // as the error display shows it.
      shearsFromEquilibrium(typed, separator) {
        const size = withTyped(typed, (texts, sizes) => core._menutrave_shears_from_equilibrium(texts, sizes, separator.charCodeAt(0)));
        if (size < 0) return { ok: false, message: message() };
        const texts = {};
        for (const line of answer(size).split('\n')) {
          const tab = line.indexOf('\t');
          if (tab > 0) texts[line.slice(0, tab)] = line.slice(tab + 1);
        }
        return { ok: true, texts };
      },

      // A new window's texts in `separator`, by the fields' object names.
      initialTexts(separator) {
        const texts = {};
        fieldNames.forEach((name, k) => { texts[name] = answer(core._menutrave_initial_text(k, separator.charCodeAt(0))); });
        return texts;
      },

      // The fields' object names, in tab order.
      fieldNames() { return fieldNames.slice(); },

      labels,

      // The result labels' object names, in the order the core lists them.
      labelNames() { return labelNames.slice(); },

      // The drawing's size in pixels, known before the first calculation.
      surfaceSize() {
        return { width: core._menutrave_surface_width(), height: core._menutrave_surface_height() };
      },

      // A copy of the surface: one byte a pixel, 0 black, 1 white; null
      // before the first calculation.
      surface() {
        const p = core._menutrave_surface();
        const width = core._menutrave_surface_width();
        const height = core._menutrave_surface_height();
        if (!p) return null;
        return { width, height, pixels: core.HEAPU8.slice(p, p + width * height) };
      },

      dxfLines() { return core._menutrave_dxf_lines(); },

      // Reading the document from its start, a part at a time: an empty part
      // ends it. A part goes into `spare` (an ArrayBuffer) where it fits:
      // a writer that hands each buffer back spares the browser a fresh
      // allocation per part, which costs more than forming the text.
      dxfRewind() { core._menutrave_dxf_rewind(); },
      // Bytes that any part of `records` records fits in: the size of a
      // spare that carries every part.
      dxfPartRoom(records) { return core._menutrave_dxf_part_room(records); },
      dxfNext(records, spare) {
        const size = core._menutrave_dxf_next(records);
        const p = core._menutrave_dxf_data();
        if (!spare || spare.byteLength < size) return core.HEAPU8.slice(p, p + size);
        const part = new Uint8Array(spare, 0, size);
        part.set(core.HEAPU8.subarray(p, p + size));
        return part;
      },

      // Whether the page may download the document from memory: at most
      // `limit` bytes (the core's own limit when none is given). When not,
      // the message says why, as the error display shows it.
      dxfDownloadable(limit) {
        const ok = core._menutrave_dxf_downloadable(limit === undefined ? core._menutrave_download_limit() : limit) === 1;
        return { ok, message: ok ? '' : message() };
      },

      // Messages as the error display shows them: any failure's text; the
      // browser's refusal to create `name`, with the reason it gave; a
      // failure while writing the drawing.
      shownMessage(text) { return answer(withTexts([text], core._menutrave_shown_message)); },
      cannotCreate(name, reason) { return answer(withTexts([name, reason], core._menutrave_cannot_create)); },
      streamWriteError() { return answer(core._menutrave_stream_write_error()); },

      // The checks of `typed`: { ok, verdict, failed, rows } where each row
      // is a group's { title } or a line's { caption, values, outcome,
      // verdict } (the core's Verdict number); or { ok: false, message }.
      checks(typed, separator) {
        const count = withTyped(typed, (texts, sizes) => core._menutrave_checks(texts, sizes, separator.charCodeAt(0)));
        if (count < 0) return { ok: false, message: message() };
        const [verdict, failed, ...cells] = answerCells();
        const rows = [];
        for (let k = 0; k < cells.length;) {
          if (cells[k] === 'g') {
            rows.push({ title: cells[k + 1] });
            k += 2;
          } else {
            rows.push({ caption: cells[k + 1], values: cells[k + 2], outcome: cells[k + 3], verdict: Number(cells[k + 4]) });
            k += 5;
          }
        }
        return { ok: true, verdict, failed: failed === '1', rows };
      },

      // The window's copy of its results: the labels of the last
      // calculation beside the exact values of `typed`.
      copiedResults(typed, separator) {
        const size = withTyped(typed, (texts, sizes) => core._menutrave_copied_results(texts, sizes, separator.charCodeAt(0)));
        return size < 0 ? { ok: false, message: message() } : { ok: true, text: answer(size) };
      },

      // The files of `typed` as the window saves them: { ok, bytes } or
      // { ok: false, message }.
      annotatedDxf(typed, separator, scale, project = {}) {
        const size = withTyped(typed, (texts, sizes) => withProject(project, (projectTexts, projectSizes) =>
          core._menutrave_annotated_dxf(texts, sizes, projectTexts, projectSizes, separator.charCodeAt(0), scale)));
        return size < 0 ? { ok: false, message: message() } : { ok: true, bytes: answerBytes(size) };
      },
      defaultDrawingScale() { return core._menutrave_default_drawing_scale(); },
      valueTable(typed, separator) {
        const size = withTyped(typed, (texts, sizes) => core._menutrave_value_table(texts, sizes, separator.charCodeAt(0)));
        return size < 0 ? { ok: false, message: message() } : { ok: true, bytes: answerBytes(size) };
      },
      savedInputs(typed, project, separator) {
        const size = withTyped(typed, (texts, sizes) => withProject(project, (projectTexts, projectSizes) =>
          core._menutrave_saved_inputs(texts, sizes, projectTexts, projectSizes, separator.charCodeAt(0))));
        return size < 0 ? { ok: false, message: message() } : { ok: true, bytes: answerBytes(size) };
      },

      // The texts of the saved inputs `bytes` read from the file `name`, by
      // the fields' object names, and its project data by key (every key,
      // empty where the file has none); or { ok: false, message }.
      openInputs(name, bytes, separator) {
        const size = withTexts([name, bytes], (...args) => core._menutrave_open_inputs(...args, separator.charCodeAt(0)));
        if (size < 0) return { ok: false, message: message() };
        return { ok: true, ...namedLines(answer(size)) };
      },

      // The project data's fields in the dialog's order: { key, caption }.
      projectFields() { return projectFields.map((f) => ({ ...f })); },

      // The report's fonts, the files' bytes in the order of the core's faces
      // (reportFaceCount of them): { ok } or { ok: false, message }.
      reportFaceCount() { return core._menutrave_report_face_count(); },
      reportFonts(files) {
        for (let k = 0; k < files.length; k += 1) {
          const p = copied(files[k]);
          try {
            if (core._menutrave_report_font(k, p, files[k].length) < 0) return { ok: false, message: message() };
          } finally {
            core._free(p);
          }
        }
        return { ok: true };
      },
      // The report of `typed` with `project` on `date` (dd/mm/yyyy), as the
      // drawing the page's PDF library writes: { ok, drawing } or { ok: false,
      // message }.
      report(typed, separator, project, date) {
        const size = withTyped(typed, (texts, sizes) => withProject(project,
          (projectTexts, projectSizes) => withTexts([date], (d, dSize) => core._menutrave_report(
            texts, sizes, separator.charCodeAt(0), projectTexts, projectSizes, d, dSize))));
        return size < 0 ? { ok: false, message: message() } : { ok: true, drawing: JSON.parse(answer(size)) };
      },
      // The message when the page could not load `name`, a file the report
      // needs, for `reason`.
      reportFileMissing(name, reason) { return answer(withTexts([name, reason], core._menutrave_report_file_missing)); },
      // The same when the file `name` was of another version of the page.
      reportOfAnotherVersion(name) { return answer(withTexts([name], core._menutrave_report_of_another_version)); },
      // What the page says when the server holds another version: { notice,
      // button, others } (others: the other open pages keep the old one).
      newVersionTexts() {
        const [notice, button, others] = [0, 1, 2].map((k) => answer(core._menutrave_new_version_text(k)));
        return { notice, button, others };
      },

      // The name a file with extension `suffix` is saved under when `name`
      // is offered or typed.
      fileName(name, suffix) { return answer(withTexts([name, suffix], core._menutrave_file_name)); },

      // The name a drawing is saved under when `name` is offered or typed.
      drawingName(name) { return answer(withTexts([name], core._menutrave_drawing_name)); },

      ...envelopeApi(),
    };

    // ---- the combinations' dialog ----
    // A table is { ends: [the span's ends' texts], rows: [[nome, Q, Ms, Md,
    // Ts, Td, tipo], ...] }; the core keeps the one the next save writes.
    // Every cell goes to the core and back as a text of its own.
    function envelopeApi() {
      const endCount = 4;
      const columns = 7;
      const rowsOf = (cells) => {
        const rows = [];
        for (let k = 0; k < cells.length; k += columns) rows.push(cells.slice(k, k + columns));
        return rows;
      };
      return {
        combinations() {
          core._menutrave_combinations();
          const cells = answerCells();
          return { ends: cells.slice(0, endCount), rows: rowsOf(cells.slice(endCount)) };
        },
        // `table` as the dialog holds it: each row an array of at most
        // `columns` texts. { ok } or { ok: false, message } (the table kept
        // as it was). With `kept`, a table the browser kept.
        setCombinations(table, kept = false) {
          const ends = Array.from({ length: endCount }, (_, k) => String(table.ends[k] === undefined ? '' : table.ends[k]));
          const texts = ends.concat(table.rows.flat().map(String));
          const size = withCells(texts, (pointers, sizes) => withWords(table.rows.map((r) => r.length),
            (rowCells) => core._menutrave_set_combinations(pointers, sizes, rowCells, table.rows.length, kept ? 1 : 0)));
          return size < 0 ? { ok: false, message: message() } : { ok: true };
        },
        // What the page says of a kept table that is no table.
        keptRowsNotTable() { return answer(core._menutrave_kept_rows_not_table()); },
        // Whether a file of `size` bytes may be read as `kind` ('savedInputs',
        // 'loadCases' or 'keptTable', the table the browser keeps): { ok } or
        // { ok: false, message }.
        fileSizeCheck(kind, size, name) {
          const which = { savedInputs: 0, loadCases: 1, keptTable: 2 }[kind];
          const ok = withTexts([name], (p, n) => core._menutrave_file_size_check(which, size, p, n)) === 1;
          return ok ? { ok } : { ok, message: message() };
        },
        // The rows written from the load cases of the file `name` holding
        // `bytes`, as parseCombinationRows gives them.
        rowsFromCases(name, bytes, separator) {
          const count = withTexts([name, bytes], (...args) => core._menutrave_rows_from_cases(...args, separator.charCodeAt(0)));
          return count < 0 ? { ok: false, message: message() } : { ok: true, rows: rowsOf(answerCells()) };
        },
        // The rows of a text pasted from a spreadsheet.
        parseCombinationRows(text, separator) {
          const count = withTexts([text], (...args) => core._menutrave_parse_combination_rows(...args, separator.charCodeAt(0)));
          return count < 0 ? { ok: false, message: message() } : { ok: true, rows: rowsOf(answerCells()) };
        },
        // The envelope of the kept table on the span of `typed`: { ok,
        // verdict, failed, heading, lines ({ group } or { item }), zeros ({
        // curve: 'M' largest or 'm' smallest, x, text }), curves ({ x, Mmax,
        // Mmin, Vmax, Vmin } as Float64Arrays), colours (CSS, the core's
        // palette: M largest, M smallest, V largest, V smallest), L } or {
        // ok: false, message }.
        envelope(typed, separator) {
          const count = withTyped(typed, (texts, sizes) => core._menutrave_envelope(texts, sizes, separator.charCodeAt(0)));
          if (count < 0) return { ok: false, message: message() };
          const [verdict, failed, ...cells] = answerCells();
          const records = [];
          for (let k = 0; k < cells.length;) {
            const length = cells[k] === 'z' ? 3 : 2;
            records.push(cells.slice(k, k + length));
            k += length;
          }
          const n = core._menutrave_envelope_sample_count();
          const values = core.HEAPF64.slice(core._menutrave_envelope_curves() / 8,
            core._menutrave_envelope_curves() / 8 + 5 * n + records.filter((f) => f[0] === 'z').length);
          const curves = {};
          ['x', 'Mmax', 'Mmin', 'Vmax', 'Vmin'].forEach((name, k) => { curves[name] = values.slice(k * n, (k + 1) * n); });
          let zero = 5 * n;
          const result = { ok: true, verdict, failed: failed === '1', heading: '', lines: [], zeros: [], curves,
            colours: [], L: core._menutrave_envelope_span() };
          for (const f of records) {
            if (f[0] === 'h') result.heading = f[1];
            else if (f[0] === 'g') result.lines.push({ group: f[1] });
            else if (f[0] === 'i') result.lines.push({ item: f[1] });
            else if (f[0] === 'z') result.zeros.push({ curve: f[1], x: values[zero++], text: f[2] });
            else if (f[0] === 'c') result.colours.push(f[1]);
          }
          return result;
        },
        // What governs at the sample `which` of the last envelope, a line each.
        envelopeAt(which, separator) { return answer(core._menutrave_envelope_at(which, separator.charCodeAt(0))); },
        // The files of `typed` with the kept table's envelope beside them.
        envelopeTable(typed, separator) {
          const size = withTyped(typed, (texts, sizes) => core._menutrave_envelope_table(texts, sizes, separator.charCodeAt(0)));
          return size < 0 ? { ok: false, message: message() } : { ok: true, bytes: answerBytes(size) };
        },
        envelopeDxf(typed, separator, scale, project = {}) {
          const size = withTyped(typed, (texts, sizes) => withProject(project, (projectTexts, projectSizes) =>
            core._menutrave_envelope_dxf(texts, sizes, projectTexts, projectSizes, separator.charCodeAt(0), scale)));
          return size < 0 ? { ok: false, message: message() } : { ok: true, bytes: answerBytes(size) };
        },
      };
    }
  }

  const api = { wrap };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.menutraveCoreApi = api;
})(typeof self !== 'undefined' ? self : this);
