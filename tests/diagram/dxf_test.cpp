#include "diagram/dxf.h"

#include <fcntl.h>
#include <grp.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "calc/currency.h"
#include "calc/error.h"
#include "calc/moment.h"
#include "support/default_inputs.h"
#include "support/error_message.h"

namespace menutrave {
namespace {

namespace fs = std::filesystem;
using testing::failureOf;

constexpr const char* invalidOperation = "Invalid floating point operation";

// ---- building documents the way the calculate command does ----

const TypedTexts defaults = testing::defaultInputs;

BeamInputs inputsOf(const TypedTexts& t, char separator) { return readForm(t, separator).beamInputs(); }

enum class Build { runs, literal };

// Header, one record per sample, closing and axis records, footer; only the
// header when n + 1 is negative (the progress bar stops the command there).
void buildDiagram(DxfDocument& doc, const BeamInputs& in, Build build) {
    doc.clear();
    doc.beginEntities();
    const std::int32_t n = intervalCount(in.L);
    if (std::int64_t{n} + 1 < 0) return;
    DiagramPoint previous{0, 0};
    for (std::int32_t i = 0; i <= n + 1; ++i) {
        const DiagramPoint current = diagramPoint(sampleAt(in, i));
        if (build == Build::runs) doc.addSampleLine(in, i, previous, current);
        else doc.addLine(Ext(previous.X), Ext(previous.Y), Ext(current.X), Ext(current.Y));
        previous = current;
    }
    doc.addLine(Ext(previous.X), Ext(previous.Y), Ext(previous.X), Ext(0));
    doc.addLine(Ext(0), Ext(0), Ext(in.L) * Ext(100), Ext(0));
    doc.endEntities();
}

// The document the calculate command leaves; failures are reported, not thrown.
DxfDocument diagramOf(const TypedTexts& t, char separator = ',', std::string* error = nullptr,
                      std::int32_t width = 320) {
    testing::MemoryWindow effects;
    effects.width = width;
    try {
        calculate(t, separator, effects);
    } catch (const Error& e) {
        if (error == nullptr) throw;
        *error = e.message();
    }
    return std::move(effects.doc);
}

DxfDocument literalDiagramOf(const TypedTexts& t, char separator = ',') {
    DxfDocument doc;
    buildDiagram(doc, inputsOf(t, separator), Build::literal);
    return doc;
}

struct Record {
    std::string sx, sy, ex, ey;
    friend bool operator==(const Record& a, const Record& b) {
        return a.sx == b.sx && a.sy == b.sy && a.ex == b.ex && a.ey == b.ey;
    }
};
void PrintTo(const Record& r, std::ostream* os) {
    *os << "(" << r.sx << ", " << r.sy << ") -> (" << r.ex << ", " << r.ey << ")";
}

// The LINE records between header and footer, each checked line by line.
std::vector<Record> recordsOf(const std::vector<std::string>& lines) {
    const std::vector<std::string> header{"0", "SECTION", "2", "ENTITIES"};
    const std::vector<std::string> footer{"0", "ENDSEC", "0", "EOF"};
    std::vector<Record> records;
    if (lines.size() < 8 || (lines.size() - 8) % 16 != 0) {
        ADD_FAILURE() << "not header, whole records and footer: " << lines.size() << " lines";
        return records;
    }
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), header);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()), footer);
    for (std::size_t at = 4; at + 4 < lines.size(); at += 16) {
        const auto l = [&](std::size_t k) { return lines[at + k - 1]; };
        const std::vector<std::string> fixed{l(1), l(2),  l(3),  l(4),  l(5),  l(7),
                                             l(9), l(10), l(11), l(13), l(15), l(16)};
        EXPECT_EQ(fixed, (std::vector<std::string>{"0", "LINE", "8", "0", "10", "20", "30", "0.0", "11", "21",
                                                   "31", "0.0"}))
            << "record at line " << at + 1;
        records.push_back(Record{l(6), l(8), l(12), l(14)});
    }
    return records;
}

// ---- the records ----

TEST(DxfDocument, HeaderFooterAndRecordBytes) {
    DxfDocument doc;
    doc.beginEntities();
    EXPECT_EQ(doc.text(), "0\r\nSECTION\r\n2\r\nENTITIES\r\n");
    EXPECT_EQ(doc.text().size(), 25u);
    doc.addLine(Ext(1.5), Ext(-2.0), Ext(100.0), Ext(0.0));
    doc.endEntities();
    EXPECT_EQ(
        doc.text(),
        "0\r\nSECTION\r\n2\r\nENTITIES\r\n"
        "0\r\nLINE\r\n8\r\n0\r\n10\r\n1.5\r\n20\r\n-2\r\n30\r\n0.0\r\n11\r\n100\r\n21\r\n0\r\n31\r\n0.0\r\n"
        "0\r\nENDSEC\r\n0\r\nEOF\r\n");
    EXPECT_EQ(doc.lineCount(), 24);
    EXPECT_EQ(doc.lines().size(), 24u);
    doc.clear();
    EXPECT_TRUE(doc.empty());
    EXPECT_EQ(doc.text(), "");
}

