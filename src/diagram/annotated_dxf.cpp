/*
 * Draws one beam as DXF text, stacking from the top a title block, the beam, the moment diagram,
 * dimension lines and the shear diagram. annotatedDxfText collects the outline and notes and sorts
 * the notes into rows first, since the number of rows fixes how far apart the blocks stand, and
 * then draws. The Writer for the entities also records their bounding box; the header needs that
 * box, so it goes to a second Writer afterwards and the parts are joined in file order. When an
 * envelope is given, its curves and notes take the place of the single beam's. annotatedDxfFile
 * builds the text at once and keeps it for a later write.
 */
#include "diagram/annotated_dxf.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "calc/currency.h"
#include "calc/error.h"
#include "calc/exact.h"

namespace menutrave {

namespace {

// These names are entered again in the LAYER table near the end of annotatedDxfText, where the
// count is written by hand, so a new layer needs a record there and a new count.
constexpr const char* layerBeam = "TRAVE";
constexpr const char* layerAxis = "ASSE";
constexpr const char* layerMoment = "MOMENTO";
constexpr const char* layerShear = "TAGLIO";
constexpr const char* layerMarks = "SEGNI";
constexpr const char* layerDimensions = "QUOTE";
constexpr const char* layerTexts = "TESTI";

// The leading blank lets a unit follow a number directly; the axis titles skip it with "+ 1".
constexpr const char* kNm = " kN\u00b7m";
constexpr const char* kN = " kN";

// Coordinates always with a full stop.
std::string number(Ext v) { return RealText(v, '.'); }
Ext larger(Ext a, Ext b) { return a < b ? b : a; }
Ext smaller(Ext a, Ext b) { return a < b ? a : b; }

// The characters these texts use, from UTF-8 to ANSI_1252.
std::string codePage1252(const std::string& utf8) {
    // The lead byte gives the length and the top bits, and each continuation byte adds six more:
    // C2 B7 starts as 0x02 and becomes (0x02 << 6) | 0x37 = 0xB7, the middle dot.
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        std::uint32_t code = c;
        std::size_t length = 1;
        if (c >= 0xF0) {
            length = 4;
            code = c & 0x07;
        } else if (c >= 0xE0) {
            length = 3;
            code = c & 0x0F;
        } else if (c >= 0xC0) {
            length = 2;
            code = c & 0x1F;
        }
        // The bound on i + k keeps a sequence cut off at the end of the text from reading past it;
        // adding the full length to i then still ends the outer loop.
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        // From A0 to FF a code point and its ANSI_1252 byte are equal, so the code is written as
        // it is. The long dash has a byte of its own, the minus sign becomes a hyphen, and other
        // characters become "?". The result has one byte per code point.
        i += length;
        // A line break would end the group's value: typed texts reach the title block.
        if (code < 0x20 || code == 0x7F) out += ' ';
        else if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) out += static_cast<char>(code);
        else if (code == 0x2014) out += '\x97';
        else if (code == 0x2212) out += '-';
        else out += '?';
    }
    return out;
}

// Characters, for a text's width: one per code point.
Ext characters(const std::string& utf8) {
    std::int32_t count = 0;
    // Continuation bytes (10xxxxxx) are not counted, so "kN·m", five bytes in UTF-8, counts four.
    for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return Ext(count);
}

// No font is known to every reader: a text is taken as wide as its height
// per character, wider than the usual CAD fonts draw it, and from a third of
// its height below the baseline (descenders) to its height above.
Ext textWidth(const std::string& text, Ext height) { return characters(text) * height; }

