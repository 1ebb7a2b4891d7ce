// The table of values saved and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "calc/error.h"
#include "command/combinations.h"
#include "command/envelope.h"
#include "command/tolerance.h"
#include "command/value_table.h"
#include "support/default_inputs.h"
#include "support/error_message.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace menutrave {
namespace {

std::vector<std::string> split(const std::string& s, const std::string& by) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(by, start);
        if (at == std::string::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, at - start));
        start = at + by.size();
    }
}

class ValueTable : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }
    // The saved table's lines from its header on (after the summary and the
    // blank line), the last line break checked and removed.
    std::vector<std::string> saveAndRead(const BeamInputs& in, double step, char separator,
                                         const std::optional<ShownLabels>& labels = std::nullopt,
                                         const SupportRounding& rounding = {}) {
        saveFiles({valueTableFile(path_, in, step, separator, labels, rounding)});
        std::string text = testing::readFile(path_);
        EXPECT_GE(text.size(), 2u);
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        text.resize(text.size() - 2);
        EXPECT_EQ(text.rfind("\xef\xbb\xbf", 0), 0u) << "no byte-order mark";
        const std::size_t blank = text.find("\r\n\r\n");
        EXPECT_NE(blank, std::string::npos);
        summary_ = split(text.substr(3, blank - 3), "\r\n");
        return split(text.substr(blank + 4), "\r\n");
    }
    std::vector<std::string> summary_;  // of the last table read
    testing::TempFolder folder_{"menutrave-table"};
    const std::string path_ = folder_.file("t.csv");
};

TEST_F(ValueTable, SymmetricSpanEveryMetre) {
    // L 6, Q 20, Ms 30, Ts 60: M = 60x - 30 - 10x^2, V = 60 - 20x; zeros
    // 3 -+ sqrt(6) = 0.5505102572..., 5.4494897427..., where V = +-20 sqrt(6)
    // = +-48.98979485...; the maximum 60 at x = 3, a row of its own already.
    const auto lines = saveAndRead({6, 20, 30, 60}, 1, ',');
    const std::vector<std::string> expected = {
        "x (m);M (kN\u00b7m);V (kN);nota",
        "0;-30;60;",
        "0,5505;0;48,9898;nullo",
        "1;20;40;",
        "2;50;20;",
        "3;60;0;massimo",
        "4;50;-20;",
        "5;20;-40;",
        "5,4495;0;-48,9898;nullo",
        "6;-30;-60;",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(ValueTable, FullStopSeparatorUsesCommas) {
    const auto lines = saveAndRead({2, 10, 0, 30}, 0.5, '.');
    // M = 30x - 5x^2: the zero at 0 falls on the first row; Ts/Q = 3 is
    // outside the span, so there is no maximum row.
    const std::vector<std::string> expected = {
        "x (m),M (kN\u00b7m),V (kN),nota",
        "0,0,30,nullo",
        "0.5,13.75,25,",
        "1,25,20,",
        "1.5,33.75,15,",
        "2,40,10,",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(ValueTable, InitialInputsEveryTenthWithTheExactPoints) {
    const BeamInputs in{4.6, 70.75, 37.31, 129.19};
    const auto lines = saveAndRead(in, defaultTableStep, ',');
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[1], "0;-37,31;129,19;");
    EXPECT_EQ(lines.back(), "4,6;-191,571;-196,26;");
    // 0 to 4.5 every 0.1, then 4.6, and the maximum with two zeros between.
    ASSERT_EQ(lines.size(), 1u + 46 + 1 + 3);
    double previous = -1;
    int notes = 0;
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const auto fields = split(lines[k], ";");
        ASSERT_EQ(fields.size(), 4u) << lines[k];
        auto value = [](std::string s) {
            for (char& c : s)
                if (c == ',') c = '.';
            return std::stod(s);
        };
        const double x = value(fields[0]);
        EXPECT_GT(x, previous) << lines[k];
        previous = x;
        // The written x has four decimals at most: M and V at the exact
        // abscissa, so compare with a margin of the slopes times 0.00005.
        const double M = 129.19 * x - 37.31 - 70.75 * x * x / 2;
        EXPECT_NEAR(value(fields[1]), M, 0.02) << lines[k];
        EXPECT_NEAR(value(fields[2]), 129.19 - 70.75 * x, 0.005) << lines[k];
        notes += !fields[3].empty();
    }
    EXPECT_EQ(notes, 3);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "1,826;80,6409;0;massimo"), lines.end());
    // V = 129.19 - 70.75 * 0.3161719229... = 106.8208364...
    EXPECT_NE(std::find(lines.begin(), lines.end(), "0,3162;0;106,8208;nullo"), lines.end());
}

