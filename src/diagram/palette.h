// The colours of the envelope's curves, one table for every output: the
// window's and the page's diagrams, the report's, the annotated drawing's
// layers and the guide's pictures made from them.
//
// The curve of the largest values is red and that of the smallest blue, for
// M and for V alike: the page already drew them so, red reads as "high" on
// any scale, and the pair is the first two pure colours every CAD program
// shows alike (ACI 1 and 5), so the drawing keeps the same story.
#pragma once

namespace menutrave {

struct CurveColour {
    int red, green, blue;  // 0 to 255
    int aci;               // the DXF's AutoCAD Colour Index
    const char* name;      // as a text names it ("in rosso")
};

inline constexpr CurveColour largestCurveColour{200, 30, 30, 1, "rosso"};
inline constexpr CurveColour smallestCurveColour{0, 80, 200, 5, "blu"};

// One curve of the envelope: its caption, its drawing layer, its colour.
struct EnvelopeCurveStyle {
    const char* caption;
    const char* layer;
    CurveColour colour;
};
// M largest, M smallest, V largest, V smallest.
inline constexpr EnvelopeCurveStyle envelopePalette[] = {
    {"M massimo", "INVILUPPO_M_MAX", largestCurveColour},
    {"M minimo", "INVILUPPO_M_MIN", smallestCurveColour},
    {"V massimo", "INVILUPPO_V_MAX", largestCurveColour},
    {"V minimo", "INVILUPPO_V_MIN", smallestCurveColour},
};

}  // namespace menutrave
