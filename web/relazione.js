// Writes the calculation report's PDF from the core's drawing of its pages
// (laid out by the core, measured with these same fonts) with pdf-lib:
// loaded by the worker only when a report is first asked.
/* global PDFLib, fontkit */
'use strict';

(function (root) {
  // Glyph for character, as the desktop's cairo draws them: no ligatures,
  // no kerning, no contextual forms.
  const features = {
    liga: false, clig: false, calt: false, rlig: false, dlig: false, kern: false, ccmp: false, locl: false,
  };

  async function writePdf(drawing, fontFiles) {
    const {
      PDFDocument, rgb, degrees, LineJoinStyle, pushGraphicsState, popGraphicsState, moveTo, lineTo,
      appendBezierCurve, rectangle, closePath, fill, stroke, clip, endPath, setFillingRgbColor,
      setStrokingRgbColor, setGraphicsState, setLineWidth, setDashPattern, setLineJoin,
    } = PDFLib;
    const doc = await PDFDocument.create();
    doc.registerFontkit(fontkit);
    const fonts = await Promise.all(fontFiles.map((bytes) => doc.embedFont(bytes, { subset: true, features })));
    doc.setTitle(drawing.title);
    doc.setCreator(drawing.creator);
    const height = drawing.height;
    const Y = (y) => height - y;

    for (const operations of drawing.pages) {
      const page = doc.addPage([drawing.width, drawing.height]);
      // cairo's defaults: black, 2 points, solid, mitred.
      let state = { face: 0, size: 10, colour: [0, 0, 0, 1], width: 2, dash: [], round: false };
      const saved = [];
      let path = [];
      const alphas = new Map();
      const alphaState = (alpha) => {
        if (!alphas.has(alpha)) {
          const ref = doc.context.register(doc.context.obj({ Type: 'ExtGState', ca: alpha, CA: alpha }));
          alphas.set(alpha, page.node.newExtGState('GS', ref));
        }
        return alphas.get(alpha);
      };
      const colour = () => {
        const [r, g, b] = state.colour;
        return rgb(r, g, b);
      };
      const paint = (painting) => {
        const [r, g, b, a] = state.colour;
        page.pushOperators(pushGraphicsState(), setGraphicsState(alphaState(a)), ...painting(r, g, b), popGraphicsState());
      };
      const text = (op, rotate) => {
        const [, x, y, shown] = op;
        const options = { x, y: Y(y), size: state.size, font: fonts[state.face], color: colour() };
        if (state.colour[3] !== 1) options.opacity = state.colour[3];
        if (rotate) options.rotate = degrees(90);
        page.drawText(shown, options);
      };
      for (const op of operations) {
        switch (op[0]) {
          case 'font': state.face = op[1]; state.size = op[2]; break;
          case 'colour': state.colour = op.slice(1); break;
          case 'width': state.width = op[1]; break;
          case 'dash': state.dash = op[1]; break;
          case 'round': state.round = true; break;
          case 'text': text(op, false); break;
          case 'up': text(op, true); break;
          case 'm': path.push(moveTo(op[1], Y(op[2]))); break;
          case 'l': path.push(lineTo(op[1], Y(op[2]))); break;
          case 'c': path.push(appendBezierCurve(op[1], Y(op[2]), op[3], Y(op[4]), op[5], Y(op[6]))); break;
          case 're': path.push(rectangle(op[1], Y(op[2]), op[3], -op[4])); break;
          case 'h': path.push(closePath()); break;
          case 'new': path = []; break;
          case 'fill':
          case 'fillp':
            paint((r, g, b) => [setFillingRgbColor(r, g, b), ...path, fill()]);
            if (op[0] === 'fill') path = [];
            break;
          case 'stroke':
            paint((r, g, b) => [setStrokingRgbColor(r, g, b), setLineWidth(state.width), setDashPattern(state.dash, 0),
              setLineJoin(state.round ? LineJoinStyle.Round : LineJoinStyle.Miter), ...path, stroke()]);
            path = [];
            break;
          case 'save':
            saved.push({ ...state });
            page.pushOperators(pushGraphicsState());
            break;
          case 'restore':
            state = saved.pop();
            page.pushOperators(popGraphicsState());
            break;
          case 'clip':
            page.pushOperators(...path, clip(), endPath());
            path = [];
            break;
          default:
            throw new Error(`unknown drawing operation ${op[0]}`);
        }
      }
    }
    return doc.save();
  }

  root.menutraveReportPdf = { writePdf };
})(typeof self !== 'undefined' ? self : this);