// Appends DXF groups to a text and tracks the box around what is drawn. The entity methods extend
// the box; pair and point by themselves do not, so the header's points leave it alone.
class Writer {
public:
    // A DXF group is two lines, the code and the value. A line break inside the value would make
    // its remainder read as the next code.
    void pair(int code, const std::string& value) {
        text_ += std::to_string(code);
        text_ += "\r\n";
        text_ += value;
        text_ += "\r\n";
    }
    // DXF numbers the coordinates of a point in tens: code 10 is followed by 20 and 30, code 11 by
    // 21 and 31. The drawing is flat, so z is zero.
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
        cover(x1, y1);
        cover(x2, y2);
    }
    void circle(const char* layer, Ext x, Ext y, Ext r) {
        pair(0, "CIRCLE");
        pair(8, layer);
        point(10, x, y);
        pair(40, number(r));
        cover(x - r, y - r);
        cover(x + r, y + r);
    }
    // Left-aligned at (x, y), or right-aligned there.
    void text(const char* layer, Ext x, Ext y, Ext height, const std::string& value,
              bool alignRight = false) {
        pair(0, "TEXT");
        pair(8, layer);
        point(10, x, y);
        pair(40, number(height));
        pair(1, codePage1252(value));
        // Group 72 with the value 2 means right-justified, and a reader then places the text by
        // the second point, group 11.
        if (alignRight) {
            pair(72, "2");
            point(11, x, y);
        }
        // Measured on the UTF-8 text, not the converted one: the single byte B7 of a middle dot in
        // ANSI_1252 looks like a continuation byte and would not be counted.
        const Ext w = textWidth(value, height);
        const Ext left = alignRight ? x - w : x;
        cover(left, y - height / Ext(3));
        cover(left + w, y + height);
    }
    struct Vertex {
        Ext x, y;
    };
    void polyline(const char* layer, const std::vector<Vertex>& vertices) {
        pair(0, "POLYLINE");
        pair(8, layer);
        pair(66, "1");
        // This point is a placeholder the POLYLINE record carries; the real ones are in the VERTEX
        // records up to SEQEND. It is left out of the box, which would otherwise stretch to the
        // origin.
        point(10, Ext(0.0), Ext(0.0));
        pair(70, "0");
        for (const Vertex& v : vertices) {
            pair(0, "VERTEX");
            pair(8, layer);
            point(10, v.x, v.y);
            cover(v.x, v.y);
        }
        pair(0, "SEQEND");
        pair(8, layer);
    }
    // Moves the text out but leaves the box, which annotatedDxfText reads afterwards for the
    // header.
    std::string take() { return std::move(text_); }

    // The box is meaningful once `any` is true; until then its zeros are no measured point.
    bool any = false;
    Ext minX{0.0}, minY{0.0}, maxX{0.0}, maxY{0.0};

private:
    void cover(Ext x, Ext y) {
        // The first point becomes the whole box. Growing from the initial zeros would take in the
        // origin even when nothing is drawn there.
        if (!any) {
            minX = maxX = x;
            minY = maxY = y;
            any = true;
            return;
        }
        minX = smaller(minX, x);
        maxX = larger(maxX, x);
        minY = smaller(minY, y);
        maxY = larger(maxY, y);
    }
    std::string text_;
};

// One record of the LAYER table. Its line type must exist in the LTYPE table, which is written
// before the layers.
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
    // A null or negative span gives the single abscissa 0, which also avoids stepping towards an
    // end that lies behind the start.
    if (!(L > Ext(0.0))) {
        xs.push_back(Ext(0.0));
        return xs;
    }
    // The step is dx while that needs no more than annotatedMaxSegments segments; a longer span is
    // cut into that many equal parts, which bounds the size of the file.
    if (!(L / Ext(dx) > Ext(annotatedMaxSegments))) {
        for (std::int32_t i = 0;; ++i) {
            // Multiplying from i each time keeps rounding from piling up along the span. The loop
            // stops short of L, which is added once below for both branches.
            const double x = (Ext(i) * Ext(dx)).store();
            if (!(Ext(x) < L)) break;
            xs.push_back(Ext(x));
        }
    } else {
        for (std::int32_t i = 0; i < annotatedMaxSegments; ++i)
            xs.push_back(Ext(i) * L / Ext(annotatedMaxSegments));
    }
    xs.push_back(L);
    // The maximum usually falls between two steps, and without its own vertex the outline would
    // cut the peak off. With abscissas 0, 1, 2 and a maximum at 1.5, k stops at 2 and 1.5 goes in
    // before the 2; a maximum at 1 is already there and adds nothing.
    if (exact.hasMax) {
        std::size_t k = 0;
        while (k < xs.size() && xs[k] < exact.xMax) ++k;
        if (k == xs.size() || xs[k] > exact.xMax)
            xs.insert(xs.begin() + static_cast<std::ptrdiff_t>(k), exact.xMax);
    }
    return xs;
}

// A point of a diagram and what is written about it.
struct Note {
    Ext x, y;  // the point, drawing units
    std::string text;
    // Set by arrangeRows, 0 being the row nearest the diagram; writeNotes relies on it.
    int row = 0;
};

