#include "diagram/annotated_dxf.h"

#include <memory>
#include <vector>

#include "calc/currency.h"
#include "calc/exact.h"

namespace menutrave {

namespace {

constexpr const char* layerAxis = "ASSE";
constexpr const char* layerMoment = "MOMENTO";
constexpr const char* layerShear = "TAGLIO";
constexpr const char* layerMarks = "SEGNI";
constexpr const char* layerTexts = "TESTI";

std::string number(Ext v) { return RealText(v, '.'); }
Ext larger(Ext a, Ext b) { return a < b ? b : a; }
Ext smaller(Ext a, Ext b) { return a < b ? a : b; }

class Writer {
public:
    void pair(int code, const std::string& value) {
        text_ += std::to_string(code);
        text_ += "\r\n";
        text_ += value;
        text_ += "\r\n";
    }
    void point(int code, Ext x, Ext y) {
        pair(code, number(x));
        pair(code + 10, number(y));
        pair(code + 20, "0.0");
    }
    void line(const char* layer, Ext x1, Ext y1, Ext x2, Ext y2) {
        pair(0, "LINE");
        pair(8, layer);
        point(10, x1, y1);
        point(11, x2, y2);
    }
    void circle(const char* layer, Ext x, Ext y, Ext r) {
        pair(0, "CIRCLE");
        pair(8, layer);
        point(10, x, y);
        pair(40, number(r));
    }
    // Left-aligned at (x, y), or right-aligned there.
    void text(Ext x, Ext y, Ext height, const std::string& value, bool alignRight = false) {
        pair(0, "TEXT");
        pair(8, layerTexts);
        point(10, x, y);
        pair(40, number(height));
        pair(1, value);
        if (alignRight) {
            pair(72, "2");
            point(11, x, y);
        }
    }
    struct Vertex {
        Ext x, y;
    };
    void polyline(const char* layer, const std::vector<Vertex>& vertices) {
        pair(0, "POLYLINE");
        pair(8, layer);
        pair(66, "1");
        point(10, Ext(0.0), Ext(0.0));
        pair(70, "0");
        for (const Vertex& v : vertices) {
            pair(0, "VERTEX");
            pair(8, layer);
            point(10, v.x, v.y);
        }
        pair(0, "SEQEND");
        pair(8, layer);
    }
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

void layer(Writer& w, const char* name, int colour) {
    w.pair(0, "LAYER");
    w.pair(2, name);
    w.pair(70, "0");
    w.pair(62, std::to_string(colour));
    w.pair(6, "CONTINUOUS");
}

// Abscissas of the moment outline, in metres, ascending, from 0 to L.
std::vector<Ext> abscissas(const BeamInputs& in, const ExactResults& exact) {
    std::vector<Ext> xs;
    const Ext L(in.L);
    if (!(L > Ext(0.0))) {
        xs.push_back(Ext(0.0));
        return xs;
    }
    if (!(L / Ext(dx) > Ext(annotatedMaxSegments))) {
        for (std::int32_t i = 0;; ++i) {
            const double x = (Ext(i) * Ext(dx)).store();
            if (!(Ext(x) < L)) break;
            xs.push_back(Ext(x));
        }
    } else {
        for (std::int32_t i = 0; i < annotatedMaxSegments; ++i)
            xs.push_back(Ext(i) * L / Ext(annotatedMaxSegments));
    }
    xs.push_back(L);
    if (exact.hasMax) {
        std::size_t k = 0;
        while (k < xs.size() && xs[k] < exact.xMax) ++k;
        if (k == xs.size() || xs[k] > exact.xMax)
            xs.insert(xs.begin() + static_cast<std::ptrdiff_t>(k), exact.xMax);
    }
    return xs;
}

}  // namespace

std::string annotatedDxfText(const AnnotatedInputs& inputs) {
    const BeamInputs& in = inputs.in;
    const ExactResults exact = exactResults(in);
    const Ext zero(0.0), hundred(100);
    const Ext L(in.L);
    const Ext spanX = L < zero ? zero : L * hundred;
    const Ext endL = L < zero ? zero : L;

    // The moment outline, Y = -M.
    std::vector<Writer::Vertex> moment;
    moment.push_back({zero, zero});
    Ext momentLow = zero, momentHigh = zero;
    for (Ext x : abscissas(in, exact)) {
        const Ext y = zero - momentAt(in, x);
        momentLow = smaller(momentLow, y);
        momentHigh = larger(momentHigh, y);
        moment.push_back({x * hundred, y});
    }
    moment.push_back({spanX, zero});

    const Ext V0 = shearAt(in, zero), VL = shearAt(in, endL);
    const Ext shearHigh = larger(zero, larger(V0, VL));
    const Ext shearLow = smaller(zero, smaller(V0, VL));

    // One text height for the drawing: a fiftieth of its largest extent.
    Ext extent = larger(spanX, larger(momentHigh - momentLow, shearHigh - shearLow));
    extent = larger(extent, Ext(1));
    const Ext h = extent / Ext(70);
    const Ext shearAxis = momentLow - Ext(5) * h - shearHigh;

    std::vector<Writer::Vertex> shear = {
        {zero, shearAxis}, {zero, shearAxis + V0}, {spanX, shearAxis + VL}, {spanX, shearAxis}};

    const Ext titleY = momentHigh + Ext(8) * h;
    const Ext left = zero - Ext(12) * h;
    const Ext minX = left, maxX = spanX + Ext(2) * h;
    const Ext minY = shearAxis + shearLow - Ext(4) * h, maxY = titleY + Ext(2) * h;

    Writer w;
    w.pair(0, "SECTION");
    w.pair(2, "HEADER");
    w.pair(9, "$ACADVER");
    w.pair(1, "AC1009");
    w.pair(9, "$INSBASE");
    w.point(10, zero, zero);
    w.pair(9, "$EXTMIN");
    w.point(10, minX, minY);
    w.pair(9, "$EXTMAX");
    w.point(10, maxX, maxY);
    w.pair(0, "ENDSEC");

    w.pair(0, "SECTION");
    w.pair(2, "TABLES");
    w.pair(0, "TABLE");
    w.pair(2, "LTYPE");
    w.pair(70, "1");
    w.pair(0, "LTYPE");
    w.pair(2, "CONTINUOUS");
    w.pair(70, "0");
    w.pair(3, "Solid line");
    w.pair(72, "65");
    w.pair(73, "0");
    w.pair(40, "0.0");
    w.pair(0, "ENDTAB");
    w.pair(0, "TABLE");
    w.pair(2, "LAYER");
    w.pair(70, "6");
    layer(w, "0", 7);
    layer(w, layerAxis, 8);
    layer(w, layerMoment, 1);
    layer(w, layerShear, 5);
    layer(w, layerMarks, 3);
    layer(w, layerTexts, 7);
    w.pair(0, "ENDTAB");
    w.pair(0, "TABLE");
    w.pair(2, "STYLE");
    w.pair(70, "1");
    w.pair(0, "STYLE");
    w.pair(2, "STANDARD");
    w.pair(70, "0");
    w.pair(40, "0.0");
    w.pair(41, "1.0");
    w.pair(50, "0.0");
    w.pair(71, "0");
    w.pair(42, "2.5");
    w.pair(3, "txt");
    w.pair(4, "");
    w.pair(0, "ENDTAB");
    w.pair(0, "ENDSEC");

    w.pair(0, "SECTION");
    w.pair(2, "BLOCKS");
    w.pair(0, "ENDSEC");

    w.pair(0, "SECTION");
    w.pair(2, "ENTITIES");

    // Title: what was drawn, from which inputs, at which scales.
    std::string inputsLine = "L = " + number(L) + " m   Q = " + number(Ext(in.Q)) +
                             " KN/m   Ms = " + number(Ext(in.Ms)) + " KN*m   Ts = " + number(Ext(in.Ts)) +
                             " KN";
    if (inputs.Md) inputsLine += "   Md = " + number(Ext(*inputs.Md)) + " KN*m";
    if (inputs.Td) inputsLine += "   Td = " + number(Ext(*inputs.Td)) + " KN";
    w.text(zero, titleY, h * Ext(1.5), "menutrave - diagrammi del momento e del taglio");
    w.text(zero, titleY - Ext(2) * h, h, inputsLine);
    w.text(zero, titleY - Ext(4) * h, h,
           "Scale: x 1 m = 100; M 1 KN*m = 1 (positivo in basso); V 1 KN = 1 (positivo in alto)");

    w.line(layerAxis, zero, zero, spanX, zero);
    w.line(layerAxis, zero, shearAxis, spanX, shearAxis);
    w.text(zero - h, zero, h, "M (KN*m)", true);
    w.text(zero - h, shearAxis, h, "V (KN)", true);
    w.polyline(layerMoment, moment);
    w.polyline(layerShear, shear);

    const Ext r = h / Ext(3);
    // End moments, beside the ends of the outline.
    const Ext M0 = momentAt(in, zero), ML = momentAt(in, endL);
    w.text(h / Ext(2), zero - M0 + h / Ext(2), h, "M(0) = " + number(M0) + " KN*m");
    w.text(spanX - h / Ext(2), zero - ML + h / Ext(2), h, "M(L) = " + number(ML) + " KN*m", true);
    if (exact.hasMax) {
        const Ext X = exact.xMax * hundred, Y = zero - exact.MMax;
        w.line(layerMarks, X, zero, X, Y);
        w.circle(layerMarks, X, Y, r);
        w.text(X + h / Ext(2), Y - Ext(1.5) * h, h,
               "Mmax = " + number(exact.MMax) + " KN*m in x = " + number(exact.xMax) + " m");
    }
    for (int k = 0; k < exact.zeroCount; ++k) {
        const Ext X = exact.zeros[k] * hundred;
        w.circle(layerMarks, X, zero, r);
        w.text(X + h / Ext(2), h / Ext(2), h, "M = 0 in x = " + number(exact.zeros[k]) + " m");
    }
    w.text(h / Ext(2), shearAxis + V0 + h / Ext(2), h, "V(0) = " + number(V0) + " KN");
    w.text(spanX - h / Ext(2), shearAxis + VL + h / Ext(2), h, "V(L) = " + number(VL) + " KN", true);
    if (in.Q != 0) {
        const Ext x = Ext(in.Ts) / Ext(in.Q);
        if (!(x < zero) && !(x > endL)) {
            w.circle(layerMarks, x * hundred, shearAxis, r);
            w.text(x * hundred + h / Ext(2), shearAxis - Ext(1.5) * h, h, "V = 0 in x = " + number(x) + " m");
        }
    }

    w.pair(0, "ENDSEC");
    w.pair(0, "EOF");
    return w.take();
}

FileToSave annotatedDxfFile(const std::string& path, const AnnotatedInputs& inputs) {
    auto text = std::make_shared<const std::string>(annotatedDxfText(inputs));
    return {path, [text](const ByteSink& sink) { return sink(text->data(), text->size()); }};
}

}  // namespace menutrave
