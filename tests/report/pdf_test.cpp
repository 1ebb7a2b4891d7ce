// The report's PDF read back with poppler's tools: its text, its fonts, its
// pages, and the command it closes with, run.
#include "report/pdf.h"
#include "report/pdf_loaded.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "calc/error.h"
#include "command/envelope.h"
#include "command/saved_inputs.h"
#include "default_request.h"
#include "support/default_inputs.h"
#include "support/files.h"
#include "support/run.h"
#include "support/scratch.h"
#include "support/temp_folder.h"

namespace menutrave::report {
namespace {

using testing::commandOutput;

std::string shellWord(const std::string& path) { return shellQuoted(path); }

class PdfTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir.empty()); }

    // The text as pdftotext reads it, in reading order without layout.
    std::string saveAndRead(const Report& report, const std::string& name = "r.pdf") {
        const std::string path = dir + "/" + name;
        savePdf(report, path);
        return commandOutput(std::string(PDFTOTEXT) + " -enc UTF-8 " + shellWord(path) + " -");
    }

    testing::TempFolder folder_{"menutrave-pdf"};
    const std::string dir = folder_.path();
};

TEST_F(PdfTest, TextReadsBackWithInputsResultsChecksAndCommand) {
    const Report report = buildReport(defaultRequest());
    const std::string text = saveAndRead(report);
    for (const std::string& expected : {std::string("Relazione di calcolo"),
                                        std::string("Dati di ingresso"),
                                        std::string("191,59"),
                                        std::string("196,26"),
                                        std::string("129,19"),
                                        std::string("80,6404"),
                                        std::string("459"),
                                        std::string("Momento in campata"),
                                        std::string("primo nullo"),
                                        std::string("\u2212191,571"),
                                        std::string("\u2212196,26"),
                                        std::string("kN\u00b7m"),
                                        std::string("x [m]"),
                                        std::string("V [kN]"),
                                        std::string("entro la tolleranza"),
                                        std::string("16/12/2026"),
                                        report.version,
                                        report.commit,
                                        std::string("M(x) = Ts\u00b7x \u2212 Ms \u2212 Q\u00b7x\u00b2/2"),
                                        report.command}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
}

// Runs of blanks and line breaks as one space: where a line breaks is the
// layout's business, not the text's.
std::string words(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r';
        if (!blank) out += c;
        else if (!out.empty() && out.back() != ' ') out += ' ';
    }
    return out;
}

TEST_F(PdfTest, EnvelopeChapterPrintsTheBatchCommandsTexts) {
    ReportRequest request = threeSpanRequest();
    request.combinations.widthLeft = "0,3";
    request.combinations.distanceD = "0,25";
    request.combinations.EI = "50000";
    const std::string text = words(saveAndRead(buildReport(request)));
    // The texts from the envelope computed here, apart from the report.
    const Envelope envelope = computeEnvelope("5", request.combinations, ',');
    ASSERT_TRUE(envelope.deflection);
    std::vector<std::string> expected{std::string("11. Inviluppo delle combinazioni"),
                                      envelopeHeading(envelope, ','),
                                      envelopeTexts::linearity,
                                      envelopeVerdict(envelope),
                                      std::string("12. Giudizio motivato"),
                                      std::string("Mmax = 40,625 kN\u00b7m a x = 2,5 m (q sulla campata)")};
    for (const CombinationRow& row : request.combinations.rows) expected.push_back(row.name);
    const std::vector<EnvelopeItem> items = envelopeSummary(envelope, ',', Minus::sign);
    for (const EnvelopeItem& item : items) {
        expected.emplace_back(item.group);
        expected.push_back(itemText(item));
    }
    // The faces and the deflection, labelled as the core labels it.
    const auto grouped = [&items](const char* group) {
        return std::count_if(items.begin(), items.end(), [group](const EnvelopeItem& item) {
            return std::string_view(item.group) == group;
        });
    };
    EXPECT_EQ(grouped(envelopeGroups[1]), 16);  // M and V, largest and smallest, at 2 faces and 2 at d
    EXPECT_GE(grouped(envelopeGroups[2]), 1);
    expected.push_back(envelopeTexts::deflectionLabel);
    for (const std::string& line : expected) EXPECT_NE(text.find(words(line)), std::string::npos) << line;

    ReportRequest without = request;
    without.combinations = {};
    const std::string plain = words(saveAndRead(buildReport(without), "plain.pdf"));
    EXPECT_EQ(plain.find(envelopeTexts::title), std::string::npos);
    EXPECT_NE(plain.find("11. Giudizio motivato"), std::string::npos);
}

