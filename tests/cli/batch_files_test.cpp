// The batch command's checks, saved inputs, annotated drawing and table,
// run as a user would run them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/checks.h"
#include "command/saved_inputs.h"
#include "diagram/annotated_dxf.h"
#include "support/calc_command.h"
#include "support/files.h"
#include "support/run.h"
#include "support/temp_folder.h"
#include "support/unwritten_fifo.h"

namespace menutrave {
namespace {

using testing::fileExists;
using testing::Outcome;
using testing::readFile;

const std::string fiveLines =
    "intervalli usati: 459\nprimo nullo: 0,31\nultimo nullo: 3,34\nMomento in campata: 80,6404\n"
    "Posizione da inizio trave: 1,83\n";

class BatchFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder_.path().empty() || streams_.path().empty()); }
    std::string path(const std::string& name) const { return folder_.file(name); }

    // In the test folder, with only LC_ALL=C in the environment.
    Outcome run(const std::vector<std::string>& args) {
        testing::RunSettings settings;
        settings.cwd = folder_.path();
        return testing::runCalc(args, streams_.path(), settings);
    }

    testing::TempFolder folder_{"menutrave-batch"};
    testing::TempFolder streams_{"menutrave-batch-streams"};
};

TEST_F(BatchFiles, ChecksDrawingAndTableInOneRun) {
    const Outcome o = run({"--sep", ",", "--md", "191,59", "--td", "196,26", "--controlli", "--dxf-quotato",
                           "q.dxf", "--tabella", "t.csv", "4,6", "70,75", "37,31", "129,19"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err, "");
    // The five lines, then the checks of the same texts beside the labels.
    ASSERT_EQ(o.out.substr(0, fiveLines.size()), fiveLines);
    const TypedTexts fields{"4,6", "70,75", "37,31", "191,59", "129,19", "196,26"};
    const ShownLabels labels{"459", "0,31", "3,34", "80,6404", "1,83"};
    EXPECT_EQ(o.out.substr(fiveLines.size()),
              checksText(runChecks(readForm(fields, ','), ',', labels, Minus::hyphen)));
    // Both equilibrium checks pass: 325,45 against 325,45; -191,571 against -191,59.
    EXPECT_NE(o.out.find("Q\u00b7L = 325,45 kN; differenza = 0 kN; tolleranza = "), std::string::npos);
    EXPECT_NE(o.out.find("-Md = -191,59 kN\u00b7m; differenza = 0,019 kN\u00b7m"), std::string::npos);
    std::size_t within = 0;
    for (std::size_t at = 0; (at = o.out.find(": entro la tolleranza\n", at)) != std::string::npos; ++at)
        ++within;
    EXPECT_EQ(within, 2u);

    EXPECT_EQ(readFile(path("q.dxf")),
              annotatedDxfText({{4.6, 70.75, 37.31, 129.19}, 191.59, 196.26, ',', 50}));
    const std::string table = readFile(path("t.csv"));
    // The summary first, the labels of this very run among it, then the table.
    EXPECT_EQ(table.rfind("\xef\xbb\xbfValori esatti;;\r\nmassimo momento positivo;80,6409;kN\u00b7m\r\n", 0),
              0u);
    EXPECT_NE(
        table.find(
            "\r\nultimo nullo;3,34;m\r\nintervalli usati;459;\r\n\r\nx (m);M (kN\u00b7m);V (kN);nota\r\n"
            "0;-37,31;129,19;\r\n"),
        std::string::npos)
        << table;
    EXPECT_NE(table.find("\r\n1,826;80,6409;0;massimo\r\n"), std::string::npos);
}

TEST_F(BatchFiles, WithoutRightEndActionsTheEquilibriumIsNotChecked) {
    const Outcome o = run({"--sep", ",", "--controlli", "4,6", "70,75", "37,31", "129,19"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("\nequilibrio alla traslazione verticale: non eseguito (Td non indicato)\n"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("\nmomento all'estremo destro: non eseguito (Md non indicato)\n"),
              std::string::npos);
    // The rest is checked all the same.
    EXPECT_NE(o.out.find("\ncontrollo del momento massimo: esatto = 80,6409 kN\u00b7m"), std::string::npos);
}

TEST_F(BatchFiles, AnUnreadableRightEndActionFailsOnlyItsCheck) {
    const Outcome o = run(
        {"--sep", ",", "--md", "191.59", "--td", "196,26", "--controlli", "4,6", "70,75", "37,31", "129,19"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("momento all'estremo destro: non eseguito (Md: '191.59' is not a valid floating "
                         "point value)\n"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("Q\u00b7L = 325,45 kN"), std::string::npos);
}

// A check beyond its tolerance ends the run with status 3, its verdict first
// among the checks and on standard error; every file is still written.
TEST_F(BatchFiles, AFailedCheckExitsWithThree) {
    // Fixed-pinned 6 m at 20 kN/m: Md 0 and Td 45 would balance Ms 90, Ts 75.
    const Outcome o = run({"--sep", ",", "--md", "90", "--td", "70", "--controlli", "--tabella", "t.csv", "6",
                           "20", "90", "75"});
    EXPECT_EQ(o.exitCode, 3) << o.err;
    const std::string verdict =
        "esito: fuori tolleranza: equilibrio alla traslazione verticale, momento all'estremo destro";
    EXPECT_EQ(o.err, "menutrave-calc: " + verdict + "\n");
    const std::size_t checks = o.out.find("\nesito: ");
    ASSERT_NE(checks, std::string::npos) << o.out;
    EXPECT_EQ(o.out.substr(checks + 1, verdict.size() + 1), verdict + "\n");
    EXPECT_TRUE(fileExists(path("t.csv")));

    // The initial inputs pass; so does a run whose checks cannot be made.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--sep", ",", "--md", "191,59", "--td", "196,26", "--controlli", "4,6",
                                   "70,75", "37,31", "129,19"},
          std::vector<std::string>{"--sep", ",", "--controlli", "4,6", "70,75", "37,31", "129,19"},
          std::vector<std::string>{"--sep", ",", "--md", "90", "--td", "70", "6", "20", "90", "75"}}) {
        const Outcome passed = run(args);
        EXPECT_EQ(passed.exitCode, 0) << passed.err;
        EXPECT_EQ(passed.err, "");
    }
}

// Ts and Td from L, Q, Ms and Md, printed first and used for every output:
// the same as typing them.
TEST_F(BatchFiles, ShearsFromEquilibrium) {
    const Outcome o = run({"--sep", ",", "--md", "191,59", "--da-equilibrio", "--controlli", "--tabella",
                           "e.csv", "4,6", "70,75", "37,31"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const Outcome typed = run({"--sep", ",", "--md", "191,59", "--td", "196,2641", "--controlli", "--tabella",
                               "t.csv", "4,6", "70,75", "37,31", "129,1859"});
    ASSERT_EQ(typed.exitCode, 0) << typed.err;
    EXPECT_EQ(o.out, "Ts: 129,1859\nTd: 196,2641\n" + typed.out);
    EXPECT_EQ(readFile(path("e.csv")), readFile(path("t.csv")));

    const TypedTexts texts{"6", "20", "90", "0", "1", "1"};
    std::ofstream(path("b.trave"), std::ios::binary) << savedInputsText(texts);
    const Outcome fromFile = run({"--sep", ".", "--da-equilibrio", "--dati", "b.trave"});
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out.substr(0, 14), "Ts: 75\nTd: 45\n");

    const Outcome noMd = run({"--sep", ",", "--da-equilibrio", "6", "20", "90"});
    EXPECT_EQ(noMd.exitCode, 1);
    EXPECT_EQ(noMd.err, "Ts e Td non ricavabili dall'equilibrio: Md non indicato.\n");
    EXPECT_EQ(noMd.out, "");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--md", "0", "--da-equilibrio", "6", "20", "90", "75"},
          std::vector<std::string>{"--md", "0", "--td", "45", "--da-equilibrio", "6", "20", "90"}})
        EXPECT_EQ(run(args).exitCode, 2);
}

// What the checks make of values an engineer copied rounded: L and Q are
// data, a support's zero is kept and a sagging part made by the rounding is
// none, and worked-out shears carry no typing tolerance.
TEST_F(BatchFiles, ChecksJudgeOnlyWhatTheRoundingExplains) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        // M(L) = -90, Md 100: 11 % off, however Q is typed.
        {{"--md", "100", "--td", "80", "--controlli", "--", "6", "25", "60", "70"},
         3,
         {"esito: fuori tolleranza: momento all'estremo destro\n"}},
        {{"--md", "100", "--td", "80", "--controlli", "--", "6", "25,00", "60", "70"},
         3,
         {"esito: fuori tolleranza: momento all'estremo destro\n"}},
        // The root 2 cm past the end, M(L) within the rounding all the way.
        {{"--md", "0,00", "--td", "1,12", "--controlli", "--", "5,30", "7,17", "94,79", "36,89"},
         0,
         {"nulli del momento: x = 4,9695 m; x = 5,3 m\n"}},
        // Sagging from 5,1845 to the end, at most 0,018: the rounding's.
        {{"--md", "0,00", "--td", "-1,16", "--controlli", "--", "5,20", "5,55", "81,05", "30,02"},
         0,
         {"massimo momento positivo: M = entro l'arrotondamento (", "nulli del momento: x = 5,2 m\n"}},
        {{"--da-equilibrio", "--md", "0", "--controlli", "--", "6", "20", "90"},
         0,
         {"Ts: 75\nTd: 45\n", "tolleranza = 0,1201 kN: entro la tolleranza\n"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--sep", ","};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome o = run(args);
        SCOPED_TRACE(o.out);
        EXPECT_EQ(o.exitCode, c.exitCode) << o.err;
        for (const char* line : c.lines) EXPECT_NE(o.out.find(line), std::string::npos) << line;
    }
}

TEST_F(BatchFiles, SavedInputsInsteadOfOperands) {
    const TypedTexts texts{"4,6", "70,75", "37,31", "191,59", "129,19", "196,26"};
    std::ofstream(path("a.trave"), std::ios::binary) << savedInputsText(texts);
    const Outcome fromFile = run({"--sep", ",", "--controlli", "--dati", "a.trave"});
    const Outcome fromOperands = run(
        {"--sep", ",", "--md", "191,59", "--td", "196,26", "--controlli", "4,6", "70,75", "37,31", "129,19"});
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out, fromOperands.out);

    std::ofstream(path("a.trave"), std::ios::binary) << "L = 4,6\n";
    const Outcome bad = run({"--sep", ",", "--dati", "a.trave"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, "\"a.trave\": mancano i dati: Q, Ms, Md, Ts, Td.\n");
    EXPECT_EQ(bad.out, "");
}

TEST_F(BatchFiles, SavedInputsFromAFifoAreRefusedAtOnce) {
    testing::UnwrittenFifo fifo(path("tubo.trave"));
    ASSERT_TRUE(fifo.made());
    const Outcome o = run({"--sep", ",", "--dati", "tubo.trave"});
    EXPECT_FALSE(o.timedOut);
    EXPECT_FALSE(fifo.released()) << "the command waited for a writer";
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err, "\"tubo.trave\": non è un file.\n");
    EXPECT_EQ(o.out, "");
}

