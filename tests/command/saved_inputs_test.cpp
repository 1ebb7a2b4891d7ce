// Saved inputs: what is written reads back exactly, and a damaged file is
// refused with a message that says what is wrong where.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "calc/error.h"
#include "command/form.h"
#include "command/saved_inputs.h"
#include "support/error_message.h"
#include "support/files.h"
#include "support/temp_folder.h"
#include "support/unwritten_fifo.h"

namespace menutrave {
namespace {

// The six texts every file test starts from. WrittenForm below spells out their values, from L 4,6
// to Td 196,26.
const TypedTexts initial = form::initialTexts();

// Gives the message of the error that parsing throws. Where parsing succeeds, the result is the
// text failureOf gives for no error, so a file wrongly accepted shows up as a mismatch.
std::string errorOf(std::string_view content) {
    return testing::failureOf([&] { parseSavedInputs(content); });
}

// Compares the typed characters, not the numbers: "4,6" and "4,60" differ. A field missing from
// this list would go unchecked wherever it is used.
bool same(const TypedTexts& a, const TypedTexts& b) {
    return a.L == b.L && a.Q == b.Q && a.Ms == b.Ms && a.Md == b.Md && a.Ts == b.Ts && a.Td == b.Td;
}

TEST(SavedInputs, WrittenForm) {
    // Pins the exact bytes: one heading line, then six fields. The "riga 8" in the refusals below
    // counts on these seven lines.
    EXPECT_EQ(savedInputsText(initial),
              "# menutrave: dati della trave\n"
              "L = 4,6\nQ = 70,75\nMs = 37,31\nMd = 191,59\nTs = 129,19\nTd = 196,26\n");
}

TEST(SavedInputs, TextsComeBackExactly) {
    // Blanks at either end and inside, an "=", a "#", an empty text, UTF-8.
    const TypedTexts odd{"  4,6 ", "", "= 3", "#1", "1 000", "perché"};
    // The first "=" ends the name, so a value may itself start with "=". At most one blank after
    // it belongs to the form: "  4,6 " is written with three blanks after the "=" and must come
    // back with two.
    const TypedTexts back = parseSavedInputs(savedInputsText(odd));
    // Each field holds a pointer to its member of TypedTexts, so the loop follows the form's own
    // table and a failure names the symbol.
    for (const form::Field& f : form::fields) EXPECT_EQ(back.*f.text, odd.*f.text) << f.symbol;
}

TEST(SavedInputs, TolerantOfByteOrderMarkCrLfOrderAndSpacing) {
    const std::string content =
        "\xEF\xBB\xBF# scritto a mano\r\n\r\nTd = 196,26\r\nTs=129,19\r\n  Md   = 191,59\r\n"
        "Ms =37,31\r\nQ = 70,75\r\nL = 4,6";  // no line break at the end
    EXPECT_TRUE(same(parseSavedInputs(content), initial));
}

TEST(SavedInputs, MalformedFilesAreRefused) {
    const std::string good = savedInputsText(initial);
    struct Case {
        std::string content;
        std::string message;
    };
    // Names are matched by case, hence "l" is unknown. Missing names are listed in the form's
    // order. A CR without LF is refused, though CR LF is accepted above. The last case gives its
    // length, 7, because a plain literal would end at the null character.
    const Case cases[] = {
        {good + "X = 1\n", "riga 8: nome sconosciuto \"X\" (attesi L, Q, Ms, Md, Ts, Td)"},
        {good + "l = 1\n", "riga 8: nome sconosciuto \"l\" (attesi L, Q, Ms, Md, Ts, Td)"},
        {good + "Q = 1\n", "riga 8: Q indicato due volte"},
        {"L = 1\nQ 2\n", "riga 2: manca \"=\" dopo il nome"},
        {"L = 1\nQ = 2\nMs = 3\nTs = 4\n", "mancano i dati: Md, Td"},
        {"", "mancano i dati: L, Q, Ms, Md, Ts, Td"},
        {"L = 1\rQ = 2\n", "riga 1: ritorno a capo isolato"},
        {"L = 4,6\xE8\n", "il file non è in UTF-8"},  // Latin-1 text
        {std::string("L = 1\0\n", 7), "riga 1: carattere nullo"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(c.content), c.message) << c.content;
}

TEST(SavedInputs, TextsThatCannotBeKeptAreRefusedBeforeSaving) {
    TypedTexts t = initial;
    // Written as it is, this would leave a second line "2" with no "=", which the reader refuses.
    t.Ms = "1\n2";
    EXPECT_THROW(savedInputsText(t), Error);
    // The error comes from building the FileToSave, with saveFiles not called at all.
    EXPECT_THROW(savedInputsFile("/nonexistent/x.trave", t), Error);
    // Replaces the line break, so the encoding is the only fault left; the byte FF occurs nowhere
    // in UTF-8.
    t.Ms = "\xFF";
    EXPECT_THROW(savedInputsText(t), Error);
}

// The lines a reader that knows only the six fields takes: all but comments
// and empty lines.
std::string fieldLines(const std::string& content) {
    std::istringstream in(content);
    std::string out, line;
    while (std::getline(in, line))
        if (!line.empty() && line.front() != '#') out += line + "\n";
    return out;
}

// Filled by position in the members' order, where progettista comes fourth and origine fifth. The
// file is written with origine before progettista, so the two orders must not be confused.
const ProjectData someProject{"Scuola media, via Roma 3",
                              "Trave T12 – campata 2",
                              "SLU fondamentale",
                              "Ing. Anna Bianchi",
                              "Trave continua a tre campate, analisi elastica lineare",
                              "Progettista delle strutture",
                              "Roma"};

TEST(SavedProjectData, WrittenAfterTheFieldsAsCommentLines) {
    EXPECT_EQ(savedInputsText(initial, someProject), savedInputsText(initial) +
                                                         "#@ opera = Scuola media, via Roma 3\n"
                                                         "#@ elemento = Trave T12 – campata 2\n"
                                                         "#@ combinazione = SLU fondamentale\n"
                                                         "#@ origine = Trave continua a tre campate, "
                                                         "analisi elastica lineare\n"
                                                         "#@ progettista = Ing. Anna Bianchi\n"
                                                         "#@ ruolo = Progettista delle strutture\n"
                                                         "#@ luogo = Roma\n");
    // An empty text is not written: a file without project data stays as it was.
    ProjectData onlyDesigner;
    onlyDesigner.progettista = "R.";
    EXPECT_EQ(savedInputsText(initial, onlyDesigner), savedInputsText(initial) + "#@ progettista = R.\n");
}

TEST(SavedProjectData, AReaderOfTheSixFieldsSeesTheSameFile) {
    EXPECT_EQ(fieldLines(savedInputsText(initial, someProject)), fieldLines(savedInputsText(initial)));
    EXPECT_TRUE(same(parseSavedInputs(savedInputsText(initial, someProject)), initial));
}

TEST(SavedProjectData, TextsComeBackExactly) {
    // The second case puts key-like text inside values: a key counts only at the start of a line.
    // Its single blank is not an empty text, so it is written and must return. The last case
    // writes no project line at all.
    const ProjectData cases[] = {
        someProject,
        {"  blanks around  ", "= an equals", "#@ opera = injected", "perché · kN·m", "#@ luogo = x", " ",
         "="},
        {"", "only the element", "", "", "", "", ""},
        {"", "", "", "", "only the origin", "", ""},
        {},
    };
    for (const ProjectData& p : cases) {
        const SavedData back = parseSavedData(savedInputsText(initial, p), ',');
        EXPECT_TRUE(back.project == p) << savedInputsText(initial, p);
        EXPECT_TRUE(same(back.texts, initial));
    }
}

TEST(SavedProjectData, ALineBreakCannotInjectAKey) {
    // Written raw, the first text would add a line giving L a second time. The third needs its
    // length, 3, to keep the null character.
    for (const std::string& text :
         {std::string("Ponte\nL = 99"), std::string("Ponte\r#@ progettista = X"), std::string("a\0b", 3)}) {
        ProjectData p;
        p.opera = text;
        EXPECT_ERROR_MESSAGE(savedInputsText(initial, p),
                             "il testo di opera contiene un a capo o un carattere nullo");
    }
    ProjectData latin1;
    // E8 opens a three-byte sequence in UTF-8, but nothing follows it here.
    latin1.elemento = "trave \xE8";
    EXPECT_ERROR_MESSAGE(savedInputsText(initial, latin1), "il testo di elemento non è in UTF-8");
}

TEST(SavedProjectData, UnknownKeysAreSkippedAndATwiceGivenKeyRefused) {
    const std::string good = savedInputsText(initial, someProject);
    // A project line without "=" is skipped too, whereas a field line without one is an error.
    const SavedData skipped = parseSavedData(good + "#@ committente = Comune\n#@ senza uguale\n", ',');
    EXPECT_TRUE(skipped.project == someProject);
    EXPECT_EQ(errorOf(good + "#@ opera = altra\n"), "riga 15: opera indicato due volte");  // after seven
    // Keys are exact, as the fields' names.
    EXPECT_TRUE(parseSavedData(savedInputsText(initial) + "#@ Opera = x\n", ',').project == ProjectData{});
}

class SavedInputsFile : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running; with an empty dir_ the paths would
    // become "/a.trave", in the root folder.
    void SetUp() override { ASSERT_FALSE(dir_.empty()); }
    // Must stay declared before dir_, which is initialised from it.
    testing::TempFolder folder_{"menutrave-trave"};
    const std::string dir_ = folder_.path();
};

TEST_F(SavedInputsFile, RoundTripThroughTheSavingModule) {
    const std::string path = dir_ + "/a.trave";
    // This only prepares the path and content; saveFiles does the writing.
    const FileToSave file = savedInputsFile(path, initial);
    saveFiles({file});
    EXPECT_EQ(testing::readFile(path), savedInputsText(initial));
    EXPECT_TRUE(same(readSavedInputs(path), initial));
}

TEST_F(SavedInputsFile, ProjectDataRoundTripThroughTheSavingModule) {
    const std::string path = dir_ + "/p.trave";
    saveFiles({savedInputsFile(path, initial, someProject)});
    const SavedData back = readSavedData(path, ',');
    EXPECT_TRUE(back.project == someProject);
    EXPECT_TRUE(same(back.texts, initial));
}

TEST_F(SavedInputsFile, ReadingFailuresNameTheFile) {
    const std::string missing = dir_ + "/none.trave";
    EXPECT_ERROR_MESSAGE(readSavedInputs(missing), "\"" + missing + "\": la cartella o il file non esiste");
    EXPECT_ERROR_MESSAGE(readSavedInputs(dir_), "\"" + dir_ + "\": non è un file");
    const std::string big = dir_ + "/big.trave";
    // Two MiB of "#" make a single comment line, so without the size limit the complaint would be
    // about missing data. The unnamed stream closes at the end of the statement, before the file
    // is read.
    std::ofstream(big) << std::string(2 << 20, '#');
    EXPECT_ERROR_MESSAGE(readSavedInputs(big), "\"" + big + "\": file troppo grande per i dati di una trave");
    // A fault in the content gets the path in front as well, followed by the parser's own message.
    std::ofstream(dir_ + "/a.trave") << "L = 1\n";
    EXPECT_ERROR_MESSAGE(readSavedInputs(dir_ + "/a.trave"),
                         "\"" + dir_ + "/a.trave\": mancano i dati: Q, Ms, Md, Ts, Td");
}

TEST_F(SavedInputsFile, AFifoIsRefusedWithoutWaitingForAWriter) {
    // Opening a FIFO for reading normally blocks until a writer opens it, so the reader has to
    // recognise it without waiting.
    testing::UnwrittenFifo fifo(dir_ + "/tubo.trave");
    ASSERT_TRUE(fifo.made());
    EXPECT_ERROR_MESSAGE(readSavedInputs(fifo.path()), "\"" + fifo.path() + "\": non è un file");
    // The message alone would not show a wait that ended later.
    EXPECT_FALSE(fifo.released()) << "the reading waited for a writer";
}

}  // namespace
}  // namespace menutrave
