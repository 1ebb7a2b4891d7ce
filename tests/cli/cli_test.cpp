// menutrave-calc run as a user would run it, compared with the same
// calculation done in this process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <langinfo.h>
#include <limits.h>
#include <locale.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/calc_command.h"
#include "support/default_inputs.h"
#include "support/files.h"
#include "support/png_decoder.h"
#include "support/run.h"
#include "support/temp_folder.h"

namespace menutrave {
namespace {

using testing::defaultInputs;
using testing::MemoryWindow;
using testing::PngReader;

using testing::Outcome;
using testing::readFile;

// CalcCommand::run turns this into testing::RunSettings. Inside this namespace plain testing means
// menutrave::testing, so GoogleTest names need the leading ::. Tests fill it by position, as in
// RunSettings{"it_IT.UTF-8", "", ""}, so the order of the fields matters.
struct RunSettings {
    std::string locale = "C";  // LC_ALL of the child; its only environment
    std::string cwd;           // empty: the test's own
    std::string stdoutPath;    // empty: captured
};

bool exists(const std::string& path) { return testing::fileExists(path); }

class CalcCommand : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }

    std::string path(const std::string& name) const { return folder_.file(name); }

    // LC_ALL is set on every run, so the tester's own locale does not decide the decimal
    // separator; with default settings the child sees LC_ALL=C.
    Outcome run(const std::vector<std::string>& args, const RunSettings& settings = {}) {
        testing::RunSettings run;
        run.environment = {"LC_ALL=" + settings.locale};
        run.cwd = settings.cwd;
        run.stdoutPath = settings.stdoutPath;
        // The streams apart from the files the command writes.
        return testing::runCalc(args, scratch_.path(), run);
    }

    // Members are initialised in declaration order: folder_ has to stand before dir_, which is a
    // reference to what folder_.path() returns.
    testing::TempFolder folder_{"menutrave-cli"};
    testing::TempFolder scratch_{"menutrave-cli-streams"};
    const std::string& dir_ = folder_.path();
};

// A label with no sound value.
const std::string none = form::noResult;

std::string resultLines(const std::string& n, const std::string& pn, const std::string& un,
                        const std::string& mcamp, const std::string& xmax) {
    return "intervalli usati: " + n + "\nprimo nullo: " + pn + "\nultimo nullo: " + un +
           "\nMomento in campata: " + mcamp + "\nPosizione da inizio trave: " + xmax + "\n";
}

std::vector<std::string> withSep(const std::string& sep, const TypedTexts& in) {
    return {"--sep", sep, *in.L, *in.Q, *in.Ms, *in.Ts};
}

// The same four numbers as the window defaults, written with full stops. With M = Ts x - Ms - Q
// x^2 / 2 the peak lies at Ts / Q = 1.826, but the expected figures belong to the sample at 1.83:
// 129.19 * 1.83 - 37.31 - 70.75 * 1.83^2 / 2 = 80.6404, where the exact peak would give 80.6409.
const TypedTexts stopDefaults = testing::spanTexts("4.6", "70.75", "37.31", "129.19");

// The zeros expected in the table are samples just outside the stretch where M is positive. For
// the symmetric span M = 50 x - 20 - 5 x^2 vanishes at 0.417 and 9.583, and the row expects 0,41
// and 9,59. Where M stays below zero over the whole span, as with Ts = 0, the maximum is expected
// as 0 and the positions as none.
struct SuccessCase {
    const char* name;
    std::vector<std::string> args;
    std::string locale;
    std::string expected;  // the five lines
};
// GoogleTest finds this overload by argument-dependent lookup and uses it in failure reports;
// without it the struct would be dumped as raw bytes.
void PrintTo(const SuccessCase& c, std::ostream* os) { *os << c.name; }