// What came from outside and is quoted in a message reaches the terminal
// with its control and invisible characters escaped.
TEST_F(BatchFiles, QuotedTextsShowControlCharactersEscaped) {
    const std::string others = "Q = 70,75\nMs = 37,31\nMd = 191,59\nTs = 129,19\nTd = 196,26\n";
    const struct {
        const char* name;
        std::string trave;  // written to a.trave when not empty
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    } cases[] = {
        {"NameInTheFile",
         "L\x1b[2J = 4,6\n" + others,
         {"--sep", ",", "--dati", "a.trave"},
         1,
         "\"a.trave\": riga 1: nome sconosciuto \"L\\x1b[2J\" (attesi L, Q, Ms, Md, Ts, Td)\n"},
        {"NextLineInAValue",
         "L = 4,6\xC2\x85\n" + others,
         {"--sep", ",", "--dati", "a.trave"},
         1,
         "'4,6\\u0085' is not a valid floating point value.\n"},
        {"ByteOrderMarkInAValue",
         "L = \xEF\xBB\xBF"
         "4,6\n" +
             others,
         {"--sep", ",", "--dati", "a.trave"},
         1,
         "'\\ufeff4,6' is not a valid floating point value.\n"},
        {"FileName",
         "",
         {"--sep", ",", "--dati", "x\x1b]0;t\x07.trave"},
         1,
         "\"x\\x1b]0;t\\x07.trave\": la cartella o il file non esiste.\n"},
        {"Operand",
         "",
         {"--sep", ",", "4,6", "70,75\x1b[8m", "37,31", "129,19"},
         1,
         "'70,75\\x1b[8m' is not a valid floating point value.\n"},
        {"UnknownOption",
         "",
         {"--\x1b[2J", "4,6", "70,75", "37,31", "129,19"},
         2,
         "menutrave-calc: opzione sconosciuta: --\\x1b[2J\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.trave.empty()) std::ofstream(path("a.trave"), std::ios::binary) << c.trave;
        const Outcome o = run(c.args);
        EXPECT_EQ(o.exitCode, c.exitCode);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err.substr(0, c.err.size()), c.err);
        EXPECT_EQ(o.err.find('\x1b'), std::string::npos);
    }
    // The checks quote a field they could not read on standard output.
    const Outcome o =
        run({"--sep", ",", "--md", "\x1b[2J", "--controlli", "4,6", "70,75", "37,31", "129,19"});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("(Md: '\\x1b[2J' is not a valid floating point value)"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find('\x1b'), std::string::npos);
}