// Numbers are RealText with a full stop, whatever the C library's locale.
TEST(DxfDocument, NumberTextsUseFullStopInAnyLocale) {
    struct Case {
        double v;
        const char* text;
    };
    const Case cases[] = {{0.0, "0"},
                          {-0.0, "0"},
                          {-37.31, "-37.31"},
                          {0.03125, "0.0312"},
                          {0.09375, "0.0938"},
                          {-0.00004, "0"},
                          {-0.00005, "-0.0001"},
                          {1234567.8912, "1234567.8912"},
                          {922337203685477.5, "922337203685477.5"}};
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    const bool italian = std::setlocale(LC_ALL, "it_IT.UTF-8") != nullptr;
    for (const Case& c : cases) {
        DxfDocument doc;
        doc.addLine(Ext(c.v), Ext(1.0), Ext(2.0), Ext(c.v));
        const std::vector<std::string> lines = doc.lines();
        ASSERT_EQ(lines.size(), 16u);
        EXPECT_EQ(lines[5], c.text) << c.v;
        EXPECT_EQ(lines[13], c.text) << c.v;
    }
    std::setlocale(LC_ALL, saved.c_str());
    if (!italian) GTEST_SKIP() << "it_IT.UTF-8 locale not installed: checked in the C locale only";
}

// A record of four numbers at their longest takes all the bytes a part's room
// counts for one record.
TEST(DxfDocument, LongestRecordFillsItsRoom) {
    char buf[32];
    EXPECT_EQ(writeCurrencyText(Currency{std::numeric_limits<std::int64_t>::min()}, '.', buf),
              longestCurrencyText);
    DxfDocument doc;
    const Ext longest(-100000000000000.0625);
    doc.addLine(longest, longest, longest, longest);
    EXPECT_EQ(doc.lines()[5], "-100000000000000.0625");
    EXPECT_EQ(doc.text().size(), LineRecord::longestText);
}

// Every number the document writes is RealText with a full stop: values of
// every magnitude and fraction, halves included.
TEST(DxfDocument, NumbersAreRealTextWithFullStop) {
    std::vector<double> values = {922337203685477.5807,
                                  -922337203685477.5808,
                                  0.00005,
                                  0.00015,
                                  -0.00005,
                                  99.99995,
                                  100.00005,
                                  1e-300,
                                  5e-324,
                                  9.9999,
                                  10,
                                  100,
                                  1000.001};
    std::uint64_t state = 88172645463325252ull;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int k = 0; k < 20000; ++k) {
        // A count of any size, plus a part below a ten-thousandth, halves often.
        const int digits = static_cast<int>(next() % 19);
        std::int64_t bound = 1;
        for (int d = 0; d < digits; ++d) bound *= 10;
        const std::int64_t count = static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(bound));
        const double extra = (next() % 4 == 0) ? 0.5 : static_cast<double>(next() % 1000) / 1000;
        const double v = (static_cast<double>(count) + extra) / 10000;
        values.push_back(next() % 2 ? v : -v);
    }
    DxfDocument doc;
    for (const double v : values) {
        if (std::abs(v) * 10000 >= 9.2233720368547758e18) continue;
        doc.addLine(Ext(v), Ext(0), Ext(0), Ext(0));
    }
    const std::vector<std::string> lines = doc.lines();
    std::size_t at = 5;
    for (const double v : values) {
        if (std::abs(v) * 10000 >= 9.2233720368547758e18) continue;
        ASSERT_EQ(lines[at], RealText(Ext(v), '.')) << v;
        at += 16;
    }
}

// The axis end is 100 * L in extended, not stored first.
TEST(DxfDocument, AxisEndTakesExtendedValue) {
    DxfDocument doc;
    const Ext v = Ext(1.2345) * Ext(100);
    doc.addLine(Ext(0), Ext(0), v, Ext(0));
    EXPECT_EQ(doc.lines()[11], "123.45");
}

// ---- whole documents, values worked out by hand from the exact arithmetic ----

