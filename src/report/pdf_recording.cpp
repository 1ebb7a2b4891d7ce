/*
 * Records the report's drawing as JSON text instead of drawing it. The layout calls the painter,
 * each drawing call appends one bracketed operation to the current page, and showPage() moves that
 * page to the finished ones. recordedReport() runs the layout twice with the same measure, once to
 * learn the number of pages and once to keep the operations, then joins the pages into one object.
 * The painter also tracks the current face, size and whether there is a current point, since text
 * widths, lineTo() and arcs depend on them.
 */
#include "report/pdf_recording.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "calc/error.h"

namespace menutrave::report {

namespace {

std::string number(double v) {
    // JSON has no way to write infinity or NaN, so the whole recording fails instead.
    if (!std::isfinite(v)) throw Error("A drawing coordinate out of range");
    // Negative zero compares equal to 0 and is replaced by the positive one.
    if (v == 0) v = 0;  // no "-0"
    char buffer[32];
#if defined(__cpp_lib_to_chars)
    // The shortest form that reads back as the same double, at most 24 characters, so the 32 bytes
    // suffice.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
#else
    // Where the C++ library has no floating to_chars (emscripten's): musl's
    // printf, which writes a full stop whatever the locale, and enough digits
    // to read back the same double.
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
#endif
}

// UTF-8 passes through; quotes, backslashes and control characters escaped.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Keeps a reference to the measure, which must outlive the painter. Operations recorded after the
// last showPage() stay in current_ and do not reach pages.
class RecordingPainter final : public Painter {
public:
    explicit RecordingPainter(const Measure& measure) : measure_(measure) {}

    // Each page's operations, joined.
    std::vector<std::string> pages;

    void font(Face face, double size) override {
        face_ = face;
        size_ = size;
        put("\"font\"," + std::to_string(static_cast<int>(face)) + "," + number(size));
    }
    double advance(const std::string& text) override { return measure_(face_, size_, text); }
    void showText(double x, double y, const std::string& text) override {
        put("\"text\"," + number(x) + "," + number(y) + "," + quoted(text));
        at();
    }
    void showTextUpwards(double x, double y, const std::string& text) override {
        put("\"up\"," + number(x) + "," + number(y) + "," + quoted(text));
        at();
    }
    void colour(Rgb c, double alpha) override {
        put("\"colour\"," + number(c.r) + "," + number(c.g) + "," + number(c.b) + "," + number(alpha));
    }
    void lineWidth(double width) override { put("\"width\"," + number(width)); }
    void dash(const std::vector<double>& pattern) override {
        std::string list;
        // A comma goes before each length but the first: 3 and 2 give [3,2], no lengths give [], a
        // solid line.
        for (const double d : pattern) list += (list.empty() ? "" : ",") + number(d);
        put("\"dash\",[" + list + "]");
    }
    void roundJoins() override { put("\"round\""); }
    void newPath() override {
        put("\"new\"");
        point_ = false;
    }
    void moveTo(double x, double y) override {
        put("\"m\"," + number(x) + "," + number(y));
        at();
    }
    void lineTo(double x, double y) override {
        if (!point_) return moveTo(x, y);  // as cairo does
        put("\"l\"," + number(x) + "," + number(y));
        at();
    }
    void arc(double cx, double cy, double radius, double from, double to) override {
        // The end is raised by whole turns until it is not before the start: from 270 to 0 degrees
        // becomes 270 to 360, a quarter turn.
        const double turn = 2 * std::acos(-1.0);
        while (to < from) to += turn;
        arcSegments(cx, cy, radius, from, to);
    }
    void arcNegative(double cx, double cy, double radius, double from, double to) override {
        // The mirror of arc(): from 0 to 270 degrees becomes 0 to -90.
        const double turn = 2 * std::acos(-1.0);
        while (to > from) to -= turn;
        arcSegments(cx, cy, radius, from, to);
    }
    void rectangle(double x, double y, double width, double height) override {
        put("\"re\"," + number(x) + "," + number(y) + "," + number(width) + "," + number(height));
        at();
    }
    void closePath() override { put("\"h\""); }
    void fill() override {
        put("\"fill\"");
        point_ = false;
    }
    void fillPreserve() override { put("\"fillp\""); }
    void stroke() override {
        put("\"stroke\"");
        point_ = false;
    }
    void save() override { put("\"save\""); }
    void restore() override { put("\"restore\""); }
    void clip() override {
        put("\"clip\"");
        point_ = false;
    }
    void showPage() override {
        pages.push_back(std::move(current_));
        // A moved-from string has no specified content, so it is emptied before the next page.
        current_.clear();
    }

private:
    void put(const std::string& operation) {
        // The page's own brackets are not written here; recordedReport() adds them.
        current_ += (current_.empty() ? "[" : ",\n[") + operation + "]";
    }
    void at() { point_ = true; }

