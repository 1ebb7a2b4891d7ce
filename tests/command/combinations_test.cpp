// The combination rows as pasted, read from a file and kept in a .trave
// file, and the rows written from load cases against NTC 2018 Tab. 2.6.I
// and Tab. 2.5.I as printed.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "command/combinations.h"
#include "command/envelope.h"
#include "command/envelope_dialog.h"
#include "command/load_cases.h"
#include "command/saved_inputs.h"

namespace menutrave {
namespace {

bool operator==(const CombinationRow& a, const CombinationRow& b) {
    return std::tie(a.name, a.kind, a.Q, a.Ms, a.Md, a.Ts, a.Td) ==
           std::tie(b.name, b.kind, b.Q, b.Ms, b.Md, b.Ts, b.Td);
}

TEST(CombinationRows, PastedFromASpreadsheet) {
    // Tabs with a heading line and a CR LF, as a spreadsheet copies them.
    const auto tabs = parseCombinationRows(
        "nome\tQ\tMs\tMd\tTs\tTd\r\nSLU 1\t70,75\t37,31\t191,59\t129,19\t196,26\r\n", ',');
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_TRUE((tabs[0] == CombinationRow{"SLU 1", RowKind::unspecified, "70,75", "37,31", "191,59",
                                           "129,19", "196,26", std::nullopt}));
    // ';' with a full stop for decimals, no heading, a kind, empty Md and Td,
    // an unnamed row named after its line.
    const auto semicolons =
        parseCombinationRows("A; 10.5; 0; ; 20; ; SLE quasi permanente\n;1;2;3;4;5\n", '.');
    ASSERT_EQ(semicolons.size(), 2u);
    EXPECT_TRUE((semicolons[0] ==
                 CombinationRow{"A", RowKind::quasiPermanent, "10.5", "0", "", "20", "", std::nullopt}));
    EXPECT_EQ(semicolons[1].name, "C2");
}

TEST(CombinationRows, MessagesNameTheLineAndTheColumn) {
    const struct {
        const char* text;
        const char* message;
        char separator = ',';
    } cases[] = {
        {"nome;Q;Ms;Md;Ts;Td\nA;10;0;0;2x;5\n",
         "riga 2, colonna Ts: '2x' is not a valid floating point value"},
        {"A;10;0;0;20\n", "riga 1: attese 6 o 7 colonne (nome, Q, Ms, Md, Ts, Td e il tipo), trovate 5"},
        {"A;;0;0;20;40\n", "riga 1, colonna Q: manca il valore"},
        {"A;10;0;0;20;40;SLV\n",
         "riga 1, colonna tipo: tipo \"SLV\" sconosciuto (attesi SLU, SLE caratteristica, SLE frequente, SLE "
         "quasi permanente o nulla)"},
        {"A;10,5;0;0;20;40\n", "riga 1, colonna Q: '10,5' is not a valid floating point value", '.'},
        {"nome;Q;Ms;Md;Ts;Td\n\n", "nessuna combinazione nel testo"},
        // A first row mistyped is no heading: only the columns' names make one.
        {"SLU 1;x;0;0;20;40\nSLU 2;10;0;0;20;40\n",
         "riga 1, colonna Q: 'x' is not a valid floating point value"},
        {"\n# prima\nA;dieci;0;0;20;40\n", "riga 3, colonna Q: 'dieci' is not a valid floating point value"},
        {"nome;Q;Ms;Md;Ts;Tx\nA;10;0;0;20;40\n",
         "riga 1, colonna Q: 'Q' is not a valid floating point value"},
        {"nome;Qk;Ms;Md;Ts;Td\nA;10;0;0;20;40\n",
         "riga 1, colonna Q: 'Qk' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        try {
            parseCombinationRows(c.text, c.separator);
            ADD_FAILURE() << c.text;
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

// Headings as spreadsheets write them: any case, units after the names, any
// word over the names' column.
TEST(CombinationRows, AHeadingIsKnownByItsWords) {
    for (const char* heading : {"nome;Q;Ms;Md;Ts;Td;tipo", "Combinazione;q [kN/m];MS (kN\u00b7m);Md;Ts;Td",
                                "\tQ\tMs\tMd\tTs\tTd", "nome;Q kN/m;Ms;Md;Ts;Td;Tipo di combinazione"}) {
        const auto rows = parseCombinationRows(std::string(heading) + "\nA;10;0;0;20;40\n", ',');
        ASSERT_EQ(rows.size(), 1u) << heading;
        EXPECT_EQ(rows[0].name, "A");
    }
}

// A table kept as typed (the page's dialog keeps every edit) is checked by
// the rules a pasted line meets before it goes into a file.
TEST(CombinationRows, ATableAsTypedIsCheckedBeforeItIsKept) {
    CombinationTable table;
    table.rows = parseCombinationRows("A;10;0;0;20;40;SLU\nB;12;5;;30;\n", ',');
    EXPECT_NO_THROW(checkRowsRead(table, ','));
    EXPECT_NO_THROW(checkRowsRead(table, '.'));  // whole numbers read with either
    table.rows[1].Ts = "3,5";
    try {
        checkRowsRead(table, '.');
        ADD_FAILURE() << "a comma read with a full stop";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "riga 2, colonna Ts: '3,5' is not a valid floating point value");
    }
    table.rows[0].Q.clear();
    try {
        checkRowsRead(table, ',');
        ADD_FAILURE() << "an empty Q";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "riga 1, colonna Q: manca il valore");
    }
}

// Names as typed may hold what a terminal obeys or that hides itself: every
// text the envelope shows names a row by its visible form.
TEST(CombinationNames, AreShownVisiblyWhereverTheEnvelopeNamesThem) {
    const struct {
        std::string name, shown;
    } cases[] = {
        {"a\x1b]0;x\x07", "a\\x1b]0;x\\x07"},
        {"a\rb", "a\\x0db"},
        {"\xe2\x80\xae"
         "abc",
         "\\u202eabc"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"a\xff", "a\\xff"},
        {"\xc3\xa8 ok", "\xc3\xa8 ok"},
    };
    for (const auto& c : cases) {
        // The second row's M is the first's plus 10 everywhere, so it gives
        // every largest M; its Md and Td fail both equilibrium checks.
        CombinationTable t;
        t.rows = {CombinationRow{"buona", RowKind::unspecified, "20", "90", "0", "75", "45", {}},
                  CombinationRow{c.name, RowKind::unspecified, "20", "80", "90", "75", "70", {}}};
        t.distanceD = "0,5";
        const Envelope env = computeEnvelope("6", t, ',');
        const std::string texts[] = {envelopeText(env, ','), envelopeVerdict(env),
                                     envelopeDialog::sectionText(env, Ext(6.0), ',')};
        for (const std::string& text : texts) {
            EXPECT_NE(text.find(c.shown), std::string::npos) << text;
            if (c.name != c.shown) {
                EXPECT_EQ(text.find(c.name), std::string::npos) << text;
            }
        }
        EXPECT_NE(texts[1].find("fuori tolleranza \"" + c.shown + "\" ("), std::string::npos) << texts[1];
        EXPECT_NE(texts[0].find("(" + c.shown + ")\n"), std::string::npos) << texts[0];
        EXPECT_NE(texts[2].find("(" + c.shown + ")"), std::string::npos) << texts[2];
    }
}

// Two rows of one name cannot be told apart in the results: the verdict
// says so, and the run stands.
TEST(CombinationNames, ARepeatedNameIsAWarning) {
    CombinationTable t;
    t.rows = {CombinationRow{"A", RowKind::unspecified, "10", "0", "", "20", "", {}},
              CombinationRow{"B", RowKind::unspecified, "10", "0", "", "20", "", {}},
              CombinationRow{"A", RowKind::unspecified, "10", "0", "", "30", "", {}},
              CombinationRow{"B", RowKind::unspecified, "10", "0", "", "20", "", {}},
              CombinationRow{"A", RowKind::unspecified, "10", "0", "", "25", "", {}}};
    const Envelope env = computeEnvelope("4", t, ',');
    EXPECT_TRUE(env.failedRows.empty());
    const std::string warning =
        "attenzione: le combinazioni 1, 3 e 5 hanno lo stesso nome \"A\"; le combinazioni 2 e 4 hanno lo "
        "stesso nome \"B\"";
    EXPECT_EQ(repeatedRowNames(env), warning);
    EXPECT_EQ(
        envelopeVerdict(env),
        "esito delle combinazioni: i controlli di tutte le 5 combinazioni entro la tolleranza; " + warning);
    t.rows.resize(2);
    EXPECT_EQ(repeatedRowNames(computeEnvelope("4", t, ',')), "");
}

TEST(CombinationSection, RoundTripAndOlderReadersIgnoreIt) {
    CombinationTable table;
    table.rows = {
        CombinationRow{"SLU 1", RowKind::ultimate, "70,75", "37,31", "191,59", "129,19", "196,26", {}},
        CombinationRow{"QP", RowKind::quasiPermanent, "40", "20", "", "80", "", {}}};
    table.widthLeft = "0,3";
    table.distanceD = "0,25";
    table.EI = "120000";
    const TypedTexts fields = form::initialTexts();
    const ProjectData project{"Scuola", "Trave 3", "", "", "", "", ""};
    const std::string file = savedInputsText(fields, project, table);
    EXPECT_EQ(file, savedInputsText(fields, project) + combinationSection(table));
    // The reader that knows only the fields, as an older version's.
    const TypedTexts older = parseSavedInputs(file);
    EXPECT_EQ(older.L, fields.L);
    EXPECT_EQ(older.Td, fields.Td);
    // The whole file back: fields, project data and the section.
    const SavedData saved = parseSavedData(file, ',');
    EXPECT_EQ(saved.texts.Td, fields.Td);
    EXPECT_TRUE(saved.project == project);
    const CombinationTable& back = saved.combinations;
    ASSERT_EQ(back.rows.size(), 2u);
    EXPECT_TRUE(back.rows[0] == table.rows[0]);
    EXPECT_TRUE(back.rows[1] == table.rows[1]);
    EXPECT_EQ(back.widthLeft, "0,3");
    EXPECT_EQ(back.widthRight, "");
    EXPECT_EQ(back.distanceD, "0,25");
    EXPECT_EQ(back.EI, "120000");
    // A file without the section has an empty table, and an empty table
    // writes nothing: files without combinations stay as they were.
    EXPECT_TRUE(parseCombinationSection(savedInputsText(fields, {}), ',').rows.empty());
    EXPECT_EQ(combinationSection({}), "");
    // A name that would break its line is refused before anything is saved.
    CombinationTable bad;
    bad.rows = {CombinationRow{"a;b", RowKind::unspecified, "1", "0", "", "1", "", {}}};
    EXPECT_THROW(combinationSection(bad), Error);
    // The paste text reads back too.
    const auto pasted = parseCombinationRows(combinationRowsText(table.rows), ',');
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_TRUE(pasted[1] == table.rows[1]);
}

using Factors = std::tuple<RowKind, std::int64_t, std::int64_t, std::vector<std::int64_t>>;

std::set<Factors> factorSet(const WrittenCombinations& w) {
    std::set<Factors> s;
    for (const RowFactors& f : w.factors) s.insert({f.kind, f.G1, f.G2, f.Q});
    return s;
}

TEST(LoadCases, FactorsOfTheCodeTables) {
    // Tab. 2.6.I (A1): γG1 1,3 / 1,0, γG2 1,5 / 0,8, γQ 1,5 / 0. Tab. 2.5.I:
    // category B ψ0 0,7, ψ1 0,5, ψ2 0,3; snow below 1000 m ψ0 0,5, ψ1 0,2, ψ2 0.
    EXPECT_EQ(ntc::gammaG1.unfavourable, 13000);
    EXPECT_EQ(ntc::gammaG1.favourable, 10000);
    EXPECT_EQ(ntc::gammaG2.unfavourable, 15000);
    EXPECT_EQ(ntc::gammaG2.favourable, 8000);
    EXPECT_EQ(ntc::gammaQ.unfavourable, 15000);
    EXPECT_EQ(ntc::gammaQ.favourable, 0);
    const LoadCases cases = parseLoadCases(
        "caso;categoria;Q;Ms;Md;Ts;Td\nG1;;10;10;10;30;30\nG2;;4;4;4;12;12\nQ1;B;6;6;6;18;18\nQ2;neve;2;2;2;"
        "6;6\n",
        ',');
    const WrittenCombinations w = combinationsFromCases(cases, ',');
    std::set<Factors> expected;
    const auto U = RowKind::ultimate, R = RowKind::characteristic, F = RowKind::frequent,
               P = RowKind::quasiPermanent;
    for (std::int64_t g1 : {13000, 10000})
        for (std::int64_t g2 : {15000, 8000}) {
            expected.insert({U, g1, g2, {0, 0}});
            expected.insert({U, g1, g2, {15000, 0}});
            expected.insert({U, g1, g2, {0, 15000}});
            expected.insert({U, g1, g2, {15000, 7500}});   // snow beside at 1,5·0,5
            expected.insert({U, g1, g2, {10500, 15000}});  // category B beside at 1,5·0,7
        }
    for (const Factors& f : std::set<Factors>{{R, 10000, 10000, {0, 0}},
                                              {R, 10000, 10000, {10000, 0}},
                                              {R, 10000, 10000, {0, 10000}},
                                              {R, 10000, 10000, {10000, 5000}},
                                              {R, 10000, 10000, {7000, 10000}},
                                              {F, 10000, 10000, {0, 0}},
                                              {F, 10000, 10000, {5000, 0}},
                                              {F, 10000, 10000, {0, 2000}},
                                              {F, 10000, 10000, {3000, 2000}},
                                              {P, 10000, 10000, {0, 0}},
                                              {P, 10000, 10000, {3000, 0}}})
        expected.insert(f);
    EXPECT_EQ(factorSet(w), expected);
    EXPECT_EQ(w.factors.size(), expected.size());  // no row twice

    // The values: Σ factor·case, exact. 1,3·G1 + 1,5·G2 + 1,5·Q1 + 0,75·Q2 on Q:
    // 13 + 6 + 9 + 1,5 = 29,5.
    for (std::size_t k = 0; k < w.rows.size(); ++k) {
        const RowFactors& f = w.factors[k];
        if (f.kind == U && f.G1 == 13000 && f.G2 == 15000 && f.Q == std::vector<std::int64_t>{15000, 7500}) {
            EXPECT_EQ(w.rows[k].Q, "29,5");
            EXPECT_EQ(w.rows[k].Ts, "88,5");
            EXPECT_EQ(w.rows[k].name, "SLU: 1,3\u00b7G1 + 1,5\u00b7G2 + 1,5\u00b7Q1 + 0,75\u00b7Q2");
        }
    }
}

TEST(LoadCases, MessagesNameTheLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"G2;;1;1;1;1;1\n", "manca il caso G1, i carichi permanenti strutturali"},
        {"G1;;1;1;1;1;1\nQ1;Z;1;1;1;1;1\n",
         "riga 2, colonna categoria: categoria \"Z\" sconosciuta (attese A, B, C, D, E, F, G, H, vento, "
         "neve, "
         "neve oltre 1000, temperatura)"},
        {"G1;;1;1;1;1;1\nG1;;1;1;1;1;1\n", "riga 2, colonna caso: G1 indicato due volte"},
        {"G1;;1;1;1;1;1\nQ2;A;1;1;1;1;1\n", "manca il caso Q1, prima di Q2"},
        {"G1;;1;x;1;1;1\n", "riga 1, colonna Ms: 'x' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        try {
            parseLoadCases(c.text, ',');
            ADD_FAILURE() << c.text;
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

}  // namespace
}  // namespace menutrave