TEST(DxfDiagram, DefaultInputs) {
    const DxfDocument doc = diagramOf(defaults);
    EXPECT_EQ(doc.lineCount(), 7416);
    const std::string text = doc.text();
    EXPECT_EQ(text.size(), 35815u);
    const std::vector<Record> r = recordsOf(doc.lines());
    ASSERT_EQ(r.size(), 463u);
    EXPECT_EQ(r[0], (Record{"0", "0", "0", "37.31"}));
    EXPECT_EQ(r[1], (Record{"0", "37.31", "1", "36.0216"}));
    EXPECT_EQ(r[2], (Record{"1", "36.0216", "2", "34.7403"}));
    EXPECT_EQ(r[460], (Record{"459", "189.6119", "460", "191.571"}));
    EXPECT_EQ(r[461], (Record{"460", "191.571", "460", "0"}));
    EXPECT_EQ(r[462], (Record{"0", "0", "460", "0"}));
    for (std::size_t k = 1; k < 461; ++k) {
        EXPECT_EQ(r[k].sx, r[k - 1].ex) << k;
        EXPECT_EQ(r[k].sy, r[k - 1].ey) << k;
    }
    EXPECT_EQ(text.substr(0, 12), "0\r\nSECTION\r\n");
    EXPECT_EQ(text.substr(text.size() - 5), "EOF\r\n");
}

TEST(DxfDiagram, SameBytesWithFullStopInputs) {
    EXPECT_EQ(diagramOf(testing::spanTexts("4.6", "70.75", "37.31", "129.19"), '.').text(),
              diagramOf(defaults).text());
}

struct SpanCase {
    const char* name;
    TypedTexts typed;
    std::int64_t lines;
    std::size_t bytes;                                    // 0: not checked
    std::vector<std::pair<std::size_t, Record>> records;  // index from the end: see below
};

// Record positions counted from the end: 0 is the axis, 1 the closing
// record, 2 the last sample record; positions from the start are 1000 + k.
TEST(DxfDiagram, EdgeSpans) {
    const std::vector<SpanCase> cases = {
        {"L 0",
         testing::spanTexts("0", "70,75", "37,31", "129,19"),
         72,
         308,
         {{1000, {"0", "0", "0", "37.31"}},
          {1001, {"0", "37.31", "1", "36.0216"}},
          {1, {"1", "36.0216", "1", "0"}},
          {0, {"0", "0", "0", "0"}}}},
        {"L 3",
         testing::spanTexts("3", "70,75", "37,31", "129,19"),
         16 * 299 + 72,
         0,
         {{2, {"299", "", "300", "-31.885"}},
          {1, {"300", "-31.885", "300", "0"}},
          {0, {"0", "0", "300", "0"}}}},
        {"L 3,2",
         testing::spanTexts("3,2", "70,75", "37,31", "129,19"),
         16 * 320 + 72,
         0,
         {{2, {"320", "", "321", "-12.8824"}},
          {1, {"321", "-12.8824", "321", "0"}},
          {0, {"0", "0", "320", "0"}}}},
        {"L 1,2345",
         testing::spanTexts("1,2345", "70,75", "37,31", "129,19"),
         16 * 123 + 72,
         0,
         {{2, {"123", "", "124", ""}}, {0, {"0", "0", "123.45", "0"}}}},
        {"Ms 0",
         testing::spanTexts("4,6", "70,75", "0", "129,19"),
         7416,
         0,
         {{1000, {"0", "0", "0", "0"}}, {1001, {"0", "0", "1", "-1.2884"}}}},
    };
    for (const SpanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DxfDocument doc = diagramOf(c.typed);
        EXPECT_EQ(doc.lineCount(), c.lines);
        if (c.bytes != 0) {
            EXPECT_EQ(doc.text().size(), c.bytes);
        }
        const std::vector<Record> r = recordsOf(doc.lines());
        ASSERT_EQ(static_cast<std::int64_t>(r.size()), (c.lines - 8) / 16);
        for (const auto& [position, want] : c.records) {
            const Record& got = position >= 1000 ? r[position - 1000] : r[r.size() - 1 - position];
            // An empty expected text is not checked.
            const std::pair<const std::string&, const std::string&> texts[] = {
                {got.sx, want.sx}, {got.sy, want.sy}, {got.ex, want.ex}, {got.ey, want.ey}};
            for (const auto& [g, w] : texts) {
                if (!w.empty()) {
                    EXPECT_EQ(g, w) << position;
                }
            }
        }
    }
}

TEST(DxfDiagram, NegativeCountLeavesOnlyTheHeader) {
    std::string error;
    const DxfDocument doc = diagramOf(testing::spanTexts("-1", "70,75", "37,31", "129,19"), ',', &error);
    EXPECT_EQ(error, "TProgressBar property out of range");
    EXPECT_EQ(doc.lineCount(), 4);
    EXPECT_EQ(doc.text(), "0\r\nSECTION\r\n2\r\nENTITIES\r\n");
}

// ---- sample runs against the same lines appended one by one ----