// Rows of texts beside a diagram, counted outwards from it. Each text starts
// half a height right of its point and is reached by a vertical leader at the
// point's abscissa. Taken from the right, every text placed earlier starts
// right of a later leader; a later text takes the first row where neither
// another text nor a leader passing through that row stands in its way.
int arrangeRows(std::vector<Note>& notes, Ext h) {
    // This reorders the caller's vector. Notes at the same abscissa keep their order, and the one
    // added first gets the inner row.
    std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return b.x < a.x; });
    const Ext gap = h;
    std::vector<std::vector<std::pair<Ext, Ext>>> taken;  // per row, [from, to]
    for (Note& n : notes) {
        // The space taken starts at the leader, not at the text. With h = 1, three characters at x
        // = 0 take 0 to 3.5, and with the gap a neighbour must start beyond 4.5: one at 5 can
        // share the row, one at 4 cannot.
        const Ext from = n.x, to = n.x + h / Ext(2) + textWidth(n.text, h);
        std::size_t row = 0;
        for (;; ++row) {
            // A new row is empty and therefore free, so the search ends.
            if (row == taken.size()) taken.emplace_back();
            bool free = true;
            for (const auto& [a, b] : taken[row])
                if (!(to + gap < a) && !(b + gap < from)) free = false;
            if (free) break;
        }
        taken[row].emplace_back(from, to);
        // The leader crosses the inner rows on its way out. It is entered there as an interval of
        // no width, so later texts keep the same gap from it as from a text.
        for (std::size_t r = 0; r < row; ++r) taken[r].emplace_back(from, from);
        n.row = static_cast<int>(row);
    }
    return static_cast<int>(taken.size());
}

// The notes of one side of a diagram: rows from `edge` outwards (upwards
// when `up`), a mark at each point and a leader from it to its text.
void writeNotes(Writer& w, const std::vector<Note>& notes, Ext edge, bool up, Ext h, Ext pitch) {
    for (const Note& n : notes) {
        const Ext step = Ext(n.row) * pitch;
        // A text reaches from h/3 below its baseline to h above it, so the first row just touches
        // the edge on either side. With edge 0, h = 3 and pitch 6, upward rows fill 0 to 4 and 6
        // to 10, downward ones 0 to -4 and -6 to -10.
        const Ext baseline = up ? edge + h / Ext(3) + step : edge - h - step;
        const Ext middle = baseline + h / Ext(3);
        w.circle(layerMarks, n.x, n.y, h / Ext(5));
        w.line(layerMarks, n.x, n.y, n.x, middle);
        // The short horizontal stroke stops at h/3 and the text starts at h/2, so they do not
        // touch.
        w.line(layerMarks, n.x, middle, n.x + h / Ext(3), middle);
        w.text(layerTexts, n.x + h / Ext(2), baseline, h, n.text);
    }
}

// How far the rows of notes reach from their edge.
Ext rowsDepth(int rows, Ext h, Ext pitch) {
    // Must agree with the baselines in writeNotes, as the layout reserves this much room: two rows
    // with h = 3 and pitch 6 give 6 + 3 + 1 = 10. No rows need no room.
    return rows == 0 ? Ext(0.0) : Ext(rows - 1) * pitch + h + h / Ext(3);
}

// A dimension line from x1 to x2 at y, with ticks, its text above it, or
// beyond its right end when the line is too short to hold it.
void dimension(Writer& w, Ext x1, Ext x2, Ext y, Ext h, const std::string& value) {
    const Ext tick = h / Ext(2);
    w.line(layerDimensions, x1, y, x2, y);
    for (Ext x : {x1, x2}) {
        w.line(layerDimensions, x, y - tick, x, y + tick);
        w.line(layerDimensions, x - tick / Ext(2), y - tick / Ext(2), x + tick / Ext(2), y + tick / Ext(2));
    }
    const Ext width = textWidth(value, h);
    // Nine characters count as 9·h wide, so the line must be longer than 10·h to carry them
    // centred above it. A line of no length puts its text to the right.
    if (width + h < x2 - x1) w.text(layerDimensions, (x1 + x2 - width) / Ext(2), y + h / Ext(2), h, value);
    else w.text(layerDimensions, x2 + h, y + h / Ext(2), h, value);
}

}  // namespace

// Reads "50" or "1:50" as 50 and throws Error for anything else or a value outside 1 to
// largestDrawingScale. Blanks and signs are refused, as they are no digits.
int drawingScale(const std::string& text) {
    std::string digits = text;
    // The prefix goes only if something follows it: a bare "1:" stays whole and fails on its
    // colon.
    if (digits.size() > 2 && digits[0] == '1' && digits[1] == ':') digits.erase(0, 2);
    std::int64_t value = 0;
    // Seven digits at most keep the sum far from overflow; for a longer text ok is already false,
    // so nothing is added up.
    bool ok = !digits.empty() && digits.size() <= 7;
    for (const char c : digits) {
        if (c < '0' || c > '9') ok = false;
        if (ok) value = value * 10 + (c - '0');
    }
    if (!ok || value < 1 || value > largestDrawingScale)
        throw Error(messages::badDrawingScale(text, largestDrawingScale));
    return static_cast<int>(value);
}