TEST_F(BatchFiles, TheStepIsAMultipleOfTheSmallest) {
    const Outcome refused =
        run({"--sep", ",", "--tabella", "t.csv", "--passo", "0,00016", "4,6", "70,75", "37,31", "129,19"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err,
              "il passo della tabella deve essere un multiplo di 0,0001 m, il passo più piccolo.\n");
    EXPECT_EQ(refused.out, "");
    EXPECT_FALSE(fileExists(path("t.csv")));
    // A positive step below the smallest is refused by the same rule.
    const Outcome below =
        run({"--sep", ".", "--tabella", "t.csv", "--passo", "0.00004", "4.6", "70.75", "37.31", "129.19"});
    EXPECT_EQ(below.exitCode, 1);
    EXPECT_EQ(below.err,
              "il passo della tabella deve essere un multiplo di 0.0001 m, il passo più piccolo.\n");
    EXPECT_FALSE(fileExists(path("t.csv")));

    // The smallest itself: rows 0,0001 apart.
    const Outcome smallest =
        run({"--sep", ",", "--tabella", "t.csv", "--passo", "0,0001", "0,0003", "70,75", "37,31", "129,19"});
    ASSERT_EQ(smallest.exitCode, 0) << smallest.err;
    const std::string table = readFile(path("t.csv"));
    for (const char* x : {"\r\n0;", "\r\n0,0001;", "\r\n0,0002;", "\r\n0,0003;"})
        EXPECT_NE(table.find(x), std::string::npos) << x << "\n" << table;
}

// --scala N or 1:N sets the annotated drawing's scale; a scale that cannot
// be is refused in Italian before any file is written.
TEST_F(BatchFiles, TheAnnotatedDrawingsScale) {
    const std::pair<const char*, int> accepted[] = {{"20", 20}, {"1:100", 100}, {"1:1", 1}};
    for (const auto& [text, scale] : accepted) {
        const Outcome o =
            run({"--sep", ",", "--dxf-quotato", "q.dxf", "--scala", text, "5", "-10", "0", "-25"});
        ASSERT_EQ(o.exitCode, 0) << o.err;
        EXPECT_EQ(readFile(path("q.dxf")),
                  annotatedDxfText({{5, -10, 0, -25}, std::nullopt, std::nullopt, ',', scale}))
            << text;
    }
    const Outcome byDefault = run({"--sep", ".", "--dxf-quotato", "d.dxf", "5", "-10", "0", "-25"});
    ASSERT_EQ(byDefault.exitCode, 0) << byDefault.err;
    EXPECT_EQ(readFile(path("d.dxf")),
              annotatedDxfText({{5, -10, 0, -25}, std::nullopt, std::nullopt, '.', 50}));

    for (const char* text : {"0", "1:0", "1001", "-50", "50,5", "uno"}) {
        const Outcome o = run({"--sep", ",", "--dxf", "x.dxf", "--dxf-quotato", "r.dxf", "--scala", text, "5",
                               "-10", "0", "-25"});
        EXPECT_EQ(o.exitCode, 1) << text;
        EXPECT_EQ(o.err, "scala del disegno \"" + std::string(text) +
                             "\" non valida: indicare un numero intero da 1 a 1000, come 50 per 1:50.\n");
        EXPECT_EQ(o.out, "");
        EXPECT_FALSE(fileExists(path("x.dxf")));
        EXPECT_FALSE(fileExists(path("r.dxf")));
    }
}

TEST_F(BatchFiles, UsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {"--dati", "a.trave", "4,6", "70,75", "37,31", "129,19"},
        {"--dati", "a.trave", "--md", "1"},
        {"--passo", "0,5", "4,6", "70,75", "37,31", "129,19"},
        {"--scala", "50", "4,6", "70,75", "37,31", "129,19"},
        {"--dxf-quotato", "q.dxf", "--scala", "50", "--scala", "20", "4,6", "70,75", "37,31", "129,19"},
        {"--controlli", "--controlli", "4,6", "70,75", "37,31", "129,19"},
        {"--tabella", "t.csv", "--tabella", "u.csv", "4,6", "70,75", "37,31", "129,19"},
        {"--md"},
        {"--nuclei", "0", "4,6", "70,75", "37,31", "129,19"},
        {"--nuclei", "257", "4,6", "70,75", "37,31", "129,19"},
        {"--nuclei", "2x", "4,6", "70,75", "37,31", "129,19"},
        {"--nuclei", "", "4,6", "70,75", "37,31", "129,19"},
    };
    for (const auto& args : cases) {
        const Outcome o = run(args);
        EXPECT_EQ(o.exitCode, 2) << args[0];
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err.rfind("menutrave-calc: ", 0), 0u) << o.err;
    }
}

// A long span's samples split between two threads give the bytes, the
// results and the failures of one thread: with the drawing made in the
// pass, with the files made after it, with no file, and where a sample
// fails halfway.
TEST_F(BatchFiles, TheSameFilesWithOneThreadOrTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--dxf", "d.dxf", "2500", "70,75", "37,31", "129,19"},
        {"--dxf", "d.dxf", "2500", "-10", "0", "-2600"},
        {"--dxf", "d.dxf", "--png", "p.png", "--tabella", "t.csv", "1000", "70,75", "37,31", "129,19"},
        {"1234,5678", "-10", "0", "-2600"},
        {"600", "9796200", "0", "0"},
        {"--dxf", "d.dxf", "600", "9796200", "0", "0"},
    };
    for (const auto& args : cases) {
        std::vector<Outcome> outcomes;
        std::vector<std::vector<std::string>> files;
        for (const char* threads : {"1", "2"}) {
            std::vector<std::string> words = {"--sep", ",", "--nuclei", threads};
            words.insert(words.end(), args.begin(), args.end());
            outcomes.push_back(run(words));
            files.emplace_back();
            for (const char* name : {"d.dxf", "p.png", "t.csv"}) {
                files.back().push_back(fileExists(path(name)) ? readFile(path(name)) : "(none)");
                std::remove(path(name).c_str());
            }
        }
        const std::string what = args[args.size() - 4];
        EXPECT_EQ(outcomes[1].exitCode, outcomes[0].exitCode) << what;
        EXPECT_EQ(outcomes[1].out, outcomes[0].out) << what;
        EXPECT_EQ(outcomes[1].err, outcomes[0].err) << what;
        EXPECT_TRUE(files[1] == files[0]) << what;
    }
    // Against what is known of them: the drawing of 2500 m is whole, and
    // the span that fails does so at a pixel, leaving no file.
    const Outcome whole =
        run({"--sep", ",", "--nuclei", "2", "--dxf", "d.dxf", "2500", "70,75", "37,31", "129,19"});
    EXPECT_EQ(whole.exitCode, 0);
    // 250001 samples: 16 lines each, and 40 for the header, the closing
    // line, the axis and the footer, every one ended by CR LF.
    const std::string drawing = readFile(path("d.dxf"));
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = drawing.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    EXPECT_EQ(lines, 16u * 250001u + 40u);
    EXPECT_EQ(drawing.size() - drawing.rfind("0\r\nEOF\r\n"), 8u);
    const Outcome failed = run({"--sep", ",", "--nuclei", "2", "--dxf", "f.dxf", "600", "9796200", "0", "0"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("is not a valid integer value"), std::string::npos) << failed.err;
    EXPECT_FALSE(fileExists(path("f.dxf")));
}

TEST_F(BatchFiles, AFileThatCannotBeMadeLeavesNoneWritten) {
    // The step is refused while the files are prepared, before any is saved.
    const Outcome o = run({"--sep", ",", "--dxf", "x.dxf", "--dxf-quotato", "q.dxf", "--tabella", "t.csv",
                           "--passo", "0", "4,6", "70,75", "37,31", "129,19"});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err, "il passo della tabella deve essere maggiore di zero.\n");
    EXPECT_EQ(o.out, "");
    EXPECT_FALSE(fileExists(path("x.dxf")));
    EXPECT_FALSE(fileExists(path("q.dxf")));
    EXPECT_FALSE(fileExists(path("t.csv")));
}

