// The core module's C interface as plain JavaScript values: typed texts in;
// labels, bar, failure message, drawing surface and DXF parts out. Loaded by
// the worker (importScripts) and by node (require).
(function (root) {
  'use strict';

  const labelNames = ['ntxt', 'pntxt', 'untxt', 'Mcamptxt', 'xmaxtxt'];

  function wrap(core) {
    const encoder = new TextEncoder();
    const decoder = new TextDecoder();

    function labels() {
      const shown = {};
      labelNames.forEach((name, k) => { shown[name] = core.UTF8ToString(core._menutrave_label(k)); });
      return shown;
    }

    function message() {
      const p = core._menutrave_message();
      return decoder.decode(core.HEAPU8.subarray(p, p + core._menutrave_message_size()));
    }

    return {
      // typed: {L, Q, Ms, Ts} as typed; separator: one character.
      calculate(typed, separator) {
        const texts = [typed.L, typed.Q, typed.Ms, typed.Ts].map((t) => encoder.encode(t));
        const pointers = texts.map((bytes) => {
          const p = core._malloc(bytes.length + 1);
          core.HEAPU8.set(bytes, p);
          return p;
        });
        let ok;
        try {
          const args = [];
          texts.forEach((bytes, k) => args.push(pointers[k], bytes.length));
          ok = core._menutrave_calculate(...args, separator.charCodeAt(0)) === 1;
        } finally {
          pointers.forEach((p) => core._free(p));
        }
        return {
          ok,
          message: ok ? '' : message(),
          labels: labels(),
          bar: { maximum: core._menutrave_bar_maximum(), position: core._menutrave_bar_position() },
        };
      },

      labels,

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
    };
  }

  const api = { wrap, labelNames };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.menutraveCoreApi = api;
})(typeof self !== 'undefined' ? self : this);