// The shear envelope under the moment's, with its caption and every mark the
// model gives, read back from the file.
TEST_F(PdfTest, EnvelopeChapterDrawsTheShearEnvelope) {
    const Report report = buildReport(threeSpanWithFacesRequest());
    ASSERT_EQ(report.envelope.shear.marks.size(), 6u);
    const std::string text = words(saveAndRead(report));
    const std::size_t moment = text.find("Inviluppo del momento:"),
                      shear = text.find("Inviluppo del taglio:");
    ASSERT_NE(moment, std::string::npos);
    ASSERT_NE(shear, std::string::npos);
    EXPECT_LT(moment, shear);
    EXPECT_LT(shear, text.find("12. Giudizio motivato"));
    for (const Mark& m : report.envelope.shear.marks)
        EXPECT_NE(text.find(words(m.caption)), std::string::npos) << m.caption;
    // The axis name of the single span's shear diagram and of the envelope's.
    std::size_t axes = 0;
    for (std::size_t at = 0; (at = text.find("V [kN]", at)) != std::string::npos; ++at) ++axes;
    EXPECT_EQ(axes, 2u);

    ReportRequest without = threeSpanWithFacesRequest();
    without.combinations = {};
    const std::string plain = words(saveAndRead(buildReport(without), "plain.pdf"));
    EXPECT_EQ(plain.find("Inviluppo del taglio"), std::string::npos);
}

TEST_F(PdfTest, A4WithEveryFontEmbedded) {
    const std::string path = dir + "/r.pdf";
    savePdf(buildReport(defaultRequest()), path);
    const std::string info = commandOutput(std::string(PDFINFO) + " " + shellWord(path));
    EXPECT_NE(info.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info;
    const std::string fonts = commandOutput(std::string(PDFFONTS) + " " + shellWord(path));
    // Two heading lines, then one line per font with "emb" as the fourth
    // field from the right: "yes yes yes <object> <generation>".
    std::size_t lines = 0, embedded = 0;
    std::size_t start = 0;
    while (start < fonts.size()) {
        std::size_t end = fonts.find('\n', start);
        if (end == std::string::npos) end = fonts.size();
        const std::string line = fonts.substr(start, end - start);
        if (++lines > 2 && !line.empty()) {
            EXPECT_NE(line.find("DejaVu"), std::string::npos) << line;
            EXPECT_NE(line.find(" yes yes yes "), std::string::npos) << line;
            ++embedded;
        }
        start = end + 1;
    }
    EXPECT_GE(embedded, 2u) << fonts;
}

// A typed text may hold anything; the PDF still reads back, and the command
// line gives the text to the shell unchanged.
TEST_F(PdfTest, HostileTextsStayText) {
    ReportRequest r = defaultRequest();
    r.texts.Md = std::string("it's $(id)\x01\xFF");
    r.texts.Td = std::string(3000, '9');
    const Report report = buildReport(r);
    const std::string text = saveAndRead(report);
    EXPECT_NE(text.find("it's $(id)"), std::string::npos);
    EXPECT_NE(text.find("80,6404"), std::string::npos);
    EXPECT_NE(report.command.find("--md 'it'\\''s $(id)\x01\xFF'"), std::string::npos) << report.command;
}

// Noncharacters are valid UTF-8 that the PDF library will not draw: typed
// in the project data they are shown as U+FFFD, as the page shows them.
TEST_F(PdfTest, NoncharactersInTheProjectDataAreDrawn) {
    for (const char* odd : {"\xEF\xBF\xBF", "\xEF\xB7\x90", "\xF4\x8F\xBF\xBF", "\xEF\xBF\xBE"}) {
        ReportRequest r = defaultRequest();
        r.project.opera = std::string("Scuola") + odd + "media";
        r.project.progettista = odd;
        const std::string text = saveAndRead(buildReport(r));
        EXPECT_NE(text.find("Scuola\uFFFDmedia"), std::string::npos) << text;
        EXPECT_NE(text.find("80,6404"), std::string::npos);
    }
}

// A pasted megabyte is cut in the tables and the command left out, rather
// than laid out over hundreds of pages.
TEST_F(PdfTest, HugeTypedTextIsShortened) {
    ReportRequest r = defaultRequest();
    r.texts.Md = std::string(1 << 20, 'x');
    const std::string text = saveAndRead(buildReport(r));
    // Each of the two cells that show it (the input and the check's note)
    // holds 300 characters and an ellipsis; the judgement quotes the note's
    // first 200.
    EXPECT_NE(text.find("x\u2026"), std::string::npos);
    EXPECT_GE(std::count(text.begin(), text.end(), 'x'), 800);
    EXPECT_LT(std::count(text.begin(), text.end(), 'x'), 900);
    std::string words = text;
    std::replace(words.begin(), words.end(), '\n', ' ');
    EXPECT_NE(words.find("non \u00e8 riportato"), std::string::npos);
    EXPECT_NE(text.find("80,6404"), std::string::npos);
}

// Spans where the diagrams shrink to a point or a line still make a report.
TEST_F(PdfTest, DegenerateSpans) {
    struct Case {
        const char *L, *Q, *Ms, *Ts;
    };
    const Case cases[] = {{"0", "70,75", "37,31", "129,19"},
                          {"-0,01", "70,75", "37,31", "129,19"},
                          {"4,6", "0", "0", "0"},
                          {"1", "0", "-5", "10"},
                          {"0,01", "1000000", "0", "0"}};
    for (const Case& c : cases) {
        ReportRequest r = defaultRequest();
        r.texts.L = c.L;
        r.texts.Q = c.Q;
        r.texts.Ms = c.Ms;
        r.texts.Ts = c.Ts;
        const Report report = buildReport(r);
        const std::string text = saveAndRead(report);
        EXPECT_NE(text.find("Momento in campata"), std::string::npos) << c.L;
        EXPECT_NE(text.find(report.results[3].text), std::string::npos) << c.L;
        EXPECT_NE(text.find(report.command), std::string::npos) << c.L;
    }
}

TEST_F(PdfTest, RefusingSinkEndsTheFileAndSavingSaysSo) {
    const Report report = buildReport(defaultRequest());
    std::size_t taken = 0;
    const ByteSink refusing = [&taken](const char*, std::size_t size) {
        if (taken > 1000) return false;
        taken += size;
        return true;
    };
    EXPECT_FALSE(pdfContent(report)(refusing));

    try {
        savePdf(report, dir + "/missing/r.pdf");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Impossibile creare il file \"" + dir +
                                   "/missing/r.pdf\": la cartella o il file non esiste");
    }
}

