/*
 * Lays the report out page by page and draws it through the abstract Painter, which also measures
 * the text; painters that measure alike get the same breaks. drawReport runs one Writer from top
 * to bottom, whose `y` is the cursor shared by paragraphs, tables, boxes and plots: each draws
 * down from it and moves it on. Font and colour are the painter's state, so they are set before
 * text is measured or shown, and again after a possible page break, whose footer and head change
 * them. Where a PdfLayout is given, tables, curves and captions are recorded in it.
 */
#include "report/pdf_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "calc/currency.h"
#include "calc/error.h"
#include "calc/minus.h"
#include "diagram/palette.h"

namespace menutrave::report {

// Returns valid UTF-8 that a page can show: control characters, malformed bytes and noncharacters
// become U+FFFD, the rest is copied. A newline survives only on request; a tab never does, so
// "a\tb" comes out with U+FFFD in its middle.
std::string printable(const std::string& text, bool keepNewlines) {
    static const std::string replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            if ((c < 0x20 && !(keepNewlines && c == '\n')) || c == 0x7F) out += replacement;
            else out += static_cast<char>(c);
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        // The lead byte gives the length and the first bits of the code; for a byte that cannot
        // lead, the length stays 0 and the sequence counts as invalid.
        if (c >= 0xC2 && c <= 0xDF) length = 2, code = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) length = 3, code = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) length = 4, code = c & 0x07;
        // Also bounds the reads below: a text that ends in a lone E2 gives one U+FFFD.
        bool valid = length > 0 && i + length <= n;
        for (std::size_t k = 1; valid && k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) valid = false;
            else code = (code << 6) | (s[i + k] & 0x3F);
        }
        if (valid) {
            // Refuses forms longer than needed: E0 80 AF decodes to 0x2F, below the 0x800 that
            // three bytes start from.
            const std::uint32_t lowest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
            // Surrogates and the control characters U+0080 to U+009F are refused as well. Such a
            // sequence is replaced byte by byte, so C2 85 becomes two U+FFFD.
            valid = code >= lowest && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) &&
                    !(code >= 0x80 && code < 0xA0);
        }
        // Noncharacters (U+FDD0 to U+FDEF, U+xxFFFE and U+xxFFFF) are valid
        // UTF-8 that cairo refuses to draw: one U+FFFD each.
        if (valid && ((code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE)) {
            out += replacement;
            i += length;
            continue;
        }
        if (valid) {
            out.append(text, i, length);
            i += length;
        } else {
            out += replacement;
            // One byte only, so that a good character right after a broken one is kept: C3 41
            // gives U+FFFD and "A".
            ++i;
        }
    }
    return out;
}

namespace {

// The frame of the content, with y growing downwards. The running head stands above `top` and the
// footer below `bottom`, so neither takes room from it.
constexpr double left = 62;
constexpr double right = pageWidth - 56;
constexpr double top = 64;
constexpr double bottom = pageHeight - 64;
constexpr double textWidth = right - left;

constexpr Rgb ink{0.11, 0.12, 0.14};
constexpr Rgb accent{0.08, 0.23, 0.44};
constexpr Rgb muted{0.38, 0.41, 0.46};
constexpr Rgb ruleColour{0.68, 0.72, 0.78};
constexpr Rgb headFill{0.88, 0.92, 0.97};
constexpr Rgb zebra{0.965, 0.973, 0.985};
constexpr Rgb grid{0.86, 0.88, 0.91};
constexpr Rgb momentColour{0.10, 0.30, 0.62};
constexpr Rgb shearColour{0.72, 0.33, 0.06};
constexpr Rgb markColour{0.78, 0.10, 0.12};
constexpr Rgb passColour{0.09, 0.48, 0.20};
constexpr Rgb failColour{0.78, 0.10, 0.12};
// The beam scheme, in the colours of the window's picture.
constexpr Rgb loadGreen{0.157, 0.745, 0.329};
constexpr Rgb beamBrown{0.659, 0.388, 0.267};
constexpr Rgb momentRed{0.89, 0.13, 0.17};
constexpr Rgb shearBlue{0.212, 0.239, 0.647};

// Byte offsets where each UTF-8 character starts, and the end.
std::vector<std::size_t> characterStarts(const std::string& s) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    // With the end included, starts[k] is the cut after k characters for each k up to the length.
    starts.push_back(s.size());
    return starts;
}

// A cell shows at most this many characters of a typed text; a pasted
// megabyte would otherwise take pages and minutes to lay out.
constexpr std::size_t cellCharacters = 300;
// A paragraph at most this many, whatever typed text it quotes.
constexpr std::size_t paragraphCharacters = 8000;
// The closing command is printed whole, or not at all beyond this length.
constexpr std::size_t commandCharacters = 4000;

// One less for the end entry, so an empty text counts 0.
std::size_t characterCount(const std::string& s) { return characterStarts(s).size() - 1; }

std::string shortened(const std::string& s, std::size_t characters) {
    const std::vector<std::size_t> starts = characterStarts(s);
    if (starts.size() - 1 <= characters) return s;
    // Cut at a character's start, never inside one; the ellipsis comes on top of the limit.
    return s.substr(0, starts[characters]) + "\u2026";
}

// decimal: numbers aligned on their separator.
enum class Align { left, centre, right, decimal };

struct Cell {
    std::string text;
    Rgb colour = ink;
    bool bold = false;
};

// The width includes the padding on both sides, which table() takes off before wrapping.
struct Column {
    double width;
    Align align;
};