std::string drawingScaleText(int scale) { return "1:" + std::to_string(scale); }

std::string annotatedDxfText(const AnnotatedInputs& inputs) {
    const BeamInputs& in = inputs.in;
    const char sep = inputs.separator;
    const auto shown = [sep](Ext v) { return RealText(v, sep); };
    const ExactResults exact = exactResults(in, inputs.rounding);
    const Ext zero(0.0), hundred(100);
    const Ext L(in.L);
    // A negative span is drawn with no length, while the texts still show L as given. spanX is in
    // drawing units, endL in metres.
    const Ext spanX = L < zero ? zero : L * hundred;
    const Ext endL = L < zero ? zero : L;
    // 2,5 mm on paper at 1:N is 0,25·N cm in the drawing.
    const Ext h = Ext(inputs.scale) / Ext(4);
    // A text takes 4/3 of h in height, so a pitch of 2·h leaves 2/3 of h between rows.
    const Ext pitch = h * Ext(2);

    // The moment outline, Y = -M.
    std::vector<Writer::Vertex> moment;
    // Starting and ending on the axis closes the outline with a vertical stroke wherever an end
    // moment is not zero.
    moment.push_back({zero, zero});
    // Both limits start at zero so that the axis lies between them. Since Y = -M, momentLow
    // belongs to the largest positive moment.
    Ext momentLow = zero, momentHigh = zero;
    for (Ext x : abscissas(in, exact)) {
        const Ext y = zero - momentAt(in, x);
        momentLow = smaller(momentLow, y);
        momentHigh = larger(momentHigh, y);
        moment.push_back({x * hundred, y});
    }
    moment.push_back({spanX, zero});
    const std::optional<EnvelopeCurves>& envelope = inputs.envelope;
    if (envelope) {
        // The envelope's curves stand for the row's.
        momentLow = momentHigh = zero;
        for (const std::vector<double>* curve : {&envelope->Mmax, &envelope->Mmin})
            for (const double M : *curve) {
                momentLow = smaller(momentLow, zero - Ext(M));
                momentHigh = larger(momentHigh, zero - Ext(M));
            }
    }

    // What is written on the moment diagram: the ends (with the extreme or
    // the zero that falls there), the interior extremes and zeros.
    const std::string leftText = shown(zero), rightText = shown(endL);
    bool zeroAtLeft = false, zeroAtRight = false;
    std::vector<Ext> interiorZeros;
    // Zeros are matched to the ends by their written form. One so near a support that it prints
    // the same abscissa becomes "(nullo)" in the end's note, instead of a second note giving that
    // abscissa again.
    for (int k = 0; k < exact.zeroCount; ++k) {
        const std::string at = shown(exact.zeros[k]);
        if (at == leftText) zeroAtLeft = true;
        else if (at == rightText) zeroAtRight = true;
        else interiorZeros.push_back(exact.zeros[k]);
    }
    const auto interior = [&](const std::optional<ExactMoment>& m) {
        return m && m->x > zero && m->x < endL;
    };
    // An extreme that falls on an end gets no note of its own; its name is added to the end's, as
    // in "M(0) = ... = Mmin". Interior extremes are noted separately.
    const auto endText = [&](const char* name, Ext x, Ext M, bool isZero) {
        std::string t = std::string(name) + " = " + shown(M) + kNm;
        if (exact.sagging && !interior(exact.sagging) && !(exact.sagging->x != x)) t += " = Mmax";
        if (exact.hogging && !interior(exact.hogging) && !(exact.hogging->x != x)) t += " = Mmin";
        if (isZero) t += " (nullo)";
        return t;
    };
    // Positive moments hang below the axis and so do their notes; a point on the axis itself, such
    // as a zero, goes above.
    std::vector<Note> above, below;
    const auto noteAt = [&](Ext x, Ext y, std::string text) {
        (y < zero ? below : above).push_back({x, y, std::move(text)});
    };
    // The envelope's: each extreme with its row, and the zeros of both curves.
    const auto governed = [&](const char* name, const EnvelopeValue& v, const char* unit) {
        return std::string(name) + " = " + shown(v.value) + unit + " in x = " + shown(v.x) + " m (" + v.row +
               ")";
    };
    const auto curveCaption = [](std::size_t k) { return std::string(envelopePalette[k].caption); };
    if (envelope) {
        // The zeros found for the single beam are dropped and the list is refilled from the two
        // envelope curves, because the dimension lines are made from it.
        interiorZeros.clear();
        for (const auto& [zeros, k] :
             {std::pair{&envelope->maxZeros, std::size_t{0}}, std::pair{&envelope->minZeros, std::size_t{1}}})
            for (Ext z : *zeros) {
                const std::string at = shown(z);
                if (at == leftText || at == rightText) continue;
                noteAt(z * hundred, zero, curveCaption(k) + " = 0 in x = " + at + " m");
                // A zero shared by both curves gets a note for each but one dimension line, again
                // compared as written.
                if (std::none_of(interiorZeros.begin(), interiorZeros.end(),
                                 [&](Ext other) { return shown(other) == at; }))
                    interiorZeros.push_back(z);
            }
        // The two curves were appended one after the other; sorting makes the dimension lines grow
        // longer from top to bottom.
        std::sort(interiorZeros.begin(), interiorZeros.end(), [](Ext a, Ext b) { return a < b; });
        if (envelope->sagging)
            noteAt(envelope->sagging->x * hundred, zero - envelope->sagging->value,
                   governed("Mmax", *envelope->sagging, kNm));
        if (envelope->hogging)
            noteAt(envelope->hogging->x * hundred, zero - envelope->hogging->value,
                   governed("Mmin", *envelope->hogging, kNm));
    } else {
        noteAt(zero, zero - exact.M0, endText("M(0)", zero, exact.M0, zeroAtLeft));
        // With no span the right end is the left one, and a second note would sit on the first.
        if (spanX > zero) noteAt(spanX, zero - exact.ML, endText("M(L)", endL, exact.ML, zeroAtRight));
        if (interior(exact.sagging))
            noteAt(exact.sagging->x * hundred, zero - exact.sagging->M,
                   "Mmax = " + shown(exact.sagging->M) + kNm + " in x = " + shown(exact.sagging->x) + " m");
        if (interior(exact.hogging))
            noteAt(exact.hogging->x * hundred, zero - exact.hogging->M,
                   "Mmin = " + shown(exact.hogging->M) + kNm + " in x = " + shown(exact.hogging->x) + " m");
        for (Ext z : interiorZeros) noteAt(z * hundred, zero, "M = 0 in x = " + shown(z) + " m");
    }
    // Must come before the layout, which needs the row counts, and before writeNotes, which needs
    // each note's row.
    const int rowsAbove = arrangeRows(above, h), rowsBelow = arrangeRows(below, h);

    // From the top: title block, beam, notes above, moment diagram, notes
    // below, dimension lines, then the shear diagram with its notes.
    const Ext aboveEdge = momentHigh + h;
    // The supports reach 1.2·h below the beam, so 3·h keeps them clear of the notes.
    const Ext beamY = aboveEdge + rowsDepth(rowsAbove, h, pitch) + Ext(3) * h;
    const Ext belowEdge = momentLow - h;
    Ext cursor = belowEdge - rowsDepth(rowsBelow, h, pitch) - h;

    struct Dimension {
        Ext to;
        std::string text;
    };
    std::vector<Dimension> dimensions;
    for (Ext z : interiorZeros) dimensions.push_back({z * hundred, "x = " + shown(z) + " m"});
    dimensions.push_back({spanX, "L = " + shown(L) + " m"});
    std::vector<Ext> dimensionY;
    for (std::size_t k = 0; k < dimensions.size(); ++k) {
        // The text above a dimension line reaches 1.5·h over it, so 2·h clears what is above; the
        // h/2 taken afterwards is the lower half of the ticks.
        cursor = cursor - Ext(2) * h;
        dimensionY.push_back(cursor);
        cursor = cursor - h / Ext(2);
    }

    // The shear, about its own axis.
    const Ext V0 = exact.V0, VL = exact.VL;
    // These notes are measured from the shear axis, whose height is not yet known; they are
    // shifted once it is.
    std::vector<Note> shearAbove, shearBelow;
    const auto shearNote = [&](Ext x, Ext V, std::string text) {
        (V < zero ? shearBelow : shearAbove).push_back({x, V, std::move(text)});
    };
    Ext shearHigh = larger(zero, larger(V0, VL));
    Ext shearLow = smaller(zero, smaller(V0, VL));
    if (envelope) {
        shearNote(envelope->shearMax.x * hundred, envelope->shearMax.value,
                  governed("Vmax", envelope->shearMax, kN));
        shearNote(envelope->shearMin.x * hundred, envelope->shearMin.value,
                  governed("Vmin", envelope->shearMin, kN));
    } else {
        shearNote(zero, V0, "V(0) = " + shown(V0) + kN);
        if (spanX > zero) shearNote(spanX, VL, "V(L) = " + shown(VL) + kN);
        // V = Ts - Q·x vanishes at Ts/Q: Ts = 10 and Q = 5 give x = 2. Without load V is constant
        // and the division must not be made.
        if (in.Q != 0) {
            const Ext x = Ext(in.Ts) / Ext(in.Q);
            if (x > zero && x < endL) shearNote(x * hundred, zero, "V = 0 in x = " + shown(x) + " m");
        }
    }
    const int shearRowsAbove = arrangeRows(shearAbove, h);
    // The count is not needed, as nothing is drawn under these notes, but the call is: it sets
    // their rows.
    arrangeRows(shearBelow, h);
    if (envelope) {
        shearHigh = shearLow = zero;
        for (const std::vector<double>* curve : {&envelope->Vmax, &envelope->Vmin})
            for (const double V : *curve) {
                shearHigh = larger(shearHigh, Ext(V));
                shearLow = smaller(shearLow, Ext(V));
            }
    }
    // Going down from the dimension lines: a space of 2·h, the notes, a margin h, then the highest
    // shear. With cursor -20, h = 3, one row (depth 4) and shearHigh 30 the axis is at -63; the
    // notes then start at -63 + 30 + 3 = -30 and end at -26, 2·h under the cursor.
    const Ext shearAxis = cursor - Ext(2) * h - rowsDepth(shearRowsAbove, h, pitch) - h - shearHigh;
    for (Note& n : shearAbove) n.y = n.y + shearAxis;
    for (Note& n : shearBelow) n.y = n.y + shearAxis;

    Writer w;
    // Title block, bottom line first, each line on its own row.
    std::string inputsLine = "Dati: L = " + shown(L) + " m   Q = " + shown(Ext(in.Q)) +
                             " kN/m   Ms = " + shown(Ext(in.Ms)) + kNm + "   Ts = " + shown(Ext(in.Ts)) + kN;
    if (inputs.Md) inputsLine += "   Md = " + shown(Ext(*inputs.Md)) + kNm;
    if (inputs.Td) inputsLine += "   Td = " + shown(Ext(*inputs.Td)) + kN;
    const auto extreme = [&](const char* name, const std::optional<ExactMoment>& m, const char* sign) {
        if (!m) return std::string(name) + ": nessun momento " + sign;
        return std::string(name) + " = " + shown(m->M) + kNm + " in x = " + shown(m->x) + " m";
    };
    std::string zerosLine = "M = 0 in x = ";
    if (exact.zeroCount == 0) zerosLine = "M = 0: in nessun punto della campata";
    for (int k = 0; k < exact.zeroCount; ++k)
        zerosLine += (k ? " e " : "") + shown(exact.zeros[k]) + (k + 1 == exact.zeroCount ? " m" : "");
    // The project's lines come first and so end up on top, under the heading.
    std::vector<std::string> titleLines = inputs.project;
    if (envelope) {
        const auto zerosOf = [&](std::size_t k, const std::vector<Ext>& zeros) {
            std::string line = "Nulli della curva di " + curveCaption(k) +
                               (k == 0 ? " (barre inferiori)" : " (barre superiori)");
            if (zeros.empty()) return line + ": in nessun punto della campata";
            line += ": x = ";
            for (std::size_t z = 0; z < zeros.size(); ++z)
                line += (z ? " e " : "") + shown(zeros[z]) + (z + 1 == zeros.size() ? " m" : "");
            return line;
        };
        const auto extremeOf = [&](const char* name, const std::optional<EnvelopeValue>& v,
                                   const char* sign) {
            return v ? governed(name, *v, kNm) : std::string(name) + ": nessun momento " + sign;
        };
        titleLines.insert(
            titleLines.end(),
            {"Inviluppo di " + std::to_string(envelope->rows) + " combinazioni, L = " + shown(L) + " m",
             "Valori esatti: " + extremeOf("Mmax", envelope->sagging, "positivo") + "   " +
                 extremeOf("Mmin", envelope->hogging, "negativo"),
             zerosOf(0, envelope->maxZeros), zerosOf(1, envelope->minZeros),
             governed("Vmax", envelope->shearMax, kN) + "   " + governed("Vmin", envelope->shearMin, kN)});
    } else {
        titleLines.insert(titleLines.end(),
                          {"Valori esatti: " + extreme("Mmax", exact.sagging, "positivo") + "   " +
                               extreme("Mmin", exact.hogging, "negativo"),
                           zerosLine,
                           "M(0) = " + shown(exact.M0) + kNm + "   M(L) = " + shown(exact.ML) + kNm +
                               "   V(0) = " + shown(V0) + kN + "   V(L) = " + shown(VL) + kN,
                           inputsLine});
    }
    titleLines.insert(titleLines.end(),
                      {"Scala " + drawingScaleText(inputs.scale) + ", testi alti " + shown(Ext(2.5)) +
                           " mm; unit\u00e0 del disegno: x in cm lungo la trave (1 m = 100)",
                       std::string("M: 1") + kNm + " = 1 unit\u00e0, positivo in basso; V: 1" + kN +
                           " = 1 unit\u00e0, positivo in alto"});
    Ext titleY = beamY + Ext(3) * h;
    if (envelope) {
        // The legend, bottom entry first: a stroke of each curve's layer
        // beside its caption, the stroke ending before the caption starts.
        for (std::size_t k = std::size(envelopePalette); k-- > 0;) {
            const EnvelopeCurveStyle& style = envelopePalette[k];
            const Ext middle = titleY + h / Ext(3);
            w.line(style.layer, zero, middle, h * Ext(2), middle);
            w.text(layerTexts, h * Ext(3), titleY, h,
                   std::string(style.caption) + ": layer " + style.layer + " (" + style.colour.name + ")");
            titleY = titleY + pitch;
        }
        w.text(layerTexts, zero, titleY, h, "Legenda delle curve dell'inviluppo:");
        titleY = titleY + pitch;
    }
    // Y grows upwards, so the lines are placed from the last to the first to read in order from
    // the top.
    for (auto line = titleLines.rbegin(); line != titleLines.rend(); ++line) {
        w.text(layerTexts, zero, titleY, h, *line);
        titleY = titleY + pitch;
    }
    const Ext titleHeight = h * Ext(1.5);
    w.text(layerTexts, zero, titleY + h / Ext(2), titleHeight,
           envelope ? "menutrave - inviluppo delle combinazioni"
                    : "menutrave - diagrammi del momento e del taglio");

    // The beam: its axis and a simple support at each end.
    w.line(layerBeam, zero, beamY, spanX, beamY);
    for (Ext x : {zero, spanX}) {
        const Ext base = beamY - h * Ext(1.2), half = h * Ext(0.7);
        w.line(layerBeam, x, beamY, x - half, base);
        w.line(layerBeam, x - half, base, x + half, base);
        w.line(layerBeam, x + half, base, x, beamY);
    }

    w.line(layerAxis, zero, zero, spanX, zero);
    w.text(layerTexts, zero - h, zero - h / Ext(3), h, std::string("M (") + (kNm + 1) + ")", true);
    if (!envelope) {
        w.polyline(layerMoment, moment);
        if (interior(exact.sagging)) {
            const Ext X = exact.sagging->x * hundred;
            w.line(layerMarks, X, zero, X, zero - exact.sagging->M);
        }
        if (interior(exact.hogging)) {
            const Ext X = exact.hogging->x * hundred;
            w.line(layerMarks, X, zero, X, zero - exact.hogging->M);
        }
    } else {
        // An extreme at an end needs no ordinate within the span, and a missing one has none to
        // draw.
        for (const std::optional<EnvelopeValue>& m : {envelope->sagging, envelope->hogging}) {
            if (!m || !(m->x > zero) || !(m->x < endL)) continue;
            const Ext X = m->x * hundred;
            w.line(layerMarks, X, zero, X, zero - m->value);
        }
    }
    writeNotes(w, above, aboveEdge, true, h, pitch);
    writeNotes(w, below, belowEdge, false, h, pitch);

    for (std::size_t k = 0; k < dimensions.size(); ++k)
        dimension(w, zero, dimensions[k].to, dimensionY[k], h, dimensions[k].text);

    w.line(layerAxis, zero, shearAxis, spanX, shearAxis);
    w.text(layerTexts, zero - h, shearAxis - h / Ext(3), h, std::string("V (") + (kN + 1) + ")", true);
    // V is a straight line along the span, so its two end values and two points on the axis
    // describe the whole diagram.
    if (!envelope)
        w.polyline(layerShear,
                   {{zero, shearAxis}, {zero, shearAxis + V0}, {spanX, shearAxis + VL}, {spanX, shearAxis}});
    if (envelope) {
        // The order must match envelopePalette, which is indexed by the same c, with the two
        // moment curves first: they are drawn as -M about y = 0, the shears about shearAxis.
        const std::vector<double>* curves[] = {&envelope->Mmax, &envelope->Mmin, &envelope->Vmax,
                                               &envelope->Vmin};
        for (std::size_t c = 0; c < std::size(curves); ++c) {
            const bool shear = c >= 2;
            std::vector<Writer::Vertex> vertices;
            // Each curve must hold at least as many values as there are abscissas, since both are
            // read with the same index.
            for (std::size_t k = 0; k < envelope->x.size(); ++k) {
                const Ext v((*curves[c])[k]);
                vertices.push_back({Ext(envelope->x[k]) * hundred, shear ? shearAxis + v : zero - v});
            }
            if (!vertices.empty()) w.polyline(envelopePalette[c].layer, vertices);
        }
    }
    writeNotes(w, shearAbove, shearAxis + shearHigh + h, true, h, pitch);
    writeNotes(w, shearBelow, shearAxis + shearLow - h, false, h, pitch);

    const std::string entities = w.take();

    Writer head;
    head.pair(0, "SECTION");
    head.pair(2, "HEADER");
    head.pair(9, "$ACADVER");
    // AC1009 is the release 12 format, which is why curves are written as POLYLINE with VERTEX
    // records and not as the later LWPOLYLINE.
    head.pair(1, "AC1009");
    head.pair(9, "$DWGCODEPAGE");
    // Must name the encoding that codePage1252 produces, or accented letters and the middle dot
    // would be misread.
    head.pair(3, "ANSI_1252");
    head.pair(9, "$INSBASE");
    head.point(10, zero, zero);
    head.pair(9, "$EXTMIN");
    head.point(10, w.minX, w.minY);
    head.pair(9, "$EXTMAX");
    head.point(10, w.maxX, w.maxY);
    head.pair(0, "ENDSEC");

    head.pair(0, "SECTION");
    head.pair(2, "TABLES");
    head.pair(0, "TABLE");
    head.pair(2, "LTYPE");
    head.pair(70, "1");
    head.pair(0, "LTYPE");
    head.pair(2, "CONTINUOUS");
    head.pair(70, "0");
    head.pair(3, "Solid line");
    head.pair(72, "65");
    head.pair(73, "0");
    head.pair(40, "0.0");
    head.pair(0, "ENDTAB");
    head.pair(0, "TABLE");
    head.pair(2, "LAYER");
    // Eight counts layer 0 and the seven fixed layers; an envelope adds one for each of its four
    // curves.
    head.pair(70, envelope ? "12" : "8");
    layer(head, "0", 7);
    layer(head, layerBeam, 7);
    layer(head, layerAxis, 8);
    layer(head, layerMoment, 1);
    layer(head, layerShear, 5);
    layer(head, layerMarks, 3);
    layer(head, layerDimensions, 4);
    layer(head, layerTexts, 7);
    if (envelope)
        for (const EnvelopeCurveStyle& style : envelopePalette) layer(head, style.layer, style.colour.aci);
    head.pair(0, "ENDTAB");
    head.pair(0, "TABLE");
    head.pair(2, "STYLE");
    head.pair(70, "1");
    head.pair(0, "STYLE");
    head.pair(2, "STANDARD");
    head.pair(70, "0");
    // A height of zero leaves the style without a fixed height, so each TEXT keeps its own; group
    // 42 merely gives the last height used.
    head.pair(40, "0.0");
    head.pair(41, "1.0");
    head.pair(50, "0.0");
    head.pair(71, "0");
    head.pair(42, number(h));
    head.pair(3, "txt");
    head.pair(4, "");
    head.pair(0, "ENDTAB");
    head.pair(0, "ENDSEC");

    head.pair(0, "SECTION");
    head.pair(2, "BLOCKS");
    head.pair(0, "ENDSEC");

    head.pair(0, "SECTION");
    head.pair(2, "ENTITIES");
    std::string text = head.take();
    text += entities;
    Writer tail;
    tail.pair(0, "ENDSEC");
    tail.pair(0, "EOF");
    text += tail.take();
    return text;
}

// The text is built here, so an error in the inputs is thrown before the save starts. The shared
// pointer lets copies of the callback use one text and outlive the caller's inputs.
FileToSave annotatedDxfFile(const std::string& path, const AnnotatedInputs& inputs) {
    auto text = std::make_shared<const std::string>(annotatedDxfText(inputs));
    return {path, [text](const ByteSink& sink) { return sink(text->data(), text->size()); }};
}

}  // namespace menutrave