// Expected figures: the worked examples of the calculation, and for Ms = 0
// the defaults' maximum plus the 37.31 that Ms no longer takes off.
const SuccessCase successCases[] = {
    {"DefaultsComma", withSep(",", defaultInputs), "C",
     resultLines("459", "0,31", "3,34", "80,6404", "1,83")},
    {"DefaultsFullStop", withSep(".", stopDefaults), "C",
     resultLines("459", "0.31", "3.34", "80.6404", "1.83")},
    {"ItalianLocaleGivesComma",
     {*defaultInputs.L, *defaultInputs.Q, *defaultInputs.Ms, *defaultInputs.Ts},
     "it_IT.UTF-8",
     resultLines("459", "0,31", "3,34", "80,6404", "1,83")},
    {"CLocaleGivesFullStop",
     {"4.6", "70.75", "37.31", "129.19"},
     "C",
     resultLines("459", "0.31", "3.34", "80.6404", "1.83")},
    {"MsZero",
     {"--sep", ",", "4,6", "70,75", "0", "129,19"},
     "C",
     resultLines("459", "0", "3,66", "117,9504", "1,83")},
    {"TsZero", {"--sep", ",", "4,6", "70,75", "37,31", "0"}, "C", resultLines("459", none, none, "0", none)},
    {"SymmetricSpan",
     {"--sep", ",", "10", "10", "20", "50"},
     "C",
     resultLines("999", "0,41", "9,59", "105", "5")},
    // Operands that look like options are operands.
    {"NegativeSpanAfterOptions",
     {"--sep", ",", "-0,01", "70,75", "37,31", "129,19"},
     "C",
     resultLines("-1", none, none, "0", none)},
    {"DoubleDashEndsOptions",
     {"--sep", ",", "--", "-0,01", "70,75", "37,31", "129,19"},
     "C",
     resultLines("-1", none, none, "0", none)},
    {"ZeroSpan",
     {"--sep", ",", "0", "70,75", "37,31", "129,19"},
     "C",
     resultLines("0", none, none, "0", none)},
};

// CalcCommand already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class Succeeds : public CalcCommand, public ::testing::WithParamInterface<SuccessCase> {};

TEST_P(Succeeds, PrintsTheFiveLabels) {
    const SuccessCase& c = GetParam();
    const Outcome o = run(c.args, RunSettings{c.locale, "", ""});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.out, c.expected);
    EXPECT_EQ(o.err, "");
}