struct Box {
    double left, top, right, bottom;
    bool meets(const Box& o) const {
        // Strict comparisons: boxes that share only an edge do not meet.
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

// Whether the segment from (x0, y0) to (x1, y1) passes through the box
// (Liang and Barsky's clipping).
bool segmentMeets(const Box& b, double x0, double y0, double x1, double y1) {
    // The part of the segment still inside, from 0 at its start to 1 at its end; each side of the
    // box may narrow it.
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - b.left, b.right - x0, y0 - b.top, b.bottom - y0};
    for (int k = 0; k < 4; ++k) {
        // Parallel to this side: the segment is wholly outside it, or the side sets no limit.
        // Lying on the edge counts as inside.
        if (p[k] == 0) {
            if (q[k] < 0) return false;
            continue;
        }
        const double t = q[k] / p[k];
        // A negative p enters through this side, a positive one leaves. For a box from 0 to 10
        // both ways and a segment from (-5, 5) to (15, 5), entry is at 0.25 and exit at 0.75, so
        // they meet.
        if (p[k] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

using Polyline = std::vector<std::pair<double, double>>;

bool polylineMeets(const Box& b, const Polyline& line) {
    // Written as k + 1 < size, since size - 1 would wrap for an empty line.
    for (std::size_t k = 0; k + 1 < line.size(); ++k)
        if (segmentMeets(b, line[k].first, line[k].second, line[k + 1].first, line[k + 1].second))
            return true;
    // A single point is tested as a segment of no length; an empty line meets nothing.
    return line.size() == 1 && segmentMeets(b, line[0].first, line[0].second, line[0].first, line[0].second);
}

// No table leaves fewer rows than this on a page, unless it has fewer.
constexpr std::size_t leastRowsOnPage = 3;

// Holds the cursor and the page number over a borrowed painter and report, which must outlive it.
// startPage() comes before any content and endPage() after the last; between them newPage() and
// ensure() call the two as a pair. The drawing functions outside the class work through it, so
// they share its cursor.
class Writer {
public:
    Writer(Painter& painter, const Report& report, int totalPages, PdfLayout* layout)
        : cr_(painter), report_(report), totalPages_(totalPages), layout_(layout) {}

    void font(double size, bool bold = false, bool monospace = false, bool italic = false) {
        // One face only: monospace goes before italic, and italic before bold.
        cr_.font(monospace ? Face::mono : italic ? Face::italic : bold ? Face::bold : Face::regular, size);
    }
    void colour(Rgb c) { cr_.colour(c, 1); }

    double width(const std::string& s) { return cr_.advance(s); }

    // Baseline at y.
    void text(double x, double y, const std::string& s, Align align = Align::left) {
        // Measured in the current font, so the font must be set before the call.
        if (align == Align::centre) x -= width(s) / 2;
        else if (align == Align::right) x -= width(s);
        cr_.showText(x, y, s);
    }

    // Lines of at most maxWidth in the current font: broken at spaces, and
    // inside a word only when the word alone is too wide.
    std::vector<std::string> wrap(const std::string& s, double maxWidth) {
        // Each line of the text is wrapped by itself. An empty one still gives an empty line, so
        // "a\n\nb" takes three.
        const std::size_t newline = s.find('\n');
        if (newline != std::string::npos) {
            std::vector<std::string> lines = wrap(s.substr(0, newline), maxWidth);
            for (std::string& l : wrap(s.substr(newline + 1), maxWidth)) lines.push_back(std::move(l));
            return lines;
        }
        std::vector<std::string> lines;
        std::string line;
        std::size_t i = 0;
        // The equality gives an empty text, and what follows a closing space, one turn.
        while (i <= s.size()) {
            std::size_t space = s.find(' ', i);
            if (space == std::string::npos) space = s.size();
            std::string word = s.substr(i, space - i);
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (width(candidate) <= maxWidth) {
                line = candidate;
            } else {
                if (!line.empty()) lines.push_back(line);
                line.clear();
                while (width(word) > maxWidth) {
                    const std::vector<std::size_t> starts = characterStarts(word);
                    // At least one character leaves the word each round, even where it alone is
                    // wider than the line.
                    std::size_t fit = 1;
                    while (fit + 1 < starts.size() && width(word.substr(0, starts[fit + 1])) <= maxWidth)
                        ++fit;
                    lines.push_back(word.substr(0, starts[fit]));
                    word.erase(0, starts[fit]);
                }
                // The rest of a broken word opens the next line, and the following words may join
                // it there.
                line = word;
            }
            i = space + 1;
        }
        // An empty text still gives one line, so its row or paragraph keeps a height.
        if (!line.empty() || lines.empty()) lines.push_back(line);
        return lines;
    }

    // Where the next thing starts on the page; code outside the class moves it as well.
    double y = top;

    void startPage() {
        ++page_;
        // Code that set a position from the old y must take it again after a break.
        y = top;
        // Running head.
        font(7.5);
        colour(muted);
        text(left, top - 26, "Relazione di calcolo \u2014 momento flettente in campata");
        text(right, top - 26, printable(report_.date), Align::right);
        line(left, top - 21, right, top - 21, ruleColour, 0.5);
    }

    void endPage() {
        // At a fixed height below the frame, so the length of the page number cannot shift a page
        // break.
        line(left, bottom + 16, right, bottom + 16, ruleColour, 0.5);
        font(7.5);
        colour(muted);
        text(left, bottom + 27,
             printable(report_.program + " " + report_.version + " (" + report_.commit + ")"));
        std::string number = "Pagina " + std::to_string(page_);
        // The counting pass shows "Pagina 3", the final one "Pagina 3 di 7".
        if (totalPages_ > 0) number += " di " + std::to_string(totalPages_);
        text(right, bottom + 27, number, Align::right);
        cr_.showPage();
    }

    void newPage() {
        endPage();
        startPage();
    }
    int page() const { return page_; }
    PdfLayout* layout() { return layout_; }

    // Room for h more points on this page, else a new page.
    void ensure(double h) {
        // Breaks at most once, so h should be no more than bottom - top. After a break the font
        // and colour are those of the running head, and callers set their own again.
        if (y + h > bottom) {
            endPage();
            startPage();
        }
    }

    void line(double x0, double y0, double x1, double y1, Rgb c, double w) {
        // Leaves the colour and the width set, and strokes with whatever dash is in force.
        colour(c);
        cr_.lineWidth(w);
        cr_.moveTo(x0, y0);
        cr_.lineTo(x1, y1);
        cr_.stroke();
    }

    void fillRect(double x, double y0, double w, double h, Rgb c) {
        colour(c);
        cr_.rectangle(x, y0, w, h);
        cr_.fill();
    }

    // A numbered heading, kept on the page with `following` points of what
    // comes after it.
    void heading(const std::string& number, const std::string& title, double following = 60) {
        // Added before room is asked for, so a break, which sets y back to `top`, drops this gap.
        y += 10;
        // 26 is what the heading itself moves on below: 17 down to its rule and 9 after it.
        ensure(26 + following);
        font(12, true);
        colour(accent);
        text(left, y + 12, number + "  " + title);
        y += 17;
        line(left, y, right, y, accent, 0.8);
        y += 9;
    }

    void paragraph(const std::string& s, double size = 9.5, Rgb c = ink, bool monospace = false,
                   double indent = 0) {
        // For the measuring in wrap(); it is set again for each line because ensure() may have
        // drawn a footer and a head in between.
        font(size, false, monospace);
        const double lineHeight = size * 1.38;
        // Made printable first, so that the limit counts characters as drawn; a newline turns into
        // U+FFFD here, unlike in a table's cells.
        for (const std::string& l : wrap(shortened(printable(s), paragraphCharacters), textWidth - indent)) {
            // Asked line by line, so a paragraph may run over to the next page at any line.
            ensure(lineHeight);
            font(size, false, monospace);
            colour(c);
            // The baseline lies one font size below the line's top.
            text(left + indent, y + size, l);
            y += lineHeight;
        }
        y += 4;
    }

    // A table with a shaded head row, repeated on a new page; cells wrap.
    void table(const std::vector<Column>& columns, const std::vector<std::string>& head,
               const std::vector<std::vector<Cell>>& rows, double size = 9) {
        const double pad = 4;
        const double lineHeight = size * 1.3;
        // Wraps each cell in the weight it is drawn in, as bold is wider. A row must have a cell
        // for every column. Newlines are kept here, which is how one cell holds several lines.
        auto rowLines = [&](const std::vector<Cell>& row, bool bold) {
            std::vector<std::vector<std::string>> lines;
            for (std::size_t c = 0; c < columns.size(); ++c) {
                font(size, bold || row[c].bold);
                lines.push_back(wrap(shortened(printable(row[c].text, true), cellCharacters),
                                     columns[c].width - 2 * pad));
            }
            return lines;
        };
        auto heightOf = [&](const std::vector<std::vector<std::string>>& lines) {
            std::size_t most = 1;
            for (const auto& l : lines) most = std::max(most, l.size());
            // The highest cell sets the row's height, and the leading under its last line is taken
            // off. At size 9 one line gives 19 points, and two give 30.7.
            return static_cast<double>(most) * lineHeight + 2 * pad - (lineHeight - size) + 2;
        };
        // Each decimal column's widest part from the separator on, so that
        // every separator stands in one vertical line.
        const char separator = report_.separator;
        // For "12,5" and "3,125" the widest part is that of ",125"; numbers without a separator
        // add nothing.
        std::vector<double> fraction(columns.size(), 0);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (columns[c].align != Align::decimal) continue;
            for (const auto& row : rows) {
                font(size, row[c].bold);
                const std::string t = printable(row[c].text);
                const std::size_t at = t.find(separator);
                if (at != std::string::npos) fraction[c] = std::max(fraction[c], width(t.substr(at)));
            }
        }
        // Draws one row at y and moves y below it. The shading goes first, as the text is drawn
        // over it.
        auto drawRow = [&](const std::vector<Cell>& row, const std::vector<std::vector<std::string>>& lines,
                           double h, bool headRow, bool shaded) {
            if (headRow) fillRect(left, y, tableWidth(columns), h, headFill);
            else if (shaded) fillRect(left, y, tableWidth(columns), h, zebra);
            double x = left;
            for (std::size_t c = 0; c < columns.size(); ++c) {
                font(size, headRow || row[c].bold);
                colour(headRow ? accent : row[c].colour);
                double ty = y + pad + size;
                for (const std::string& l : lines[c]) {
                    const double w = columns[c].width;
                    if (columns[c].align == Align::decimal && !headRow) {
                        const std::string& t = l;
                        const std::size_t at = t.find(separator);
                        // Where the separators start: the right padding and the widest fraction
                        // are left free after it.
                        const double anchor = x + w - pad - fraction[c];
                        // The whole part is set to end at the anchor, and so does a number without
                        // a separator.
                        text(anchor - width(at == std::string::npos ? t : t.substr(0, at)), ty, t);
                    } else if (columns[c].align == Align::left) {
                        text(x + pad, ty, l);
                    } else if (columns[c].align == Align::right || columns[c].align == Align::decimal) {
                        // The head of a decimal column comes here too, having no separator to
                        // align.
                        text(x + w - pad, ty, l, Align::right);
                    } else text(x + w / 2, ty, l, Align::centre);
                    ty += lineHeight;
                }
                x += columns[c].width;
            }
            // Moved before the rule is drawn, so the rule lies on the row's lower edge.
            y += h;
            line(left, y, left + tableWidth(columns), y, headRow ? accent : ruleColour, headRow ? 0.8 : 0.4);
        };
        std::vector<Cell> headCells;
        for (const std::string& h : head) headCells.push_back(Cell{h});
        // Wrapped in bold, as drawRow shows the head, so that its height fits.
        const auto headLines = rowLines(headCells, true);
        const double headHeight = heightOf(headLines);
        std::vector<std::vector<std::vector<std::string>>> bodyLines;
        std::vector<double> heights;
        // Every row is wrapped before the first is drawn, since the choice of breaks needs the
        // heights of rows further on.
        for (const auto& row : rows) {
            bodyLines.push_back(rowLines(row, false));
            heights.push_back(heightOf(bodyLines.back()));
        }
        // Rows [r, k) on each page: at least leastRowsOnPage on either side
        // of a break, the head repeated.
        DrawnTable drawn{head.empty() ? std::string() : head.front(), {}};
        const std::size_t n = rows.size();
        std::size_t r = 0;
        // Without rows nothing is drawn, not even the head; the table is still recorded, with no
        // pages.
        while (r < n) {
            // Taken afresh for each page; the head's height comes off every time because the head
            // is repeated.
            const double room = bottom - y - headHeight;
            // The last few rows ask for no more than there are.
            const std::size_t least = std::min(leastRowsOnPage, n - r);
            double need = 0;
            for (std::size_t k = r; k < r + least; ++k) need += heights[k];
            // Only where something already stands on the page: from `top` a new page would give no
            // more room, and the loop would not end.
            if (need > room && y > top) {
                newPage();
                continue;
            }
            std::size_t k = r;
            double used = 0;
            while (k < n && used + heights[k] <= room) used += heights[k++];
            if (k == r) k = r + 1;  // a row taller than a page goes alone
            if (k < n && n - k < leastRowsOnPage) {
                if (n - leastRowsOnPage >= r + leastRowsOnPage) {
                    // Hands rows on to the next page: of ten rows with room for nine, seven stay
                    // and three go over together.
                    k = n - leastRowsOnPage;
                } else if (y > top) {
                    // Of five rows with room for four, handing rows on would leave two here, so
                    // all five start on the next page instead.
                    newPage();
                    continue;
                }
            }
            line(left, y, left + tableWidth(columns), y, accent, 0.8);
            drawRow(headCells, headLines, headHeight, true, false);
            // Shaded by the row's index in the whole table, so the alternation carries on across a
            // break.
            for (std::size_t q = r; q < k; ++q) drawRow(rows[q], bodyLines[q], heights[q], false, q % 2 == 1);
            drawn.rowsOnPage.push_back(k - r);
            r = k;
            // Only while rows are left, so that a table does not end on an empty page.
            if (r < n) newPage();
        }
        // The counts of rows per page go with the first head cell as the table's name.
        if (layout_) layout_->tables.push_back(std::move(drawn));
        y += 8;
    }

    Painter& painter() { return cr_; }

private:
    static double tableWidth(const std::vector<Column>& columns) {
        double w = 0;
        for (const Column& c : columns) w += c.width;
        return w;
    }

    Painter& cr_;
    const Report& report_;
    // 0 until startPage() opens the first page.
    int page_ = 0;
    int totalPages_ = 0;  // unknown in the counting pass
    PdfLayout* layout_ = nullptr;
};

void arrowHead(Painter& cr, double x, double y, double dx, double dy, double size) {
    const double length = std::hypot(dx, dy);
    // Without a direction there is nothing to point along, and the division below would fail.
    if (length == 0) return;
    dx /= length;
    dy /= length;
    cr.moveTo(x, y);
    // The two back corners lie `size` behind the tip and 0.45 of it to either side. A tip at (10,
    // 0) pointing right with size 10 has them at (0, 4.5) and (0, -4.5).
    cr.lineTo(x - dx * size - dy * size * 0.45, y - dy * size + dx * size * 0.45);
    cr.lineTo(x - dx * size + dy * size * 0.45, y - dy * size - dx * size * 0.45);
    cr.closePath();
    cr.fill();
}

void arrow(Writer& w, double x0, double y0, double x1, double y1, Rgb c, double width, double head) {
    Painter& cr = w.painter();
    const double length = std::hypot(x1 - x0, y1 - y0);
    // The shaft ends 0.8 of a head before the tip, so its blunt end stays hidden under the head:
    // with length 40 and head 5 it is drawn to 0.9 of the way.
    const double shorten = length > 0 ? (length - head * 0.8) / length : 0;
    w.line(x0, y0, x0 + (x1 - x0) * shorten, y0 + (y1 - y0) * shorten, c, width);
    w.colour(c);
    arrowHead(cr, x1, y1, x1 - x0, y1 - y0, head);
}

// The beam scheme with every input drawn in its positive sense.
void drawScheme(Writer& w, double x, double y) {
    Painter& cr = w.painter();
    // Everything hangs on the beam's two ends and its axis. The drawing neither asks for room nor
    // moves w.y; the caller does both.
    const double beamLeft = x + 95, beamRight = x + 335, beamY = y + 78;
    const double loadTop = y + 28, loadBottom = beamY - 9;

    // Load.
    w.colour(loadGreen);
    cr.lineWidth(1.2);
    cr.rectangle(beamLeft, loadTop, beamRight - beamLeft, loadBottom - loadTop);
    cr.colour(Rgb{loadGreen.r, loadGreen.g, loadGreen.b}, 0.10);
    // The outline is kept after the pale fill, and then stroked in the full colour.
    cr.fillPreserve();
    w.colour(loadGreen);
    cr.stroke();
    for (int k = 0; k <= 10; ++k) {
        // Eleven arrows, the outer ones 6 points inside the ends: 228 points in ten steps of 22.8.
        const double ax = beamLeft + 6 + (beamRight - beamLeft - 12) * k / 10.0;
        arrow(w, ax, loadTop, ax, loadBottom, loadGreen, 1.0, 5);
    }
    w.font(10, true);
    w.colour(loadGreen);
    w.text((beamLeft + beamRight) / 2, loadTop - 6, "Q", Align::centre);

    // Beam and its axis.
    w.fillRect(beamLeft, beamY - 4, beamRight - beamLeft, 8, beamBrown);
    cr.dash({6, 2, 1.5, 2});
    w.line(beamLeft - 22, beamY, beamRight + 22, beamY, muted, 0.5);
    // Dashing stays on until it is cleared, and would spoil every later line.
    cr.dash({});

    // x from the left end.
    arrow(w, beamLeft, beamY + 20, beamLeft + 40, beamY + 20, ink, 0.8, 5);
    w.font(9, false, false, true);
    w.colour(ink);
    w.text(beamLeft + 44, beamY + 23, "x");

    // Span.
    const double dimY = beamY + 48;
    w.line(beamLeft, beamY + 8, beamLeft, dimY + 4, muted, 0.5);
    w.line(beamRight, beamY + 8, beamRight, dimY + 4, muted, 0.5);
    w.colour(beamBrown);
    // The dimension line is two arrows from the middle outwards, which gives it a head at each
    // end.
    arrow(w, (beamLeft + beamRight) / 2, dimY, beamLeft, dimY, beamBrown, 0.8, 5);
    arrow(w, (beamLeft + beamRight) / 2, dimY, beamRight, dimY, beamBrown, 0.8, 5);
    w.font(10, true);
    w.colour(beamBrown);
    w.text((beamLeft + beamRight) / 2, dimY - 4, "L", Align::centre);

    // End moments: hogging, anticlockwise at the left end, clockwise at the right.
    const double radius = 26;
    // The arc cosine of -1 is pi.
    const double pi = std::acos(-1.0);
    auto endMoment = [&](double cx, bool atLeft) {
        w.colour(momentRed);
        cr.lineWidth(1.6);
        double endAngle;
        cr.newPath();  // shown text leaves a current point the arc would join
        if (atLeft) {
            // Angles grow clockwise, as y points down. From -70 degrees the arc runs backwards
            // over the top to 160, left of the end and a little below it: 130 degrees in all. The
            // other branch is its mirror image.
            cr.arcNegative(cx, beamY, radius, -70 * pi / 180, 160 * pi / 180);
            endAngle = 160 * pi / 180;
        } else {
            cr.arc(cx, beamY, radius, -110 * pi / 180, 20 * pi / 180);
            endAngle = 20 * pi / 180;
        }
        cr.stroke();
        const double tx = cx + radius * std::cos(endAngle), ty = beamY + radius * std::sin(endAngle);
        // The arc's tangent at its end, in the sense it was drawn: for growing angles it is (-sin,
        // cos), and the left arc runs the other way.
        const double dx = atLeft ? std::sin(endAngle) : -std::sin(endAngle);
        const double dy = atLeft ? -std::cos(endAngle) : std::cos(endAngle);
        // Set 3 points beyond the arc's end, so that the head covers the end of the stroke.
        arrowHead(cr, tx + dx * 3, ty + dy * 3, dx, dy, 7);
        w.font(10, true);
        w.colour(momentRed);
        w.text(atLeft ? cx - radius - 8 : cx + radius + 8, beamY - radius + 2, atLeft ? "Ms" : "Md",
               atLeft ? Align::right : Align::left);
    };
    endMoment(beamLeft, true);
    endMoment(beamRight, false);

    // End shears, upwards.
    auto endShear = [&](double sx, const char* name) {
        // From the larger y to the smaller one, which is upwards on the page.
        arrow(w, sx, beamY + 44, sx, beamY + 6, shearBlue, 1.6, 7);
        w.font(10, true);
        w.colour(shearBlue);
        w.text(sx + 6, beamY + 40, name);
    };
    endShear(beamLeft, "Ts");
    endShear(beamRight, "Td");
}

// Round steps of 1, 2 or 5 times a power of ten, about `count` of them.
double niceStep(double span, int count) {
    // Written as !(span > 0) so that NaN is caught along with zero and negative spans; the step is
    // then 1.
    if (!(span > 0) || !std::isfinite(span)) return 1;
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        // The first candidate not below the raw step: a span of 24 for 6 steps gives 4, so 1 and 2
        // are too small and the step is 5.
        if (m * power >= raw) return m * power;
    }
    // Reached only when rounding in the logarithm leaves even ten times the power just below the
    // raw step.
    return 10 * power;
}

std::string tickText(double v, char separator) {
    // Adding up steps can leave a tiny remainder where zero is meant; it is shown as a plain 0.
    if (std::fabs(v) < 1e-12) v = 0;
    if (std::fabs(v) < 1e12) return withMinus(RealText(Ext(v), separator), Minus::sign);
    // Ample for two decimals and an exponent: "-1.00e+308" takes ten characters.
    char buffer[32];
#if defined(__cpp_lib_to_chars)
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 2);
    std::string s(buffer, result.ptr);
#else
    // The same correctly rounded digits from musl's printf (emscripten's C++
    // library has no floating to_chars), which ignores the locale.
    std::snprintf(buffer, sizeof buffer, "%.2e", v);
    std::string s(buffer);
#endif
    // Both branches above write a point, which becomes the report's separator: 2500000000000 reads
    // 2,50e+12 with a comma.
    for (char& c : s) {
        if (c == '.') c = separator;
    }
    return withMinus(s, Minus::sign);
}

struct PlotStyle {
    Rgb colour;
    bool positiveDown;  // moments: sagging drawn below the axis
    std::string yName;  // "M [kN·m]"
    std::string note;
    // Captions kept off every mark's dot too, where marks crowd together.
    bool captionsClearOfMarks = false;
};

// `second`, where given, is a curve drawn over the first in `secondColour`.
void drawPlot(Writer& w, const Diagram& d, const PlotStyle& style, char separator, double height,
              const std::vector<Point>* second = nullptr, Rgb secondColour = ink) {
    Painter& cr = w.painter();
    // Copies to be widened for the frame; the axis is still drawn between the diagram's own ends.
    double xMin = d.xMin, xMax = d.xMax, yMin = d.yMin, yMax = d.yMax;
    if (!(xMax > xMin)) xMax = xMin + 1;
    // px and py divide by these ranges, so an empty one is opened up: a constant 5 is shown
    // between 4 and 6, before the padding.
    if (!(yMax > yMin)) {
        yMin -= 1;
        yMax += 1;
    }
    // Leaves space beyond the extremes, where their captions usually go.
    const double yPad = (yMax - yMin) * 0.12;
    yMin -= yPad;
    yMax += yPad;

    // The values' labels decide where the frame starts, clear of the axis name.
    std::vector<std::pair<double, std::string>> yTicks;
    const double yStep = niceStep(yMax - yMin, 6);
    // Starts at the first multiple of the step inside the range: -5 for a minimum of -7.3 and a
    // step of 5. The small excess keeps the last tick despite rounding, and the limit of 40 ends
    // the loop even if t stops growing.
    for (double t = std::ceil(yMin / yStep) * yStep; t <= yMax + yStep * 1e-9 && yTicks.size() < 40;
         t += yStep) {
        yTicks.emplace_back(t, tickText(t, separator));
    }
    // The labels are measured in the font they are drawn in further down.
    w.font(7.5);
    double widest = 0;
    for (const auto& tick : yTicks) widest = std::max(widest, w.width(tick.second));
    const double frameLeft = left + 20 + widest, frameRight = right - 8;
    // The 34 points under the frame hold the tick labels and the axis name. No room is asked for
    // here: callers first keep 10 points more than `height` free.
    const double frameTop = w.y + 6, frameBottom = w.y + height - 34;
    const double xPad = (xMax - xMin) * 0.02;
    xMin -= xPad;
    xMax += xPad;

    auto px = [&](double x) { return frameLeft + (x - xMin) / (xMax - xMin) * (frameRight - frameLeft); };
    auto py = [&](double v) {
        const double t = (v - yMin) / (yMax - yMin);
        // With values from -10 to 30, zero lies a quarter of the way: from the top when positive
        // values go down, else from the bottom.
        return style.positiveDown ? frameTop + t * (frameBottom - frameTop)
                                  : frameBottom - t * (frameBottom - frameTop);
    };

    // Grid and tick labels.
    w.font(7.5);
    const double xStep = niceStep(xMax - xMin, 8);
    int ticks = 0;
    for (double t = std::ceil(xMin / xStep) * xStep; t <= xMax + xStep * 1e-9 && ticks < 40;
         t += xStep, ++ticks) {
        w.line(px(t), frameTop, px(t), frameBottom, grid, 0.4);
        w.colour(muted);
        w.text(px(t), frameBottom + 10, tickText(t, separator), Align::centre);
    }
    for (const auto& [t, label] : yTicks) {
        w.line(frameLeft, py(t), frameRight, py(t), grid, 0.4);
        w.colour(muted);
        // The 2.5 points lower the baseline, so that the digits stand centred on their grid line.
        w.text(frameLeft - 4, py(t) + 2.5, label, Align::right);
    }
    w.colour(ruleColour);
    cr.lineWidth(0.6);
    cr.rectangle(frameLeft, frameTop, frameRight - frameLeft, frameBottom - frameTop);
    cr.stroke();

    // The curve, shaded down to the axis.
    cr.save();
    cr.rectangle(frameLeft, frameTop, frameRight - frameLeft, frameBottom - frameTop);
    // Holds until the restore below. The captions and axis names come after it, since some of them
    // lie outside the frame.
    cr.clip();
    if (!d.curve.empty()) {
        // The shaded area starts and ends on the axis, with the curve between; its faint fill lets
        // the grid show through.
        cr.moveTo(px(d.curve.front().x), py(0));
        for (const Point& p : d.curve) cr.lineTo(px(p.x), py(p.y));
        cr.lineTo(px(d.curve.back().x), py(0));
        cr.closePath();
        cr.colour(Rgb{style.colour.r, style.colour.g, style.colour.b}, 0.13);
        cr.fill();
        w.line(px(d.xMin), py(0), px(d.xMax), py(0), ink, 1.0);
        w.colour(style.colour);
        cr.lineWidth(1.3);
        cr.roundJoins();
        // Traced anew for the stroke, because the area's path also runs along the axis and down
        // its sides.
        cr.moveTo(px(d.curve.front().x), py(d.curve.front().y));
        for (const Point& p : d.curve) cr.lineTo(px(p.x), py(p.y));
        cr.stroke();
    }
    // Drawn on the scale taken from `d` alone, so the diagram's limits must span this curve too;
    // what lies beyond them is clipped.
    if (second != nullptr && !second->empty()) {
        cr.moveTo(px(second->front().x), py(0));
        for (const Point& p : *second) cr.lineTo(px(p.x), py(p.y));
        cr.lineTo(px(second->back().x), py(0));
        cr.closePath();
        cr.colour(secondColour, 0.13);
        cr.fill();
        w.colour(secondColour);
        cr.lineWidth(1.3);
        cr.roundJoins();
        cr.moveTo(px(second->front().x), py(second->front().y));
        for (const Point& p : *second) cr.lineTo(px(p.x), py(p.y));
        cr.stroke();
    }
    cr.restore();

    // The curves as drawn, which no caption's box may hide.
    std::vector<Polyline> curves;
    for (const std::vector<Point>* c : {&d.curve, second}) {
        // `second` is null for a diagram with one curve.
        if (c == nullptr || c->empty()) continue;
        Polyline drawn;
        // In page coordinates, as the captions' boxes are.
        for (const Point& p : *c) drawn.emplace_back(px(p.x), py(p.y));
        if (PdfLayout* layout = w.layout()) layout->curves.push_back({w.page(), drawn});
        curves.push_back(std::move(drawn));
    }

    // Marks: each caption at the first place near its point that stays in
    // the frame and meets no curve, no caption placed before it and no
    // leader drawn before it, and whose leader crosses no caption; where
    // there is none, the caption goes below the diagram under the mark's
    // number.
    std::vector<Box> placed;
    std::vector<Polyline> leaders;
    std::vector<std::string> legend;
    // Adds a box that later captions must avoid and, where a layout is kept, the caption's place
    // in it.
    auto record = [&](const std::string& caption, const Box& b) {
        placed.push_back(b);
        if (PdfLayout* layout = w.layout())
            layout->captions.push_back({w.page(), caption, b.left, b.top, b.right, b.bottom});
    };
    const double captionHeight = 10.5, gap = 1.5, dotRadius = 2.4;
    std::vector<Box> dots;
    // Gathered for all marks before the first caption is placed, so that an early caption also
    // keeps off the dots of later marks.
    if (style.captionsClearOfMarks) {
        for (const Mark& m : d.marks) {
            const double mx = px(m.at.x), my = py(m.at.y), r = dotRadius + gap;
            dots.push_back(Box{mx - r, my - r, mx + r, my + r});
        }
    }
    for (const Mark& m : d.marks) {
        const double mx = px(m.at.x), my = py(m.at.y);
        w.colour(markColour);
        // The label shown just before leaves a current point, and the arc would be joined to it by
        // a line.
        cr.newPath();
        cr.arc(mx, my, dotRadius, 0, 2 * std::acos(-1.0));
        cr.fill();
        // Set before the caption is measured, and still in force when the caption or its number is
        // shown.
        w.font(7.5, true);
        const std::string caption = printable(m.caption);
        const double tw = w.width(caption);
        std::optional<Box> chosen;
        double chosenX = 0, chosenY = 0;
        for (int step = 0; step < 12 && !chosen; ++step) {
            // Tries above and below in turn, each time farther off: -12, 18, -24, 30 and so on
            // from the mark, twelve in all.
            const double dy = step % 2 == 0 ? -12 - 6.0 * step : 18 + 6.0 * (step - 1);
            const double ty = my + dy;
            // The box reaches from 8 above the baseline to 2.5 below it and must stay a point
            // inside the frame.
            if (ty - 8 < frameTop + 1 || ty + captionHeight - 8 > frameBottom - 1) continue;
            // Centred on the mark first, then to its right, then to its left.
            for (const double want : {mx - tw / 2, mx + 6, mx - 6 - tw}) {
                const double tx = std::clamp(want, frameLeft + 3, frameRight - 3 - tw);
                const Box b{tx - gap, ty - 8, tx + tw + gap, ty - 8 + captionHeight};
                // Runs from the mark to the nearest point of the box's facing edge: the top edge
                // for a caption below the mark, else the bottom one.
                const Polyline leader{{mx, my},
                                      {std::clamp(mx, b.left, b.right), my < b.top ? b.top : b.bottom}};
                bool free = true;
                for (const Box& other : placed)
                    free = free && !b.meets(other) && !polylineMeets(other, leader);
                for (const Box& dot : dots) free = free && !b.meets(dot);
                for (const Polyline& c : curves) free = free && !polylineMeets(b, c);
                // Only boxes are kept clear: the leader itself may cross a curve or another
                // leader.
                for (const Polyline& l : leaders) free = free && !polylineMeets(b, l);
                if (free) {
                    chosen = b;
                    chosenX = tx;
                    chosenY = ty;
                    break;
                }
            }
        }
        if (!chosen) {
            // The legend's length after adding is the number shown by the dot, so the first such
            // mark gets 1; the entry itself is printed once the frame is done.
            legend.push_back(caption);
            const std::string number = std::to_string(legend.size());
            w.colour(markColour);
            w.text(mx + 4, my - 4, number);
            continue;
        }
        // The same line that was tested for the chosen box, now drawn and kept for the marks that
        // follow.
        const Polyline leader{
            {mx, my},
            {std::clamp(mx, chosen->left, chosen->right), my < chosen->top ? chosen->top : chosen->bottom}};
        w.line(leader[0].first, leader[0].second, leader[1].first, leader[1].second, markColour, 0.4);
        if (PdfLayout* layout = w.layout()) layout->leaders.push_back({w.page(), leader});
        leaders.push_back(leader);
        // An almost opaque white dims the grid behind the caption; no curve is lost, since the box
        // was chosen clear of them.
        cr.colour(Rgb{1, 1, 1}, 0.85);
        cr.rectangle(chosen->left, chosen->top, chosen->right - chosen->left, captionHeight);
        cr.fill();
        w.colour(markColour);
        w.text(chosenX, chosenY, caption);
        // Earlier marks have the first choice of place, and later ones must go round them.
        record(caption, *chosen);
    }

    // Axis names.
    w.font(8.5, true);
    w.colour(ink);
    w.text((frameLeft + frameRight) / 2, frameBottom + 22, "x [m]", Align::centre);
    // The text runs upwards from its start, so it starts half its width below the frame's middle.
    cr.showTextUpwards(left + 8, (frameTop + frameBottom) / 2 + w.width(style.yName) / 2, style.yName);
    // Moves past the whole plot, so the numbered captions and the note follow underneath.
    w.y += height;
    for (std::size_t k = 0; k < legend.size(); ++k) {
        w.font(7.5, true);
        const std::string entry = std::to_string(k + 1) + ": " + legend[k];
        w.colour(markColour);
        w.text(frameLeft, w.y + 7.5, entry);
        // Entries below the frame are recorded as captions too, with their number in front.
        record(entry, Box{frameLeft, w.y, frameLeft + w.width(entry), w.y + captionHeight});
        w.y += captionHeight + 1;
    }
    w.paragraph(style.note, 8, muted);
}

constexpr Rgb warnColour{0.70, 0.42, 0.02};
// The envelope's curves in the palette every output shares.
constexpr Rgb rgbOf(const CurveColour& c) { return {c.red / 255.0, c.green / 255.0, c.blue / 255.0}; }

// The combinations, their envelope's values as the batch command prints
// them, and both curves of M and of V.
void drawEnvelope(Writer& w, const EnvelopeChapter& e, char separator) {
    w.heading("11.", e.title, 80);
    w.paragraph(e.heading);
    w.paragraph(e.linearity);
    std::vector<std::vector<Cell>> rows;
    for (const CombinationLine& row : e.rows) {
        // A failed combination is red in every cell, and its name is bold as well.
        const Rgb c = row.failed ? failColour : ink;
        rows.push_back({{row.name, c, row.failed},
                        {row.kind, c},
                        {row.Q, c},
                        {row.Ms, c},
                        {row.Md, c},
                        {row.Ts, c},
                        {row.Td, c}});
    }
    // Five columns of 56 and one of 90 take 370 points; the name gets the rest, so the table fills
    // the text's width.
    const double number = 56;
    w.table({{textWidth - 90 - 5 * number, Align::left},
             {90, Align::left},
             {number, Align::right},
             {number, Align::right},
             {number, Align::right},
             {number, Align::right},
             {number, Align::right}},
            {"Combinazione", "Tipo", "Q [kN/m]", "Ms [kN\u00b7m]", "Md [kN\u00b7m]", "Ts [kN]", "Td [kN]"},
            rows, 8);
    w.paragraph(
        "I valori sono riportati come digitati; in rosso le combinazioni con un controllo fuori "
        "tolleranza.",
        8, muted);
    w.paragraph(e.verdict, 9.5, e.failed ? failColour : passColour);
    for (const ValueGroup& group : e.groups) {
        // Keeps the title on the same page as the first of its lines.
        w.ensure(40);
        w.font(9.5, true);
        w.colour(accent);
        w.text(left, w.y + 10, printable(group.title));
        w.y += 16;
        for (const std::string& line : group.lines) w.paragraph(line, 9, ink, false, 10);
    }
    // Room for the plot's 240 points and a little more, as drawPlot does not ask itself.
    w.ensure(250);
    // The palette's order matters here and below: the first two entries are the greatest and least
    // M, the next two the greatest and least V.
    const CurveColour &largest = envelopePalette[0].colour, &smallest = envelopePalette[1].colour;
    drawPlot(
        w, e.moment,
        PlotStyle{rgbOf(largest), true, "M [kN\u00b7m]",
                  std::string("Inviluppo del momento: in ") + largest.name + " la curva di M massimo, in " +
                      smallest.name + " quella di M minimo, sui campioni ogni " + std::string("0") +
                      separator + "01 m; segnati i valori esatti degli estremi e dei punti di momento nullo.",
                  false},
        separator, 240, &e.momentMin, rgbOf(smallest));
    w.ensure(230);
    drawPlot(w, e.shear,
             PlotStyle{rgbOf(envelopePalette[2].colour), false, "V [kN]",
                       std::string("Inviluppo del taglio: in ") + envelopePalette[2].colour.name +
                           " la curva di V massimo, in " + envelopePalette[3].colour.name +
                           " quella di V minimo, sui campioni ogni " + std::string("0") + separator +
                           "01 m, il taglio positivo sopra l'asse; segnati i valori esatti degli estremi e, "
                           "dove la tabella li d\u00e0, quelli alle facce degli appoggi e a d dalle facce, "
                           "della curva di valore assoluto maggiore.",
                       true},
             separator, 220, &e.shearMin, rgbOf(envelopePalette[3].colour));
}

// The verdict of the checks in a box of its colour.
void verdictBox(Writer& w, const Report& r, bool equilibriumUnchecked) {
    // A failed check outranks everything; the warning colour is for a report in which no check
    // failed but none passed either.
    const Rgb c = r.checksFailed ? failColour : equilibriumUnchecked ? warnColour : passColour;
    w.font(9.5, r.checksFailed);  // as it is drawn
    const std::vector<std::string> lines = w.wrap(printable(r.verdict), textWidth - 28);
    // 13 points a line, and 26 for the title and the margins: two lines make a box of 52.
    const double h = 26 + 13.0 * static_cast<double>(lines.size());
    // Asked for the box as a whole, so that it is not split; the fonts are set again below in case
    // this broke the page.
    w.ensure(h + 6);
    Painter& cr = w.painter();
    cr.colour(Rgb{c.r, c.g, c.b}, 0.08);
    cr.rectangle(left, w.y, textWidth, h);
    cr.fill();
    w.colour(c);
    cr.lineWidth(1.6);
    cr.rectangle(left, w.y, textWidth, h);
    cr.stroke();
    // Drawn after the outline, so that the solid strip covers its left side.
    w.fillRect(left, w.y, 5, h, c);
    w.font(10.5, true);
    w.colour(c);
    w.text(left + 14, w.y + 16, printable(r.verdictTitle));
    double ty = w.y + 30;
    w.font(9.5, r.checksFailed);
    w.colour(ink);
    for (const std::string& l : lines) {
        w.text(left + 14, ty, l);
        ty += 13;
    }
    w.y += h + 10;
}

// Place and date, the designer, the role and the line to sign on, kept on
// one page; a blank text leaves its line to be written by hand.
void signatureBlock(Writer& w, const std::vector<InfoRow>& rows) {
    const double rowHeight = 22;
    w.y += 8;
    // All rows at once: four of them ask for 4 * 22 + 8 = 96 points.
    w.ensure(rowHeight * static_cast<double>(rows.size()) + 8);
    const double x = left + textWidth / 2;
    for (const InfoRow& row : rows) {
        w.font(9, true);
        w.colour(ink);
        w.text(x, w.y + 12, printable(row.caption));
        w.font(9.5);
        const double textLeft = x + 82;
        // This text is not wrapped, so it is held to 80 characters.
        w.text(textLeft, w.y + 12, shortened(printable(row.text), 80));
        w.line(textLeft, w.y + 16, right, w.y + 16, ruleColour, 0.5);
        w.y += rowHeight;
    }
    w.y += 6;
}

std::vector<std::vector<Cell>> infoRows(const std::vector<InfoRow>& rows) {
    std::vector<std::vector<Cell>> out;
    for (const InfoRow& row : rows) out.push_back({{row.caption, ink, true}, {row.text}});
    return out;
}

}  // namespace

