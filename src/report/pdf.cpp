/*
 * Draws a report through cairo as a PDF handed piece by piece to a byte sink. CairoPainter
 * forwards the layout's Painter calls to a cairo context. drawnLayout draws onto a surface whose
 * bytes are discarded, which gives the page count and the recorded places; the function that
 * pdfContent returns does this first, then draws again with the total into the sink. cairo keeps
 * an error as the status of its context or surface and ignores later calls, so the statuses are
 * read once, after drawing.
 */
#include "report/pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "calc/error.h"
#include "report/pdf_layout.h"
#include "report/pdf_recording.h"

namespace menutrave::report {

namespace {

const char* const sans = "DejaVu Sans";
const char* const mono = "DejaVu Sans Mono";

// The layout's drawing through cairo, whose PDF surface measures the fonts
// unhinted and embeds the glyphs used.
class CairoPainter final : public Painter {
public:
    // The context is borrowed and must outlive the painter.
    explicit CairoPainter(cairo_t* cr) : cr_(cr) {}

    void font(Face face, double size) override {
        // Each face differs from the regular one in one respect only: family, slant or weight.
        cairo_select_font_face(cr_, face == Face::mono ? mono : sans,
                               face == Face::italic ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
                               face == Face::bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr_, size);
    }
    double advance(const std::string& text) override {
        cairo_text_extents_t e;
        cairo_text_extents(cr_, text.c_str(), &e);
        // The advance, not the width of the ink, so that spaces at either end count too.
        return e.x_advance;
    }
    void showText(double x, double y, const std::string& text) override {
        cairo_move_to(cr_, x, y);
        cairo_show_text(cr_, text.c_str());
    }
    void showTextUpwards(double x, double y, const std::string& text) override {
        cairo_save(cr_);
        cairo_move_to(cr_, x, y);
        // cairo's positive angles turn clockwise on the page, so minus a quarter turn makes the
        // text run upwards. The start is set before the turn, while x and y still mean page
        // coordinates.
        cairo_rotate(cr_, -std::acos(-1.0) / 2);
        cairo_show_text(cr_, text.c_str());
        cairo_restore(cr_);
    }
    void colour(Rgb c, double alpha) override {
        if (alpha == 1) cairo_set_source_rgb(cr_, c.r, c.g, c.b);
        else cairo_set_source_rgba(cr_, c.r, c.g, c.b, alpha);
    }
    void lineWidth(double width) override { cairo_set_line_width(cr_, width); }
    void dash(const std::vector<double>& pattern) override {
        // A count of zero switches dashing off.
        cairo_set_dash(cr_, pattern.empty() ? nullptr : pattern.data(), static_cast<int>(pattern.size()), 0);
    }
    void roundJoins() override { cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND); }
    void newPath() override { cairo_new_path(cr_); }
    void moveTo(double x, double y) override { cairo_move_to(cr_, x, y); }
    void lineTo(double x, double y) override { cairo_line_to(cr_, x, y); }
    void arc(double cx, double cy, double radius, double from, double to) override {
        cairo_arc(cr_, cx, cy, radius, from, to);
    }
    void arcNegative(double cx, double cy, double radius, double from, double to) override {
        cairo_arc_negative(cr_, cx, cy, radius, from, to);
    }
    void rectangle(double x, double y, double width, double height) override {
        cairo_rectangle(cr_, x, y, width, height);
    }
    void closePath() override { cairo_close_path(cr_); }
    void fill() override { cairo_fill(cr_); }
    // Keeps the path, so that the same outline can be stroked next; fill() clears it.
    void fillPreserve() override { cairo_fill_preserve(cr_); }
    void stroke() override { cairo_stroke(cr_); }
    void save() override { cairo_save(cr_); }
    void restore() override { cairo_restore(cr_); }
    void clip() override { cairo_clip(cr_); }
    void showPage() override { cairo_show_page(cr_); }

private:
    cairo_t* cr_;
};

// cairo can lose a write error raised while it finishes the file and then
// report success: the stream remembers it, and takes nothing after it.
struct Stream {
    // Borrowed: the sink and this record must both last until the surface is finished.
    const ByteSink* sink;
    bool failed = false;
};

cairo_status_t writeToSink(void* closure, const unsigned char* data, unsigned int length) {
    auto* stream = static_cast<Stream*>(closure);
    // After the first failure the sink is not called again, and cairo is told of the error on each
    // further write.
    if (!stream->failed && !(*stream->sink)(reinterpret_cast<const char*>(data), length))
        stream->failed = true;
    return stream->failed ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

cairo_status_t discard(void*, const unsigned char*, unsigned int) { return CAIRO_STATUS_SUCCESS; }

// The report drawn where nothing is kept: its page count, and where things
// landed.
PdfLayout drawnLayout(const Report& report) {
    PdfLayout layout;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(&discard, nullptr, pageWidth, pageHeight);
    // Declared before the context's owner, so that on leaving, by a throw too, the context goes
    // first and the surface after it.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> owned(surface, &cairo_surface_destroy);
    cairo_t* cr = cairo_create(surface);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cr, &cairo_destroy);
    CairoPainter painter(cr);
    // Zero as the total leaves " di N" out of the footers; as they stand at a fixed height, the
    // page breaks are the same in both passes.
    drawReport(painter, report, 0, &layout);
    const cairo_status_t drawn = cairo_status(cr);
    if (drawn != CAIRO_STATUS_SUCCESS) throw Error(cairo_status_to_string(drawn));
    return layout;
}

}  // namespace