TEST(DxfRuns, SameLinesAsAddLine) {
    for (const char* L : {"0", "-0,01", "0,01", "4,6", "12,34", "250"}) {
        SCOPED_TRACE(L);
        const TypedTexts t = testing::spanTexts(L, "70,75", "37,31", "129,19");
        const DxfDocument runs = diagramOf(t);
        const DxfDocument literal = literalDiagramOf(t);
        EXPECT_EQ(runs.lineCount(), literal.lineCount());
        EXPECT_EQ(runs.text(), literal.text());
    }
}

// A moment beyond the Currency range while its pixel is still in range: the
// calculation fails in the middle of the record, 13 of its lines kept.
TEST(DxfRuns, CalculationFailingInsideARecord) {
    const TypedTexts huge = testing::spanTexts("10000", "900000000000000", "0", "0");
    std::string error;
    const DxfDocument doc = diagramOf(huge, ',', &error, 1);
    EXPECT_EQ(error, invalidOperation);
    EXPECT_EQ(doc.lineCount(), 4 + 16 * 144 + 13);
    DxfDocument literal;
    EXPECT_EQ(failureOf([&] { buildDiagram(literal, inputsOf(huge, ','), Build::literal); }),
              invalidOperation);
    EXPECT_EQ(doc.text(), literal.text());
}

// Calls that do not continue the last run still give the lines of addLine.
TEST(DxfRuns, BrokenSequencesFallBackToTheSameLines) {
    const BeamInputs in = inputsOf(defaults, ',');
    BeamInputs other = in;
    other.Q = 1;
    const auto P = [](const BeamInputs& b, std::int32_t i) { return diagramPoint(sampleAt(b, i)); };
    struct Call {
        const BeamInputs* in;
        std::int32_t i;
        DiagramPoint previous, current;
    };
    const DiagramPoint origin{0, 0};
    const std::vector<std::pair<const char*, std::vector<Call>>> cases = {
        {"index skipped",
         {{&in, 0, origin, P(in, 0)},
          {&in, 1, P(in, 0), P(in, 1)},
          {&in, 3, P(in, 1), P(in, 3)},
          {&in, 4, P(in, 3), P(in, 4)}}},
        {"index repeated",
         {{&in, 0, origin, P(in, 0)}, {&in, 0, P(in, 0), P(in, 0)}, {&in, 1, P(in, 0), P(in, 1)}}},
        {"previous not the run's end",
         {{&in, 0, origin, P(in, 0)}, {&in, 1, {5, 7}, P(in, 1)}, {&in, 2, P(in, 1), P(in, 2)}}},
        {"other inputs",
         {{&in, 0, origin, P(in, 0)},
          {&other, 1, P(in, 0), P(other, 1)},
          {&other, 2, P(other, 1), P(other, 2)}}},
        {"negative zero previous", {{&in, 5, {-0.0, -0.0}, P(in, 5)}, {&in, 6, P(in, 5), P(in, 6)}}},
    };
    for (const auto& [name, calls] : cases) {
        SCOPED_TRACE(name);
        DxfDocument runs, literal;
        for (DxfDocument* d : {&runs, &literal}) d->beginEntities();
        for (const Call& c : calls) {
            runs.addSampleLine(*c.in, c.i, c.previous, c.current);
            literal.addLine(Ext(c.previous.X), Ext(c.previous.Y), Ext(c.current.X), Ext(c.current.Y));
            // Something appended between records ends a run.
            runs.addLine(Ext(1), Ext(2), Ext(3), Ext(4));
            literal.addLine(Ext(1), Ext(2), Ext(3), Ext(4));
        }
        for (DxfDocument* d : {&runs, &literal}) d->endEntities();
        EXPECT_EQ(runs.lineCount(), literal.lineCount());
        EXPECT_EQ(runs.text(), literal.text());
    }
    // And without anything between them.
    DxfDocument runs, literal;
    for (const auto& [name, calls] : cases) {
        for (const Call& c : calls) {
            runs.addSampleLine(*c.in, c.i, c.previous, c.current);
            literal.addLine(Ext(c.previous.X), Ext(c.previous.Y), Ext(c.current.X), Ext(c.current.Y));
        }
    }
    EXPECT_EQ(runs.lineCount(), literal.lineCount());
    EXPECT_EQ(runs.text(), literal.text());
}

