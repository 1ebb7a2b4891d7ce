// menutrave-calc against hostile and absurd inputs and export paths: every
// run ends by itself within a time and memory bound, with the results or
// with its message, and never by a signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <limits.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command/form.h"
#include "support/calc_command.h"
#include "support/files.h"
#include "support/run.h"
#include "support/temp_folder.h"

namespace {

using menutrave::testing::dropFailed;
using menutrave::testing::namesIn;
using menutrave::testing::Outcome;
using menutrave::testing::readFile;
using menutrave::testing::writeFile;

// Handed to the runner for each run, so a test that runs the command twice may take up to twice
// this.
constexpr double wallLimitSeconds = 20;

struct ChildSettings {
    std::string cwd;            // empty: the test's own
    bool unprivileged = false;  // run as nobody (65534) when root
    rlim_t fileSize = RLIM_INFINITY;
};

// Long texts and control bytes shown readably in a failure report.
std::string shown(const std::string& s) {
    std::string r;
    // Shows at most the first 160 bytes, since some inputs are 100000 long; the total size is
    // added when the text was cut.
    for (std::size_t k = 0; k < s.size() && k < 160; ++k) {
        // Bytes from 0x80 up would be negative in a signed char, and c >> 4 would then index
        // before the table. As unsigned, 0xC3 gives the digits 12 and 3 and is shown as \xc3.
        const unsigned char c = static_cast<unsigned char>(s[k]);
        if (c >= 32 && c < 127) {
            r += static_cast<char>(c);
        } else {
            static const char hex[] = "0123456789abcdef";
            r += "\\x";
            r += hex[c >> 4];
            r += hex[c & 15];
        }
    }
    if (s.size() > 160) r += "... (" + std::to_string(s.size()) + " bytes)";
    return r;
}

class Hostile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.empty());
        ASSERT_EQ(::mkdir(folder().c_str(), 0755), 0);
    }

    // The export targets live here; the captured streams beside it.
    std::string folder() const { return dir_ + "/uscita"; }
    std::string inFolder(const std::string& name) const { return folder() + "/" + name; }

    // Adds the same time limit to whatever a test asks for. The recorded seconds are those of the
    // test's last run, since GoogleTest replaces the value of a repeated key.
    Outcome run(const std::vector<std::string>& args, const ChildSettings& settings = {}) {
        menutrave::testing::RunSettings run;
        run.cwd = settings.cwd;
        run.unprivileged = settings.unprivileged;
        run.fileSize = settings.fileSize;
        run.wallSeconds = wallLimitSeconds;
        const Outcome o = menutrave::testing::runCalc(args, dir_, run);
        ::testing::Test::RecordProperty("seconds", std::to_string(o.seconds));
        return o;
    }

    menutrave::testing::TempFolder temp_{"menutrave-hostile"};
    const std::string& dir_ = temp_.path();
};

// Ended by itself, in time, with this status.
void expectEnded(const Outcome& o, int exitCode) {
    // Non-fatal checks, so one report can show a time-out, a signal and a wrong status together,
    // and the caller goes on with its own checks.
    EXPECT_FALSE(o.timedOut) << "still running after " << wallLimitSeconds << " s";
    EXPECT_EQ(o.signal, 0) << "killed by signal " << o.signal << "; stderr: " << shown(o.err);
    EXPECT_EQ(o.exitCode, exitCode) << "stderr: " << shown(o.err);
}

// Exact on both streams: the message with one line feed, and no results. The texts are printed
// through shown because a message may quote 100000 bytes.
void expectFailure(const Outcome& o, const std::string& message) {
    expectEnded(o, 1);
    EXPECT_TRUE(o.err == message + "\n") << "got:  " << shown(o.err) << "\nwant: " << shown(message);
    EXPECT_EQ(o.out, "");
}

std::string notFloat(const std::string& text) {
    return "'" + text + "' is not a valid floating point value.";
}

std::string results(const std::string& n, const std::string& pn, const std::string& un,
                    const std::string& mcamp, const std::string& xmax) {
    return "intervalli usati: " + n + "\nprimo nullo: " + pn + "\nultimo nullo: " + un +
           "\nMomento in campata: " + mcamp + "\nPosizione da inizio trave: " + xmax + "\n";
}