// Before the table, rows of caption, value and unit: the exact values first,
// then what the window's labels show; "—" where a value does not exist.
TEST_F(ValueTable, SummaryLeadsWithTheExactValues) {
    ShownLabels labels;
    labels.ntxt = "459";
    labels.pntxt = "0,31";
    labels.untxt = "3,34";
    labels.Mcamptxt = "80,6404";
    labels.xmaxtxt = "1,83";
    const auto table = saveAndRead({4.6, 70.75, 37.31, 129.19}, 1, ',', labels);
    const std::vector<std::string> expected = {
        "Valori esatti;;",
        "massimo momento positivo;80,6409;kN\u00b7m",
        "ascissa del massimo momento positivo;1,826;m",
        "massimo momento negativo;-191,571;kN\u00b7m",
        "ascissa del massimo momento negativo;4,6;m",
        "nullo del momento;0,3162;m",
        "nullo del momento;3,3358;m",
        "M(0);-37,31;kN\u00b7m",
        "V(0);129,19;kN",
        "M(L);-191,571;kN\u00b7m",
        "V(L);-196,26;kN",
        "Valori mostrati nella finestra;;",
        "Momento in campata;80,6404;kN\u00b7m",
        "Posizione da inizio trave;1,83;m",
        "primo nullo;0,31;m",
        "ultimo nullo;3,34;m",
        "intervalli usati;459;",
    };
    EXPECT_EQ(summary_, expected);
    EXPECT_EQ(table.front(), "x (m);M (kN\u00b7m);V (kN);nota");

    // Uplift, full stop: no sagging moment, zeros at both supports.
    saveAndRead({5, -10, 0, -25}, 1, '.');
    const std::vector<std::string> uplift = {
        "Valori esatti,,",
        "massimo momento positivo,\u2014,",
        "ascissa del massimo momento positivo,\u2014,",
        "massimo momento negativo,-31.25,kN\u00b7m",
        "ascissa del massimo momento negativo,2.5,m",
        "nullo del momento,0,m",
        "nullo del momento,5,m",
        "M(0),0,kN\u00b7m",
        "V(0),-25,kN",
        "M(L),0,kN\u00b7m",
        "V(L),25,kN",
    };
    EXPECT_EQ(summary_, uplift);
}

// Simply supported, Ts typed 52,48 where 52,4755 balances: the root of M
// lies 0,4 mm past the right end. Within the typed rounding it is that
// support's zero, and the table says so; without the rounding it is lost.
TEST_F(ValueTable, AZeroWithinTheTypedRoundingOfASupportIsListed) {
    const FormReading reading = readForm(testing::spanTexts("5,17", "20,3", "0", "52,48"), ',');
    const auto zerosOf = [this] {
        std::vector<std::string> zeros;
        for (const std::string& line : summary_)
            if (line.rfind("nullo del momento;", 0) == 0) zeros.push_back(line);
        return zeros;
    };
    saveAndRead(reading.beamInputs(), 1, ',', std::nullopt, supportRounding(reading));
    EXPECT_EQ(zerosOf(), (std::vector<std::string>{"nullo del momento;0;m", "nullo del momento;5,17;m"}));
    saveAndRead(reading.beamInputs(), 1, ',');
    EXPECT_EQ(zerosOf(), (std::vector<std::string>{"nullo del momento;0;m"}));
}

TEST(TableStep, IsReadToTheTenThousandthOrRefused) {
    const struct {
        const char* text;
        char separator;
        double step;  // 0: refused with the message
        const char* message;
    } cases[] = {
        {"0,1", ',', 0.1, ""},
        {"0,0001", ',', 0.0001, ""},
        {"0,00010000", ',', 0.0001, ""},
        {"1e-4", ',', 0.0001, ""},
        {"2", '.', 2, ""},
        {"0,00016", ',', 0,
         "il passo della tabella deve essere un multiplo di 0,0001 m, il passo più piccolo"},
        {"0,00004", ',', 0,
         "il passo della tabella deve essere un multiplo di 0,0001 m, il passo più piccolo"},
        {"1,6e-4", ',', 0,
         "il passo della tabella deve essere un multiplo di 0,0001 m, il passo più piccolo"},
        {"0.00016", '.', 0,
         "il passo della tabella deve essere un multiplo di 0.0001 m, il passo più piccolo"},
        {"0,1", '.', 0, "'0,1' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.step != 0) {
            EXPECT_EQ(tableStep(c.text, c.separator), c.step);
        } else {
            EXPECT_EQ(testing::failureOf([&] { tableStep(c.text, c.separator); }), c.message);
        }
    }
}