INSTANTIATE_TEST_SUITE_P(Table, Succeeds, ::testing::ValuesIn(successCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows whose command line is well formed but whose calculation fails: exit status 1, against 2 for
// a usage error.
struct FailureCase {
    const char* name;
    std::vector<std::string> operands;  // after --sep , --dxf x.dxf --png x.png
    std::string message;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// The rows probe the limits of the interval count. A span of -0,01 gives the count -1 and succeeds
// in the table above, while -0,02 gives -2 and is refused. Currency is a 64-bit integer scaled by
// 10000 and ends near 9.22 * 10^14, so 1E12, with a count near 10^14, gets as far as the integer
// conversion and 1E13, near 10^15, does not.
const FailureCase failureCases[] = {
    {"FullStopWhereCommaIsTheSeparator",
     {"4.6", "70,75", "37,31", "129,19"},
     "'4.6' is not a valid floating point value."},
    {"EmptyLoad", {"4,6", "", "37,31", "129,19"}, "'' is not a valid floating point value."},
    {"BarRefusesNegativeMaximum",
     {"-0,02", "70,75", "37,31", "129,19"},
     "TProgressBar property out of range."},
    {"MinusOneIsAnOperand", {"-1", "70,75", "37,31", "129,19"}, "TProgressBar property out of range."},
    // 1E12 / dx lies just below 10^14: past 32 bits, within Currency.
    {"CountPast32Bits",
     {"1E12", "70,75", "37,31", "129,19"},
     "'99999999999999' is not a valid integer value."},
    {"CountPastCurrency", {"1E13", "70,75", "37,31", "129,19"}, "Invalid floating point operation."},
};

class Fails : public CalcCommand, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Fails, ShowsTheMessageAndWritesNoFile) {
    const FailureCase& c = GetParam();
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the command starts. With x.dxf in place and x.png absent, one run
    // checks both that an existing file is kept and that a missing one is not created.
    std::ofstream(path("x.dxf")) << "old";
    std::vector<std::string> args{"--sep", ",", "--dxf", path("x.dxf"), "--png", path("x.png")};
    args.insert(args.end(), c.operands.begin(), c.operands.end());
    const Outcome o = run(args);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err, c.message + "\n");
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(readFile(path("x.dxf")), "old");
    EXPECT_FALSE(exists(path("x.png")));
}

INSTANTIATE_TEST_SUITE_P(Table, Fails, ::testing::ValuesIn(failureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalcCommand, FullStopSeparatorRefusesTheWindowDefaults) {
    const Outcome o = run({"--sep", ".", "--dxf", path("x.dxf"), "4,6", "70,75", "37,31", "129,19"});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err, "'4,6' is not a valid floating point value.\n");
    EXPECT_FALSE(exists(path("x.dxf")));
}

TEST_F(CalcCommand, DxfFileHoldsTheDocumentOfTheSameCalculation) {
    MemoryWindow reference;
    calculate(defaultInputs, ',', reference);
    const std::string expected = reference.doc.text();

    const Outcome o = run({"--sep", ",", "--dxf", path("x.dxf"), *defaultInputs.L, *defaultInputs.Q,
                           *defaultInputs.Ms, *defaultInputs.Ts});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const std::string written = readFile(path("x.dxf"));
    // A fixed size catches a change of length that affects the command and the in-process
    // reference alike, which the comparison alone would let pass.
    EXPECT_EQ(written.size(), 35815u);
    EXPECT_TRUE(written == expected) << "the file differs from DxfDocument::text()";

    // A comma locale changes the labels only, never the DXF numbers.
    ASSERT_EQ(::unlink(path("x.dxf").c_str()), 0);
    // No --sep here: the comma has to come from LC_ALL for the operands to be read. The file was
    // removed first, so the text read below must come from this run.
    const Outcome italian = run(
        {"--dxf", path("x.dxf"), *defaultInputs.L, *defaultInputs.Q, *defaultInputs.Ms, *defaultInputs.Ts},
        RunSettings{"it_IT.UTF-8", "", ""});
    ASSERT_EQ(italian.exitCode, 0) << italian.err;
    EXPECT_TRUE(readFile(path("x.dxf")) == expected) << "the locale reached the DXF text";
}

TEST_F(CalcCommand, PngFileDecodesToTheSurfaceOfTheSameCalculation) {
    MemoryWindow reference;
    calculate(defaultInputs, ',', reference);
    const Surface& surface = *reference.drawing;

    const Outcome o = run({"--sep", ",", "--png", path("x.png"), "--dxf", path("x.dxf"), *defaultInputs.L,
                           *defaultInputs.Q, *defaultInputs.Ms, *defaultInputs.Ts});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.out, resultLines("459", "0,31", "3,34", "80,6404", "1,83"));
    const auto image = PngReader::decode(readFile(path("x.png")));
    // Fatal, because the loop below computes pixel indices from a size of 320 by 300.
    ASSERT_EQ(image.width, 320u);
    ASSERT_EQ(image.height, 300u);
    std::size_t black = 0;
    for (std::int32_t row = 0; row < 300; ++row) {
        for (std::int32_t col = 0; col < 320; ++col) {
            // Pixels lie row by row: column 5 of row 2 is at 2 * 320 + 5 = 645.
            const auto grey = image.pixels[static_cast<std::size_t>(row * 320 + col)];
            // Fatal too, so that a wrong picture stops at its first differing pixel instead of
            // reporting up to 96000 of them.
            ASSERT_EQ(grey, surface.isBlack(col, row) ? 0 : 255) << col << ", " << row;
            black += grey == 0;
        }
    }
    // Two blank pictures would match pixel for pixel, so the count guards against that. One line
    // across the full width takes 320 pixels.
    EXPECT_GT(black, 320u);  // at least the axis and the curve
    EXPECT_EQ(readFile(path("x.dxf")), reference.doc.text());
}