// Draws the chapters in their printed order with one Writer; each step starts at the y the one
// before it left. `layout` may be null, and totalPages 0 leaves the total out of the footers. The
// total changes nothing but the footers, so a counting pass and a final pass over the same report
// break alike.
void drawReport(Painter& painter, const Report& r, int totalPages, PdfLayout* layout) {
    Writer w(painter, r, totalPages, layout);
    w.startPage();

    // Title block.
    w.fillRect(left, w.y, textWidth, 74, accent);
    w.font(20, true);
    w.colour(Rgb{1, 1, 1});
    w.text(left + 16, w.y + 31, "Relazione di calcolo");
    w.font(10);
    w.text(left + 16, w.y + 50, "Momento flettente e taglio in una campata di trave");
    w.text(left + 16, w.y + 63, "soggetta a carico uniformemente distribuito");
    w.font(8.5);
    w.text(right - 14, w.y + 31, printable(r.date), Align::right);
    // The title block is 74 high, which leaves 12 points under it.
    w.y += 86;

    const double captionWidth = 150;
    // Caption and text together fill the text's width; three tables share these columns.
    const std::vector<Column> info{{captionWidth, Align::left}, {textWidth - captionWidth, Align::left}};
    w.table(info, {"Identificazione", ""}, infoRows(r.identification));

    // Stays true only when no check failed and none passed, which includes a report without
    // checks.
    bool equilibriumUnchecked = !r.checksFailed;
    for (const CheckRow& c : r.checks)
        if (c.outcome == CheckRow::Outcome::passed) equilibriumUnchecked = false;
    verdictBox(w, r, equilibriumUnchecked);

    w.heading("1.", "Codice di calcolo e normativa di riferimento", 60);
    w.table(info, {"Voce", "Descrizione"}, infoRows(r.code));
    w.table(info, {"Normativa", "Oggetto"}, infoRows(r.references));

    w.heading("2.", "Tipo di analisi e ipotesi", 60);
    for (const std::string& p : r.analysis) w.paragraph(p);

    w.heading("3.", "Dati di ingresso", 80);
    std::vector<std::vector<Cell>> inputs;
    for (const InputRow& in : r.inputs)
        inputs.push_back({{in.quantity}, {in.symbol, ink, true}, {in.text}, {in.unit}});
    w.table({{220, Align::left}, {60, Align::centre}, {130, Align::right}, {textWidth - 410, Align::left}},
            {"Grandezza", "Simbolo", "Valore", "Unit\u00e0"}, inputs);
    w.paragraph(r.inputsNote, 8, muted);

    // Keeps 170 points because drawScheme does not ask for room; the picture then takes 150 of
    // them.
    w.heading("4.", "Schema statico e convenzione dei segni", 170);
    drawScheme(w, left + 40, w.y);
    w.y += 150;
    w.paragraph(r.signConvention);

    w.heading("5.", "Modello di calcolo", 60);
    w.font(12, false, false, true);
    w.colour(ink);
    // Cannot break the page, as the heading has already kept 60 points free, so the font and
    // colour set above still hold.
    w.ensure(44);
    w.text(left + textWidth / 2, w.y + 14, printable(r.formula), Align::centre);
    w.text(left + textWidth / 2, w.y + 34, printable(r.shearFormula), Align::centre);
    w.y += 46;
    w.paragraph(
        "Le formule danno i valori esatti del paragrafo 6; il campionamento della finestra, che ne "
        "d\u00e0 i valori riportati a parte, \u00e8 descritto nell'allegato B.",
        8, muted);

    w.heading("6.", "Risultati", 140);
    std::vector<std::vector<Cell>> exact;
    for (const ExactRow& row : r.exact)
        exact.push_back({{row.quantity}, {row.x}, {row.value, ink, true}, {row.unit}});
    w.table({{textWidth - 290, Align::left}, {95, Align::decimal}, {125, Align::decimal}, {70, Align::left}},
            {"Risultato esatto", "x [m]", "Valore", "Unit\u00e0"}, exact);
    w.font(9.5, true);
    w.ensure(80);
    w.colour(accent);
    w.text(left, w.y + 10, printable(r.labelsTitle));
    w.y += 16;
    std::vector<std::vector<Cell>> results;
    for (const ResultRow& row : r.results)
        results.push_back({{row.caption}, {row.text, ink, true}, {row.unit}});
    // The middle column is set on the separator, so the values line up whatever their number of
    // decimals.
    w.table({{textWidth - 195, Align::left}, {125, Align::decimal}, {70, Align::left}},
            {"Etichetta", "Valore", "Unit\u00e0"}, results);

    w.heading("7.", "Controlli", 80);
    if (r.checks.empty()) {
        w.paragraph("Nessun controllo disponibile.");
    } else {
        std::vector<std::vector<Cell>> checks;
        for (const CheckRow& c : r.checks) {
            // Green for passed and red for failed; a check that was not done stays grey.
            const Rgb verdictColour = c.outcome == CheckRow::Outcome::passed   ? passColour
                                      : c.outcome == CheckRow::Outcome::failed ? failColour
                                                                               : muted;
            std::string values;
            // One value to a line: the table keeps newlines in its cells.
            for (const std::string& v : c.values) values += (values.empty() ? "" : "\n") + v;
            std::string verdict = c.verdict;
            // The note goes under the verdict, or stands alone where the verdict is empty.
            if (!c.note.empty()) verdict += (verdict.empty() ? "" : "\n") + c.note;
            checks.push_back({{c.quantity}, {values}, {verdict, verdictColour}});
        }
        w.table({{150, Align::left}, {190, Align::left}, {textWidth - 340, Align::left}},
                {"Controllo", "Valori", "Esito"}, checks, 8);
    }
    w.paragraph(r.tolerance, 8.5, muted);

    w.heading("8.", "Diagramma del momento flettente", 250);
    std::string momentNote =
        "Momenti positivi (fibre inferiori tese) disegnati sotto l'asse; segnati i valori "
        "esatti agli estremi, al massimo e al minimo interni e nei punti di momento nullo. ";
    // The note tells the reader when the curve was drawn from fewer points than were calculated.
    if (r.drawnCount < r.sampleCount) {
        momentNote += "Curva disegnata con " + std::to_string(r.drawnCount) + " dei " +
                      std::to_string(r.sampleCount) +
                      " campioni: per ogni gruppo il primo, il minimo, il massimo e l'ultimo.";
    } else {
        momentNote += "Curva per i " + std::to_string(r.sampleCount) + " campioni calcolati.";
    }
    drawPlot(w, r.moment, PlotStyle{momentColour, true, "M [kN\u00b7m]", momentNote, false}, r.separator,
             240);

    w.heading("9.", "Diagramma del taglio", 230);
    drawPlot(w, r.shear,
             PlotStyle{shearColour, false, "V [kN]",
                       "Taglio positivo disegnato sopra l'asse: V(x) = Ts \u2212 Q\u00b7x.", false},
             r.separator, 220);

    w.heading("10.", "Tabella dei valori", 120);
    std::vector<std::vector<Cell>> table;
    for (std::size_t k = 0; k < r.table.size(); ++k) {
        // The first row is "0" and the last "L"; those between count in tenths, so row 3 is "3/10
        // L". This fits a table of eleven rows.
        const std::string fraction = k == 0                    ? "0"
                                     : k + 1 == r.table.size() ? "L"
                                                               : std::to_string(k) + "/10 L";
        table.push_back({{fraction}, {r.table[k].x}, {r.table[k].M}, {r.table[k].V}});
    }
    // The shares add up to one: 0.19 and three times 0.27.
    w.table({{textWidth * 0.19, Align::centre},
             {textWidth * 0.27, Align::decimal},
             {textWidth * 0.27, Align::decimal},
             {textWidth * 0.27, Align::decimal}},
            {"Sezione", "x [m]", "M(x) [kN\u00b7m]", "V(x) [kN]"}, table);

    // An empty title means there is no envelope; the chapter is then left out and the next one
    // takes its number.
    const bool envelope = !r.envelope.title.empty();
    if (envelope) drawEnvelope(w, r.envelope, r.separator);

    // The judgement and the signature under it on one page, where they fit.
    w.font(9.5);
    // The height paragraph() will take at its default size: 9.5 * 1.38 a line and 4 after the
    // last. The font is set just before because wrap() measures with it.
    const double judgementHeight =
        static_cast<double>(w.wrap(printable(r.judgement), textWidth).size()) * 9.5 * 1.38 + 4;
    // What signatureBlock uses: 22 a row, with 8 before and 6 after. A change there must be made
    // here too.
    const double signatureHeight = 22.0 * static_cast<double>(r.signature.size()) + 14;
    // The limit keeps the request within one page: a longer judgement starts under its heading and
    // runs on.
    w.heading(envelope ? "12." : "11.", "Giudizio motivato di accettabilit\u00e0",
              std::min(judgementHeight + signatureHeight, bottom - top - 60));
    w.paragraph(r.judgement);
    signatureBlock(w, r.signature);

    w.heading("A.", "Allegato \u2014 Casi di validazione", 120);
    w.paragraph(r.validationIntro, 9);
    w.paragraph(r.validationOwnNote, 9);
    std::vector<std::vector<Cell>> validation;
    for (const ValidationRow& v : r.validation) {
        validation.push_back(
            {{v.scheme},
             {v.quantity},
             {v.closedForm},
             {v.expected},
             {v.computed},
             {v.passed ? "conforme" : "NON conforme", v.passed ? passColour : failColour, true}});
    }
    // The second column takes what the five fixed ones leave, so the table keeps the text's width.
    w.table({{110, Align::left},
             {textWidth - 110 - 75 - 62 - 62 - 68, Align::left},
             {75, Align::left},
             {62, Align::right},
             {62, Align::right},
             {68, Align::left}},
            {"Schema", "Grandezza", "Forma chiusa", "Atteso", "Programma", "Esito"}, validation, 8);

    w.heading("B.", "Allegato \u2014 Note sull'implementazione", 70);
    w.paragraph(r.sampling);
    // Counted after printable(), as that is the text drawn. The limit of 4000 lies below a
    // paragraph's 8000, so a command that is printed is never shortened.
    if (characterCount(printable(r.command)) <= commandCharacters) {
        w.paragraph(
            "I risultati di questa relazione si riottengono con il comando seguente, su una sola riga, "
            "che stampa i cinque valori della finestra e i controlli:");
        w.y += 2;
        w.paragraph(r.command, 8.5, accent, true, 12);
    } else {
        w.paragraph("Il comando che riottiene i risultati supera " + std::to_string(commandCharacters) +
                    " caratteri per la lunghezza dei testi digitati e non \u00e8 riportato: si ottiene dagli "
                    "stessi dati con menutrave-calc --controlli.");
    }
    w.paragraph(
        "Il codice \u00e8 identificato dal nome, dalla versione e dalla revisione riportati al punto 1.",
        9.5);
    // Closes the last page with its footer; without this call the page would not be shown.
    w.endPage();
    // The number of the last page, which is also the count, as numbering starts at 1.
    if (layout) layout->pages = w.page();
}

}  // namespace menutrave::report