// A moment beyond the Currency range fails at its line: 13 lines of the
// record stay, for runs as for lines appended one by one.
TEST(DxfRuns, NumberOutOfRangeLeavesThePartialRecord) {
    // Q x^2 / 2 passes 922337203685477.5807 between x = 1.43 and 1.44.
    const BeamInputs in{2, 9e14, 0, 0};
    DxfDocument runs, literal;
    EXPECT_EQ(failureOf([&] { buildDiagram(runs, in, Build::runs); }), invalidOperation);
    EXPECT_EQ(failureOf([&] { buildDiagram(literal, in, Build::literal); }), invalidOperation);
    EXPECT_EQ(runs.lineCount(), 4 + 16 * 144 + 13);
    EXPECT_EQ(runs.lineCount(), literal.lineCount());
    const std::string text = runs.text();
    EXPECT_EQ(text, literal.text());
    const std::vector<std::string> lines = runs.lines();
    ASSERT_EQ(static_cast<std::int64_t>(lines.size()), runs.lineCount());
    const std::vector<std::string> tail(lines.end() - 13, lines.end());
    const std::string startY = RealText(Ext(diagramPoint(sampleAt(in, 143)).Y), '.');
    EXPECT_EQ(tail, (std::vector<std::string>{"0", "LINE", "8", "0", "10", "143", "20", startY, "30", "0.0",
                                              "11", "144", "21"}));
    // What follows is a record of its own, after the cut one.
    const BeamInputs usual = inputsOf(defaults, ',');
    const DiagramPoint p0 = diagramPoint(sampleAt(usual, 0));
    runs.addSampleLine(usual, 0, DiagramPoint{0, 0}, p0);
    literal.addLine(Ext(0), Ext(0), Ext(p0.X), Ext(p0.Y));
    EXPECT_EQ(runs.lineCount(), 4 + 16 * 144 + 13 + 16);
    EXPECT_EQ(runs.text(), literal.text());
}

TEST(DxfRuns, FailuresAtEachNumberOfAFirstRecord) {
    const BeamInputs in = inputsOf(defaults, ',');
    BeamInputs huge{2, 9e14, 0, 0};
    struct Case {
        const char* name;
        BeamInputs in;
        std::int32_t i;
        DiagramPoint previous;
        std::int64_t lines;
    };
    const Case cases[] = {
        {"start X", in, 5, {1e16, 0}, 5},
        {"start Y", in, 5, {0, -1e15}, 7},
        {"end Y", huge, 150, {0, 0}, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DxfDocument runs, literal;
        const DiagramPoint current = diagramPoint(sampleAt(c.in, c.i));
        EXPECT_EQ(failureOf([&] { runs.addSampleLine(c.in, c.i, c.previous, current); }), invalidOperation);
        EXPECT_EQ(failureOf([&] {
                      literal.addLine(Ext(c.previous.X), Ext(c.previous.Y), Ext(current.X), Ext(current.Y));
                  }),
                  invalidOperation);
        EXPECT_EQ(runs.lineCount(), c.lines);
        EXPECT_EQ(literal.lineCount(), c.lines);
        EXPECT_EQ(runs.text(), literal.text());
    }
}

// A run holds its samples, not their text: a million records cost no memory.
TEST(DxfRuns, MemoryDoesNotGrowWithTheSpan) {
    const BeamInputs in{10000, 70.75, 37.31, 129.19};
    DxfDocument doc;
    doc.beginEntities();
    const std::size_t before = mallinfo2().uordblks;
    DiagramPoint previous{0, 0};
    const std::int32_t n = intervalCount(in.L);
    ASSERT_EQ(n, 999999);
    for (std::int32_t i = 0; i <= n + 1; ++i) {
        const DiagramPoint current = diagramPoint(sampleAt(in, i));
        doc.addSampleLine(in, i, previous, current);
        previous = current;
    }
    const std::size_t after = mallinfo2().uordblks;
    EXPECT_EQ(doc.lineCount(), 4 + 16 * std::int64_t{1000001});
    EXPECT_LT(after - before, 4096u);
}

// ---- writing in pieces ----

TEST(DxfWrite, PiecesJoinToTheTextAndTheSinkCanStop) {
    const TypedTexts t = testing::spanTexts("200", "70,75", "37,31", "129,19");
    const DxfDocument doc = diagramOf(t);
    std::string joined;
    int pieces = 0;
    EXPECT_TRUE(doc.write([&](const char* data, std::size_t size) {
        joined.append(data, size);
        ++pieces;
        return true;
    }));
    EXPECT_EQ(joined, literalDiagramOf(t).text());
    EXPECT_GT(pieces, 1);
    int calls = 0;
    EXPECT_FALSE(doc.write([&](const char*, std::size_t) {
        ++calls;
        return false;
    }));
    EXPECT_EQ(calls, 1);
}

// Parts of any size, written one after another, make the whole text and
// each fits the room the document gives for it: also for documents with
// partial records and with literal lines between runs.
TEST(DxfWrite, PartsJoinToTheText) {
    std::vector<std::pair<const char*, DxfDocument>> docs;
    docs.emplace_back("default", diagramOf(defaults));
    docs.emplace_back("200 m", diagramOf(testing::spanTexts("200", "70,75", "37,31", "129,19")));
    docs.emplace_back("one sample", diagramOf(testing::spanTexts("-0,01", "70,75", "37,31", "129,19")));
    docs.emplace_back("empty", DxfDocument{});
    std::string error;
    docs.emplace_back("cut inside a record",
                      diagramOf(testing::spanTexts("10000", "900000000000000", "0", "0"), ',', &error, 1));
    DxfDocument mixed;
    const BeamInputs in = inputsOf(defaults, ',');
    mixed.beginEntities();
    DiagramPoint previous{0, 0};
    for (std::int32_t i = 0; i < 40; ++i) {
        const DiagramPoint current = diagramPoint(sampleAt(in, i));
        mixed.addSampleLine(in, i, previous, current);
        if (i % 7 == 3) mixed.addLine(Ext(1), Ext(2), Ext(3), Ext(4));
        previous = current;
    }
    docs.emplace_back("runs and lines", std::move(mixed));

    for (const auto& [name, doc] : docs) {
        const std::string whole = doc.text();
        for (const std::int64_t records :
             {std::int64_t{0}, std::int64_t{1}, std::int64_t{3}, std::int64_t{64}, std::int64_t{1} << 40}) {
            SCOPED_TRACE(std::string(name) + ", parts of " + std::to_string(records));
            DxfDocument::WritePosition at;
            std::string joined;
            int parts = 0;
            while (!doc.finished(at) && parts < 100000) {
                const std::size_t before = joined.size();
                EXPECT_TRUE(doc.writePart(at, records, [&](const char* data, std::size_t size) {
                    joined.append(data, size);
                    return true;
                }));
                EXPECT_LE(joined.size() - before, doc.partRoom(records));
                ++parts;
            }
            EXPECT_EQ(joined, whole);
            if (records == 1 && whole.size() > 10000) {
                EXPECT_GT(parts, 100);
            }
        }
    }
    // A sink that refuses stops the part.
    const DxfDocument& doc = docs.front().second;
    DxfDocument::WritePosition at;
    EXPECT_FALSE(doc.writePart(at, 1 << 20, [](const char*, std::size_t) { return false; }));
}

// ---- saving ----

class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/dxf_test.XXXXXX";
        const char* made = mkdtemp(name);
        if (made == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = made;
        ::chmod(path_.c_str(), 0755);  // an unprivileged child must get in
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::all, ec);
        for (const auto& entry : fs::recursive_directory_iterator(path_, ec))
            if (fs::is_directory(entry.symlink_status(ec))) fs::permissions(entry.path(), fs::perms::all, ec);
        fs::remove_all(path_, ec);
    }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& entry : fs::directory_iterator(path_)) result.push_back(entry.path().filename());
        std::sort(result.begin(), result.end());
        return result;
    }