struct UnwritableCase {
    const char* option;
    bool relative;  // given relative to the working folder
    // True for --dxf, whose message is expected in English; --png, --tabella and --dxf-quotato
    // expect the Italian one.
    bool plainDxf;  // the drawing keeps the system's English words
};
void PrintTo(const UnwritableCase& c, std::ostream* os) {
    *os << c.option << (c.relative ? " relative" : " absolute");
}

class Unwritable : public CalcCommand, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(Unwritable, NamesTheFullPathAndTheReason) {
    const UnwritableCase c = GetParam();
    const std::string target = c.relative ? "missing/x" : path("missing/x");
    RunSettings settings;
    // With the working folder at dir_, missing/x and its absolute form are the same file. Both
    // kinds of row therefore expect the same full path in the message, even where a relative one
    // was typed.
    settings.cwd = dir_;
    const Outcome o = run({c.option, target, "--sep", ",", "4,6", "70,75", "37,31", "129,19"}, settings);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err, c.plainDxf
                         ? "Cannot create file \"" + path("missing/x") + "\". No such file or directory.\n"
                         : "Impossibile creare il file \"" + path("missing/x") +
                               "\": la cartella o il file non esiste.\n");
    EXPECT_EQ(o.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, Unwritable,
    ::testing::Values(UnwritableCase{"--dxf", false, true}, UnwritableCase{"--dxf", true, true},
                      UnwritableCase{"--png", false, false}, UnwritableCase{"--png", true, false},
                      UnwritableCase{"--tabella", true, false}, UnwritableCase{"--dxf-quotato", true, false}),
    [](const auto& info) {
        // Test names may not hold hyphens: + 2 skips the leading --, and the line below drops the
        // rest, so --dxf-quotato given relative becomes dxfquotatoRelative.
        std::string name = info.param.option + 2;
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name + (info.param.relative ? "Relative" : "Absolute");
    });

TEST_F(CalcCommand, FailedOutputIsAnError) {
    RunSettings settings;
    // Linux refuses writes to /dev/full with ENOSPC, as a full disk would. Standard output goes
    // there and is not captured, so the status and standard error are what can be checked.
    settings.stdoutPath = "/dev/full";
    const Outcome o = run(withSep(",", defaultInputs), settings);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err, "Stream write error.\n");
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    std::string problem;  // as the first line of standard error gives it
};
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

// Objects at namespace scope in one source file are initialised from top to bottom, so this text
// and separatorRule must stay above usageErrors, which copies them.
const std::string fourOperands = "servono quattro dati: L Q Ms Ts";
const std::string separatorRule = "un solo segno di punteggiatura come , o . (non + - ; \" ' o \\)";

// In the last row -- turns --sep and the comma into operands, which makes six instead of four.
// U+00B7 is one character in two bytes and gets the message that quotes it, while two commas get
// the shorter one.
const UsageCase usageErrors[] = {
    {"NoOperands", {}, fourOperands},
    {"ThreeOperands", {"4,6", "70,75", "37,31"}, fourOperands},
    {"FiveOperands", {"4,6", "70,75", "37,31", "129,19", "0"}, fourOperands},
    {"SepWithoutValue", {"--sep"}, "manca il valore dell'opzione --sep"},
    {"DxfWithoutValue", {"--sep", ",", "--dxf"}, "manca il valore dell'opzione --dxf"},
    {"PngWithoutValue", {"--png"}, "manca il valore dell'opzione --png"},
    {"EmptySep", {"--sep", "", "4,6", "70,75", "37,31", "129,19"}, "--sep vuole " + separatorRule},
    {"TwoCharacterSep", {"--sep", ",,", "4,6", "70,75", "37,31", "129,19"}, "--sep vuole " + separatorRule},
    {"TwoByteSep",
     {"--sep", "\xC2\xB7", "4,6", "70,75", "37,31", "129,19"},  // U+00B7
     "--sep '\xC2\xB7' non pu\u00f2 essere il separatore decimale: serve " + separatorRule},
    {"UnknownOption", {"--verbose", "4,6", "70,75", "37,31", "129,19"}, "opzione sconosciuta: --verbose"},
    {"SepTwice",
     {"--sep", ",", "--sep", ".", "4,6", "70,75", "37,31", "129,19"},
     "l'opzione --sep \u00e8 scritta due volte"},
    {"OptionAfterDoubleDash", {"--", "--sep", ",", "4,6", "70,75", "37,31", "129,19"}, fourOperands},
};