const menutrave::TypedTexts initial = menutrave::form::initialTexts();
// Built from initial, which has to be initialised first and so must stay above. The order is that
// of the operands; fieldNames and the field numbers of withField follow it.
const std::vector<std::string> defaults{*initial.L, *initial.Q, *initial.Ms, *initial.Ts};
const char* const fieldNames[] = {"L", "Q", "Ms", "Ts"};

// field is 0 for L, 1 for Q, 2 for Ms and 3 for Ts, and is not range-checked. withField(0, "-1")
// gives -1 followed by the default Q, Ms and Ts.
std::vector<std::string> withField(int field, const std::string& text) {
    std::vector<std::string> operands = defaults;
    operands[static_cast<std::size_t>(field)] = text;
    return operands;
}

// ---- hostile inputs ----

struct InputCase {
    std::string name;
    std::vector<std::string> operands;  // L Q Ms Ts, after --sep ,
    // A row sets one of message, sameAs and output, and the test picks its check by which one is
    // filled. The helpers failing, equivalent and printing leave the other two empty.
    std::string message;                // the failure; empty when it completes
    std::vector<std::string> sameAs;    // completes, printing what these print
    std::string output;                 // completes, printing this
};
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

InputCase failing(std::string name, std::vector<std::string> operands, std::string message) {
    return {std::move(name), std::move(operands), std::move(message), {}, {}};
}
InputCase equivalent(std::string name, std::vector<std::string> operands, std::vector<std::string> plain) {
    return {std::move(name), std::move(operands), {}, std::move(plain), {}};
}
InputCase printing(std::string name, std::vector<std::string> operands, std::string output) {
    return {std::move(name), std::move(operands), {}, {}, std::move(output)};
}