FileContent pdfContent(const Report& report) {
    // Holds the report by reference: it must outlive the returned function.
    return [&report](const ByteSink& sink) {
        // "Pagina X di Y": the pages counted by drawing once where nothing is kept.
        const int totalPages = drawnLayout(report).pages;
        // Declared before the surface's owner, since destroying an unfinished surface, as when
        // drawReport throws, still writes through it.
        Stream stream{&sink};
        cairo_surface_t* surface =
            cairo_pdf_surface_create_for_stream(&writeToSink, &stream, pageWidth, pageHeight);
        std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> owned(surface,
                                                                                 &cairo_surface_destroy);
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Relazione di calcolo");
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR,
                                       printable(report.program + " " + report.version).c_str());
        cairo_t* cr = cairo_create(surface);
        std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cr, &cairo_destroy);
        CairoPainter painter(cr);
        drawReport(painter, report, totalPages, nullptr);
        // Read now, because the next line releases the context.
        const cairo_status_t drawn = cairo_status(cr);
        context.reset();
        // Finishing writes out what cairo still holds, so the surface's status counts only after
        // it.
        cairo_surface_finish(surface);
        const cairo_status_t written = cairo_surface_status(surface);
        // Tested first, since a failed write may show in the other statuses too: it is answered
        // with false, the remaining errors with a throw.
        if (stream.failed || written == CAIRO_STATUS_WRITE_ERROR) return false;
        if (drawn != CAIRO_STATUS_SUCCESS) throw Error(cairo_status_to_string(drawn));
        if (written != CAIRO_STATUS_SUCCESS) throw Error(cairo_status_to_string(written));
        return true;
    };
}

PdfLayout pdfLayout(const Report& report) { return drawnLayout(report); }

std::string recordedWithCairoMeasures(const Report& report) {
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(&discard, nullptr, pageWidth, pageHeight);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> owned(surface, &cairo_surface_destroy);
    cairo_t* cr = cairo_create(surface);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cr, &cairo_destroy);
    CairoPainter painter(cr);
    // The surface is only there for measuring, and nothing is drawn on it. The font is set before
    // each measurement because every request brings its own face and size.
    return recordedReport(report, [&painter](Face face, double size, const std::string& text) {
        painter.font(face, size);
        return painter.advance(text);
    });
}

// The report lives through the whole call, as the function made by pdfContent needs.
void savePdf(const Report& report, const std::string& path) { saveFile(path, pdfContent(report)); }

}  // namespace menutrave::report