class Usage : public CalcCommand, public ::testing::WithParamInterface<UsageCase> {};

// The problem in Italian and where to read the usage, not the whole text
// over it.
TEST_P(Usage, IsRefusedWithTheProblemAndAPointerToHelp) {
    const Outcome o = run(GetParam().args);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "menutrave-calc: " + GetParam().problem + "\nPer l'uso: menutrave-calc --help\n");
}

INSTANTIATE_TEST_SUITE_P(Table, Usage, ::testing::ValuesIn(usageErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// --sep names one punctuation mark that no number holds and that does not
// part the table's fields; anything else is a usage error saying so.
struct SeparatorCase {
    const char* name;
    std::string sep;
    // refused stands for one character, or one stray byte, that may not be the separator and is
    // quoted in the message; notOne for an empty value or more than one character, reported
    // without quoting it.
    enum { accepted, refused, notOne } verdict;
    // Read for refused rows alone; the others leave it empty. A tab is expected as \x09 and the
    // byte FF as \xff, an accented letter as typed.
    const char* shown;  // the value as the refusal quotes it
};
void PrintTo(const SeparatorCase& c, std::ostream* os) { *os << c.name; }

class NamedSeparator : public CalcCommand, public ::testing::WithParamInterface<SeparatorCase> {};

// from is one byte while to may hold several or none: with U+00B7 the text "4,6" becomes four
// bytes, with an empty separator it becomes "46".
std::string replaced(std::string text, char from, const std::string& to) {
    std::string out;
    for (const char c : text) out += c == from ? to : std::string(1, c);
    return out;
}

TEST_P(NamedSeparator, IsOnePunctuationMarkOutsideNumbersAndFields) {
    const SeparatorCase& c = GetParam();
    // The defaults written with the separator under test.
    std::vector<std::string> args{"--sep", c.sep};
    // The operands are rewritten too, so an accepted mark must also serve to read the numbers:
    // with / the first operand is 4/6.
    for (const char* text : {"4,6", "70,75", "37,31", "129,19"}) args.push_back(replaced(text, ',', c.sep));
    const Outcome o = run(args);
    const std::string& rule = separatorRule;
    switch (c.verdict) {
        case SeparatorCase::accepted: {
            // The comma run is the reference. Its labels hold no comma, so replacing commas
            // touches decimal separators and nothing else.
            const Outcome comma = run(withSep(",", defaultInputs));
            ASSERT_EQ(comma.exitCode, 0) << comma.err;
            EXPECT_EQ(o.exitCode, 0) << o.err;
            EXPECT_EQ(o.out, replaced(comma.out, ',', c.sep));
            EXPECT_EQ(o.err, "");
            break;
        }
        case SeparatorCase::refused:
            EXPECT_EQ(o.exitCode, 2);
            EXPECT_EQ(o.out, "");
            // Takes the first line with its line feed. If there is none, find gives npos, npos + 1
            // wraps to 0, and the empty result fails the comparison.
            EXPECT_EQ(o.err.substr(0, o.err.find('\n') + 1),
                      std::string("menutrave-calc: --sep '") + c.shown +
                          "' non pu\u00f2 essere il separatore decimale: serve " + rule + "\n");
            break;
        case SeparatorCase::notOne:
            EXPECT_EQ(o.exitCode, 2);
            EXPECT_EQ(o.out, "");
            EXPECT_EQ(o.err.substr(0, o.err.find('\n') + 1), "menutrave-calc: --sep vuole " + rule + "\n");
            break;
    }
}

// Characters count, not bytes: the two bytes of an accented letter are one character and give
// refused, while the same letter followed by a comma gives notOne.
INSTANTIATE_TEST_SUITE_P(
    Table, NamedSeparator,
    ::testing::Values(SeparatorCase{"Comma", ",", SeparatorCase::accepted, ""},
                      SeparatorCase{"FullStop", ".", SeparatorCase::accepted, ""},
                      SeparatorCase{"Colon", ":", SeparatorCase::accepted, ""},
                      SeparatorCase{"Slash", "/", SeparatorCase::accepted, ""},
                      SeparatorCase{"Underscore", "_", SeparatorCase::accepted, ""},
                      SeparatorCase{"Digit", "0", SeparatorCase::refused, "0"},
                      SeparatorCase{"Nine", "9", SeparatorCase::refused, "9"},
                      SeparatorCase{"Plus", "+", SeparatorCase::refused, "+"},
                      SeparatorCase{"Minus", "-", SeparatorCase::refused, "-"},
                      SeparatorCase{"Blank", " ", SeparatorCase::refused, " "},
                      SeparatorCase{"Exponent", "e", SeparatorCase::refused, "e"},
                      SeparatorCase{"CapitalExponent", "E", SeparatorCase::refused, "E"},
                      SeparatorCase{"Letter", "x", SeparatorCase::refused, "x"},
                      SeparatorCase{"Semicolon", ";", SeparatorCase::refused, ";"},
                      SeparatorCase{"DoubleQuote", "\"", SeparatorCase::refused, "\""},
                      SeparatorCase{"Apostrophe", "'", SeparatorCase::refused, "'"},
                      SeparatorCase{"Backslash", "\\", SeparatorCase::refused, "\\"},
                      SeparatorCase{"Tab", "\t", SeparatorCase::refused, "\\x09"},
                      SeparatorCase{"AccentedLetter", "\xC3\xA9", SeparatorCase::refused, "\xC3\xA9"},  // é
                      SeparatorCase{"MiddleDot", "\xC2\xB7", SeparatorCase::refused, "\xC2\xB7"},
                      SeparatorCase{"ArabicComma", "\xD9\xAB", SeparatorCase::refused, "\xD9\xAB"},
                      SeparatorCase{"NotUtf8", "\xFF", SeparatorCase::refused, "\\xff"},
                      SeparatorCase{"Empty", "", SeparatorCase::notOne, ""},
                      SeparatorCase{"TwoCommas", ",,", SeparatorCase::notOne, ""},
                      SeparatorCase{"AccentAndComma", "\xC3\xA9,", SeparatorCase::notOne, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalcCommand, VersionGoesToStandardOutput) {
    // One operand alone would be a usage error, so this also checks that --version takes
    // precedence over the count of operands.
    const Outcome o = run({"--version", "4,6"});
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, "menutrave-calc " MENUTRAVE_VERSION "\n");
    EXPECT_EQ(o.err, "");
}

TEST_F(CalcCommand, HelpGoesToStandardOutput) {
    const Outcome o = run({"--sep", ",", "--help"});
    EXPECT_EQ(o.exitCode, 0);
    // rfind with position 0 can match at the start alone, so this checks the prefix and leaves the
    // rest of the help free to change.
    EXPECT_EQ(o.out.rfind("uso: menutrave-calc", 0), 0u) << o.out;
    EXPECT_EQ(o.err, "");
}

TEST(ItalianLocale, IsInstalled) {
    // The locale rows of the table are only meaningful where it exists.
    const locale_t italian = ::newlocale(LC_ALL_MASK, "it_IT.UTF-8", nullptr);
    // newlocale returns a null handle when the locale is not installed; stopping here keeps it
    // from reaching nl_langinfo_l.
    ASSERT_NE(italian, nullptr) << "run scripts/install-deps.sh to generate it_IT.UTF-8";
    EXPECT_STREQ(::nl_langinfo_l(RADIXCHAR, italian), ",");
    ::freelocale(italian);
}

}  // namespace
}  // namespace menutrave