// A function rather than a fixed table, because many rows are made in loops and the last one
// depends on how the command was built or is run.
std::vector<InputCase> inputCases() {
    const std::string progress = "TProgressBar property out of range.";
    // Currency ends near 9.22 * 10^14. In the second row the span itself would fit, but dividing
    // it by 0.01 gives about 9.2 * 10^16. In the last row L is good and the other three are not:
    // the message names Q, the first bad one.
    std::vector<InputCase> cases{
        // L / dx truncates to 2999999999: past 32 bits, within Currency.
        failing("CountPast32Bits", withField(0, "30000000"), "'2999999999' is not a valid integer value."),
        failing("CountPastCurrency", withField(0, "922337203685477"), "Invalid floating point operation."),
        // n = 2147483647, and n + 1 wraps in 32 bits.
        failing("LastIndexWraps", withField(0, "21474836,475"), progress),
        failing("NegativeSpan", withField(0, "-1"), progress),
        failing("FirstBadFieldIsNamed", {"4,6", "\x01", "\xc3", std::string(100000, 'a')}, notFloat("\\x01")),
    };

    // Texts of 100000 bytes stay below the 128 KiB that Linux allows for one argument, so they do
    // reach the command. The message must quote them whole; the tab grows into the four characters
    // \x09.
    const struct {
        const char* name;
        std::string text, shown;
    } longInvalid[] = {
        // 10^100000 is beyond the extended range.
        {"LongDigits", std::string(100000, '9'), std::string(100000, '9')},
        {"LongLetters", std::string(100000, 'e'), std::string(100000, 'e')},
        {"LongDigitsThenTab", std::string(99999, '1') + "\t", std::string(99999, '1') + "\\x09"},
    };
    for (const auto& text : longInvalid) {
        for (int field = 0; field < 4; ++field) {
            cases.push_back(failing(std::string(text.name) + fieldNames[field], withField(field, text.text),
                                    notFloat(text.shown)));
        }
    }
    for (int field = 0; field < 4; ++field) {
        // Blanks before a number are skipped, unlike the tab of TabBeforeNumber below, which is
        // refused.
        cases.push_back(equivalent(std::string("LongBlanksThenDigit") + fieldNames[field],
                                   withField(field, std::string(99999, ' ') + "5"), withField(field, "5")));
    }
    cases.push_back(
        equivalent("LongLeadingZeros", withField(0, std::string(99999, '0') + "1"), withField(0, "1")));
    // Six characters and 99994 zeros make 100000. An exponent of zero multiplies by 1, however
    // long it is written.
    cases.push_back(equivalent("LongZeroExponent", withField(1, "70,75E" + std::string(99994, '0')),
                               withField(1, "70,75")));
    cases.push_back(equivalent("LongTrailingBlanks", withField(3, "129,19" + std::string(99994, ' ')),
                               withField(3, "129,19")));

    // The message shows control and invisible characters and bytes that are
    // no UTF-8 as escapes; the rest as typed.
    const struct {
        const char* name;
        int field;
        // The literals are split where a digit follows an escape: "\xbf19" would be read as one
        // hexadecimal escape instead of the byte BF and the text 19.
        const char* text;
        const char* shown;
    } oddBytes[] = {
        {"StartOfHeading", 0, "\x01", "\\x01"},
        {"DeleteAfterNumber", 1, "70,75\x7f", "70,75\\x7f"},
        {"TabBeforeNumber", 2, "\t37,31", "\\x0937,31"},
        {"CarriageReturnAfterNumber", 3, "129,19\r", "129,19\\x0d"},
        {"LineFeedInside", 0, "4\n,6", "4\\x0a,6"},
        {"Escape", 1, "\x1b[2J", "\\x1b[2J"},
        {"NextLine", 2, "37,31\xc2\x85", "37,31\\u0085"},
        {"ByteOrderMarkInside", 3,
         "129,\xef\xbb\xbf"
         "19",
         "129,\\ufeff19"},
        {"RightToLeftOverride", 0,
         "\xe2\x80\xae"
         "6,4",
         "\\u202e6,4"},
        {"AccentedLetter", 0, "\xc3\xa9", "\xc3\xa9"},          // é
        {"FullwidthDigit", 1, "\xef\xbc\x94", "\xef\xbc\x94"},  // ４
        {"FullwidthComma", 2,
         "37\xef\xbc\x8c"
         "31",
         "37\xef\xbc\x8c"
         "31"},  // 37，31
        {"MinusSign", 3,
         "\xe2\x88\x92"
         "129,19",
         "\xe2\x88\x92"
         "129,19"},  // −129,19
        {"NoBreakSpace", 0,
         "\xc2\xa0"
         "4,6",
         "\xc2\xa0"
         "4,6"},
        {"InvalidUtf8Bom", 1, "\xff\xfe", "\\xff\\xfe"},
        {"LoneLeadByte", 2, "\xc3", "\\xc3"},
        {"LeadByteAfterNumber", 3, "129,19\xc3", "129,19\\xc3"},
    };
    for (const auto& odd : oddBytes) {
        cases.push_back(failing(odd.name, withField(odd.field, odd.text), notFloat(odd.shown)));
    }

    // The parabola peaks at Ts / Q = 1.83 and only falls after it: the
    // maximum and both zeros are the defaults' ones.
    cases.push_back(
        printing("LargeSpan", withField(0, "10000"), results("999999", "0,31", "3,34", "80,6404", "1,83")));
    // Sanitizers and emulators are slower: a shorter long span in the same
    // time bound.
    if (MENUTRAVE_UNDER_ASAN || menutrave::testing::calcEmulated()) {
        // 20000 / 0.01 is two million, and the count comes out one lower, as with the default
        // span, where 4.6 gives 459.
        cases.push_back(printing("LongSpan", withField(0, "20000"),
                                 results("1999999", "0,31", "3,34", "80,6404", "1,83")));
    } else {
        cases.push_back(printing("LongSpan", withField(0, "100000"),
                                 results("9999999", "0,31", "3,34", "80,6404", "1,83")));
    }
    return cases;
}

class HostileInput : public Hostile, public ::testing::WithParamInterface<InputCase> {};

