// The page draws the report from a recording of the same layout, measured
// with the font files' own advances: the recording must be the one cairo's
// measures give, line breaks, table splits and page count alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "calc/error.h"
#include "default_request.h"
#include "diagram/palette.h"
#include "report/font_metrics.h"
#include "report/pdf.h"
#include "report/pdf_recording.h"
#include "support/default_inputs.h"

namespace menutrave::report {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The report's four fonts, read once.
struct Fonts {
    std::vector<std::unique_ptr<FontMetrics>> metrics;
    ReportFonts faces{};
    Fonts() {
        std::istringstream files(REPORT_FONT_FILES);
        std::string path;
        while (std::getline(files, path, '|'))
            metrics.push_back(std::make_unique<FontMetrics>(readFile(path)));
        for (std::size_t k = 0; k < faces.size() && k < metrics.size(); ++k) faces[k] = metrics[k].get();
    }
};
const Fonts& fonts() {
    static const Fonts f;
    return f;
}

ReportRequest withSpan(const char* L, const char* Q, const char* Ms, const char* Ts) {
    ReportRequest r = defaultRequest();
    const TypedTexts span = testing::spanTexts(L, Q, Ms, Ts);
    r.texts.L = span.L;
    r.texts.Q = span.Q;
    r.texts.Ms = span.Ms;
    r.texts.Ts = span.Ts;
    return r;
}

std::vector<std::pair<std::string, ReportRequest>> cases() {
    std::vector<std::pair<std::string, ReportRequest>> out;
    out.emplace_back("initial inputs", defaultRequest());
    ReportRequest failing = withSpan("6", "20", "90", "75");
    failing.texts.Md = "90";
    failing.texts.Td = "70";
    failing.project = {"Scuola \u00abVerdi\u00bb \u2014 ampliamento",
                       "Trave T3 del piano primo, con un nome lungo che va a capo nella tabella "
                       "dell'identificazione del progetto e oltre",
                       "SLU fondamentale",
                       "Ing. Maria Rossi",
                       "Trave continua",
                       "Progettista",
                       "Milano"};
    out.emplace_back("failed checks with project data", failing);
    out.emplace_back("uplift", withSpan("5", "-10", "0", "-25"));
    out.emplace_back("thinned curve", withSpan("1000", "12,5", "-3", "40"));
    out.emplace_back("short span", withSpan("0,05", "1", "0", "0,025"));
    ReportRequest hostile = defaultRequest();
    // Control characters, an invalid byte, glyphs the fonts lack (CJK, an
    // emoji) and a word wider than its cell.
    hostile.texts.Md = std::string("it's $(id)\x01\xFF \u6f22\u5b57 \U0001F600 ") + std::string(200, 'W');
    hostile.project.opera = std::string(5000, 'm');
    out.emplace_back("hostile texts", hostile);
    // The envelope's chapter: its table, its values and both diagrams.
    out.emplace_back("envelope with faces and d", threeSpanWithFacesRequest());
    return out;
}

TEST(PdfRecordingTest, FontFilesMeasureAsCairoDoes) {
    const Measure measure = measuredBy(fonts().faces);
    for (const auto& [name, request] : cases()) {
        SCOPED_TRACE(name);
        const Report report = buildReport(request);
        const std::string page = recordedReport(report, measure);
        const std::string desktop = recordedWithCairoMeasures(report);
        ASSERT_EQ(page.size(), desktop.size());
        EXPECT_TRUE(page == desktop);
    }
}

// Every page numbered out of the count cairo's drawing gives.
TEST(PdfRecordingTest, PagesNumberedOutOfTheirCount) {
    const Measure measure = measuredBy(fonts().faces);
    for (const auto& [name, request] : cases()) {
        SCOPED_TRACE(name);
        const Report report = buildReport(request);
        const int pages = pdfLayout(report).pages;
        ASSERT_GE(pages, 5);
        const std::string recorded = recordedReport(report, measure);
        for (int p = 1; p <= pages + 1; ++p) {
            const std::string number =
                "\"Pagina " + std::to_string(p) + " di " + std::to_string(pages) + "\"";
            EXPECT_EQ(recorded.find(number) != std::string::npos, p <= pages) << number;
        }
        // Each page but the first starts by the next "[" of the list.
        std::size_t starts = 0;
        for (std::size_t at = 0; (at = recorded.find("],\n[\n", at)) != std::string::npos; ++at) ++starts;
        EXPECT_EQ(starts + 1, static_cast<std::size_t>(pages));
    }
}

// The envelope's curves in the core's palette, the largest red and the
// smallest blue, as the window, the page and the drawing have them.
TEST(PdfRecordingTest, EnvelopeCurvesInThePalettesColours) {
    const std::string recorded = recordedReport(buildReport(threeSpanRequest()), measuredBy(fonts().faces));
    std::vector<std::array<double, 4>> colours;
    const std::string op = "\"colour\",";
    for (std::size_t at = 0; (at = recorded.find(op, at)) != std::string::npos;) {
        at += op.size();
        std::array<double, 4> c{};
        for (double& v : c) {
            std::size_t used = 0;
            v = std::stod(recorded.substr(at, 32), &used);
            at += used + 1;
        }
        colours.push_back(c);
    }
    const auto drawn = [&](const CurveColour& c) {
        return std::count_if(colours.begin(), colours.end(), [&](const std::array<double, 4>& k) {
            return k[0] == c.red / 255.0 && k[1] == c.green / 255.0 && k[2] == c.blue / 255.0 && k[3] == 1;
        });
    };
    // Each curve of M and of V stroked in its colour.
    EXPECT_GE(drawn(largestCurveColour), 2);
    EXPECT_GE(drawn(smallestCurveColour), 2);
    EXPECT_NE(recorded.find("in rosso la curva di M massimo, in blu quella di M minimo"), std::string::npos);
}

TEST(FontMetricsTest, ReadsTheFontsOwnTables) {
    const FontMetrics& sans = *fonts().faces[0];
    const FontMetrics& mono = *fonts().faces[3];
    // Every glyph of a monospaced font has one advance; a proportional
    // font's "i" is narrower than its "W".
    const std::uint16_t cell = mono.glyphAdvance(mono.glyph(U'0'));
    for (const char32_t c : {U'i', U'W', U'\u00b7', U'\u2212'})
        EXPECT_EQ(mono.glyphAdvance(mono.glyph(c)), cell);
    EXPECT_LT(sans.glyphAdvance(sans.glyph(U'i')), sans.glyphAdvance(sans.glyph(U'W')));
    // A text is its glyphs' advances scaled from the em, summed.
    const double em = sans.unitsPerEm();
    EXPECT_EQ(sans.advance("iW", 10),
              (sans.glyphAdvance(sans.glyph(U'i')) + sans.glyphAdvance(sans.glyph(U'W'))) * 10 / em);
    // A character the font lacks is its missing glyph.
    EXPECT_EQ(sans.glyph(U'\u6f22'), 0);
    EXPECT_EQ(sans.advance("\u6f22", 10), sans.glyphAdvance(0) * 10 / em);
    EXPECT_NE(sans.glyph(U'\u2014'), 0);
}

TEST(FontMetricsTest, RefusesWhatIsNoFont) {
    const std::string file =
        readFile(std::string(REPORT_FONT_FILES).substr(0, std::string(REPORT_FONT_FILES).find('|')));
    EXPECT_THROW(FontMetrics("not a font"), Error);
    EXPECT_THROW(FontMetrics(std::string_view(file).substr(0, 400)), Error);
    EXPECT_THROW(FontMetrics(std::string(64, '\0')), Error);
}

}  // namespace
}  // namespace menutrave::report
