// A long random session on the real window: typing, calculations by mouse and
// keyboard, exports, cancelled exports and locale changes. A model replays
// every calculation through the calculate command on its own effects and keeps what
// the export folder should hold; after each action the window must agree.
#include "ui/window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "calc/currency.h"
#include "calc/display.h"
#include "calc/error.h"
#include "command/form.h"
#include "support/default_inputs.h"
#include "support/files.h"
#include "support/window_fixture.h"
#include "ui/application.h"
#include "ui/savedialog.h"

namespace menutrave::ui {
namespace {

using menutrave::testing::MemoryWindow;

// About a second in a release build, a few under the sanitizers.
constexpr int defaultActions = 2000;
// Fixed, so that runs without MENUTRAVE_SOAK_SEED go through the same actions.
constexpr std::uint64_t defaultSeed = 20081126;

// An unset variable or one that is not a whole number gives the fallback. "0" counts as a number,
// so zero actions is a valid request.
std::uint64_t environmentNumber(const char* name, std::uint64_t fallback) {
    bool ok = false;
    const std::uint64_t value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

// Only the engine's raw output is used, so a seed replays the same session
// with any standard library.
class Random {
public:
    // Each draw moves the engine on, so a draw added, dropped or moved anywhere changes the rest
    // of the session for the same seed.
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    // Gives 0 to n - 1; n must not be zero.
    std::uint64_t below(std::uint64_t n) { return engine_() % n; }
    // True for draws below p: percent(5) holds for 0 to 4 out of 0 to 99. It uses up one draw
    // whatever the outcome.
    bool percent(unsigned p) { return below(100) < p; }
    // The length comes from the array's type, so a braced list works as well. Such a list lives
    // only to the end of the calling statement: copy the item, do not keep the reference.
    template <class T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        return items[below(N)];
    }

private:
    std::mt19937_64 engine_;
};

// Appends one code point as UTF-8, the form in which the model keeps its texts and
// QString::fromStdString reads them. It does not check for surrogates; the tables below hold none.
void appendUtf8(std::string& out, char32_t c) {
    // U+0000 becomes a zero byte inside the string, so these texts must be handled with their size
    // and not as C strings.
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        // U+00E8: 0xE8 >> 6 is 3, giving C3, and the low six bits, 0x28, give A8.
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC: the top four bits are 2, giving E2, then 82 and AC from six bits each.
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        // U+1F600 gives F0 9F 98 80.
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Characters a user may type from a keyboard: ASCII, accents, currency and
// CJK signs, other digits, and the no-break space.
const char32_t keyboardChars[] = {
    U'0',      U'1',      U'2',      U'3',      U'4',      U'5',      U'6',      U'7',
    U'8',      U'9',      U',',      U'.',      U'-',      U'+',      U'e',      U'E',
    U' ',      U'x',      U'$',      U'a',      U'F',      U'k',      U'N',      U'\'',
    U'"',      U'%',      U'/',      U'(',      U'*',      U'~',      U'\\',     U'@',
    U'\u00E8', U'\u00E0', U'\u00F9', U'\u00FC', U'\u00B0', U'\u00B2', U'\u00BD', U'\u00A0',
    U'\u20AC', U'\u0663', U'\uFF14', U'\uFF0C', U'\u066B', U'\u6F22', U'\u2212', U'\u00B7',
};
// Only where text is set: line breaks, control bytes, a character beyond
// the BMP, a combining accent.
const char32_t pastedChars[] = {U'\0',   U'\t',   U'\n',         U'\r',    U'\x01',
                                U'\x1B', U'\x7F', U'\U0001F600', U'\u0301'};

// The length counts characters, so the result may have more bytes than that.
std::string randomChars(Random& r, std::size_t length, bool keyboard) {
    std::string s;
    for (std::size_t i = 0; i < length; ++i) {
        // For the keyboard the percent draw is skipped altogether; otherwise about 15 characters
        // in 100 come from the pasted set.
        appendUtf8(s, keyboard || !r.percent(15) ? r.pick(keyboardChars) : r.pick(pastedChars));
    }
    return s;
}

// May begin with zeros, and is empty for a count of zero.
std::string digits(Random& r, std::size_t count) {
    std::string s;
    for (std::size_t i = 0; i < count; ++i) s += char('0' + r.below(10));
    return s;
}

// A number as a user might type it, mostly with `separator`: blanks, signs,
// decimals beyond the fourth, a lone separator, an exponent.
std::string number(Random& r, char separator, std::uint64_t maxWhole, bool allowExponent) {
    std::string s;
    if (r.percent(5)) s += std::string(r.below(3) + 1, ' ');
    if (r.percent(20)) s += '-';
    else if (r.percent(5)) s += '+';
    // The maximum itself is included, hence the + 1.
    const std::uint64_t whole = r.below(maxWhole + 1);
    // A zero is left out now and then, which gives texts such as ",5" or a sign alone.
    if (!r.percent(5) || whole != 0) s += std::to_string(whole);
    // No decimals follow the maximum, so the value stays within maxWhole: for 5 the largest text
    // is "5", not "5,3".
    if (r.percent(70) && whole < maxWhole) {
        // About 8 in 100 use the other separator, to meet the command with a text written for
        // another locale.
        s += r.percent(92) ? separator : (separator == ',' ? '.' : ',');
        // Zero to six digits; zero leaves the lone separator.
        s += digits(r, r.below(7));
    }
    if (allowExponent && r.percent(5)) {
        s += r.percent(50) ? 'e' : 'E';
        if (r.percent(30)) s += '-';
        // At most one digit, so the exponent is no larger than 9, and "1e" or "1e-" with nothing
        // after it also occurs.
        s += digits(r, r.below(2));
    }
    if (r.percent(5)) s += std::string(r.below(3) + 1, ' ');
    return s;
}

// The form's fields by their place in form::fields.
enum Field { L, Q, Ms, Md, Ts, Td, fieldCount };
// The enumerators serve as plain indexes into form::fields, so a field added there must stop the
// build here.
static_assert(fieldCount == std::size(form::fields));
// Equal counts would not notice two fields that changed places. Comparing the member pointers
// does.
static_assert(form::fields[L].text == &TypedTexts::L && form::fields[Q].text == &TypedTexts::Q &&
              form::fields[Ms].text == &TypedTexts::Ms && form::fields[Md].text == &TypedTexts::Md &&
              form::fields[Ts].text == &TypedTexts::Ts && form::fields[Td].text == &TypedTexts::Td);

// The same name serves as the object name by which SetUp finds the line edit.
const char* fieldName(Field f) { return form::fields[f].name; }

// The model starts from the form's own table, so the first comparison also checks the texts the
// window opened with.
std::array<std::string, fieldCount> initialFields() {
    std::array<std::string, fieldCount> texts;
    for (int i = 0; i < fieldCount; ++i) texts[std::size_t(i)] = form::fields[i].initial;
    return texts;
}

// A number for `field` that the command reads, most of the time with the
// separator in use; now and then one at the edges of the ranges.
std::string randomNumber(Random& r, Field field, char separator) {
    std::string s;
    // The span has its own rules because it decides how long a calculation takes: mostly up to 5,
    // otherwise up to 20, and no exponent that could multiply it.
    if (field == L) {
        if (r.percent(10)) {
            // Negative spans, none, and counts beyond 32 bits or the Currency.
            s = r.pick({"-0,01", "-0,02", "0", "-3", "0,01", "-7,5", "30000000", "21474836,475",
                        "922337203685477", "-99999999"});
        } else {
            return number(r, separator, r.percent(80) ? 5 : 20, false);
        }
    } else if (r.percent(4)) {
        s = r.pick(
            {"922337203685477", "-922337203685477,5808", "900000000000000", "1E14", "-5e13", "1,5e-2"});
    } else {
        // Three magnitudes with equal chances, so that small loads are as frequent as large ones.
        const std::uint64_t scale[] = {10, 1000, 100000};
        return number(r, separator, scale[r.below(3)], true);
    }
    // The listed texts are written with a comma. Texts from number() have returned already and
    // keep their occasional wrong separator.
    for (char& c : s) {
        if (c == ',') c = separator;
    }
    return s;
}

// What a user might type into `field`; `keyboard` keeps to characters that
// keys can produce.
std::string randomText(Random& r, Field field, char separator, bool keyboard) {
    // The four fields that modelCalculation passes on. Md and Td get odd texts more often, since
    // they do not make a calculation fail there.
    const bool read = field == L || field == Q || field == Ms || field == Ts;
    // One draw picks the kind and the limits below are cumulative. For a field that is read: 75 in
    // 100 numbers, 4 empty, 9 random characters, 6 numbers with a stray character, 6 long texts.
    // For the others: 40, 10, 25, 13 and 12.
    const std::uint64_t kind = r.below(100);
    if (kind < (read ? 75 : 40)) return randomNumber(r, field, separator);
    if (kind < (read ? 79 : 50)) return std::string();
    if (kind < (read ? 88 : 75)) return randomChars(r, r.below(12) + 1, keyboard);
    if (kind < (read ? 94 : 88)) {
        // A number with a stray character somewhere.
        std::string s = number(r, separator, 100, false);
        // The position is a byte offset, which cannot split a character because number() gives
        // ASCII only. The end of the text is a possible place too.
        s.insert(r.below(s.size() + 1), randomChars(r, 1, keyboard));
        return s;
    }
    // Keys cost one event per character, so typed texts stop at 41 characters.
    if (keyboard) return randomChars(r, r.below(30) + 12, true);
    // Long texts: digits (too many for the range, or zeros before a small
    // number) or anything.
    const std::size_t length = r.percent(10) ? 100000 : r.below(3000) + 100;
    // Half of the long texts are numeric: either random digits, or zeros that end in a small
    // number such as 1,5.
    if (r.percent(50))
        return r.percent(50) ? digits(r, length) : std::string(length, '0') + "1" + separator + "5";
    return randomChars(r, length, false);
}

// A span that would make one calculation long: the soak keeps |L| small.
bool slowSpan(const std::string& text, char separator) {
    try {
        // A Currency counts ten-thousandths, so the limits are spans above 20 and below
        // 21474836,475. "20" passes, "20,5" is slow, and "30000000" passes again. Negative spans
        // lie below the first limit.
        const Currency c = ParseCurrency(text, separator);
        // Beyond the 32-bit count the command fails at once.
        return c.count > 20 * 10000 && c.count < std::int64_t(214748364750);
    } catch (const Error&) {
        // A text that does not read stops the calculation before any span is worked through, so it
        // can stay.
        return false;
    }
}

// The error display's full-stop rule, written here once more.
std::string withFullStop(std::string message) {
    // A last byte above '.' gets the stop: letters, digits, and the bytes of accented characters.
    // A message ending in '.', '!' or ')' stays as it is. Without the unsigned cast a byte such as
    // 0xA8 would be negative where char is signed, and a message ending in "è" would get no stop.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

bool isSystemMessage(const QString& text) {
    // Each form must match the whole text, hence \A and \z. The quoted texts may contain line
    // breaks, so there the dot has to match them too. The reason after a file name must be free of
    // control characters and end in exactly one stop.
    static const QRegularExpression forms[] = {
        QRegularExpression(QStringLiteral("\\A'.*' is not a valid floating point value\\.\\z"),
                           QRegularExpression::DotMatchesEverythingOption),
        QRegularExpression(QStringLiteral("\\A'.*' is not a valid integer value\\.\\z"),
                           QRegularExpression::DotMatchesEverythingOption),
        QRegularExpression(QStringLiteral("\\AInvalid floating point operation\\.\\z")),
        QRegularExpression(QStringLiteral("\\ATProgressBar property out of range\\.\\z")),
        QRegularExpression(QStringLiteral("\\ACannot create file \".+\"\\. [^\\x00-\\x1F]*[^\\s.]\\.\\z")),
        QRegularExpression(QStringLiteral("\\AStream write error\\.\\z")),
    };
    for (const QRegularExpression& form : forms) {
        if (form.match(text).hasMatch()) return true;
    }
    return false;
}

QByteArray fileBytes(const QString& path) {
    // A missing file must not pass for an empty one, so it gets a text that no exported document
    // is expected to equal.
    if (!QFile::exists(path)) return QByteArray("<missing>");
    return QByteArray::fromStdString(menutrave::testing::readFile(QFile::encodeName(path).toStdString()));
}

// Equal texts, or where they first part: a document is too long to print.
::testing::AssertionResult sameText(const std::string& got, const std::string& want) {
    if (got == want) return ::testing::AssertionSuccess();
    // With both ends given, the search stops at the shorter text: "abc" against "abcd" differ at
    // byte 3.
    const auto [g, w] = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
    const std::size_t at = std::size_t(g - got.begin());
    // Forty bytes of context before the difference. The test keeps the unsigned subtraction from
    // wrapping, and since the start is within both texts, substr does not throw.
    const std::size_t from = at < 40 ? 0 : at - 40;
    return ::testing::AssertionFailure()
           << got.size() << " bytes where " << want.size() << " are expected, first differing at byte " << at
           << ": \"" << got.substr(from, 80) << "\" instead of \"" << want.substr(from, 80) << '"';
}

// At most 40 bytes of a text, control bytes escaped, for the trace.
std::string shortened(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size() && i < 40; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // A zero byte is printed as \x00, so the trace stays on one line and does not pass control
        // bytes to the terminal.
        if (c < 0x20 || c == 0x7F) {
            const char hex[] = "0123456789ABCDEF";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    // A text of 100000 characters would drown the trace, so its size stands in for the rest.
    if (s.size() > 40) out += "... (" + std::to_string(s.size()) + " bytes)";
    return out;
}

// What the window should show and the folder should hold, kept without
// looking at the window.
struct Model {
    // Receives the labels, bar, document and drawing of the model's own calculations.
    MemoryWindow memory;
    // Follows announced locale changes only, as the window should.
    char separator = ',';
    std::array<std::string, fieldCount> fields = initialFields();
    // The name the next dialog must offer: the completed path of the last accepted export, even
    // one whose file could not be created. A cancelled export leaves it alone.
    QString offered = QStringLiteral("grafico momento");
    // Full path to the bytes last exported there; an export to the same path replaces them.
    std::map<QString, QByteArray> files;  // every file in the folder
};

// Counts for the summary printed at the end; no check depends on them.
struct Tally {
    int typedByKeys = 0, typedBySetting = 0, enters = 0, calculations = 0, failedCalculations = 0,
        exports = 0, failedExports = 0, cancelledExports = 0, localeChanges = 0, silentLocaleChanges = 0;
    std::map<std::string, int> messages;
};

// Drives the fixture's real window and holds the model beside it. Each action is done to both, and
// the two expect functions then compare them.
class SoakTest : public menutrave::testing::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // A fatal failure in the base only leaves the base's SetUp, so it has to be asked for here
        // before the window is used.
        if (HasFatalFailure()) return;
        for (int i = 0; i < fieldCount; ++i) {
            fields[i] = window->findChild<QLineEdit*>(QString::fromLatin1(fieldName(Field(i))));
            // A fatal failure in SetUp keeps the test body from running, which is why the body
            // uses these pointers unchecked.
            ASSERT_NE(fields[i], nullptr);
        }
        calcolo = window->findChild<QPushButton*>(QStringLiteral("calcolo"));
        esporta = window->findChild<QPushButton*>(QStringLiteral("esporta"));
        barra = window->findChild<QProgressBar*>(QStringLiteral("barra"));
        ASSERT_TRUE(calcolo && esporta && barra);
    }

    // The name may contain a subfolder. The model's paths are all built here, so that equal names
    // give equal keys.
    QString inFolder(const QString& name) const { return folder.path() + QLatin1Char('/') + name; }

    // Select all, delete, then one key per character.
    void typeByKeys(QLineEdit* field, const std::string& text) {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        const QString typed = QString::fromStdString(text);
        // Goes by UTF-16 units. The keyboard characters all lie within the BMP, so each one is a
        // single unit and a single event.
        for (const QChar c : typed) {
            // The field takes the character from the event's text; the key code is unknown because
            // many of these characters have no key of their own.
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    // Runs the calculation on the model as the window should. A text that
    // does not read is quoted whole, whatever bytes it holds.
    std::vector<std::string> modelCalculation() {
        // Takes the texts from the model and not from the window, so a field that altered its text
        // cannot lead both sides to the same wrong result.
        const TypedTexts typed = menutrave::testing::spanTexts(model.fields[L], model.fields[Q],
                                                               model.fields[Ms], model.fields[Ts]);
        ++tally.calculations;
        try {
            // Whatever the command changed before it threw stays in the model; nothing here undoes
            // it, and the window must show the same.
            calculate(typed, model.separator, model.memory);
        } catch (const Error& e) {
            ++tally.failedCalculations;
            // The order decides which text is quoted: when both Q and Ts fail to read, the message
            // is about Q.
            for (const Field f : {L, Q, Ms, Ts}) {
                const std::string* text = &model.fields[f];
                try {
                    // Called only to learn whether it throws.
                    ParseCurrency(*text, model.separator);
                } catch (const Error&) {
                    // As typed, but for what the display shows escaped.
                    return {"'" + visibleText(*text) + "' is not a valid floating point value."};
                }
            }
            // All four texts read, so the error came from the calculation itself and its own
            // message is shown.
            return {withFullStop(e.message())};
        }
        return {};
    }

    // Compares names and sizes in both directions, so a file left behind by a refused export shows
    // up as well as a missing one. With everyByte it also reads each file, which is too slow to do
    // after each action.
    void expectFolderAsModelled(bool everyByte) {
        // Names below the folder, sizes: short enough to read when they differ.
        const qsizetype prefix = folder.path().size() + 1;
        // The + 1 skips the slash: in "/tmp/x/a.dxf" below "/tmp/x" the name starts at 7.
        std::map<std::string, qint64> present, expected;
        // Hidden files count, because a random export name may begin with a dot. Folders are left
        // out, so those the test makes need no entry in the model.
        QDirIterator it(folder.path(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            present[path.mid(prefix).toStdString()] = it.fileInfo().size();
        }
        for (const auto& [path, bytes] : model.files) expected[path.mid(prefix).toStdString()] = bytes.size();
        EXPECT_EQ(present, expected);
        if (everyByte) {
            for (const auto& [path, bytes] : model.files) {
                EXPECT_TRUE(sameText(fileBytes(path).toStdString(), bytes.toStdString()))
                    << path.toStdString();
            }
        }
    }

    // The flag says whether to compare the whole document and drawing, which is costly; the rest
    // is compared after each action. A fatal failure leaves only this function, so the caller asks
    // HasFailure afterwards.
    void expectWindowAsModelled(bool documentMayHaveChanged) {
        for (int i = 0; i < fieldCount; ++i) {
            // The window must leave the typed texts alone, control characters and overlong ones
            // included.
            ASSERT_EQ(fields[i]->text().toStdString(), model.fields[i]) << fieldName(Field(i));
        }
        for (const form::Result& r : form::results) {
            EXPECT_EQ(window->findChild<QLabel*>(QString::fromLatin1(r.name))->text().toStdString(),
                      model.memory.labels.*r.text)
                << r.name;
        }
        EXPECT_EQ(barra->minimum(), 0);
        EXPECT_EQ(barra->maximum(), model.memory.barMaximum);
        EXPECT_EQ(barra->value(), model.memory.barPosition);
        EXPECT_EQ(window->decimalSeparator(), model.separator);
        EXPECT_EQ(window->saveDialog().fileName(), model.offered);
        // Cheap enough for each action, and it catches a document that changed when nothing was
        // calculated.
        EXPECT_EQ(window->dxfDocument().lineCount(), model.memory.doc.lineCount());
        if (!documentMayHaveChanged) return;
        EXPECT_TRUE(sameText(window->dxfDocument().text(), model.memory.doc.text()));
        const Surface* surface = window->drawingSurface();
        // Either both sides have a drawing or neither has.
        ASSERT_EQ(surface != nullptr, model.memory.drawing != nullptr);
        if (surface) {
            const Surface& own = *model.memory.drawing;
            // The sizes must agree before the pixels are compared, since the comparison reads as
            // many from the window's surface as the model's has.
            ASSERT_EQ(surface->width(), own.width());
            ASSERT_EQ(surface->height(), own.height());
            EXPECT_TRUE(std::equal(surface->data(), surface->data() + std::size_t(own.width()) * own.height(),
                                   own.data()))
                << "drawing differs";
        }
    }

    // The widgets belong to the window; these are only pointers to them.
    QLineEdit* fields[fieldCount] = {};
    QPushButton* calcolo = nullptr;
    QPushButton* esporta = nullptr;
    QProgressBar* barra = nullptr;

    Model model;
    Tally tally;
};

TEST_F(SoakTest, RandomSessionKeepsTheWindowTheModelAndTheFilesInStep) {
    const std::uint64_t seed = environmentNumber("MENUTRAVE_SOAK_SEED", defaultSeed);
    // The number of actions does not influence the draws, so a failure at action n comes back with
    // the same seed and n + 1 actions.
    const int actions = int(environmentNumber("MENUTRAVE_SOAK_ACTIONS", defaultActions));
    std::cout << "soak: seed " << seed << " (MENUTRAVE_SOAK_SEED), " << actions
              << " actions (MENUTRAVE_SOAK_ACTIONS)" << std::endl;
    RecordProperty("seed", std::to_string(seed));
    Random r(seed);

    // Export names: spaces, accents, other scripts, with and without the
    // drawing's extension or another; two that name a folder and one in a
    // missing folder.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("cartella.dxf")));
    // The dot in the folder's name must not count as an extension of "momento" below it.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("sotto.cartella")));
    // Some names meet in one path: "diagramma" and "diagramma.dxf" overwrite each other, so the
    // later export must replace the earlier one completely. "Diagramma.DXF" keeps its own spelling
    // and is another file to the model.
    std::vector<QString> names = {
        QStringLiteral("grafico momento"),
        QStringLiteral("diagramma"),
        QStringLiteral("diagramma.dxf"),
        QStringLiteral("Diagramma.DXF"),
        QStringLiteral("trave è già lunga"),
        QStringLiteral("perché.txt"),
        QStringLiteral(" spazio iniziale"),
        QStringLiteral("spazio finale "),
        QStringLiteral("a.b c"),
        QStringLiteral("日本語の図"),
        QStringLiteral("😀 emoji"),
        QStringLiteral("sotto.cartella/momento"),
        QStringLiteral("cartella"),
        QStringLiteral("cartella.dxf"),
        QStringLiteral("manca/diagramma"),
    };
    // Completed paths, because the lookup comes after the extension is added. "cartella" and
    // "cartella.dxf" both end at the first one, which is a folder.
    const std::vector<QString> uncreatable = {inFolder(QStringLiteral("cartella.dxf")),
                                              inFolder(QStringLiteral("manca/diagramma.dxf"))};
    for (int i = 0; i < 10; ++i) {
        std::string name;
        // No slash among them, so each random name stays directly in the folder.
        const char32_t nameChars[] = {U'a', U'z', U'M',      U'0',      U'7',      U' ',      U'-',
                                      U'_', U'.', U'\u00E8', U'\u00F1', U'\u00DF', U'\u20AC', U'\u4E2D'};
        for (std::size_t k = r.below(12) + 1; k > 0; --k) appendUtf8(name, r.pick(nameChars));
        // By themselves these two mean folders; ".x" and "..x" are ordinary names.
        if (name == "." || name == "..") name += "x";
        names.push_back(QString::fromStdString(name));
    }

    QElapsedTimer clock;
    clock.start();
    for (int action = 0; action < actions; ++action) {
        std::string what;
        std::vector<std::string> expectedMessages;
        bool documentMayHaveChanged = false;
        // Cumulative limits in thousandths: 10% new beams, 34% single texts, 2% Enter, 26% the
        // button, 16% exports, 9% cancelled exports and 3% changes of separator.
        const std::uint64_t roll = r.below(1000);

        if (roll < 100) {
            // A whole new beam, typed in one go.
            what = "new beam:";
            // Without these, random texts would pile up in the fields and few calculations would
            // get past reading them.
            for (const Field f : {L, Q, Ms, Ts}) {
                const std::string text = randomNumber(r, f, model.separator);
                fields[f]->setText(QString::fromStdString(text));
                model.fields[f] = text;
                what += " " + text;
            }
            ++tally.typedBySetting;
        } else if (roll < 440) {
            const Field f = Field(r.below(fieldCount));
            const bool byKeys = r.percent(40);
            std::string text = randomText(r, f, model.separator, byKeys);
            // Append to what is there now and then, as a user corrects a text.
            if (byKeys && r.percent(20)) {
                what = std::string("append by keys to ") + fieldName(f) + ": " + shortened(text);
                // Moves the cursor to the end without selecting; a selection would be replaced by
                // the first key.
                fields[f]->end(false);
                for (const QChar c : QString::fromStdString(text)) {
                    QTest::sendKeyEvent(QTest::Click, fields[f], Qt::Key_unknown, QString(c), Qt::NoModifier);
                }
                model.fields[f] += text;
            } else if (byKeys) {
                what = std::string("type into ") + fieldName(f) + ": " + shortened(text);
                typeByKeys(fields[f], text);
                model.fields[f] = text;
            } else {
                what = std::string("set ") + fieldName(f) + ": " + shortened(text);
                fields[f]->setText(QString::fromStdString(text));
                model.fields[f] = text;
            }
            ++(byKeys ? tally.typedByKeys : tally.typedBySetting);
        } else if (roll < 460) {
            // Enter in a field runs "calcola", as the button does.
            const Field f = Field(r.below(fieldCount));
            // The span has to be shortened before the key is pressed, and in the window and the
            // model alike, or the two would calculate different beams.
            if (slowSpan(model.fields[L], model.separator)) {
                const std::string small = number(r, model.separator, 5, false);
                fields[L]->setText(QString::fromStdString(small));
                model.fields[L] = small;
            }
            what = std::string("Enter in ") + fieldName(f) + ", L " + shortened(model.fields[L]);
            QTest::keyClick(fields[f], r.percent(50) ? Qt::Key_Return : Qt::Key_Enter);
            ++tally.enters;
            // The window has calculated by now. The model repeats it from the same texts on
            // effects of its own, so neither can disturb the other.
            expectedMessages = modelCalculation();
            documentMayHaveChanged = true;
        } else if (roll < 720) {
            if (slowSpan(model.fields[L], model.separator)) {
                // Keeps each calculation short; the soak is about many of them.
                const std::string small = number(r, model.separator, 5, false);
                fields[L]->setText(QString::fromStdString(small));
                model.fields[L] = small;
            }
            const bool byKeys = r.percent(20);
            what = "calcola by " + std::string(byKeys ? "keys" : "mouse") + ", L " +
                   shortened(model.fields[L]) + " Q " + shortened(model.fields[Q]) + " Ms " +
                   shortened(model.fields[Ms]) + " Ts " + shortened(model.fields[Ts]) + " sep " +
                   model.separator;
            if (byKeys) {
                // With the keyboard on the button, both keys must act like a click.
                QTest::keyClick(calcolo, r.percent(50) ? Qt::Key_Space : Qt::Key_Return);
            } else {
                QTest::mouseClick(calcolo, Qt::LeftButton);
            }
            expectedMessages = modelCalculation();
            documentMayHaveChanged = true;
        } else if (roll < 880) {
            const QString chosen = inFolder(names[r.below(names.size())]);
            const QString path = SaveFileDialog::withDefaultExtension(chosen, QStringLiteral("dxf"));
            // The extension rule written out once more, so the function is not checked against
            // itself: "a.b c" becomes "a.b c.dxf", and "z." becomes "z.dxf".
            const QString expectedPath = chosen.endsWith(QStringLiteral(".dxf"), Qt::CaseInsensitive) ? chosen
                                         : chosen.endsWith(QLatin1Char('.'))
                                             ? chosen + QStringLiteral("dxf")
                                             : chosen + QStringLiteral(".dxf");
            EXPECT_EQ(path, expectedPath);
            what = "export to " + expectedPath.toStdString();
            // What the dialog will answer. Clearing the requests first makes the one counted below
            // belong to this click.
            answer = chosen;
            requests.clear();
            QTest::mouseClick(esporta, Qt::LeftButton);
            ASSERT_EQ(requests.size(), 1u) << what;
            // Compared before the model takes the new name, since the dialog offers the previous
            // one.
            EXPECT_EQ(requests[0].offeredName, model.offered);
            EXPECT_EQ(requests[0].parent, window.get());
            model.offered = expectedPath;
            ++tally.exports;
            // A refused export adds nothing to the model's files, so the folder check below fails
            // if one appears.
            if (std::find(uncreatable.begin(), uncreatable.end(), expectedPath) != uncreatable.end()) {
                ++tally.failedExports;
                // The system's reason is not ours to predict; its form is.
                ASSERT_EQ(shown.size(), 1u) << what;
                const std::string start = "Cannot create file \"" + expectedPath.toStdString() + "\". ";
                EXPECT_EQ(shown[0].text.toStdString().substr(0, start.size()), start);
                // Taken over from the window, so the later comparison of messages passes for this
                // one; its start is checked here and its form by isSystemMessage.
                expectedMessages.push_back(shown[0].text.toStdString());
            } else {
                // The document as it stands, whether or not a calculation came before.
                model.files[expectedPath] = QByteArray::fromStdString(model.memory.doc.text());
                EXPECT_TRUE(
                    sameText(fileBytes(expectedPath).toStdString(), model.files[expectedPath].toStdString()));
            }
            expectFolderAsModelled(false);
        } else if (roll < 970) {
            what = "cancelled export, offered " + model.offered.toStdString();
            // No answer means that the user cancelled the dialog.
            answer.reset();
            requests.clear();
            QTest::mouseClick(esporta, Qt::LeftButton);
            ASSERT_EQ(requests.size(), 1u) << what;
            EXPECT_EQ(requests[0].offeredName, model.offered);
            ++tally.cancelledExports;
            expectFolderAsModelled(false);
            // The offered name is the file a cancelled dialog might have overwritten, so its bytes
            // must be intact. Nothing is found before the first export or after a refused one.
            const auto offered = model.files.find(model.offered);
            if (offered != model.files.end()) {
                EXPECT_TRUE(sameText(fileBytes(offered->first).toStdString(), offered->second.toStdString()));
            }
        } else {
            // The fixture's separator, which stands for the system's setting; the model has one of
            // its own.
            separator = r.percent(50) ? ',' : '.';
            // Now and then the setting changes without the system saying so:
            // the window keeps the separator it read last.
            if (r.percent(80)) {
                what = std::string("locale change to ") + separator;
                QEvent change(QEvent::LocaleChange);
                // Delivered before the call returns, so the window has dealt with it when the
                // comparison starts.
                QCoreApplication::sendEvent(window.get(), &change);
                model.separator = separator;
                ++tally.localeChanges;
            } else {
                what = std::string("unannounced separator ") + separator;
                // The model's separator stays, so the comparison below fails if the window picks
                // up the new one.
                ++tally.silentLocaleChanges;
            }
        }

        SCOPED_TRACE("action " + std::to_string(action) + ": " + what);
        std::vector<std::string> seen;
        for (const menutrave::testing::Shown& display : shown) {
            EXPECT_EQ(display.caption, "calcolo digramma momento trave");
            const QString& text = display.text;
            EXPECT_TRUE(isSystemMessage(text)) << text.toStdString();
            seen.push_back(text.toStdString());
            // Groups messages without the varying part. After the last quote, + 2 skips the quote
            // and the blank and leaves "is not a valid floating point value."; the first 18
            // characters of a refused export are "Cannot create file", without the path.
            const std::string kind = text.startsWith(QLatin1Char('\''))
                                         ? text.mid(text.lastIndexOf(QLatin1Char('\'')) + 2).toStdString()
                                         : text.left(18).toStdString();
            ++tally.messages[kind];
        }
        // Compares number and order too, so a message too many or one that is absent fails, also
        // for actions that should show none.
        EXPECT_EQ(seen, expectedMessages);
        // The next action must start with no messages; the refused export counts on finding
        // exactly one.
        shown.clear();
        expectWindowAsModelled(documentMayHaveChanged);
        // After actions 249, 499 and so on, which makes eight full readings in 2000 actions.
        if (action % 250 == 249) expectFolderAsModelled(true);
        // Stops at the first difference: once window and model part, later failures would only
        // repeat it. The seed and action printed here are enough to replay it.
        if (HasFailure()) {
            std::cout << "soak: stopped at action " << action << " (seed " << seed << "): " << what
                      << std::endl;
            return;
        }
    }
    // Covers the actions since the last full reading.
    expectFolderAsModelled(true);

    // What the area shows is the surface, pixel for pixel.
    if (const Surface* surface = window->drawingSurface()) {
        // Renders the widget into an image, so this checks the painting as well as the surface
        // behind it.
        const QImage picture = window->findChild<QWidget*>(QStringLiteral("disegno"))->grab().toImage();
        int wrong = 0;
        for (int row = 0; row < surface->height(); ++row)
            for (int column = 0; column < surface->width(); ++column)
                wrong += picture.pixelColor(column, row) !=
                         (surface->isBlack(column, row) ? Qt::black : Qt::white);
        // One check on the count, as a failure for each pixel would flood the output.
        EXPECT_EQ(wrong, 0);
    }

    std::cout << "soak: " << actions << " actions in " << clock.elapsed() << " ms: " << tally.typedByKeys
              << " typed by keys, " << tally.typedBySetting << " set, " << tally.enters << " Enter, "
              << tally.calculations << " calculations (" << tally.failedCalculations << " failed), "
              << tally.exports << " exports (" << tally.failedExports << " refused), "
              << tally.cancelledExports << " cancelled, " << tally.localeChanges << " locale changes, "
              << tally.silentLocaleChanges << " unannounced" << std::endl;
    // Shows whether the session reached the various kinds of message, which the checks alone do
    // not tell.
    for (const auto& [kind, count] : tally.messages)
        std::cout << "soak:   " << count << " x " << kind << std::endl;
}

}  // namespace
}  // namespace menutrave::ui