TEST_F(BatchFiles, ASaveThatFailsLeavesTheOtherFilesAsTheyWere) {
    std::ofstream(path("q.dxf")) << "old";
    const Outcome o = run({"--sep", ",", "--dxf", "x.dxf", "--dxf-quotato", "q.dxf", "--tabella",
                           "nessuna/t.csv", "4,6", "70,75", "37,31", "129,19"});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err, "Impossibile creare il file \"" + path("nessuna/t.csv") +
                         "\": la cartella o il file non esiste.\n");
    EXPECT_EQ(o.out, "");
    EXPECT_FALSE(fileExists(path("x.dxf")));
    EXPECT_EQ(readFile(path("q.dxf")), "old");
}

// Outputs that name one file would leave only the last one in it: refused
// before any file is written, whether the file exists or not, however the
// later ones spell its name.
TEST_F(BatchFiles, OutputsNamingOneFileAreRefusedAndNothingIsWritten) {
    std::vector<std::string> outputs = {"--dxf", "--png", "--tabella", "--dxf-quotato"};
#ifdef MENUTRAVE_REPORT_PDF
    outputs.push_back("--relazione");
#endif
    std::ofstream(path("vecchio.out")) << "old";
    for (const std::string& name : {std::string("s.out"), std::string("vecchio.out")}) {
        for (const std::string& later : {name, "./" + name}) {
            std::vector<std::string> args = {"--sep", ",", outputs[0], name};
            for (std::size_t k = 1; k < outputs.size(); ++k) args.insert(args.end(), {outputs[k], later});
            args.insert(args.end(), {"4,6", "70,75", "37,31", "129,19"});
            const Outcome o = run(args);
            EXPECT_EQ(o.exitCode, 1) << later;
            EXPECT_EQ(o.err, "Il file \"" + path(later) +
                                 "\" è indicato per più di un salvataggio: nessun file è stato scritto.\n");
            EXPECT_EQ(o.out, "");
        }
    }
    EXPECT_FALSE(fileExists(path("s.out")));
    EXPECT_EQ(readFile(path("vecchio.out")), "old");
}

#ifdef MENUTRAVE_REPORT_PDF
TEST_F(BatchFiles, TheReportJoinsTheOtherFiles) {
    const Outcome o =
        run({"--sep", ",", "--md", "191,59", "--td", "196,26", "--controlli", "--relazione", "r.pdf",
             "--dxf-quotato", "q.dxf", "--tabella", "t.csv", "4,6", "70,75", "37,31", "129,19"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.out.substr(0, fiveLines.size()), fiveLines);
    EXPECT_NE(o.out.find("momento all'estremo destro: "), std::string::npos);
    const std::string pdf = readFile(path("r.pdf"));
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
    EXPECT_TRUE(fileExists(path("q.dxf")));
    EXPECT_TRUE(fileExists(path("t.csv")));
    ::unlink(path("r.pdf").c_str());
}

// The report's libraries come with its module, loaded only for a report: a
// copy of the command with no module beside it still calculates and writes
// every other file, and a report then fails before any file is written.
TEST_F(BatchFiles, OnlyTheReportNeedsItsModule) {
    if (testing::calcEmulated()) GTEST_SKIP() << "the emulator starts the command from its own folder";
    const std::string program = path("bin/menutrave-calc");
    ASSERT_EQ(::mkdir(path("bin").c_str(), 0700), 0);
    {
        std::ofstream copy(program, std::ios::binary);
        copy << readFile(MENUTRAVE_CALC_BINARY);
    }
    ASSERT_EQ(::chmod(program.c_str(), 0700), 0);
    testing::RunSettings settings;
    settings.cwd = folder_.path();

    const Outcome plain = testing::runProgram(
        {program}, {"--sep", ",", "--tabella", "t.csv", "4,6", "70,75", "37,31", "129,19"}, streams_.path(),
        settings);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out, fiveLines);
    ASSERT_TRUE(fileExists(path("t.csv")));
    ::unlink(path("t.csv").c_str());

    const Outcome report = testing::runProgram(
        {program},
        {"--sep", ",", "--tabella", "t.csv", "--relazione", "r.pdf", "4,6", "70,75", "37,31", "129,19"},
        streams_.path(), settings);
    EXPECT_EQ(report.exitCode, 1);
    EXPECT_EQ(report.out, "");
    const std::string expected = "Impossibile caricare il modulo della relazione di calcolo \"" +
                                 folder_.path() + "/" MENUTRAVE_MODULE_DIR "/menutrave-relazione.so\": ";
    EXPECT_EQ(report.err.substr(0, expected.size()), expected) << report.err;
    EXPECT_FALSE(fileExists(path("t.csv")));
    EXPECT_FALSE(fileExists(path("r.pdf")));

    // What the dynamic loader maps at start-up: no cairo, nor what it brings.
    settings.environment.push_back("LD_TRACE_LOADED_OBJECTS=1");
    const Outcome mapped =
        testing::runProgram({MENUTRAVE_CALC_BINARY}, {"--version"}, streams_.path(), settings);
    ASSERT_EQ(mapped.exitCode, 0) << mapped.err;
    for (const char* library : {"libcairo", "libfontconfig", "libfreetype", "libX11", "libpixman"})
        EXPECT_EQ(mapped.out.find(library), std::string::npos) << library << " in\n" << mapped.out;
    EXPECT_NE(mapped.out.find("libc.so"), std::string::npos) << mapped.out;

    ::unlink(program.c_str());
    ::rmdir(path("bin").c_str());
}

// A module cut short, altered, or without the record of what the build made
// is refused by name before it is mapped: the report fails with its message,
// never by a signal, and the other files are not written.
TEST_F(BatchFiles, ADamagedModuleIsNamedNotRun) {
    if (testing::calcEmulated()) GTEST_SKIP() << "the emulator starts the command from its own folder";
    const std::string built = std::string(MENUTRAVE_CALC_BINARY);
    const std::string builtModule = built.substr(0, built.rfind('/', built.rfind('/') - 1)) +
                                    "/" MENUTRAVE_MODULE_DIR "/menutrave-relazione.so";
    const std::string module = readFile(builtModule), record = readFile(builtModule + ".sum");
    ASSERT_GT(module.size(), 100000u);
    ASSERT_EQ(record, std::to_string(module.size()) + record.substr(record.find(' ')));

    const std::string program = path("bin/menutrave-calc");
    ASSERT_EQ(::mkdir(path("bin").c_str(), 0700), 0);
    testing::writeFile(program, readFile(built), 0700);
    std::string folder = folder_.path();
    for (std::string_view rest = MENUTRAVE_MODULE_DIR; !rest.empty();) {
        const std::size_t slash = rest.find('/');
        folder += "/" + std::string(rest.substr(0, slash));
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0) << folder;
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
    }
    const std::string copy = folder + "/menutrave-relazione.so";
    std::string altered = module;
    altered[module.size() / 2] = static_cast<char>(altered[module.size() / 2] ^ 1);
    const std::string prefix = "Impossibile caricare il modulo della relazione di calcolo \"" +
                               folder_.path() + "/" MENUTRAVE_MODULE_DIR "/menutrave-relazione.so\": ";
    const struct {
        const char* what;
        std::optional<std::string> module, record;
        std::string reason;
    } cases[] = {
        // Within the code the loader maps, whatever the build's debug sections.
        {"cut short", module.substr(0, 65536), record,
         "il file è danneggiato: 65536 byte invece dei " + std::to_string(module.size()) +
             " installati; reinstallare il programma."},
        {"altered", altered, record,
         "il file è danneggiato: il contenuto non è quello installato; reinstallare il programma."},
        {"no record", module, std::nullopt,
         "manca o non si legge \"" + copy +
             ".sum\", che ne descrive il contenuto; reinstallare il programma."},
        {"record of another", module, "12 " + std::string(64, '0') + "\n",
         "il file è danneggiato: " + std::to_string(module.size()) +
             " byte invece dei 12 installati; reinstallare il programma."},
        {"no module", std::nullopt, record, "la cartella o il file non esiste."},
        {"whole", module, record, ""},
    };
    testing::RunSettings settings;
    settings.cwd = folder_.path();
    for (const auto& c : cases) {
        ::unlink(copy.c_str());
        ::unlink((copy + ".sum").c_str());
        if (c.module) testing::writeFile(copy, *c.module, 0600);
        if (c.record) testing::writeFile(copy + ".sum", *c.record, 0600);
        const Outcome o = testing::runProgram(
            {program},
            {"--sep", ",", "--tabella", "t.csv", "--relazione", "r.pdf", "4,6", "70,75", "37,31", "129,19"},
            streams_.path(), settings);
        if (c.reason.empty()) {
            EXPECT_EQ(o.exitCode, 0) << o.err;
            EXPECT_TRUE(fileExists(path("r.pdf")));
            continue;
        }
        EXPECT_EQ(o.signal, 0) << c.what;
        EXPECT_EQ(o.exitCode, 1) << c.what;
        EXPECT_EQ(o.err, prefix + c.reason + "\n") << c.what;
        EXPECT_FALSE(fileExists(path("t.csv"))) << c.what;
        EXPECT_FALSE(fileExists(path("r.pdf"))) << c.what;
    }
}
#endif

