// The core module's C interface as plain JavaScript values: typed texts in;
// labels, bar, failure message, drawing surface and DXF parts out. Loaded by
// the worker (importScripts) and by node (require).
(function (root) {
  'use strict';

  function wrap(core) {
    const encoder = new TextEncoder();
    const decoder = new TextDecoder();

    const labelNames = Array.from({ length: core._menutrave_label_count() },
      (_, k) => core.UTF8ToString(core._menutrave_label_name(k)));

    function labels() {
      const shown = {};
      labelNames.forEach((name, k) => { shown[name] = core.UTF8ToString(core._menutrave_label(k)); });
      return shown;
    }

    function message() {
      const p = core._menutrave_message();
      return decoder.decode(core.HEAPU8.subarray(p, p + core._menutrave_message_size()));
    }

    // Calls `f` with each text as a pointer into the module and its size in
    // bytes (a text may hold NUL), freeing them after.
    function withTexts(texts, f) {
      const bytes = texts.map((t) => encoder.encode(t));
      const pointers = bytes.map((b) => {
        const p = core._malloc(b.length + 1);
        core.HEAPU8.set(b, p);
        return p;
      });
      try {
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

    return {
      // typed: {L, Q, Ms, Ts} as typed; separator: one character.
      calculate(typed, separator) {
        const ok = withTexts([typed.L, typed.Q, typed.Ms, typed.Ts],
          (...args) => core._menutrave_calculate(...args, separator.charCodeAt(0))) === 1;
        return {
          ok,
          message: ok ? '' : message(),
          labels: labels(),
          bar: { maximum: core._menutrave_bar_maximum(), position: core._menutrave_bar_position() },
        };
      },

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
      // ends it.
      dxfRewind() { core._menutrave_dxf_rewind(); },
      dxfNext(records) {
        const size = core._menutrave_dxf_next(records);
        const p = core._menutrave_dxf_data();
        return core.HEAPU8.slice(p, p + size);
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

      // The name a drawing is saved under when `name` is offered or typed.
      drawingName(name) { return answer(withTexts([name], core._menutrave_drawing_name)); },
    };
  }

  const api = { wrap };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.menutraveCoreApi = api;
})(typeof self !== 'undefined' ? self : this);