private:
    std::string path_;
};

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void putFile(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    ::chmod(path.c_str(), mode);
}

mode_t modeOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// Runs f in a child process, without privileges when the test runs as root,
// and returns the error message it ends with.
std::string errorInChild(const std::function<void()>& f, bool dropPrivileges) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "(no pipe)";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (dropPrivileges && ::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        }
        const std::string message = failureOf(f);
        (void)!::write(pipeFds[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string message;
    char buf[512];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0) message.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "(child failed)";
    return message;
}

TEST(DxfSave, WritesTheTextAndReplacesLongerFiles) {
    TempDir dir;
    const DxfDocument doc = diagramOf(defaults);
    const std::string text = doc.text();
    putFile(dir / "a.dxf", std::string(100000, 'x'));
    doc.saveToFile(dir / "a.dxf");
    EXPECT_EQ(fileBytes(dir / "a.dxf"), text);
    doc.saveToFile(dir / "b.dxf");
    EXPECT_EQ(fileBytes(dir / "b.dxf"), text);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.dxf", "b.dxf"}));

    const DxfDocument empty;
    empty.saveToFile(dir / "a.dxf");
    empty.saveToFile(dir / "c.dxf");
    EXPECT_EQ(fs::file_size(dir / "a.dxf"), 0u);
    EXPECT_EQ(fs::file_size(dir / "c.dxf"), 0u);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.dxf", "b.dxf", "c.dxf"}));
}