    // Quarter turns at most, each a cubic Bézier curve; joined to the
    // current point by a line, as cairo joins an arc.
    void arcSegments(double cx, double cy, double r, double from, double to) {
        const double sx = cx + r * std::cos(from), sy = cy + r * std::sin(from);
        if (point_) lineTo(sx, sy);
        else moveTo(sx, sy);
        const double quarter = std::acos(-1.0) / 2;
        // The 1e-9 keeps a rounding excess from giving a full circle a fifth segment, and a zero
        // angle still gets one.
        const int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(to - from) / quarter - 1e-9)));
        const double step = (to - from) / segments;
        // The usual handle length for a cubic close to a circular arc, about 0.5523 of the radius
        // for a quarter turn. A negative step makes k negative, so the same lines serve both
        // directions.
        const double k = 4.0 / 3.0 * std::tan(step / 4);
        for (int s = 0; s < segments; ++s) {
            const double a0 = from + step * s, a1 = a0 + step;
            const double x0 = cx + r * std::cos(a0), y0 = cy + r * std::sin(a0);
            const double x3 = cx + r * std::cos(a1), y3 = cy + r * std::sin(a1);
            // Each control point lies on the tangent at its end of the segment, which keeps the
            // joins between segments smooth.
            const double x1 = x0 - k * r * std::sin(a0), y1 = y0 + k * r * std::cos(a0);
            const double x2 = x3 + k * r * std::sin(a1), y2 = y3 - k * r * std::cos(a1);
            put("\"c\"," + number(x1) + "," + number(y1) + "," + number(x2) + "," + number(y2) + "," +
                number(x3) + "," + number(y3));
            at();
        }
    }

    const Measure& measure_;
    Face face_ = Face::regular;
    double size_ = 10;
    std::string current_;
    bool point_ = false;
};

}  // namespace

Measure measuredBy(const ReportFonts& fonts) {
    // Tested once here, because the returned function dereferences the pointers without looking.
    for (const FontMetrics* f : fonts) {
        if (f == nullptr) throw Error("The report's fonts are not loaded");
    }
    // The pointers are copied, not the fonts, which must outlive the returned function.
    return [fonts](Face face, double size, const std::string& text) {
        return fonts[static_cast<std::size_t>(face)]->advance(text, size);
    };
}

std::string recordedReport(const Report& report, const Measure& measure) {
    // "Pagina X di Y": the pages counted by laying out once.
    RecordingPainter counting(measure);
    PdfLayout counted;
    drawReport(counting, report, 0, &counted);
    RecordingPainter painter(measure);
    drawReport(painter, report, counted.pages, nullptr);
    std::string json = "{\"width\":" + number(pageWidth) + ",\"height\":" + number(pageHeight) +
                       ",\"title\":\"Relazione di calcolo\",\"creator\":" +
                       quoted(printable(report.program + " " + report.version)) + ",\"pages\":[";
    // Each later page first closes the one before it, and the last is closed after the loop: pages
    // A and B give [A],[B] inside the outer list.
    for (std::size_t k = 0; k < painter.pages.size(); ++k)
        json += (k == 0 ? "[\n" : "],\n[\n") + painter.pages[k];
    return json + (painter.pages.empty() ? "]}" : "]]}");
}

}  // namespace menutrave::report
