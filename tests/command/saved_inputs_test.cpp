// Saved inputs: what is written reads back exactly, and a damaged file is
// refused with a message that says what is wrong where.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "calc/error.h"
#include "command/saved_inputs.h"

namespace menutrave {
namespace {

const BeamTexts initial{"4,6", "70,75", "37,31", "191,59", "129,19", "196,26"};

std::string errorOf(std::string_view content) {
    try {
        parseSavedInputs(content);
    } catch (const Error& e) {
        return e.message();
    }
    return "(no error)";
}

bool same(const BeamTexts& a, const BeamTexts& b) {
    return a.L == b.L && a.Q == b.Q && a.Ms == b.Ms && a.Md == b.Md && a.Ts == b.Ts && a.Td == b.Td;
}

TEST(SavedInputs, WrittenForm) {
    EXPECT_EQ(savedInputsText(initial),
              "# menutrave: dati della trave\n"
              "L = 4,6\nQ = 70,75\nMs = 37,31\nMd = 191,59\nTs = 129,19\nTd = 196,26\n");
}

TEST(SavedInputs, TextsComeBackExactly) {
    // Blanks at either end and inside, an "=", a "#", an empty text, UTF-8.
    const BeamTexts odd{"  4,6 ", "", "= 3", "#1", "1 000", "perché"};
    const BeamTexts back = parseSavedInputs(savedInputsText(odd));
    EXPECT_TRUE(same(back, odd)) << "[" << back.L << "] [" << back.Q << "] [" << back.Ms << "] [" << back.Md
                                 << "] [" << back.Ts << "] [" << back.Td << "]";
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
    BeamTexts t = initial;
    t.Ms = "1\n2";
    EXPECT_THROW(savedInputsText(t), Error);
    EXPECT_THROW(savedInputsFile("/nonexistent/x.trave", t), Error);
    t.Ms = "\xFF";
    EXPECT_THROW(savedInputsText(t), Error);
}

class SavedInputsFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "menutrave-trave-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        for (const char* name : {"/a.trave", "/big.trave"}) ::unlink((dir_ + name).c_str());
        ::rmdir(dir_.c_str());
    }
    std::string dir_;
};

TEST_F(SavedInputsFile, RoundTripThroughTheSavingModule) {
    const std::string path = dir_ + "/a.trave";
    const FileToSave file = savedInputsFile(path, initial);
    saveFiles({file});
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), savedInputsText(initial));
    EXPECT_TRUE(same(readSavedInputs(path), initial));
}

TEST_F(SavedInputsFile, ReadingFailuresNameTheFile) {
    const std::string missing = dir_ + "/none.trave";
    try {
        readSavedInputs(missing);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "\"" + missing + "\": No such file or directory");
    }
    try {
        readSavedInputs(dir_);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "\"" + dir_ + "\": non è un file");
    }
    const std::string big = dir_ + "/big.trave";
    std::ofstream(big) << std::string(100000, '#');
    try {
        readSavedInputs(big);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "\"" + big + "\": file troppo grande per i dati di una trave");
    }
    std::ofstream(dir_ + "/a.trave") << "L = 1\n";
    try {
        readSavedInputs(dir_ + "/a.trave");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "\"" + dir_ + "/a.trave\": mancano i dati: Q, Ms, Md, Ts, Td");
    }
}

}  // namespace
}  // namespace menutrave