TEST(DxfSave, PartialDocumentWritesExactlyItsLines) {
    TempDir dir;
    DxfDocument doc;
    EXPECT_EQ(failureOf([&] {
                  buildDiagram(doc, BeamInputs{2, 9e14, 0, 0}, Build::runs);
              }),
              invalidOperation);
    doc.saveToFile(dir / "p.dxf");
    const std::string bytes = fileBytes(dir / "p.dxf");
    EXPECT_EQ(bytes, doc.text());
    EXPECT_EQ(bytes.substr(bytes.size() - 15), "\r\n11\r\n144\r\n21\r\n");
}

TEST(DxfSave, KeepsPermissionsAndCreatesNewFilesWithUmask) {
    TempDir dir;
    const DxfDocument doc = diagramOf(defaults);
    putFile(dir / "kept.dxf", "old", 0640);
    doc.saveToFile(dir / "kept.dxf");
    EXPECT_EQ(modeOf(dir / "kept.dxf") & 07777, 0640u);
    EXPECT_TRUE(S_ISREG(modeOf(dir / "kept.dxf")));

    const mode_t mask = ::umask(022);
    doc.saveToFile(dir / "new.dxf");
    ::umask(027);
    doc.saveToFile(dir / "new2.dxf");
    ::umask(mask);
    EXPECT_EQ(modeOf(dir / "new.dxf") & 07777, 0644u);
    EXPECT_EQ(modeOf(dir / "new2.dxf") & 07777, 0640u);
}

TEST(DxfSave, SymbolicLinksAreFollowed) {
    TempDir dir;
    const DxfDocument doc = diagramOf(defaults);
    fs::create_directory(dir / "sub");
    putFile(dir / "sub/real.dxf", "old", 0600);
    fs::create_symlink("sub/real.dxf", dir / "link.dxf");     // relative
    fs::create_symlink(dir / "link.dxf", dir / "chain.dxf");  // absolute, to a link
    fs::create_symlink("missing.dxf", dir / "sub/dangling.dxf");

    doc.saveToFile(dir / "chain.dxf");
    EXPECT_EQ(fileBytes(dir / "sub/real.dxf"), doc.text());
    EXPECT_EQ(modeOf(dir / "sub/real.dxf") & 07777, 0600u);
    EXPECT_TRUE(S_ISLNK(modeOf(dir / "link.dxf")));
    EXPECT_TRUE(S_ISLNK(modeOf(dir / "chain.dxf")));

    doc.saveToFile(dir / "sub/dangling.dxf");
    EXPECT_TRUE(S_ISLNK(modeOf(dir / "sub/dangling.dxf")));
    EXPECT_EQ(fileBytes(dir / "sub/missing.dxf"), doc.text());
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"chain.dxf", "link.dxf", "sub"}));

    fs::create_symlink("loop1", dir / "loop2");
    fs::create_symlink("loop2", dir / "loop1");
    EXPECT_EQ(failureOf([&] { doc.saveToFile(dir / "loop1"); }),
              "Cannot create file \"" + (dir / "loop1") + "\". Too many levels of symbolic links");
}

TEST(DxfSave, FailureMessages) {
    TempDir dir;
    const DxfDocument doc = diagramOf(defaults);
    fs::create_directory(dir / "folder");
    putFile(dir / "plain", "x");
    struct Case {
        std::string path, message;
    };
    const Case cases[] = {
        {dir / "missing/a.dxf",
         "Cannot create file \"" + (dir / "missing/a.dxf") + "\". No such file or directory"},
        {dir / "folder", "Cannot create file \"" + (dir / "folder") + "\". Is a directory"},
        {dir / "folder/", "Cannot create file \"" + (dir / "folder/") + "\". Is a directory"},
        {dir / "plain/a.dxf", "Cannot create file \"" + (dir / "plain/a.dxf") + "\". Not a directory"},
        {"/dev/full", "Stream write error"},
    };
    const int descriptors = openDescriptors();
    for (const Case& c : cases) EXPECT_EQ(failureOf([&] { doc.saveToFile(c.path); }), c.message) << c.path;
    EXPECT_EQ(openDescriptors(), descriptors);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"folder", "plain"}));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
    EXPECT_TRUE(S_ISCHR(modeOf("/dev/full")));
}

// A relative path is named in full, as typed after the current folder.
TEST(DxfSave, RelativePathsAreMadeAbsoluteLexically) {
    TempDir dir;
    const DxfDocument doc = diagramOf(defaults);
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.path());
    const std::string message = failureOf([&] { doc.saveToFile("./missing/../x.dxf"); });
    doc.saveToFile("rel.dxf");
    fs::current_path(cwd);
    EXPECT_EQ(message,
              "Cannot create file \"" + dir.path() + "/./missing/../x.dxf\". No such file or directory");
    EXPECT_EQ(fileBytes(dir / "rel.dxf"), doc.text());
}