// One lost piece is a failed file wherever it falls, also among the last
// ones, written while cairo finishes the file and could report success.
TEST_F(PdfTest, ASinkRefusingAnyOnePieceFailsTheContent) {
    const Report report = buildReport(defaultRequest());
    std::size_t pieces = 0;
    ASSERT_TRUE(pdfContent(report)([&pieces](const char*, std::size_t) {
        ++pieces;
        return true;
    }));
    ASSERT_GT(pieces, 3u);
    for (const std::size_t refused : {std::size_t{1}, pieces / 2, pieces - 2, pieces - 1, pieces}) {
        std::size_t call = 0;
        const bool made = pdfContent(report)([&](const char*, std::size_t) { return ++call != refused; });
        EXPECT_FALSE(made) << "piece " << refused << " of " << pieces << " refused";
    }
}

// A disk that fills up while the report is written: the batch command
// fails and the earlier report stays as it was.
TEST_F(PdfTest, AReportThatDoesNotFitFailsAndKeepsTheEarlierOne) {
    if (!testing::whyNoTmpfs().empty()) GTEST_SKIP() << testing::whyNoTmpfs();
    const testing::Scratch disk(32768, 100);
    ASSERT_TRUE(disk.mounted());
    const std::string earlier = testing::documentBytes('o', 2000);
    testing::writeFile(disk / "r.pdf", earlier);
    const testing::Outcome o = testing::runCalc(
        {"--sep", ",", "--relazione", disk / "r.pdf", "4,6", "70,75", "37,31", "129,19"}, dir);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err,
              "Impossibile scrivere il file \"" + (disk / "r.pdf") + "\": spazio esaurito sul disco.\n");
    EXPECT_EQ(o.out, "");
    EXPECT_TRUE(testing::readFile(disk / "r.pdf") == earlier) << "the earlier report changed";
    EXPECT_EQ(testing::namesIn(disk.path()), std::set<std::string>{"r.pdf"});
}

std::string pdfText(const std::string& path, const std::string& pages = "") {
    return commandOutput(std::string(PDFTOTEXT) + pages + " -enc UTF-8 " + shellQuoted(path) + " -");
}