TEST_P(HostileInput, EndsWithTheResultsOrTheMessage) {
    const InputCase& c = GetParam();
    std::vector<std::string> args{"--sep", ","};
    // Rows that should fail get an export file to protect; the others run without an export.
    const bool fails = !c.message.empty();
    const std::string earlier = inFolder("x.dxf");
    if (fails) {
        // A failed calculation must not touch the file it was to write.
        writeFile(earlier, "earlier drawing\r\n", 0644);
        args.insert(args.end(), {"--dxf", earlier});
    }
    args.insert(args.end(), c.operands.begin(), c.operands.end());
    const Outcome o = run(args);
    if (fails) {
        expectFailure(o, c.message);
        EXPECT_EQ(readFile(earlier), "earlier drawing\r\n");
        EXPECT_EQ(namesIn(folder()), std::set<std::string>{"x.dxf"});
        return;
    }
    expectEnded(o, 0);
    EXPECT_EQ(o.err, "");
    if (!c.output.empty()) {
        EXPECT_EQ(o.out, c.output);
    } else {
        std::vector<std::string> plainArgs{"--sep", ","};
        plainArgs.insert(plainArgs.end(), c.sameAs.begin(), c.sameAs.end());
        const Outcome plain = run(plainArgs);
        expectEnded(plain, 0);
        // Without this, two runs that print nothing would count as equal.
        EXPECT_NE(plain.out, "");
        EXPECT_EQ(o.out, plain.out);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HostileInput, ::testing::ValuesIn(inputCases()),
                         [](const auto& info) { return info.param.name; });

// A huge moment stops the calculation at the first pixel row beyond 32 bits,
// before any number of the document leaves the Currency range. The row's
// product Y * r is estimated in doubles, which is far closer than 1 here.
struct RowCase {
    const char* name;
    std::vector<std::string> operands;
    double Y;  // -M at the failing sample
};
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

constexpr double step = 0.01;
constexpr double defaultScale = 320.0 / 460.0;  // W / (100 L) for L = 4.6

// In the load rows sample 0 gives Y = 37.31 and a row product of about 26, which fits. At sample 1
// the load term is 9 * 10^14 * 0.0001 / 2 = 4.5 * 10^10 in size, times 0.6957 about 3.1 * 10^10,
// past the 32-bit limit. The support moment fails at sample 0 with about 6.3 * 10^14, still below
// Currency's 9.22 * 10^14.
const RowCase rowCases[] = {
    // Sample 1, x = 0.01: M = Ts x - Ms - Q x^2 / 2.
    {"HugeLoad",
     {"4,6", "900000000000000", "37,31", "129,19"},
     -(129.19 * step - 37.31 - 9e14 * step * step / 2)},
    {"HugeUpwardLoad",
     {"4,6", "-900000000000000", "37,31", "129,19"},
     -(129.19 * step - 37.31 + 9e14 * step * step / 2)},
    // Sample 0, x = 0: M = -Ms.
    {"HugeSupportMoment", {"4,6", "70,75", "900000000000000", "129,19"}, 9e14},
};

class HugeMoment : public Hostile, public ::testing::WithParamInterface<RowCase> {};

TEST_P(HugeMoment, NamesTheRowProductBeyond32Bits) {
    const RowCase& c = GetParam();
    const std::string earlier = inFolder("x.dxf");
    writeFile(earlier, "earlier drawing\r\n", 0644);
    std::vector<std::string> args{"--sep", ",", "--dxf", earlier};
    args.insert(args.end(), c.operands.begin(), c.operands.end());
    const Outcome o = run(args);
    expectEnded(o, 1);
    EXPECT_EQ(o.out, "");
    std::smatch m;
    // Fatal, since m[1] is read below. The pattern takes a whole number with no leading zero and
    // requires the message to be everything on standard error.
    ASSERT_TRUE(std::regex_match(o.err, m, std::regex("'(-?[1-9][0-9]*)' is not a valid integer value\\.\n")))
        << shown(o.err);
    const double estimate = c.Y * defaultScale;
    ASSERT_GT(std::fabs(estimate), 2147483648.0);
    // At 6 * 10^14 neighbouring doubles are 0.125 apart, so a tolerance of 1 leaves room for
    // turning the product into a whole number.
    EXPECT_LT(std::fabs(std::stod(m[1].str()) - estimate), 1.0) << m[1] << " vs " << estimate;
    EXPECT_EQ(readFile(earlier), "earlier drawing\r\n");
    EXPECT_EQ(namesIn(folder()), std::set<std::string>{"x.dxf"});
}

INSTANTIATE_TEST_SUITE_P(Table, HugeMoment, ::testing::ValuesIn(rowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- export paths ----

constexpr std::size_t defaultDocumentBytes = 35815;
const std::string defaultResults = results("459", "0,31", "3,34", "80,6404", "1,83");

// target follows its option directly, so it is taken as the option's value even when it begins
// with a dash, as in the LeadingDash row.
std::vector<std::string> exportArgs(const std::string& target, const char* option = "--dxf") {
    std::vector<std::string> args{"--sep", ",", option, target};
    args.insert(args.end(), defaults.begin(), defaults.end());
    return args;
}

class ExportPath : public Hostile {
protected:
    // The default drawing saved under a plain name outside the folder.
    std::string reference() {
        // Saved in dir_ and not in folder(), so the tests can still expect their own file alone in
        // the export folder.
        const std::string plain = dir_ + "/plain.dxf";
        const Outcome o = run(exportArgs(plain));
        expectEnded(o, 0);
        const std::string bytes = readFile(plain);
        EXPECT_EQ(bytes.size(), defaultDocumentBytes);
        return bytes;
    }
};

struct NameCase {
    const char* name;
    const char* file;
    bool relative;  // given relative to the working folder
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class ExportName : public ExportPath, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ExportName, SavesTheDrawingUnderThatName) {
    const NameCase& c = GetParam();
    const std::string expected = reference();
    ChildSettings settings;
    settings.cwd = folder();
    const Outcome o = run(exportArgs(c.relative ? c.file : inFolder(c.file)), settings);
    expectEnded(o, 0);
    EXPECT_EQ(o.out, defaultResults);
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(readFile(inFolder(c.file)) == expected) << "the saved bytes differ";
    // The exact bytes of the name must come back, with no second file under a converted spelling
    // and no temporary one.
    EXPECT_EQ(namesIn(folder()), std::set<std::string>{c.file});
}

INSTANTIATE_TEST_SUITE_P(Table, ExportName,
                         ::testing::Values(NameCase{"Spaces", "grafico momento.dxf", false},
                                           NameCase{"SpacesRelative", "grafico momento.dxf", true},
                                           NameCase{"Accents", "gi\xc3\xa0 \xc3\xa8.dxf", false},  // già è
                                           NameCase{"AccentsRelative", "gi\xc3\xa0 \xc3\xa8.dxf", true},
                                           NameCase{"Japanese", "\xe6\x97\xa5\xe6\x9c\xac.dxf",
                                                    false},                                        // 日本
                                           NameCase{"Emoji", "\xf0\x9f\x93\x90 trave.dxf", true},  // 📐
                                           NameCase{"LeadingDash", "-grafico.dxf", true},
                                           NameCase{"NoExtension", "grafico", false},
                                           NameCase{"InvalidUtf8", "\xff\xfe.dxf", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FolderCase {
    const char* name;
    bool relative;
    const char* option;  // the drawing keeps the system's English words
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class ExportToFolder : public ExportPath, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(ExportToFolder, NamesTheFolderAndLeavesItAlone) {
    const std::string name = "cartella \xc3\xa8.dxf";
    ASSERT_EQ(::mkdir(inFolder(name).c_str(), 0755), 0);
    // A file inside shows whether the folder was emptied or replaced, not merely still there under
    // its name.
    writeFile(inFolder(name) + "/dentro.dxf", "inside\r\n", 0644);
    ChildSettings settings;
    settings.cwd = folder();
    const FolderCase& c = GetParam();
    const Outcome o = run(exportArgs(c.relative ? name : inFolder(name), c.option), settings);
    // --dxf expects the system's English reason, the other options the Italian one; both name the
    // absolute path, even for a relative target.
    expectFailure(o, std::string(c.option) == "--dxf"
                         ? "Cannot create file \"" + inFolder(name) + "\". Is a directory."
                         : "Impossibile creare il file \"" + inFolder(name) + "\": è una cartella.");
    EXPECT_EQ(namesIn(folder()), std::set<std::string>{name});
    EXPECT_EQ(namesIn(inFolder(name)), std::set<std::string>{"dentro.dxf"});
    EXPECT_EQ(readFile(inFolder(name) + "/dentro.dxf"), "inside\r\n");
}

INSTANTIATE_TEST_SUITE_P(Table, ExportToFolder,
                         ::testing::Values(FolderCase{"Absolute", false, "--dxf"},
                                           FolderCase{"Relative", true, "--dxf"},
                                           FolderCase{"PictureAbsolute", false, "--png"},
                                           FolderCase{"TableRelative", true, "--tabella"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportPath, NameTooLongForTheSystem) {
    // 304 bytes with the extension, past the 255 that Linux allows for one name.
    const std::string name = std::string(300, 'a') + ".dxf";
    const Outcome o = run(exportArgs(inFolder(name)));
    expectFailure(o, "Cannot create file \"" + inFolder(name) + "\". File name too long.");
    const Outcome picture = run(exportArgs(inFolder(name), "--png"));
    expectFailure(picture, "Impossibile creare il file \"" + inFolder(name) + "\": nome troppo lungo.");
    EXPECT_EQ(namesIn(folder()), std::set<std::string>{});
}

// Root ignores permission bits, so the command runs as nobody. The folder
// itself is open to everyone: only the file's own bits protect it.
TEST_F(ExportPath, ReadOnlyFileIsRefusedAndKept) {
    const std::string name = "sola lettura.dxf";
    const std::string earlier = "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
    writeFile(inFolder(name), earlier, 0444);
    // The other user must be able to pass through the temporary folder to reach the file. chmod
    // sets the bits exactly, while the mode given to mkdir is cut by the umask.
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    // With write access to the folder, a user can replace a file by renaming a new one over it,
    // whatever the file's own bits. The expected refusal therefore shows that those bits were
    // respected all the same.
    ASSERT_EQ(::chmod(folder().c_str(), 0777), 0);
    ChildSettings settings;
    settings.unprivileged = true;
    const Outcome o = run(exportArgs(inFolder(name)), settings);
    // dropFailed tells that the child could not change user, which says nothing about the export,
    // so the test is skipped.
    if (o.exitCode == dropFailed) GTEST_SKIP() << "cannot run the command without privileges";
    // Without root the command runs as the tester. If access still grants writing to a 0444 file,
    // the system ignores the bits for this user and no refusal can be expected.
    if (::geteuid() != 0 && ::access(inFolder(name).c_str(), W_OK) == 0)
        GTEST_SKIP() << "permission bits are not enforced here";
    expectFailure(o, "Cannot create file \"" + inFolder(name) + "\". Permission denied.");
    EXPECT_EQ(readFile(inFolder(name)), earlier);
    struct stat st {};
    ASSERT_EQ(::stat(inFolder(name).c_str(), &st), 0);
    // The mask drops the file type bits; 0444 must remain, so the file was neither made writable
    // nor replaced by one with other bits.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(namesIn(folder()), std::set<std::string>{name});
}

TEST_F(ExportPath, FullDeviceIsAStreamWriteError) {
    // Opening /dev/full works and writing to it fails with ENOSPC, so the expected message is
    // about the stream and not about creating the file.
    const Outcome o = run(exportArgs("/dev/full"));
    expectFailure(o, "Stream write error.");
}

// A disk that fills up part way: the earlier file stays whole and no
// temporary file is left behind, for an existing and for a new name.
TEST_F(ExportPath, FullDiskKeepsTheEarlierFile) {
    // Differs from the drawing in length and content, so a truncated or partly overwritten file
    // would show.
    const std::string earlier(20000, 'x');
    writeFile(inFolder("pieno.dxf"), earlier, 0644);
    ChildSettings settings;
    settings.fileSize = 16384;  // under the drawing's 35815 bytes
    const Outcome o = run(exportArgs(inFolder("pieno.dxf")), settings);
    // A process that writes past its file size limit gets SIGXFSZ, which kills it by default.
    // expectFailure wants status 1 and no signal, so the limit has to surface as an ordinary write
    // error.
    expectFailure(o, "Stream write error.");
    EXPECT_TRUE(readFile(inFolder("pieno.dxf")) == earlier) << "the earlier file changed";
    EXPECT_EQ(namesIn(folder()), std::set<std::string>{"pieno.dxf"});

    const Outcome fresh = run(exportArgs(inFolder("nuovo.dxf")), settings);
    expectFailure(fresh, "Stream write error.");
    // nuovo.dxf itself may be there or not; a file under another name fails the test.
    for (const std::string& n : namesIn(folder()))
        EXPECT_TRUE(n == "pieno.dxf" || n == "nuovo.dxf") << "stray file " << shown(n);
}

}  // namespace