// A failed write keeps the earlier file whole and leaves no temporary file.
TEST(DxfSave, WriteFailureKeepsTheEarlierFile) {
    TempDir dir;
    const DxfDocument doc = diagramOf(defaults);
    putFile(dir / "old.dxf", "earlier drawing", 0644);
    const std::string message = errorInChild(
        [&] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            doc.saveToFile(dir / "old.dxf");
        },
        false);
    EXPECT_EQ(message, "Stream write error");
    EXPECT_EQ(fileBytes(dir / "old.dxf"), "earlier drawing");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"old.dxf"}));
}

// Permission checks: run without privileges, since root bypasses them.
TEST(DxfSave, PermissionFailuresAndWritableFileInLockedFolder) {
    TempDir dir;
    const DxfDocument doc = diagramOf(defaults);
    fs::create_directory(dir / "locked");
    putFile(dir / "locked/open.dxf", "earlier", 0666);
    putFile(dir / "readonly.dxf", "protected", 0444);
    ::chmod((dir / "locked").c_str(), 0555);
    ::chmod(dir.path().c_str(), 0777);
    if (::geteuid() != 0 && ::access((dir / "locked").c_str(), W_OK) == 0)
        GTEST_SKIP() << "permission bits are not enforced here";

    EXPECT_EQ(errorInChild([&] { doc.saveToFile(dir / "locked/new.dxf"); }, true),
              "Cannot create file \"" + (dir / "locked/new.dxf") + "\". Permission denied");
    EXPECT_EQ(errorInChild([&] { doc.saveToFile(dir / "readonly.dxf"); }, true),
              "Cannot create file \"" + (dir / "readonly.dxf") + "\". Permission denied");
    EXPECT_EQ(fileBytes(dir / "readonly.dxf"), "protected");
    // The folder takes no new file, but the file itself may be written; its
    // earlier bytes wait in the user's cache meanwhile.
    TempDir cache;
    ::chmod(cache.path().c_str(), 0777);
    EXPECT_EQ(errorInChild(
                  [&] {
                      ::setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
                      doc.saveToFile(dir / "locked/open.dxf");
                  },
                  true),
              "(no error)");
    EXPECT_EQ(fileBytes(dir / "locked/open.dxf"), doc.text());
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"locked", "readonly.dxf"}));
}

// The reader is there before the save opens the pipe.
TEST(DxfSave, FifoIsWrittenInPlace) {
    TempDir dir;
    const DxfDocument doc = diagramOf(defaults);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const int reader = ::open((dir / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::atomic<bool> finished{false};
    std::string message;
    std::thread saver([&] {
        message = failureOf([&] { doc.saveToFile(dir / "pipe"); });
        finished = true;
    });
    std::string received;
    for (;;) {
        char buffer[4096];
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        if (n > 0) {
            received.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0 && finished) break;  // no writer left, and the save is over
        pollfd ready{reader, POLLIN, 0};
        ::poll(&ready, 1, 10);
    }
    saver.join();
    ::close(reader);
    EXPECT_EQ(message, "(no error)");
    EXPECT_EQ(received, doc.text());
    EXPECT_TRUE(S_ISFIFO(modeOf(dir / "pipe")));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"pipe"}));
}

// ---- for the external DXF reader (ezdxf_readback.py) ----

std::string numberForReader(double v) {
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, result.ptr);
}

// Saves the default document and the unrounded coordinates of its records,
// into MENUTRAVE_DXF_READBACK_DIR when set.
TEST(DxfReadback, DefaultDocumentAndItsCoordinates) {
    TempDir own;
    const char* env = std::getenv("MENUTRAVE_DXF_READBACK_DIR");
    const std::string folder = env != nullptr ? env : own.path();
    const BeamInputs in = inputsOf(defaults, ',');
    const DxfDocument doc = diagramOf(defaults);
    doc.saveToFile(folder + "/default.dxf");
    EXPECT_EQ(fileBytes(folder + "/default.dxf"), doc.text());

    std::string expected;
    const auto line = [&](double sx, double sy, double ex, double ey) {
        expected += numberForReader(sx) + " " + numberForReader(sy) + " " + numberForReader(ex) + " " +
                    numberForReader(ey) + "\n";
    };
    DiagramPoint previous{0, 0};
    const std::int32_t n = intervalCount(in.L);
    for (std::int32_t i = 0; i <= n + 1; ++i) {
        const DiagramPoint current = diagramPoint(sampleAt(in, i));
        line(previous.X, previous.Y, current.X, current.Y);
        previous = current;
    }
    line(previous.X, previous.Y, previous.X, 0);
    line(0, 0, (Ext(in.L) * Ext(100)).store(), 0);
    std::ofstream(folder + "/expected.txt", std::ios::binary) << expected;
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 463);
}

}  // namespace
}  // namespace menutrave