int pageCount(const std::string& path) {
    const std::string info = commandOutput(std::string(PDFINFO) + " " + shellQuoted(path));
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

// What a checking engineer looks for: who and what, the verdict on the
// first page, every page numbered out of the whole, the validation annex with
// its verdicts, the judgement, and engineering units only.
TEST_F(PdfTest, ReportForTheCodeOfPractice) {
    struct Case {
        const char* name;
        std::optional<std::string> Md, Td;
        const char* firstPageVerdict;
    };
    const Case cases[] = {
        {"balanced", "191,59", "196,26", "SUPERATI"},
        {"unbalanced", "100", "0", "NON SUPERATI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportRequest r = defaultRequest();
        r.texts.Md = c.Md;
        r.texts.Td = c.Td;
        r.project = {"Scuola media di via Roma",
                     "Trave T12 campata 2",
                     "SLU fondamentale",
                     "Ing. Anna Bianchi",
                     "Trave continua su quattro appoggi, analisi elastica lineare",
                     "Progettista delle strutture",
                     "Roma"};
        const Report report = buildReport(r);
        const std::string path = dir + "/" + c.name + ".pdf";
        savePdf(report, path);
        const int pages = pageCount(path);
        ASSERT_GE(pages, 3);
        const std::string first = pdfText(path, " -f 1 -l 1");
        for (const std::string& expected :
             {std::string("Pagina 1 di ") + std::to_string(pages), std::string("Scuola media di via Roma"),
              std::string("Trave T12 campata 2"), std::string("SLU fondamentale"),
              std::string("Ing. Anna Bianchi"), std::string("Esito dei controlli"),
              std::string("Origine delle"), std::string("Trave continua su quattro"),
              std::string(c.firstPageVerdict)})
            EXPECT_NE(first.find(expected), std::string::npos) << expected << "\n" << first;
        const std::string text = pdfText(path);
        for (int p = 1; p <= pages; ++p) {
            const std::string numbered = "Pagina " + std::to_string(p) + " di " + std::to_string(pages);
            EXPECT_NE(text.find(numbered), std::string::npos) << numbered;
        }
        for (const char* expected : {"NTC 2018 \u00a710.2",
                                     "Circolare 2019 \u00a7C10.2",
                                     "Roma, 16/12/2026",
                                     "Il progettista",
                                     "Progettista delle strutture",
                                     "Firma",
                                     "Casi di validazione",
                                     "Q\u00b7L\u00b2/8",
                                     "Q\u00b7L\u00b2/24",
                                     "Q\u00b7L\u00b2/12",
                                     "9\u00b7Q\u00b7L\u00b2/128",
                                     "3\u00b7L/8",
                                     "conforme",
                                     "Giudizio motivato di accettabilit\u00e0",
                                     "Tipo di analisi e ipotesi",
                                     "Licenza",
                                     "MIT",
                                     "Risultato esatto",
                                     "Valori mostrati dalla finestra",
                                     "\u2212191,571"})
            EXPECT_NE(text.find(expected), std::string::npos) << expected;
        EXPECT_EQ(text.find("NON conforme"), std::string::npos);
        EXPECT_EQ(text.find("KN"), std::string::npos);
        EXPECT_EQ(text.find("metri"), std::string::npos);
    }
}

// One minus sign in the report: U+2212 for every negative number, typed,
// computed or shown by the window, and in every formula; the hyphen only in
// the closing command, which is typed into a shell.
TEST_F(PdfTest, EveryMinusIsTheMinusSign) {
    ReportRequest uplift = defaultRequest();
    uplift.texts = TypedTexts{"5", "-10", "0", "-5", "-25", "25"};
    ReportRequest unbalanced = defaultRequest();
    unbalanced.texts = TypedTexts{"6", "25", "60", "100", "70", "80"};
    int k = 0;
    for (const ReportRequest& r : {defaultRequest(), uplift, unbalanced, threeSpanWithFacesRequest()}) {
        SCOPED_TRACE(*r.texts.L + " " + *r.texts.Q);
        std::string text = saveAndRead(buildReport(r), "minus" + std::to_string(k++) + ".pdf");
        const std::size_t command = text.find("menutrave-calc --sep");
        ASSERT_NE(command, std::string::npos);
        const std::size_t after = text.find("Il codice \u00e8 identificato", command);
        ASSERT_NE(after, std::string::npos);
        text.erase(command, after - command);
        EXPECT_NE(text.find("\u2212"), std::string::npos);
        for (std::size_t at = text.find('-'); at != std::string::npos; at = text.find('-', at + 1)) {
            const char before = at == 0 ? ' ' : text[at - 1];
            const char next = at + 1 < text.size() ? text[at + 1] : ' ';
            const bool sign = before == ' ' || before == '\n' || before == '=' || before == '(' ||
                              (next >= '0' && next <= '9');
            EXPECT_FALSE(sign) << "a hyphen for a minus: \"" << text.substr(at < 30 ? 0 : at - 30, 60)
                               << "\"";
        }
    }
}

// Spans whose captions crowd each other: the cases, degenerate ones
// and a long span.
const std::vector<TypedTexts> crowdedSpans = {
    form::initialTexts(),
    testing::spanTexts("5", "-10", "0", "-25"),  // uplift
    testing::spanTexts("5", "0", "10", "-4"),    // end moments only
    testing::spanTexts("4", "5", "40", "10"),    // hogging everywhere
    testing::spanTexts("6", "20", "30", "60"),
    testing::spanTexts("3,2", "0", "0", "3,125"),
    testing::spanTexts("5,17", "20,3", "0", "52,48"),  // simply supported
    testing::spanTexts("6", "20", "90", "75"),         // fixed-pinned
    testing::spanTexts("6", "10", "30", "30"),         // fixed-fixed
    testing::spanTexts("0,05", "1", "0", "0,025"),     // very short
    testing::spanTexts("1000", "1", "0", "500"),       // thinned curve
    testing::spanTexts("4", "10", "0,001", "20"),      // a zero a hair from the left end
};

// No two captions of one page meet, and each stays on the page.
void expectNoCaptionMeetsAnother(const PdfLayout& layout) {
    for (std::size_t a = 0; a < layout.captions.size(); ++a) {
        const DrawnCaption& one = layout.captions[a];
        EXPECT_LT(one.left, one.right);
        EXPECT_GE(one.left, 0);
        EXPECT_LE(one.right, 595.3);
        for (std::size_t b = a + 1; b < layout.captions.size(); ++b) {
            const DrawnCaption& other = layout.captions[b];
            if (one.page != other.page) continue;
            const bool overlap = one.left < other.right && other.left < one.right && one.top < other.bottom &&
                                 other.top < one.bottom;
            EXPECT_FALSE(overlap) << "\"" << one.text << "\" over \"" << other.text << "\"";
        }
    }
}

// Whether the segment from a to b passes through the caption's box, tested
// on fine steps along it (a test apart from the layout's own clipping).
bool segmentThroughBox(const DrawnCaption& c, std::pair<double, double> a, std::pair<double, double> b) {
    const int steps = 200;
    for (int k = 0; k <= steps; ++k) {
        const double t = static_cast<double>(k) / steps;
        const double x = a.first + (b.first - a.first) * t, y = a.second + (b.second - a.second) * t;
        if (x > c.left && x < c.right && y > c.top && y < c.bottom) return true;
    }
    return false;
}

// No caption's box hides a curve of its page, and no mark's leader crosses
// another caption.
void expectNoCaptionCoversACurve(const PdfLayout& layout) {
    ASSERT_FALSE(layout.curves.empty());
    for (const DrawnCaption& c : layout.captions) {
        for (const DrawnLine& curve : layout.curves) {
            if (curve.page != c.page) continue;
            for (std::size_t k = 0; k + 1 < curve.points.size(); ++k)
                if (segmentThroughBox(c, curve.points[k], curve.points[k + 1])) {
                    ADD_FAILURE() << "\"" << c.text << "\" covers the curve at x = " << curve.points[k].first;
                    break;
                }
        }
        for (const DrawnLine& leader : layout.leaders) {
            if (leader.page != c.page || leader.points.size() != 2) continue;
            // A caption's own leader ends on its edge.
            const auto end = leader.points[1];
            if (end.first >= c.left && end.first <= c.right && end.second >= c.top && end.second <= c.bottom)
                continue;
            EXPECT_FALSE(segmentThroughBox(c, leader.points[0], end))
                << "a leader crosses \"" << c.text << "\"";
        }
    }
}

TEST(PdfLayoutTest, CaptionsNeverCoverACurve) {
    std::vector<ReportRequest> requests = {threeSpanRequest(), threeSpanWithFacesRequest()};
    for (const TypedTexts& texts : crowdedSpans) {
        ReportRequest r = defaultRequest();
        r.texts.L = texts.L;
        r.texts.Q = texts.Q;
        r.texts.Ms = texts.Ms;
        r.texts.Ts = texts.Ts;
        requests.push_back(r);
    }
    for (const ReportRequest& r : requests) {
        SCOPED_TRACE(*r.texts.L + " " + *r.texts.Q + " " + *r.texts.Ms + " " + *r.texts.Ts + " " +
                     std::to_string(r.combinations.rows.size()) + " rows");
        expectNoCaptionCoversACurve(pdfLayout(buildReport(r)));
    }
}

TEST(PdfLayoutTest, CaptionsNeverOverlap) {
    for (const TypedTexts& texts : crowdedSpans) {
        ReportRequest r = defaultRequest();
        r.texts.L = texts.L;
        r.texts.Q = texts.Q;
        r.texts.Ms = texts.Ms;
        r.texts.Ts = texts.Ts;
        SCOPED_TRACE(*texts.L + " " + *texts.Q + " " + *texts.Ms + " " + *texts.Ts);
        const PdfLayout layout = pdfLayout(buildReport(r));
        ASSERT_GE(layout.captions.size(), 4u);  // the moment's ends, the shear's ends
        expectNoCaptionMeetsAnother(layout);
    }
}

// The envelope's two diagrams crowd their ends: the extremes, the faces and
// d lie within a few tenths of a metre. Every mark is drawn, beside its
// point or in the legend under the diagram.
TEST(PdfLayoutTest, EnvelopeCaptionsNeverOverlap) {
    ReportRequest narrow = threeSpanWithFacesRequest();
    narrow.combinations.widthLeft = "0,1";
    narrow.combinations.widthRight = "0,1";
    narrow.combinations.distanceD = "0,05";
    for (const ReportRequest& request : {threeSpanRequest(), threeSpanWithFacesRequest(), narrow}) {
        SCOPED_TRACE(request.combinations.widthLeft + " " + request.combinations.distanceD);
        const Report report = buildReport(request);
        const PdfLayout layout = pdfLayout(report);
        expectNoCaptionMeetsAnother(layout);
        for (const Diagram* d : {&report.envelope.moment, &report.envelope.shear}) {
            for (const Mark& m : d->marks) {
                const bool drawn =
                    std::any_of(layout.captions.begin(), layout.captions.end(), [&m](const DrawnCaption& c) {
                        const std::size_t at = c.text.find(m.caption);
                        return at != std::string::npos && at + m.caption.size() == c.text.size();
                    });
                EXPECT_TRUE(drawn) << m.caption;
            }
        }
    }
}

TEST(PdfLayoutTest, NoTableLeavesFewerThanThreeRowsOnAPage) {
    const Report base = buildReport(defaultRequest());
    std::vector<std::size_t> sizes;
    for (std::size_t rows = 1; rows <= 12; ++rows) sizes.push_back(rows);
    for (std::size_t rows = 24; rows <= 70; ++rows)
        sizes.push_back(rows);  // the first break's every remainder
    sizes.push_back(130);
    for (const std::size_t rows : sizes) {
        Report report = base;
        report.table.clear();
        for (std::size_t k = 0; k < rows; ++k) report.table.push_back({std::to_string(k), "-1,5", "22,25"});
        const PdfLayout layout = pdfLayout(report);
        bool valueTableSeen = false;
        for (const DrawnTable& table : layout.tables) {
            std::size_t total = 0;
            for (std::size_t n : table.rowsOnPage) total += n;
            for (std::size_t n : table.rowsOnPage)
                EXPECT_GE(n, std::min<std::size_t>(3, total)) << rows << " rows, table " << table.head;
            if (table.head == "Sezione") {
                valueTableSeen = true;
                EXPECT_EQ(total, rows);
                if (rows >= 60) {
                    EXPECT_GE(table.rowsOnPage.size(), 2u) << rows;  // it did break
                }
            }
        }
        EXPECT_TRUE(valueTableSeen);
    }
}

// The project data of a saved file, each option given over the file's.
TEST_F(PdfTest, BatchCommandTakesTheProjectDataFromTheFileAndTheOptions) {
    TypedTexts texts = form::initialTexts();
    const ProjectData saved{"Ponte sul Rio",
                            "Trave di bordo",
                            "SLE rara",
                            "Ing. Carlo Neri",
                            "Trave continua a tre campate",
                            "Direttore dei lavori",
                            "Torino"};
    std::ofstream(dir + "/p.trave", std::ios::binary) << savedInputsText(texts, saved);
    testing::RunSettings inFolder;
    inFolder.cwd = dir;
    const testing::Outcome o =
        testing::runCalc({"--sep", ",", "--dati", "p.trave", "--progettista", "Ing. Anna Bianchi",
                          "--combinazione", "SLU \u00b7 1", "--origine", "Telaio piano, analisi lineare",
                          "--ruolo", "Progettista delle strutture", "--relazione", "r.pdf"},
                         dir, inFolder);
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const std::string text = pdfText(dir + "/r.pdf", " -f 1 -l 1");
    for (const char* expected : {"Ponte sul Rio", "Trave di bordo", "SLU \u00b7 1", "Ing. Anna Bianchi",
                                 "Telaio piano, analisi lineare"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    for (const char* overridden : {"SLE rara", "Carlo Neri", "tre campate"})
        EXPECT_EQ(text.find(overridden), std::string::npos);
    // The signature block: the file's place, the option's role.
    const std::string whole = pdfText(dir + "/r.pdf");
    for (const char* expected : {"Torino, ", "Progettista delle strutture"})
        EXPECT_NE(whole.find(expected), std::string::npos) << expected;
    EXPECT_EQ(whole.find("Direttore dei lavori"), std::string::npos);

    const testing::Outcome operands =
        testing::runCalc({"--sep", ",", "--opera", "Capannone", "--elemento", "Arcareccio", "--relazione",
                          "q.pdf", "--", "4,6", "70,75", "37,31", "129,19"},
                         dir, inFolder);
    ASSERT_EQ(operands.exitCode, 0) << operands.err;
    const std::string second = pdfText(dir + "/q.pdf", " -f 1 -l 1");
    EXPECT_NE(second.find("Capannone"), std::string::npos);
    EXPECT_NE(second.find("Arcareccio"), std::string::npos);
}

// The closing command, run, prints the results the report shows.
TEST_F(PdfTest, ClosingCommandReproducesTheResults) {
    ReportRequest r = defaultRequest();
    r.texts.Ms = "-0,5";  // a negative operand after "--"
    const Report report = buildReport(r);
    const std::string prefix = "menutrave-calc ";
    ASSERT_EQ(report.command.rfind(prefix, 0), 0u);
    const std::string printed = commandOutput(shellWord(MENUTRAVE_CALC_BINARY) + " " +
                                              report.command.substr(prefix.size()) + " 2>&1");
    for (const ResultRow& row : report.results) {
        EXPECT_NE(printed.find(row.caption + ": " + row.text + "\n"), std::string::npos)
            << row.caption << "\n"
            << printed;
    }
}

// The batch command writes the report beside its other files, or none of
// them when one cannot be made.
TEST_F(PdfTest, BatchCommandWritesTheReportWithTheOtherFiles) {
    const std::string program = shellWord(MENUTRAVE_CALC_BINARY);
    const std::string files = " --relazione " + shellWord(dir + "/r.pdf") + " --dxf-quotato " +
                              shellWord(dir + "/q.dxf") + " --tabella " + shellWord(dir + "/t.csv");
    const std::string printed = commandOutput("cd " + shellWord(dir) + " && " + program +
                                              " --sep , --md 191,59 --td 196,26 --controlli" + files +
                                              " 4,6 70,75 37,31 129,19 2>&1; echo \"exit $?\"");
    EXPECT_NE(printed.find("Momento in campata: 80,6404\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("entro la tolleranza"), std::string::npos) << printed;
    EXPECT_NE(printed.find("exit 0"), std::string::npos) << printed;
    const std::string text =
        commandOutput(std::string(PDFTOTEXT) + " -enc UTF-8 " + shellWord(dir + "/r.pdf") + " -");
    EXPECT_NE(text.find("--md 191,59 --td 196,26 --controlli -- 4,6 70,75 37,31 129,19"), std::string::npos);
    EXPECT_EQ(::access((dir + "/q.dxf").c_str(), F_OK), 0);
    EXPECT_EQ(::access((dir + "/t.csv").c_str(), F_OK), 0);

    ASSERT_EQ(std::system(("rm -f " + shellWord(dir) + "/*").c_str()), 0);
    const std::string failed = commandOutput(program + " --sep , --passo 0" + files +
                                             " 4,6 70,75 37,31 129,19 2>&1; echo \"exit $?\"");
    EXPECT_NE(failed.find("exit 1"), std::string::npos) << failed;
    EXPECT_NE(::access((dir + "/r.pdf").c_str(), F_OK), 0);
}

// The moment the file was made, which cairo writes, set aside.
std::string withoutCreationDate(std::string pdf) {
    const std::string key = "/CreationDate (D:";
    const std::size_t at = pdf.find(key);
    if (at == std::string::npos) return pdf;
    const std::size_t end = pdf.find(')', at);
    return pdf.replace(at + key.size(), end - at - key.size(), "");
}

std::string utcToday() {
    const std::time_t now = std::time(nullptr);
    std::tm day{};
    if (gmtime_r(&now, &day) == nullptr) return "";
    char text[16];
    return std::string(text, std::strftime(text, sizeof text, "%d/%m/%Y", &day));
}

// Runs the batch command in `dir` under UTC and gives the day its report
// is dated; a run across midnight is run again. Empty when it failed.
std::string reportDay(const std::vector<std::string>& args, const std::string& dir) {
    testing::RunSettings settings;
    settings.environment = {"LC_ALL=C", "TZ=UTC"};
    settings.cwd = dir;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string before = utcToday();
        const testing::Outcome o = testing::runCalc(args, dir, settings);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        if (o.exitCode != 0) return "";
        if (utcToday() == before) return before;
    }
    return "";
}

std::string windowsReport(const ReportRequest& request) {
    std::string window;
    EXPECT_TRUE(loadedPdfContent(request)([&window](const char* data, std::size_t size) {
        window.append(data, size);
        return true;
    }));
    return window;
}

// The batch command draws the report of its own pass; the window hands the
// module the report built from the request. Both give the same file.
TEST_F(PdfTest, BatchCommandReportIsTheWindowsReport) {
    struct Case {
        std::vector<std::string> options;  // before the operands
        std::string L, Q, Ms, Ts;
        char separator;
    };
    const Case cases[] = {
        {{"--sep", ",", "--md", "191,59", "--td", "196,26"}, "4,6", "70,75", "37,31", "129,19", ','},
        {{"--sep", ",", "--md", "100", "--td", "0"}, "4,6", "70,75", "37,31", "129,19", ','},
        {{"--sep", "."}, "1000", "1", "0", "500", '.'},
        {{"--sep", ",", "--md",
          "\xE2\x88\x9A"
          "2 \xC3\xA8",
          "--td", "it's $(id)"},
         "4,6",
         "70,75",
         "-0,5",
         "129,19",
         ','},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.L + " " + c.options.back());
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--relazione", "r.pdf", "--", c.L, c.Q, c.Ms, c.Ts});
        const std::string date = reportDay(args, dir);
        ASSERT_FALSE(date.empty());

        ReportRequest request;
        request.texts = testing::spanTexts(c.L, c.Q, c.Ms, c.Ts);
        for (std::size_t k = 0; k + 1 < c.options.size(); k += 2) {
            if (c.options[k] == "--md") request.texts.Md = c.options[k + 1];
            if (c.options[k] == "--td") request.texts.Td = c.options[k + 1];
        }
        request.separator = c.separator;
        request.date = date;
        const std::string window = windowsReport(request);
        const std::string batch = testing::readFile(dir + "/r.pdf");
        ASSERT_NE(batch.find("/CreationDate (D:"), std::string::npos);
        EXPECT_TRUE(withoutCreationDate(batch) == withoutCreationDate(window))
            << batch.size() << " bytes from the batch command, " << window.size() << " from the window's way";
    }
}

// With a table of combinations in the saved file, both draw the envelope's
// chapter with its two diagrams from the same rows, faces and d.
TEST_F(PdfTest, BatchCommandEnvelopeReportIsTheWindowsReport) {
    const ReportRequest saved = threeSpanWithFacesRequest();
    std::ofstream(dir + "/t.trave", std::ios::binary)
        << savedInputsText(saved.texts, saved.project, saved.combinations);
    const std::string date = reportDay({"--sep", ",", "--dati", "t.trave", "--relazione", "r.pdf"}, dir);
    ASSERT_FALSE(date.empty());
    ReportRequest request = saved;
    request.date = date;
    ASSERT_FALSE(buildReport(request).envelope.shear.marks.empty());
    const std::string window = windowsReport(request);
    const std::string batch = testing::readFile(dir + "/r.pdf");
    ASSERT_NE(batch.find("/CreationDate (D:"), std::string::npos);
    EXPECT_TRUE(withoutCreationDate(batch) == withoutCreationDate(window))
        << batch.size() << " bytes from the batch command, " << window.size() << " from the window's way";
}

}  // namespace
}  // namespace menutrave::report