TEST_F(BatchFiles, TableStepIsReadWithTheSeparator) {
    const Outcome o =
        run({"--sep", ".", "--tabella", "t.csv", "--passo", "2", "4.6", "70.75", "37.31", "129.19"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    // x = 0, 2, 4, 4.6 and the three exact points, fields parted by commas.
    // M(2) = 258.38 - 37.31 - 141.5, V(2) = 129.19 - 141.5.
    const std::string file = readFile(path("t.csv"));
    // The table after the summary and its blank line.
    const std::string table = file.substr(file.find("\r\n\r\n") + 4);
    EXPECT_NE(table.find("\r\n2,79.57,-12.31,\r\n"), std::string::npos) << table;
    std::size_t rows = 0;
    for (char c : table) rows += c == '\n';
    EXPECT_EQ(rows, 1u + 4 + 3);
}

// Programs read what the batch command writes: the hyphen-minus in every
// number and formula of its text and its CSV, never the true minus sign.
TEST_F(BatchFiles, EveryMinusIsTheHyphen) {
    const std::string example = std::string(MENUTRAVE_SOURCE_DIR) + "/docs/esempi/tre-campate.csv";
    const std::vector<std::vector<std::string>> runs = {
        {"--sep", ",", "--md", "100", "--td", "80", "--controlli", "--tabella", "t.csv", "6", "25", "60",
         "70"},
        {"--sep", ",", "--md", "-5", "--td", "25", "--controlli", "5", "-10", "0", "-25"},
        {"--sep", ",", "--combinazioni", example, "5"},
    };
    for (const std::vector<std::string>& args : runs) {
        SCOPED_TRACE(args.at(args.size() - 1));
        const Outcome o = run(args);
        ASSERT_TRUE(o.exitCode == 0 || o.exitCode == 3) << o.exitCode << " " << o.err;  // 3: a check fails
        EXPECT_NE(o.out.find("-"), std::string::npos);
        EXPECT_EQ(o.out.find("\u2212"), std::string::npos) << o.out;
    }
    const std::string table = readFile(path("t.csv"));
    EXPECT_NE(table.find(";-"), std::string::npos);
    EXPECT_EQ(table.find("\u2212"), std::string::npos);
}

// The guide's three-span example: the middle span (L 5) of three equal spans
// under g = 20 kN/m everywhere and q = 15 kN/m patterned. By the three-moment
// equations the largest span moment is gL²/40 + 3qL²/40 = 40,625 at L/2 and
// the largest support moment (g/10 + 7q/60)·L² = 93,75; the largest M
// crosses zero at (81,25 − √2226,5625)/35 = 0,97325… and at L minus that;
// the smallest M is negative over the whole span (−6,25 at mid-span with q
// on the outer spans only).
TEST_F(BatchFiles, EnvelopeOfTheThreeSpanExample) {
    const std::string example = std::string(MENUTRAVE_SOURCE_DIR) + "/docs/esempi/tre-campate.csv";
    const Outcome o = run({"--sep", ",", "--combinazioni", example, "5"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const std::string expected[] = {
        "esito delle combinazioni: i controlli di tutte le 4 combinazioni entro la tolleranza\n",
        "  massimo momento positivo: 40,625 kN\u00b7m in x = 2,5 m (q sulla campata)\n",
        "  massimo momento negativo: -93,75 kN\u00b7m in x = 0 m (q sulle campate 1 e 2)\n",
        "  nullo della curva di M massimo (barre inferiori): 0,9732 m\n",
        "  nullo della curva di M massimo (barre inferiori): 4,0268 m\n",
        "  nullo della curva di M minimo (barre superiori): \u2014\n",
    };
    for (const std::string& line : expected) EXPECT_NE(o.out.find(line), std::string::npos) << line << o.out;
    EXPECT_EQ(o.out.find("Alle facce"), o.out.find("Alle facce degli appoggi\n"));
    EXPECT_EQ(o.out.find("Freccia"), std::string::npos);  // no EI, no deflection
}

// A long envelope shows how far it has gone on a terminal, on standard
// error, and nowhere else: standard output is the results either way.
TEST_F(BatchFiles, LongEnvelopeShowsItsProgressOnATerminalOnly) {
    if (access("/usr/bin/script", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/script for a terminal";
    std::string rows;
    for (int k = 0; k < 2000; ++k) rows += "C" + std::to_string(k + 1) + ";10;0;0;30;30\n";
    std::ofstream(path("r.csv"), std::ios::binary) << rows;
    const Outcome piped = run({"--sep", ",", "--combinazioni", "r.csv", "6"});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    ASSERT_NE(piped.out.find("2000 combinazioni"), std::string::npos) << piped.out;

    auto quoted = [](const std::string& word) {
        std::string q = "'";
        for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    std::string command;
    for (const std::string& word : testing::calcCommand()) command += quoted(word) + " ";
    command += "--sep , --combinazioni r.csv 6 > out.txt";
    testing::RunSettings settings;
    settings.cwd = folder_.path();
    const Outcome shown =
        testing::runProgram({"/usr/bin/script"}, {"-qec", command, "/dev/null"}, streams_.path(), settings);
    ASSERT_EQ(shown.exitCode, 0) << shown.out << shown.err;
    EXPECT_NE(shown.out.find("menutrave-calc: inviluppo, 100%"), std::string::npos) << shown.out;
    EXPECT_EQ(readFile(path("out.txt")), piped.out);
}

TEST_F(BatchFiles, TableGainsTheEnvelopesColumns) {
    // The saved file's fields are the first row of the three-span example and
    // its table's row; at mid-span the envelope is, by hand, 40,625 (q on the
    // span) and gL²/8 − (g/10 + q/20)L² = −6,25 (q on the outer spans), V ±6,25
    // = ±(93,75 − 35·2,5) from the two unsymmetric rows.
    testing::writeFile(path("c.trave"),
                       "# menutrave: dati della trave\nL = 5\nQ = 35\nMs = 68,75\nMd = 68,75\nTs = 87,5\n"
                       "Td = 87,5\n");
    const std::string example = std::string(MENUTRAVE_SOURCE_DIR) + "/docs/esempi/tre-campate.csv";
    const Outcome o = run(
        {"--sep", ",", "--dati", "c.trave", "--combinazioni", example, "--tabella", "t.csv", "--passo", "1"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const std::string table = readFile(path("t.csv"));
    EXPECT_NE(
        table.find("\r\nx (m);M (kN\u00b7m);V (kN);nota;M massimo (kN\u00b7m);M minimo (kN\u00b7m);V massimo "
                   "(kN);V minimo (kN);combinazione di M massimo;combinazione di M minimo\r\n"),
        std::string::npos)
        << table;
    EXPECT_NE(table.find("\r\n2,5;40,625;0;massimo;40,625;-6,25;6,25;-6,25;q sulla campata;q sulle campate "
                         "esterne\r\n"),
              std::string::npos)
        << table;
    EXPECT_NE(table.find("\r\nInviluppo delle combinazioni;;\r\n"), std::string::npos);
    // Without --dati there is no row of the table's own.
    EXPECT_EQ(run({"--sep", ",", "--combinazioni", example, "--tabella", "t.csv", "5"}).exitCode, 2);
}

// The vertices of the polyline on `layer`, as (10, 20) texts, read from the
// DXF's code/value pairs.
std::vector<std::pair<std::string, std::string>> polylineOn(const std::string& dxf,
                                                            const std::string& layer) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < dxf.size();) {
        const std::size_t end = dxf.find("\r\n", at);
        lines.push_back(dxf.substr(at, end - at));
        at = end == std::string::npos ? dxf.size() : end + 2;
    }
    std::vector<std::pair<std::string, std::string>> vertices;
    std::string entity, entityLayer, x;
    for (std::size_t k = 0; k + 1 < lines.size(); k += 2) {
        const std::string code = lines[k], value = lines[k + 1];
        if (code == "0") entity = value, entityLayer.clear();
        else if (code == "8") entityLayer = value;
        else if (entity == "VERTEX" && entityLayer == layer && code == "10") x = value;
        else if (entity == "VERTEX" && entityLayer == layer && code == "20") vertices.push_back({x, value});
    }
    return vertices;
}

TEST_F(BatchFiles, AnnotatedDrawingGainsTheEnvelopesLayers) {
    testing::writeFile(path("c.trave"),
                       "# menutrave: dati della trave\nL = 5\nQ = 35\nMs = 68,75\nMd = 68,75\nTs = 87,5\n"
                       "Td = 87,5\n");
    const std::string example = std::string(MENUTRAVE_SOURCE_DIR) + "/docs/esempi/tre-campate.csv";
    const Outcome o =
        run({"--sep", ",", "--dati", "c.trave", "--combinazioni", example, "--dxf-quotato", "e.dxf"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const std::string dxf = readFile(path("e.dxf"));
    // One vertex a sample (501 over 5 m), Y = −M as the row's own outline: at
    // mid-span (X 250 cm) the envelope's 40,625 and −6,25 (worked out above).
    const auto top = polylineOn(dxf, "INVILUPPO_M_MAX"), bottom = polylineOn(dxf, "INVILUPPO_M_MIN");
    ASSERT_EQ(top.size(), 501u);
    ASSERT_EQ(bottom.size(), 501u);
    EXPECT_EQ(top[250], (std::pair<std::string, std::string>{"250", "-40.625"}));
    EXPECT_EQ(bottom[250], (std::pair<std::string, std::string>{"250", "6.25"}));
    // The shear curves about the shear axis, 2·6,25 apart at mid-span.
    const auto vTop = polylineOn(dxf, "INVILUPPO_V_MAX"), vBottom = polylineOn(dxf, "INVILUPPO_V_MIN");
    ASSERT_EQ(vTop.size(), 501u);
    ASSERT_EQ(vBottom.size(), 501u);
    EXPECT_NEAR(std::stod(vTop[250].second) - std::stod(vBottom[250].second), 12.5, 1e-3);
    for (const char* layer : {"INVILUPPO_M_MAX", "INVILUPPO_M_MIN", "INVILUPPO_V_MAX", "INVILUPPO_V_MIN"})
        EXPECT_NE(dxf.find(std::string("0\r\nLAYER\r\n2\r\n") + layer + "\r\n"), std::string::npos) << layer;
    // The same row's drawing without combinations has none of them.
    ASSERT_EQ(run({"--sep", ",", "--dati", "c.trave", "--dxf-quotato", "plain.dxf"}).exitCode, 0);
    EXPECT_EQ(readFile(path("plain.dxf")).find("INVILUPPO"), std::string::npos);
}

// The texts of a DXF's TEXT entities, as the file has them (ANSI_1252).
std::vector<std::string> dxfTexts(const std::string& dxf) {
    std::vector<std::string> texts;
    std::string entity;
    for (std::size_t at = 0; at < dxf.size();) {
        const std::size_t codeEnd = dxf.find("\r\n", at);
        if (codeEnd == std::string::npos) break;
        const std::size_t valueEnd = dxf.find("\r\n", codeEnd + 2);
        if (valueEnd == std::string::npos) break;
        const std::string code = dxf.substr(at, codeEnd - at),
                          value = dxf.substr(codeEnd + 2, valueEnd - codeEnd - 2);
        if (code == "0") entity = value;
        else if (code == "1" && entity == "TEXT") texts.push_back(value);
        at = valueEnd + 2;
    }
    return texts;
}

bool hasText(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The drawing of an envelope tells the envelope, whether the rows come from
// --combinazioni alone, beside --dati, or from the .trave file itself; the
// project data head its title block. Figures worked out above.
TEST_F(BatchFiles, TheEnvelopesDrawingWritesItsValuesHoweverTheRowsCameIn) {
    const std::string example = std::string(MENUTRAVE_SOURCE_DIR) + "/docs/esempi/tre-campate.csv";
    const std::string fields =
        "# menutrave: dati della trave\nL = 5\nQ = 35\nMs = 68,75\nMd = 68,75\nTs = 87,5\nTd = 87,5\n"
        "#@ opera = Scuola media\n#@ progettista = Ing. Rossi\n";
    testing::writeFile(path("c.trave"), fields);
    std::string rows;
    for (const char* row :
         {"q sulla campata;35;68,75;68,75;87,5;87,5;SLU", "q sulle campate esterne;20;68,75;68,75;50;50;SLU",
          "q sulle campate 1 e 2;35;93,75;62,5;93,75;81,25;SLU",
          "q sulle campate 2 e 3;35;62,5;93,75;81,25;93,75;SLU"})
        rows += std::string("#@ inviluppo.riga = ") + row + "\n";
    testing::writeFile(path("r.trave"), fields + rows);
    const std::vector<std::vector<std::string>> runs = {
        {"--sep", ",", "--opera", "Scuola media", "--progettista", "Ing. Rossi", "--combinazioni", example,
         "--dxf-quotato", "e.dxf", "5"},
        {"--sep", ",", "--dati", "c.trave", "--combinazioni", example, "--dxf-quotato", "e.dxf"},
        {"--sep", ",", "--dati", "r.trave", "--dxf-quotato", "e.dxf"},
    };
    std::string first;
    for (const std::vector<std::string>& args : runs) {
        const Outcome o = run(args);
        ASSERT_EQ(o.exitCode, 0) << o.err;
        EXPECT_NE(o.out.find("nullo della curva di M massimo (barre inferiori): 0,9732 m\n"),
                  std::string::npos)
            << o.out;
        const std::string dxf = readFile(path("e.dxf"));
        if (first.empty()) first = dxf;
        EXPECT_EQ(dxf, first) << args[3];
        const std::vector<std::string> texts = dxfTexts(dxf);
        for (const char* text :
             {"menutrave - inviluppo delle combinazioni", "Opera: Scuola media", "Progettista: Ing. Rossi",
              "Inviluppo di 4 combinazioni, L = 5 m",
              "Valori esatti: Mmax = 40,625 kN\xb7m in x = 2,5 m (q sulla campata)   Mmin = -93,75 kN\xb7m "
              "in x = "
              "0 m (q sulle campate 1 e 2)",
              "Nulli della curva di M massimo (barre inferiori): x = 0,9732 e 4,0268 m",
              "Nulli della curva di M minimo (barre superiori): in nessun punto della campata",
              "Mmin = -93,75 kN\xb7m in x = 0 m (q sulle campate 1 e 2)", "M massimo = 0 in x = 0,9732 m",
              "M massimo = 0 in x = 4,0268 m", "x = 0,9732 m", "x = 4,0268 m",
              "Vmax = 93,75 kN in x = 0 m (q sulle campate 1 e 2)",
              "Vmin = -93,75 kN in x = 5 m (q sulle campate 2 e 3)",
              "M massimo: layer INVILUPPO_M_MAX (rosso)", "M minimo: layer INVILUPPO_M_MIN (blu)"})
            EXPECT_TRUE(hasText(texts, text)) << args[3] << ": " << text;
        // Not the first row's values: its inputs, its ends, its own outline.
        for (const std::string& text : texts) {
            EXPECT_NE(text.rfind("Dati: ", 0), 0u) << text;
            EXPECT_NE(text.rfind("M(0) = ", 0), 0u) << text;
        }
        EXPECT_EQ(polylineOn(dxf, "MOMENTO").size(), 0u);
        EXPECT_EQ(polylineOn(dxf, "INVILUPPO_M_MAX").size(), 501u);
    }
}

// A .trave file with rows: the table and the printed results carry the
// envelope too, as its report does; a failing row ends the run with status 3.
TEST_F(BatchFiles, ASavedFilesRowsReachEveryOutput) {
    const std::string fields =
        "# menutrave: dati della trave\nL = 6\nQ = 20\nMs = 90\nMd = 0\nTs = 75\nTd = 45\n";
    testing::writeFile(path("a.trave"), fields +
                                            "#@ inviluppo.riga = A;20;90;0;75;45\n"
                                            "#@ inviluppo.riga = B;10;0;0;30;30\n");
    const Outcome o = run({"--sep", ",", "--dati", "a.trave", "--tabella", "t.csv", "--passo", "1"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    // The row's results first, then the envelope.
    EXPECT_LT(o.out.find("Momento in campata: "), o.out.find("esito delle combinazioni"));
    EXPECT_NE(
        o.out.find("esito delle combinazioni: i controlli di tutte le 2 combinazioni entro la tolleranza\n"),
        std::string::npos)
        << o.out;
    // A fixed-pinned: 75²/40 − 90 = 50,625 at 75/20 = 3,75; B simply
    // supported at 10 kN/m only 45.
    EXPECT_NE(o.out.find("massimo momento positivo: 50,625 kN\u00b7m in x = 3,75 m (A)\n"), std::string::npos)
        << o.out;
    const std::string table = readFile(path("t.csv"));
    EXPECT_NE(table.find("\r\nInviluppo delle combinazioni;;\r\n"), std::string::npos) << table;
    EXPECT_NE(table.find(";combinazione di M massimo;combinazione di M minimo\r\n"), std::string::npos)
        << table;

    testing::writeFile(path("b.trave"), fields +
                                            "#@ inviluppo.riga = A;20;90;0;75;45\n"
                                            "#@ inviluppo.riga = B;20;90;90;75;70\n");
    const Outcome failed = run({"--sep", ",", "--dati", "b.trave"});
    EXPECT_EQ(failed.exitCode, 3);
    EXPECT_EQ(failed.err.find("menutrave-calc: esito delle combinazioni: fuori tolleranza \"B\""), 0u)
        << failed.err;
}

#ifdef MENUTRAVE_REPORT_PDF
// --combinazioni with --relazione: the report of the --dati row with the
// envelope of the given rows, beside the drawing and the table of the run.
TEST_F(BatchFiles, TheReportOfACombinationsRunHasTheirEnvelope) {
    const std::string example = std::string(MENUTRAVE_SOURCE_DIR) + "/docs/esempi/tre-campate.csv";
    testing::writeFile(path("c.trave"),
                       "# menutrave: dati della trave\nL = 5\nQ = 35\nMs = 68,75\nMd = 68,75\nTs = 87,5\n"
                       "Td = 87,5\n");
    const Outcome o = run({"--sep", ",", "--dati", "c.trave", "--combinazioni", example, "--relazione",
                           "r.pdf", "--tabella", "t.csv", "--dxf-quotato", "e.dxf"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const std::string text =
        testing::commandOutput(std::string(PDFTOTEXT) + " -enc UTF-8 " + path("r.pdf") + " -");
    EXPECT_NE(text.find("Inviluppo delle combinazioni"), std::string::npos) << text;
    EXPECT_NE(text.find("q sulle campate 1 e 2"), std::string::npos);
    EXPECT_TRUE(fileExists(path("t.csv")));
    EXPECT_TRUE(fileExists(path("e.dxf")));
    // The report needs the span's own row.
    const Outcome alone = run({"--sep", ",", "--combinazioni", example, "--relazione", "r2.pdf", "5"});
    EXPECT_EQ(alone.exitCode, 2);
    EXPECT_FALSE(fileExists(path("r2.pdf")));
}
#endif

#ifdef MENUTRAVE_FAILING_MALLOC
// Runs with every allocation from `from` bytes on failing, as when memory is
// exhausted; false where the preloaded allocator cannot stand in front of
// the command's (a sanitizer's, an emulator's).
bool failingLargeAllocations(testing::RunSettings& settings, std::size_t from) {
    if (MENUTRAVE_UNDER_ASAN || testing::calcEmulated()) return false;
    settings.environment.push_back("LD_PRELOAD=" MENUTRAVE_FAILING_MALLOC);
    settings.environment.push_back("MENUTRAVE_FAIL_ALLOCATIONS_FROM=" + std::to_string(from));
    return true;
}

// The words a user reads when memory runs out are the program's, in Italian.
TEST_F(BatchFiles, RunningOutOfMemorySaysSoInItalian) {
    testing::RunSettings settings;
    settings.cwd = folder_.path();
    // Below the drawing's pixels (320 × 300 bytes), which only a PNG needs.
    if (!failingLargeAllocations(settings, 64 * 1024)) GTEST_SKIP() << "no preloaded allocator here";
    const Outcome o = testing::runCalc({"--sep", ",", "--png", "d.png", "4,6", "70,75", "37,31", "129,19"},
                                       streams_.path(), settings);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err, "Memoria insufficiente per completare l'operazione.\n");
    EXPECT_FALSE(fileExists(path("d.png")));
}

// An envelope over a long span with its table and drawing needs no block of
// memory that grows with the span: 2 000 001 samples (128 MB as a list)
// with nothing from 8 MB on.
TEST_F(BatchFiles, LongEnvelopeNeedsNoMemoryThatGrowsWithTheSpan) {
    testing::RunSettings settings;
    settings.cwd = folder_.path();
    if (!failingLargeAllocations(settings, 8 << 20)) GTEST_SKIP() << "no preloaded allocator here";
    testing::writeFile(path("lunga.trave"),
                       "# menutrave: dati della trave\nL = 20000\nQ = 35\nMs = 68,75\nMd = 68,75\nTs = 87,5\n"
                       "Td = 87,5\n");
    const std::string example = std::string(MENUTRAVE_SOURCE_DIR) + "/docs/esempi/tre-campate.csv";
    const Outcome o = testing::runCalc({"--sep", ",", "--dati", "lunga.trave", "--combinazioni", example,
                                        "--ei", "50000", "--tabella", "t.csv", "--dxf-quotato", "e.dxf"},
                                       streams_.path(), settings);
    // The rows are in equilibrium on 5 m, not on 20 km: their checks fail.
    EXPECT_EQ(o.exitCode, 3) << o.err;
    EXPECT_EQ(o.err.rfind("menutrave-calc: esito delle combinazioni: fuori tolleranza", 0), 0u) << o.err;
    EXPECT_NE(o.out.find("Inviluppo delle combinazioni: 4 combinazioni, L = 20000 m\n"), std::string::npos)
        << o.out;
    EXPECT_TRUE(fileExists(path("t.csv")));
    EXPECT_TRUE(fileExists(path("e.dxf")));
}
#endif

TEST_F(BatchFiles, EnvelopeFromLoadCasesAndAFailingRow) {
    // Simply supported 6 m: G1 10, G2 5, Q1 (category B) 8 kN/m, each with
    // Ts = QL/2. The governing row is 1,3·G1 + 1,5·G2 + 1,5·Q1 = 32,5 kN/m,
    // QL²/8 = 146,25 at 3; the quasi-permanent G1 + G2 + 0,3·Q1 = 17,4 kN/m
    // deflects 5·17,4·6⁴/(384·20000) = 14,68125 mm.
    testing::writeFile(path("casi.csv"),
                       "caso;categoria;Q;Ms;Md;Ts;Td\nG1;;10;0;0;30;30\nG2;;5;0;0;15;15\nQ1;B;8;0;0;24;24\n");
    const Outcome o = run({"--sep", ",", "--casi", "casi.csv", "--ei", "20000", "6"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(
        o.out.find("massimo momento positivo: 146,25 kN\u00b7m in x = 3 m (SLU: 1,3\u00b7G1 + 1,5\u00b7G2 + "
                   "1,5\u00b7Q1)\n"),
        std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("quasi permanente: 14,6813 mm in x = 3 m (QP: G1 + G2 + 0,3\u00b7Q1)\n"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("L/250 = 24 mm: verificata\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("L/500 = 12 mm: non verificata\n"), std::string::npos) << o.out;

    // A row whose end actions do not balance: exit 3, named on standard error.
    testing::writeFile(path("righe.csv"), "A;20;90;0;75;45\nB;20;90;90;75;70\n");
    const Outcome failed = run({"--sep", ",", "--combinazioni", "righe.csv", "6"});
    EXPECT_EQ(failed.exitCode, 3);
    EXPECT_EQ(failed.err.find("menutrave-calc: esito delle combinazioni: fuori tolleranza \"B\""), 0u)
        << failed.err;
    // A bad cell: the file, the line and the column.
    testing::writeFile(path("rotta.csv"), "A;20;9x;0;75;45\n");
    const Outcome broken = run({"--sep", ",", "--combinazioni", "rotta.csv", "6"});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_EQ(broken.err, "\"rotta.csv\": riga 1, colonna Ms: '9x' is not a valid floating point value.\n");
}

// What the envelope cannot use or show is said, never passed over in silence.
TEST_F(BatchFiles, EnvelopeSaysWhatItCannotUse) {
    const std::string twoRows = "A;10;0;;23;\nB;10;0;;23;\n";
    const struct {
        const char* what;
        std::string file;
        std::vector<std::string> options;
        int exitCode;
        std::string out, err;  // each found in the stream; err "" when empty
    } cases[] = {
        // No section at d lies within a 4,6 m span for d = 5.
        {"d beyond the faces",
         "A;10;0;;23;\n",
         {"--distanza-d", "5", "--appoggio-sinistro", "0,2"},
         0,
         "  M e V a d dalle facce: nessun valore: d = 5 m supera la luce netta tra le facce (4,5 m)\n",
         ""},
        {"EI rounded to 0",
         "A;10;0;;23;\n",
         {"--ei", "0,00001"},
         1,
         "",
         "EI \"0,00001\" arrotondato a quattro decimali \u00e8 0: deve essere maggiore di zero.\n"},
        {"UTF-16 with its byte-order mark",
         std::string("\xff\xfe"
                     "A\0;\0"
                     "1\0",
                     8),
         {},
         1,
         "",
         "\"c.csv\": il file non \u00e8 in UTF-8.\n"},
        {"UTF-16 without one",
         std::string("A\0;\0"
                     "1\0",
                     6),
         {},
         1,
         "",
         "\"c.csv\": il file non \u00e8 in UTF-8.\n"},
        {"a repeated name",
         twoRows + "A;10;0;;23;\n",
         {},
         0,
         "esito delle combinazioni: i controlli di tutte le 3 combinazioni entro la tolleranza; "
         "attenzione: le combinazioni 1 e 3 hanno lo stesso nome \"A\"\n",
         "menutrave-calc: attenzione: le combinazioni 1 e 3 hanno lo stesso nome \"A\"\n"},
        // Names reach the terminal escaped, in the results and in the
        // failed-check line alike (Md 90 does not balance).
        {"names with control characters",
         "\x1b[2J\x07A;10;0;;23;\nB\r\xe2\x80\xae;10;0;90;23;\n",
         {},
         3,
         "fuori tolleranza \"B\\x0d\\u202e\" (",
         "menutrave-calc: esito delle combinazioni: fuori tolleranza \"B\\x0d\\u202e\" ("},
    };
    for (const auto& c : cases) {
        testing::writeFile(path("c.csv"), c.file);
        std::vector<std::string> args{"--sep", ",", "--combinazioni", "c.csv"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("4,6");
        const Outcome o = run(args);
        EXPECT_EQ(o.exitCode, c.exitCode) << c.what << "\n" << o.err;
        EXPECT_NE(o.out.find(c.out), std::string::npos) << c.what << "\n" << o.out;
        if (c.err.empty()) {
            EXPECT_EQ(o.err, "") << c.what;
        } else {
            EXPECT_NE(o.err.find(c.err), std::string::npos) << c.what << "\n" << o.err;
        }
        for (const char raw : {'\x1b', '\x07', '\r'}) {
            EXPECT_EQ(o.out.find(raw), std::string::npos) << c.what;
            EXPECT_EQ(o.err.find(raw), std::string::npos) << c.what;
        }
    }
}

}  // namespace
}  // namespace menutrave