TEST_F(ValueTable, AbsurdRequestsAreRefusedBeforeAnyFile) {
    struct Case {
        BeamInputs in;
        double step;
        std::string message;
    };
    const Case cases[] = {
        {{4.6, 1, 1, 1}, 0, "il passo della tabella deve essere maggiore di zero"},
        {{4.6, 1, 1, 1}, -0.1, "il passo della tabella deve essere maggiore di zero"},
        {{-1, 1, 1, 1}, 0.1, "la luce L è negativa: nessuna tabella"},
        {{1e6, 1, 1, 1}, 0.0001, "la tabella avrebbe più di 1000000 righe: scegliere un passo più lungo"},
        // Q*L^2/2 = 5e20 at the end of the span: no text form.
        {{1e10, 10, 0, 0}, 1e5, "Invalid floating point operation"},
        // The moment at Ts/Q = 5e7, inside the span, is 1.25e15.
        {{1e8, 1, 0, 5e7}, 1e3, "Invalid floating point operation"},
    };
    for (const Case& c : cases) {
        try {
            valueTableFile(path_, c.in, c.step, ',');
            ADD_FAILURE() << c.message;
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // The largest table allowed is made: L / step = 999999 exactly.
    const auto lines = saveAndRead({124999.875, 0, 0, 0}, 0.125, ',');
    EXPECT_EQ(lines.size(), 1u + 1000000);
    EXPECT_EQ(lines.back(), "124999,875;0;0;");
}

// The records of a CSV text as a spreadsheet reads them: a cell in double
// quotes may hold the delimiter, a quote doubled, CR and LF; outside quotes
// a CR, a LF or both end a record.
std::vector<std::vector<std::string>> csvRecords(const std::string& text, char delimiter) {
    std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
    bool inQuotes = false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        std::string& cell = records.back().back();
        if (inQuotes) {
            if (c != '"') cell += c;
            else if (k + 1 < text.size() && text[k + 1] == '"') cell += '"', ++k;
            else inQuotes = false;
        } else if (c == '"') {
            inQuotes = true;
        } else if (c == delimiter) {
            records.back().emplace_back();
        } else if (c == '\r' || c == '\n') {
            records.emplace_back(1);
            if (c == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
        } else {
            cell += c;
        }
    }
    return records;
}

// A combination's name is the user's text: one that a spreadsheet would run
// as a formula is written with a leading ', one with a line break in quotes;
// the program's own numbers, negative ones among them, stay as written.
TEST_F(ValueTable, NamesNeverBecomeFormulasNorBreakTheirRow) {
    const struct {
        std::string name;
        std::string cell;  // as the spreadsheet reads it
    } cases[] = {
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"@SUM(A1:A2)", "'@SUM(A1:A2)"},
        {"+1", "'+1"},
        {"-2", "'-2"},
        {"\t=1", "'\t=1"},
        {"\r=1", "'\r=1"},
        {"a\rb", "a\rb"},
        {"a\nb", "a\nb"},
        {"a;\"b\"", "a;\"b\""},
        {"SLU 1", "SLU 1"},
    };
    for (const auto& c : cases) {
        // The first row sags everywhere (M = 20x − 5x²), the second hogs (M = −10).
        CombinationTable table;
        table.rows = {CombinationRow{c.name, RowKind::unspecified, "10", "0", "", "20", "", {}},
                      CombinationRow{"B", RowKind::unspecified, "0", "10", "", "0", "", {}}};
        const Envelope envelope = computeEnvelope("4", table, ',');
        saveFiles({valueTableFile(path_, envelope.rows[0].inputs, 1, ',', std::nullopt, {}, &envelope)});
        const std::string text = testing::readFile(path_);
        const auto records = csvRecords(text.substr(text.find("\r\n\r\n") + 4), ';');
        // The heading, x = 0..4, and the last record's empty remainder.
        ASSERT_EQ(records.size(), 1u + 5 + 1) << c.cell;
        for (std::size_t r = 1; r <= 5; ++r) {
            const std::vector<std::string>& cells = records[r];
            ASSERT_EQ(cells.size(), 10u) << c.cell << " record " << r;
            EXPECT_EQ(cells[2], std::to_string(20 - 10 * static_cast<int>(r - 1))) << "V";
            EXPECT_EQ(cells[5], "-10") << "M minimo";
            EXPECT_EQ(cells[9], "B");
            // At the ends M is 0 in the first row and −10 in the second.
            EXPECT_EQ(cells[8], c.cell) << "record " << r;
        }
    }
}

}  // namespace
}  // namespace menutrave
