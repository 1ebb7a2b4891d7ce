// The main window: its start-up state, the two commands as the user runs
// them (clicks and keys through the application's event dispatch), and what
// they leave behind, compared with the calculate command run on its own.
#include "ui/window.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/display.h"
#include "calc/error.h"
#include "command/form.h"
#include "io/locale_separator.h"
#include "support/default_inputs.h"
#include "support/files.h"
#include "support/run.h"
#include "support/temp_folder.h"
#include "support/window_fixture.h"
#include "ui/application.h"
#include "ui/savedialog.h"

namespace menutrave::ui {
namespace {

using menutrave::testing::defaultInputs;
using menutrave::testing::MemoryWindow;
using menutrave::testing::readFile;
using menutrave::testing::spanTexts;

// Red 79, green 167, blue 255. The grabs below are compared with this exact colour, so one wrong
// step in one channel is enough to fail them.
const QColor windowBlue(79, 167, 255);

// Everything a command may leave in the window.
struct Aftermath {
    // In the order of form::results. Both functions that fill an Aftermath walk that same table,
    // so equal positions hold the same result.
    std::vector<QString> labels;
    int barMinimum = 0, barMaximum = 0, barValue = 0;
    // A copy of the surface, one byte a pixel. Since a drawn surface is 320 x 300 and never empty,
    // an empty vector also tells "nothing was drawn" from "drawn all white".
    std::vector<std::uint8_t> pixels;  // empty without a surface
    std::string document;
    // barMinimum takes part although aftermathOf never sets it: a comparison with the core
    // therefore also requires that the window's bar still starts at 0.
    friend bool operator==(const Aftermath& a, const Aftermath& b) {
        return a.labels == b.labels && a.barMinimum == b.barMinimum && a.barMaximum == b.barMaximum &&
               a.barValue == b.barValue && a.pixels == b.pixels && a.document == b.document;
    }
};

// Copies the bytes, so that a snapshot taken before a second calculation still holds the first
// drawing. The sides are widened before they are multiplied: 320 x 300 gives 96000 bytes.
std::vector<std::uint8_t> pixelsOf(const Surface* s) {
    if (!s) return {};
    return std::vector<std::uint8_t>(s->data(),
                                     s->data() + std::size_t(s->width()) * std::size_t(s->height()));
}

// A file that is not there gives a marker text and not empty bytes; otherwise an export that wrote
// nothing at all would pass for one that wrote an empty file.
QByteArray fileBytes(const QString& path) {
    if (!QFile::exists(path)) return QByteArray("<missing>");
    return QByteArray::fromStdString(readFile(QFile::encodeName(path).toStdString()));
}

// The assertion ends only this helper, not the test that called it. A size that differs is
// recorded as a failure, and the test then goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    menutrave::testing::writeFile(QFile::encodeName(path).toStdString(), bytes.toStdString());
    ASSERT_EQ(QFileInfo(path).size(), bytes.size());
}

class WindowTest : public menutrave::testing::WindowFixture {
protected:
    QLineEdit* field(const char* name) { return child<QLineEdit>(name); }
    QString label(const char* name) { return child<QLabel>(name)->text(); }
    QProgressBar* bar() { return child<QProgressBar>("barra"); }

    // Sends a press and a release to the middle of the button, so the command runs as it would for
    // the user, and its errors take the way out through the event dispatch.
    void click(const char* button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }

    // The given texts into their fields; the others keep theirs.
    void type(const TypedTexts& typed) {
        // f.text is a pointer to a member of TypedTexts, so one loop serves every field. A member
        // without a value leaves its field alone, while an empty string is a value and clears the
        // field.
        for (const form::Field& f : form::fields) {
            if (const std::optional<std::string>& text = typed.*f.text)
                field(f.name)->setText(QString::fromStdString(*text));
        }
    }

    // Reads everything from the live widgets, so it must be called before the next command changes
    // them. Fonts, colours and tool tips are not part of it: the mark on outdated results never
    // shows up in this comparison, and StaleTest checks it apart.
    Aftermath aftermath() {
        Aftermath a;
        for (const form::Result& r : form::results) a.labels.push_back(label(r.name));
        a.barMinimum = bar()->minimum();
        a.barMaximum = bar()->maximum();
        a.barValue = bar()->value();
        a.pixels = pixelsOf(window->drawingSurface());
        a.document = window->dxfDocument().text();
        return a;
    }

    // The same record, built from the core's own effects. The labels come from the members that
    // form::results points to, and the bar's minimum keeps its default of 0.
    static Aftermath aftermathOf(const MemoryWindow& fx) {
        Aftermath a;
        for (const form::Result& r : form::results)
            a.labels.push_back(QString::fromStdString(fx.labels.*r.text));
        a.barMaximum = fx.barMaximum;
        a.barValue = fx.barPosition;
        a.pixels = pixelsOf(fx.drawing.get());
        a.document = fx.doc.text();
        return a;
    }

    // The calculate command on its own, from a new window's state; returns what the
    // error display would show, empty when it completes.
    static QString runCore(const TypedTexts& typed, char separator, MemoryWindow& fx) {
        // Only Error is turned into a text. Any other exception leaves the function and fails the
        // test, rather than passing for a message the user would see. Whatever calculate wrote
        // into fx before it threw stays there, which is what lets failed calculations be compared
        // too.
        try {
            calculate(typed, separator, fx);
        } catch (const Error& e) {
            // The message takes its display form here, so callers can compare it directly with the
            // text recorded in shown.
            return QString::fromStdString(displayedMessage(e.message()));
        }
        // Callers read the empty text as "completed": they assert isEmpty() or compare with
        // QString().
        return {};
    }

    QString path(const char* name) const { return inFolder(QString::fromLatin1(name)); }
};

// ---- Start-up --------------------------------------------------------------

struct Component {
    // One row for each child of the client area. An entry of 0 for the width leaves the size
    // unchecked, and a null text leaves a label's text unchecked. Rows for line edits and buttons
    // must have a text, since the test compares those without looking for null.
    const char* name;
    const char* kind;
    int left, top, width, height;  // width and height: controls only
    const char* text;
};

// In creation order; labels size themselves to their caption.
const Component components[] = {
    {"Label1", "QLabel", 16, 11, 0, 0, "luce L"},
    {"Label2", "QLabel", 16, 38, 0, 0, "carico Q"},
    {"Label3", "QLabel", 16, 65, 0, 0, "Ms"},
    {"Label4", "QLabel", 16, 92, 0, 0, "Md"},
    {"Label5", "QLabel", 8, 119, 0, 0, "Taglio Ts"},
    {"Label6", "QLabel", 8, 146, 0, 0, "Taglio Td"},
    {"Mcamptxt", "QLabel", 184, 30, 0, 0, "000,00"},
    {"ntxt", "QLabel", 186, 122, 0, 0, "000,00"},
    {"xmaxtxt", "QLabel", 289, 30, 0, 0, "000,00"},
    {"Label7", "QLabel", 176, 11, 0, 0, "Momento in campata"},
    {"Label8", "QLabel", 281, 11, 0, 0, "Posizione da inizio trave"},
    {"Label9", "QLabel", 178, 103, 0, 0, "intervalli usati"},
    {"Label10", "QLabel", 122, 11, 0, 0, "metri"},
    {"Label11", "QLabel", 122, 38, 0, 0, "KN"},
    {"Label12", "QLabel", 122, 65, 0, 0, "KN*m"},
    {"Label13", "QLabel", 122, 92, 0, 0, "KN*m"},
    {"Label14", "QLabel", 122, 119, 0, 0, "KN"},
    {"Label15", "QLabel", 122, 146, 0, 0, "KN"},
    {"Label16", "QLabel", 8, 317, 0, 0, "Tarlemo               26-11-2008 "},
    {"Label17", "QLabel", 176, 52, 0, 0, "primo nullo"},
    {"pntxt", "QLabel", 184, 71, 0, 0, "000,00"},
    {"untxt", "QLabel", 289, 71, 0, 0, "000,00"},
    {"Label20", "QLabel", 279, 52, 0, 0, "ultimo nullo"},
    {"Label21", "QLabel", 248, 30, 0, 0, "KN*m"},
    {"Label22", "QLabel", 360, 30, 0, 0, "metri"},
    {"Label23", "QLabel", 360, 71, 0, 0, "metri"},
    {"Label24", "QLabel", 251, 71, 0, 0, "metri"},
    {"disegno", "QWidget", 406, 8, 320, 300, nullptr},
    {"Image1", "QLabel", 75, 199, 250, 112, nullptr},
    {"testo", "QPlainTextEdit", 8, 199, 127, 103, ""},
    {"ltxt", "QLineEdit", 56, 8, 60, 21, "4,6"},
    {"qtxt", "QLineEdit", 56, 35, 60, 21, "70,75"},
    {"mstxt", "QLineEdit", 56, 62, 60, 21, "37,31"},
    {"mdtxt", "QLineEdit", 56, 89, 60, 21, "191,59"},
    {"tstxt", "QLineEdit", 56, 116, 60, 21, "129,19"},
    {"tdtxt", "QLineEdit", 56, 143, 60, 21, "196,26"},
    {"calcolo", "QPushButton", 155, 144, 238, 25, "calcola"},
    {"barra", "QProgressBar", 8, 175, 385, 18, nullptr},
    {"esporta", "QPushButton", 406, 314, 320, 22, "esporta in DXF"},
    {"sd", "QObject", 0, 0, 0, 0, nullptr},
};

// Walks the table and the client area's child list in step, so the order counts as well as the
// contents: a child created earlier or later than its row shifts all those after it.
TEST_F(WindowTest, HasTheFortyComponentsInOrderWithTheirPlacesAndTexts) {
    const QObjectList& children = window->clientArea()->children();
    // Must stop the test when it fails, because the loop below indexes the children by the table's
    // length.
    ASSERT_EQ(children.size(), qsizetype(std::size(components)));
    for (std::size_t i = 0; i < std::size(components); ++i) {
        const Component& c = components[i];
        SCOPED_TRACE(c.name);
        QObject* object = children[qsizetype(i)];
        EXPECT_EQ(object->objectName().toStdString(), c.name);
        // inherits() is also true for subclasses, so a widget may be of a class derived from the
        // one in the table.
        EXPECT_TRUE(object->inherits(c.kind));
        // The last row, "sd", is no widget and has neither place nor size; its name and kind are
        // all that is checked.
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget) continue;
        EXPECT_EQ(widget->pos(), QPoint(c.left, c.top));
        if (c.width) {
            EXPECT_EQ(widget->size(), QSize(c.width, c.height));
        }
        if (auto* l = qobject_cast<QLabel*>(widget); l && c.text) {
            EXPECT_EQ(l->text().toStdString(), c.text);
            // The label must be exactly as large as its caption asks for, which is why the table
            // gives captions no size.
            EXPECT_EQ(l->size(), l->sizeHint());
        }
        if (auto* e = qobject_cast<QLineEdit*>(widget)) {
            EXPECT_EQ(e->text().toStdString(), c.text);
            // isVisible() is true only when the window itself is shown too, so this also relies on
            // the fixture having opened it.
            EXPECT_TRUE(e->isVisible());
            EXPECT_FALSE(e->isReadOnly());
        }
        if (auto* b = qobject_cast<QPushButton*>(widget)) {
            EXPECT_EQ(b->text().toStdString(), c.text);
            EXPECT_FALSE(b->autoDefault());
            EXPECT_FALSE(b->isDefault());
        }
    }
}

// The window is the form's tables and no more: each field, label and control
// they name is one child at the place they give it, with their text, and
// every other child is the save dialog. The page is made from the same
// tables.
TEST_F(WindowTest, IsTheFormsTablesOneToOne) {
    EXPECT_EQ(window->objectName().toStdString(), form::windowName);
    EXPECT_EQ(window->windowTitle().toStdString(), form::title);
    EXPECT_EQ(window->clientArea()->size(), QSize(form::clientWidth, form::clientHeight));

    // Gathers every widget the three tables lead to. The end of the test sets this list against
    // the real children to prove that neither side has one more.
    std::vector<const QObject*> named;
    for (const form::Field& f : form::fields) {
        SCOPED_TRACE(f.name);
        auto* edit = field(f.name);
        ASSERT_NE(edit, nullptr);
        named.push_back(edit);
        EXPECT_EQ(edit->geometry(), QRect(form::fieldLeft, f.top, form::fieldWidth, form::fieldHeight));
        EXPECT_EQ(edit->text().toStdString(), f.initial);
    }
    for (const form::Label& l : form::labels) {
        SCOPED_TRACE(l.name);
        auto* label = child<QLabel>(l.name);
        ASSERT_NE(label, nullptr);
        named.push_back(label);
        EXPECT_EQ(label->pos(), QPoint(l.left, l.top));
        EXPECT_EQ(label->text().toStdString(), form::labelText(l));
    }
    // Pointers to the form's own entries, so the values compared are those the window is built
    // from. Only the two buttons carry a text; for the others c->text is null and only the place
    // is checked.
    for (const form::Control* c : {&form::drawing, &form::beamScheme, &form::hiddenText,
                                   &form::calculateButton, &form::progressBar, &form::exportButton}) {
        SCOPED_TRACE(c->name);
        auto* widget = child<QWidget>(c->name);
        ASSERT_NE(widget, nullptr);
        named.push_back(widget);
        EXPECT_EQ(widget->geometry(), QRect(c->box.left, c->box.top, c->box.width, c->box.height));
        if (c->text) {
            auto* button = qobject_cast<QPushButton*>(widget);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text().toStdString(), c->text);
        }
    }
    EXPECT_EQ(bar()->minimum(), form::barMinimum);
    EXPECT_EQ(bar()->maximum(), form::barMaximum);
    EXPECT_EQ(bar()->value(), form::barPosition);

    std::vector<const QObject*> others;
    // "Not exactly once" catches two mistakes together: a child that no table names, and a widget
    // that two entries share. Either would join the save dialog in this list and break the count
    // of one.
    for (const QObject* c : window->clientArea()->children())
        if (std::count(named.begin(), named.end(), c) != 1) others.push_back(c);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_NE(dynamic_cast<const SaveFileDialog*>(others[0]), nullptr);
    // Fails also when a named widget is not a direct child of the client area: it would be counted
    // in named but not among these children.
    EXPECT_EQ(window->clientArea()->children().size(), qsizetype(named.size()) + 1);
    // Above it the menu bar, and nothing else.
    const QObjectList top = window->children();
    // children() lists every QObject, so even a layout or a timer parented to the window would
    // make this more than two.
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0], window->menuBar());
    EXPECT_EQ(top[1], window->clientArea());
}

TEST_F(WindowTest, StartsWithItsCaptionSizeColourAndNothingComputed) {
    EXPECT_EQ(window->objectName(), "tmenutrave");
    EXPECT_STREQ(window->metaObject()->className(), "menutrave::ui::Ttmenutrave");
    EXPECT_EQ(window->windowTitle(), "M max in campata e grafico");
    EXPECT_EQ(window->clientArea()->size(), QSize(734, 338));
    // The designed height of 338 belongs to the client area alone; the menu bar's height depends
    // on the font and style and is added on top.
    EXPECT_EQ(window->size(), QSize(734, window->menuBar()->height() + 338));
    EXPECT_EQ(window->palette().color(QPalette::Window), windowBlue);
    // rgb() carries the alpha in its top byte, which the mask takes off before the comparison.
    EXPECT_EQ(windowBlue.rgb() & 0xFFFFFF, 0x4FA7FFu);  // 16754511 in BGR order
    // Taken apart from the low byte up: 16754511 is 0xFFA74F, so red is 0x4F = 79, green 0xA7 =
    // 167 and blue 0xFF = 255.
    EXPECT_EQ(QColor(16754511 & 0xFF, (16754511 >> 8) & 0xFF, 16754511 >> 16), windowBlue);

    EXPECT_EQ(bar()->minimum(), 0);
    EXPECT_EQ(bar()->maximum(), 100);
    EXPECT_EQ(bar()->value(), 0);
    EXPECT_EQ(bar()->orientation(), Qt::Horizontal);
    EXPECT_EQ(bar()->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(child<QPlainTextEdit>("testo")->isVisible());
    EXPECT_TRUE(child<QPlainTextEdit>("testo")->toPlainText().isEmpty());
    // No surface exists before the first calculation, which is why pixelsOf accepts a null
    // pointer.
    EXPECT_EQ(window->drawingSurface(), nullptr);
    EXPECT_TRUE(window->dxfDocument().empty());

    // The drawing area shows the window's background until a calculation.
    const QImage shot = window->clientArea()->grab().toImage();
    // The first pixel of the area, its middle and its last one: 406 + 320 - 1 = 725 and 8 + 300 -
    // 1 = 307.
    for (const QPoint p : {QPoint(406, 8), QPoint(566, 158), QPoint(725, 307)}) {
        EXPECT_EQ(shot.pixelColor(p), windowBlue) << p.x() << "," << p.y();
    }
}

TEST_F(WindowTest, UsesTheThreeFonts) {
    // QFontInfo tells which font was really found, whereas QFont would only repeat what was asked
    // for. A missing font shows up here and nowhere else.
    const QFontInfo windowFont(window->font());
    const QFontInfo resultFont(child<QLabel>("Mcamptxt")->font());
    const QFontInfo creditFont(child<QLabel>("Label16")->font());
    // The family can be asked for only where the font file is installed. The sizes and weights
    // below hold with whatever font takes its place.
    if (QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"))) {
        EXPECT_EQ(windowFont.family(), "Tahoma");
        EXPECT_EQ(resultFont.family(), "Tahoma");
    }
    EXPECT_EQ(windowFont.pixelSize(), 11);
    EXPECT_FALSE(windowFont.bold());
    EXPECT_EQ(resultFont.pixelSize(), 13);
    EXPECT_TRUE(resultFont.bold());
    for (const form::Result& r : form::results)
        EXPECT_EQ(child<QLabel>(r.name)->font(), child<QLabel>("Mcamptxt")->font());
    EXPECT_EQ(QFontInfo(field("ltxt")->font()).pixelSize(), 11);
    EXPECT_EQ(QFontInfo(child<QLabel>("Label7")->font()).pixelSize(), 11);

    // Either family will do, as a system without the first commonly has the second in its place.
    EXPECT_TRUE(creditFont.family() == "Times New Roman" || creditFont.family() == "Liberation Serif")
        << creditFont.family().toStdString();
    EXPECT_EQ(creditFont.pixelSize(), 16);
    EXPECT_TRUE(creditFont.bold());
    EXPECT_TRUE(creditFont.italic());
    EXPECT_EQ(child<QLabel>("Label16")->palette().color(QPalette::WindowText), QColor(Qt::white));
}

TEST_F(WindowTest, BeamPictureShowsTheWindowColourWhereItIsWhite) {
    // The grab covers just the picture's box, so the points below count from its corner: (0, 0)
    // here is (75, 199) in the client area.
    const QImage shot = window->clientArea()->grab(QRect(75, 199, 250, 112)).toImage();
    // The four corners outside the rounded frame, and the strip the picture
    // leaves in its box.
    for (const QPoint p : {QPoint(0, 0), QPoint(247, 0), QPoint(0, 110), QPoint(247, 110), QPoint(248, 50),
                           QPoint(249, 0), QPoint(120, 111)}) {
        // The picture fills 248 x 111 of the 250 x 112 box. Columns 248 and 249 and row 111 are
        // the strip left over, and the four corners lie at columns 0 and 247, rows 0 and 110.
        EXPECT_EQ(shot.pixelColor(p), windowBlue) << p.x() << "," << p.y();
    }
    EXPECT_EQ(shot.pixelColor(3, 55), QColor(45, 45, 45));       // frame
    EXPECT_EQ(shot.pixelColor(120, 95), QColor(253, 255, 255));  // paper, near-white stays
    EXPECT_EQ(shot.pixelColor(120, 66), QColor(168, 99, 68));    // beam
    EXPECT_EQ(shot.pixelColor(120, 26), QColor(40, 190, 84));    // load
}

TEST_F(WindowTest, ShowsTheApplicationIcon) {
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_TRUE(window->windowIcon().availableSizes().contains(QSize(32, 32)));
}

// One case for centredPosition: the window with its frame, the screen it is centred on, the whole
// desktop, and the top left corner it should get.
struct Centring {
    QSize frame;
    QRect screen, desktop;
    QPoint expected;
};

TEST(Centring, CentresOnTheScreenButNeverBeforeTheDesktopsEdges) {
    // First row: (1920 - 734) / 2 = 593 and (1080 - 338) / 2 = 371. The second adds its screen's
    // own left edge: 1920 + (1280 - 750) / 2 = 2185. In the third (1024 - 2000) / 2 = -488 is held
    // at the desktop's 0, and in the fourth 50 + (600 - 900) / 2 = -100 is held at its top, 50.
    const Centring cases[] = {
        {{734, 338}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {593, 371}},
        {{750, 370}, {1920, 0, 1280, 1024}, {0, 0, 3200, 1080}, {2185, 327}},
        {{2000, 400}, {0, 0, 1024, 768}, {0, 0, 1024, 768}, {0, 184}},      // too wide
        {{400, 900}, {100, 50, 800, 600}, {100, 50, 800, 600}, {300, 50}},  // too tall
    };
    for (const Centring& c : cases) EXPECT_EQ(centredPosition(c.frame, c.screen, c.desktop), c.expected);
}

TEST_F(WindowTest, IsCentredOnThePrimaryScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = window->frameGeometry();
    // One pixel of play, since QRect::center() rounds down for sides of even length and the two
    // rectangles may round differently.
    EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1);
}

// ---- Keys and focus --------------------------------------------------------

TEST_F(WindowTest, FocusStartsOnLAndTabCyclesTheTabStops) {
    window->activateWindow();
    // Without an active window focusWidget() is null, so the test waits for the activation and
    // gives up if it does not come.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    std::vector<std::string> visited;
    // Eight stops and nine steps: the ninth must be "ltxt" again, which proves that Tab goes round
    // and does not stop at the last button.
    for (int i = 0; i < 9; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        visited.push_back(focus->objectName().toStdString());
        // The key goes to whichever widget has the focus at that moment, so each step starts from
        // where the last one really led and not from where it should have.
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    const std::vector<std::string> expected = {"ltxt",  "qtxt",    "mstxt",   "mdtxt", "tstxt",
                                               "tdtxt", "calcolo", "esporta", "ltxt"};
    EXPECT_EQ(visited, expected);
}

// Enter, either key, in any field runs "calcola" on the fields as they are
// then; Escape runs nothing.
TEST_F(WindowTest, EnterInAFieldRunsCalcolaAndEscapeNothing) {
    // Goes up by one with every key press, from "2,5" for the first field's Return to "13,5" for
    // the sixth field's Enter. With a repeated span, a key that did nothing would go unnoticed.
    int span = 2;
    MemoryWindow fx;  // the same commands on their own, in the same order
    for (const form::Field& f : form::fields) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(std::string(f.name) + (key == Qt::Key_Return ? " Return" : " Enter"));
            // A span of its own for each press, so that each result is new.
            const TypedTexts typed = spanTexts(std::to_string(span++) + ",5", "70,75", "37,31", "129,19");
            type(typed);
            // The core runs first, and must complete: a failed run would compare two windows full
            // of leftovers and prove little about the key.
            ASSERT_TRUE(runCore(typed, separator, fx).isEmpty());
            QTest::keyClick(field(f.name), key);
            EXPECT_EQ(aftermath(), aftermathOf(fx));
        }
    }
    const Aftermath before = aftermath();
    // New texts, so that a calculation started by Escape would change the aftermath. Putting them
    // into the fields changes none of what aftermath() reads.
    type(spanTexts("1", "1", "1", "1"));
    for (const form::Field& f : form::fields) QTest::keyClick(field(f.name), Qt::Key_Escape);
    EXPECT_EQ(aftermath(), before);
    // No file name was asked for and no error was shown: the fixture keeps the save requests in
    // requests and the errors in shown.
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(window->isVisible());
}

// An error in a calculation that Enter started is shown as the button's.
TEST_F(WindowTest, EnterInAFieldShowsACalculationsError) {
    // The wrong text is in one field and the key is pressed in another, so the error can come only
    // from a calculation that reads all the fields.
    field("qtxt")->setText(QStringLiteral("abc"));
    QTest::keyClick(field("mstxt"), Qt::Key_Return);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("'abc' is not a valid floating point value."));
    // The load is refused before the interval count is written, so its label still has the text it
    // started with.
    EXPECT_EQ(label("ntxt"), "000,00");
}

TEST_F(WindowTest, AFocusedButtonActsOnSpaceAndPlainEnterOnly) {
    auto* calcolo = child<QPushButton>("calcolo");
    // Enter with Shift, Control or Alt held must not press the button. The three are sent in a
    // row, and the one look at the label afterwards covers them all.
    QTest::keyClick(calcolo, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(calcolo, Qt::Key_Enter, Qt::ControlModifier);
    QTest::keyClick(calcolo, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(label("ntxt"), "000,00");

    QTest::keyClick(calcolo, Qt::Key_Return);
    EXPECT_EQ(label("ntxt"), "459");

    // Space on the other button runs the export, seen here as one request for a file name.
    QTest::keyClick(child<QPushButton>("esporta"), Qt::Key_Space);
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_TRUE(shown.empty());
}

// ---- Calculate -------------------------------------------------------------

TEST_F(WindowTest, DefaultInputsUnderACommaLocale) {
    click("calcolo");
    // The streamed text is evaluated only when the assertion fails, that is when shown has an
    // entry, so front() is never called on an empty list. The same holds wherever this form is
    // used below.
    ASSERT_TRUE(shown.empty()) << shown.front().text.toStdString();
    EXPECT_EQ(label("ntxt"), "459");
    EXPECT_EQ(label("pntxt"), "0,31");
    EXPECT_EQ(label("untxt"), "3,34");
    EXPECT_EQ(label("Mcamptxt"), "80,6404");
    EXPECT_EQ(label("xmaxtxt"), "1,83");
    for (const form::Result& r : form::results) {
        auto* l = child<QLabel>(r.name);
        EXPECT_EQ(l->size(), l->sizeHint()) << r.name;  // resized to the new text
    }
    EXPECT_EQ(bar()->minimum(), 0);
    // One more than the interval count in the label: 459 + 1 = 460. The same step makes a count of
    // -2 impossible for the bar, as a later test shows.
    EXPECT_EQ(bar()->maximum(), 460);
    EXPECT_EQ(bar()->value(), 460);

    const DxfDocument& doc = window->dxfDocument();
    EXPECT_EQ(doc.lineCount(), 7416);
    const std::vector<std::string> lines = doc.lines();
    // Four lines from each end are taken next, and with fewer than eight the two ranges would
    // overlap or run out of the vector.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              (std::vector<std::string>{"0", "SECTION", "2", "ENTITIES"}));
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
              (std::vector<std::string>{"0", "ENDSEC", "0", "EOF"}));

    // The core gets the same texts with no window involved. Document and surface must come out
    // byte for byte alike, which shows that the window adds nothing of its own.
    MemoryWindow core;
    ASSERT_EQ(runCore(defaultInputs, ',', core), QString());
    EXPECT_EQ(doc.text(), core.doc.text());
    const Surface* surface = window->drawingSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->width(), 320);
    EXPECT_EQ(surface->height(), 300);
    EXPECT_EQ(pixelsOf(surface), pixelsOf(core.drawing.get()));

    // The area shows the surface pixel for pixel, in black and white.
    const QImage shown = child<QWidget>("disegno")->grab().toImage();
    // Here shown is the grabbed picture and hides the fixture's list of errors. The size must
    // match before the loops address its pixels one by one.
    ASSERT_EQ(shown.size(), QSize(320, 300));
    // Counts the wrong pixels and asserts once, so that a shifted drawing gives one number and not
    // up to 96000 messages.
    int wrong = 0;
    for (int row = 0; row < 300; ++row)
        for (int column = 0; column < 320; ++column) {
            const QColor want = surface->isBlack(column, row) ? Qt::black : Qt::white;
            wrong += shown.pixelColor(column, row) != want;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(WindowTest, FullStopLocaleRefusesTheCommaDefaultsAndChangesNothing) {
    click("calcolo");
    // The state a refused calculation must leave untouched, taken while the comma texts still
    // work.
    const Aftermath before = aftermath();

    // The separator is read again only when the locale changes.
    separator = '.';
    // Still works with commas: the fixture would now answer with a full stop, but the window keeps
    // the separator it read earlier.
    click("calcolo");
    EXPECT_TRUE(shown.empty());
    QEvent change(QEvent::LocaleChange);
    // sendEvent delivers at once, so the new separator is in place when it returns. This event is
    // what makes the window ask for it again.
    QCoreApplication::sendEvent(window.get(), &change);
    EXPECT_EQ(window->decimalSeparator(), '.');

    click("calcolo");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "calcolo digramma momento trave");
    // The span is the text the message names: it is refused before anything is written, so the
    // whole aftermath stays as it was.
    EXPECT_EQ(shown[0].text, "'4,6' is not a valid floating point value.");
    EXPECT_TRUE(aftermath() == before);

    // The same numbers typed with a full stop give the same document.
    type(spanTexts("4.6", "70.75", "37.31", "129.19"));
    click("calcolo");
    // Still the one error from before; this calculation added none.
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(label("Mcamptxt"), "80.6404");
    // The labels follow the separator, but the document does not: its text is the same as the one
    // made from the comma inputs.
    EXPECT_EQ(window->dxfDocument().text(), before.document);
}

// A window opened under a full-stop locale starts with full stops, so that
// its first "calcola" gives what the comma texts give under a comma locale.
TEST_F(WindowTest, FullStopLocaleStartsWithFullStopTextsThatCalculate) {
    click("calcolo");
    const Aftermath comma = aftermath();

    separator = '.';
    // Opens a new window in place of the first, this time with the full stop already in force when
    // it reads its separator.
    openWindow();
    EXPECT_EQ(window->decimalSeparator(), '.');
    for (const form::Field& f : form::fields) {
        // Works out the expected text from the form's table, so "4,6" becomes "4.6". The table
        // itself holds commas only.
        std::string want = f.initial;
        std::replace(want.begin(), want.end(), ',', '.');
        EXPECT_EQ(child<QLineEdit>(f.name)->text().toStdString(), want) << f.name;
    }
    click("calcolo");
    EXPECT_TRUE(shown.empty()) << shown.front().text.toStdString();
    EXPECT_EQ(label("Mcamptxt"), "80.6404");
    EXPECT_EQ(label("ntxt"), "459");
    EXPECT_EQ(window->dxfDocument().text(), comma.document);
}

TEST_F(WindowTest, AnEmptyLoadStopsBeforeTheMomentIsRead) {
    click("calcolo");
    const Aftermath before = aftermath();
    field("qtxt")->setText(QString());
    // Both fields are wrong, and the message names only the empty one: the load is read before the
    // moment, and the first bad text ends the calculation.
    field("mstxt")->setText(QStringLiteral("zz"));
    click("calcolo");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "'' is not a valid floating point value.");
    EXPECT_TRUE(aftermath() == before);
}

TEST_F(WindowTest, ASpanOfMinusTwoCentimetresLeavesTheHeaderAndAWhiteDrawing) {
    click("calcolo");
    // The interval count becomes -2, so the bar would need -2 + 1 = -1 as its maximum, which is
    // below its minimum of 0. That raises the error in the middle of the command, after some
    // effects have already taken place.
    field("ltxt")->setText(QStringLiteral("-0,02"));
    click("calcolo");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "TProgressBar property out of range.");
    // Written before the bar refuses its maximum, so the failed calculation still leaves its count
    // here.
    EXPECT_EQ(label("ntxt"), "-2");
    // Labels the failed command never reached keep the first calculation's.
    EXPECT_EQ(label("pntxt"), "0,31");
    EXPECT_EQ(label("untxt"), "3,34");
    EXPECT_EQ(label("Mcamptxt"), "80,6404");
    EXPECT_EQ(label("xmaxtxt"), "1,83");
    // The value had already gone back to 0 when the error came, while the refused maximum left the
    // 460 of the first calculation.
    EXPECT_EQ(bar()->value(), 0);
    EXPECT_EQ(bar()->maximum(), 460);
    // The document had been started anew and had only its opening lines; neither a drawn line nor
    // the closing part follows.
    EXPECT_EQ(window->dxfDocument().lines(), (std::vector<std::string>{"0", "SECTION", "2", "ENTITIES"}));
    const std::vector<std::uint8_t> pixels = pixelsOf(window->drawingSurface());
    // All 96000 pixels: the surface was cleared for the new drawing, and nothing was drawn on it
    // before the error.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), Surface::white), qsizetype(320 * 300));
    const QImage drawing = child<QWidget>("disegno")->grab().toImage();
    EXPECT_EQ(drawing.pixelColor(0, 200), QColor(Qt::white));
    EXPECT_EQ(drawing.pixelColor(319, 67), QColor(Qt::white));

    // The export writes whatever the document holds, complete or not. On disk each of the four
    // lines ends in carriage return and line feed.
    answer = path("header.dxf");
    click("esporta");
    EXPECT_EQ(fileBytes(path("header.dxf")), QByteArray("0\r\nSECTION\r\n2\r\nENTITIES\r\n"));
}

TEST_F(WindowTest, ZeroPointLabelsWithoutAZeroShowNoneNotTheEarlierText) {
    MemoryWindow core;
    click("calcolo");
    // The core runs the default inputs first because the window did. Both must reach the second
    // calculation with the same things left over, or the comparison at the end would mean little.
    runCore(defaultInputs, ',', core);
    // A moment positive all along the span: no zero point.
    const TypedTexts positive = spanTexts("1", "70,75", "-10", "129,19");
    type(positive);
    click("calcolo");
    ASSERT_EQ(runCore(positive, ',', core), QString());
    ASSERT_TRUE(shown.empty());
    EXPECT_EQ(label("ntxt"), "99");  // 1 / 0.01 in extended is just under 100
    // A calculation without a zero point must write its own text here. Leaving the label alone
    // would show the 0,31 of the default inputs as if it belonged to this beam.
    EXPECT_EQ(label("pntxt"), QString::fromUtf8(form::noResult));
    EXPECT_EQ(label("untxt"), QString::fromUtf8(form::noResult));
    EXPECT_NE(label("Mcamptxt"), "80,6404");
    EXPECT_TRUE(aftermath() == aftermathOf(core));
}

TEST_F(WindowTest, MdAndTdAreNeverRead) {
    click("calcolo");
    // The two fields then get a text that is no number and an empty one. Either would stop the
    // calculation if it were read.
    const Aftermath first = aftermath();
    field("mdtxt")->setText(QStringLiteral("not a number"));
    field("tdtxt")->setText(QString());
    click("calcolo");
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(aftermath() == first);
}

// Every calculation, completed or failed, leaves the window as the core leaves its
// effects, and the window shows the core's message.
TEST_F(WindowTest, LeavesWhatTheCommandLeaves) {
    const TypedTexts rows[] = {
        spanTexts("0", "70,75", "37,31", "129,19"),         // two samples, bar 0..1
        spanTexts("-0,01", "70,75", "37,31", "129,19"),     // one sample, bar 0..0
        spanTexts("3,2", "70,75", "37,31", "129,19"),       // the last point off the surface
        spanTexts("100", "7", "-5", "300"),                 // 10001 samples
        spanTexts("99999999", "70,75", "37,31", "129,19"),  // interval count out of range
        spanTexts("1", "900000000000000", "0", "0"),        // a row beyond 32 bits mid-calculation
        spanTexts("1", "70,75", "37,31", "1e3"),            // an exponent, read as 1000
    };
    // Each row starts from a new window and a new core. A failed row keeps part of what was there
    // before, so leftovers from the row above would change what the comparison sees.
    for (const TypedTexts& row : rows) {
        SCOPED_TRACE(*row.L + " " + *row.Q + " " + *row.Ms + " " + *row.Ts);
        openWindow();
        MemoryWindow core;
        // The core decides what is expected: an empty text means the window must show nothing, and
        // any other is the exact message it must show.
        const QString expected = runCore(row, ',', core);
        type(row);
        click("calcolo");
        if (expected.isEmpty()) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, expected);
        }
        EXPECT_TRUE(aftermath() == aftermathOf(core));
        // The list of errors belongs to the fixture and outlives the window, so it is emptied
        // before the next row counts its entries.
        shown.clear();
    }
    // The rows above only show that window and core agree. This part fixes the numbers themselves,
    // and lets the maximum go from 1 to 0 within one window: a count of 0 gives 0 + 1, a count of
    // -1 gives 0.
    openWindow();
    type(rows[0]);
    click("calcolo");
    EXPECT_EQ(bar()->maximum(), 1);
    EXPECT_EQ(bar()->value(), 1);
    type(rows[1]);
    click("calcolo");
    EXPECT_EQ(bar()->maximum(), 0);
    EXPECT_EQ(bar()->value(), 0);
    EXPECT_TRUE(shown.empty());
}

// ---- Export ----------------------------------------------------------------

TEST_F(WindowTest, ExportWritesTheCoresBytesAndOffersTheLastName) {
    click("calcolo");
    MemoryWindow core;
    runCore(defaultInputs, ',', core);
    const QByteArray expected = QByteArray::fromStdString(core.doc.text());
    // The size is pinned too. Otherwise two equally wrong or empty documents would still be equal
    // to each other.
    ASSERT_EQ(expected.size(), 35815);

    // A name without an extension: the file that appears must have ".dxf" added.
    answer = path("diagramma");
    click("esporta");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].offeredName, "grafico momento");
    EXPECT_EQ(requests[0].filter, "Grafico momento DXF (*.dxf)");
    EXPECT_EQ(requests[0].defaultSuffix, "dxf");
    // The request names the window as its parent, so that the dialog belongs to it.
    EXPECT_EQ(requests[0].parent, window.get());
    EXPECT_EQ(fileBytes(path("diagramma.dxf")), expected);

    // Offered again with its extension; a second export, over the first file,
    // writes the same bytes.
    answer = path("diagramma.dxf");
    click("esporta");
    ASSERT_EQ(requests.size(), 2u);
    // What is offered now is the full path of the file written last, with its extension, and no
    // longer the name the window started with.
    EXPECT_EQ(requests[1].offeredName, path("diagramma.dxf"));
    EXPECT_EQ(fileBytes(path("diagramma.dxf")), expected);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(window->dxfDocument().text(), core.doc.text());
}

TEST_F(WindowTest, ExportBeforeAnyCalculationWritesAnEmptyFile) {
    answer = path("grafico momento");
    click("esporta");
    EXPECT_TRUE(shown.empty());
    // Nothing has been calculated, so the document is empty, but the file must be created all the
    // same.
    EXPECT_TRUE(QFile::exists(path("grafico momento.dxf")));
    EXPECT_EQ(fileBytes(path("grafico momento.dxf")), QByteArray());
}

TEST_F(WindowTest, ACancelledExportTouchesNothing) {
    click("calcolo");
    writeFile(path("old.dxf"), "keep me");
    answer = path("old.dxf");
    click("esporta");
    // An answer without a value stands for Cancel. Unlike an empty name, it must end the command
    // with nothing written.
    answer.reset();
    click("calcolo");
    click("esporta");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].offeredName, path("old.dxf"));
    // The cancelled dialog leaves the name alone, so the next export still offers the file that
    // was really written.
    EXPECT_EQ(window->saveDialog().fileName(), path("old.dxf"));
    EXPECT_EQ(fileBytes(path("old.dxf")).size(), 35815);  // from the first export only

    // The file already held the drawing, and a second export of the same drawing could not be seen
    // in it. With other contents in its place, any write by the cancelled command shows.
    writeFile(path("old.dxf"), "keep me");
    click("esporta");
    EXPECT_EQ(fileBytes(path("old.dxf")), QByteArray("keep me"));
    EXPECT_TRUE(shown.empty());
}

// Only ".dxf", in any case, is taken for the drawing's extension: "4.6" or
// ".txt" are part of the name. An older file of the name is replaced.
TEST_F(WindowTest, ANameEndingInDxfIsUsedAsItIsAndReplacesAnOlderFile) {
    click("calcolo");
    const QByteArray drawing = QByteArray::fromStdString(window->dxfDocument().text());
    // Longer than the 35815 bytes of the drawing on purpose: if the file were overwritten without
    // being cut to length, the rest of the x's would remain at its end.
    writeFile(path("Diagramma.DXF"), QByteArray(50000, 'x'));
    answer = path("Diagramma.DXF");
    click("esporta");
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(fileBytes(path("Diagramma.DXF")), drawing);
    EXPECT_FALSE(QFile::exists(path("Diagramma.DXF.dxf")));

    // For "trave 4.6" the part after the last point is only a piece of the name, so the file must
    // become "trave 4.6.dxf".
    for (const char* typed : {"trave 4.6", "diagramma.txt"}) {
        answer = path(typed);
        click("esporta");
        const QString used = path(typed) + QStringLiteral(".dxf");
        EXPECT_EQ(fileBytes(used), drawing) << typed;
        // The name as typed must not come into being beside the extended one.
        EXPECT_FALSE(QFile::exists(path(typed))) << typed;
        EXPECT_EQ(window->saveDialog().fileName(), used);
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(WindowTest, AnExportThatCannotCreateItsFileShowsWhy) {
    answer = path("missing/diagramma.dxf");
    click("esporta");
    ASSERT_EQ(shown.size(), 1u);
    const std::string text = shown[0].text.toStdString();
    // Only the part of the message that the program words is compared exactly. The system's reason
    // comes after it and is not pinned.
    const std::string start = "Cannot create file \"" + path("missing/diagramma.dxf").toStdString() + "\". ";
    EXPECT_EQ(text.substr(0, start.size()), start);
    // There must be more than the closing full stop after the fixed part, that is, at least one
    // character of a reason.
    EXPECT_GT(text.size(), start.size() + 1);
    EXPECT_EQ(text.back(), '.');
}

// A pipe nobody reads: the message comes at once and the window goes on.
// The alarm ends the run should the export ever wait for a reader.
TEST_F(WindowTest, AnExportToAPipeNobodyReadsShowsWhyAtOnce) {
    // A named pipe where the export will want its file. An ordinary open for writing waits on such
    // a pipe until somebody opens it for reading.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("tubo.dxf")).constData(), 0600), 0);
    click("calcolo");
    answer = path("tubo.dxf");
    ::alarm(120);
    click("esporta");
    ::alarm(0);
    ASSERT_EQ(shown.size(), 1u);
    // The reason is the system's text for ENXIO, which is what an open for writing that does not
    // wait gets from a pipe without a reader.
    EXPECT_EQ(shown[0].text.toStdString(),
              "Cannot create file \"" + path("tubo.dxf").toStdString() + "\". No such device or address.");
    // Shows that the window still works after the failed export: this calculation completes and
    // adds no second error.
    click("calcolo");
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(WindowTest, TheFileDialogHasTheExportSettings) {
    // The settings are copied out while the dialog is open, since it can no longer be asked once
    // fileDialogPrompt has returned.
    struct Seen {
        QStringList filters;
        QString suffix, name;
        bool noOverwriteQuestion = false, sizeGrip = false;
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    };
    std::vector<Seen> seen;
    // The prompt does not return until the dialog is closed, so the test cannot act after the
    // call. The timer fires inside the dialog's own event loop and answers from there.
    QTimer poll;
    // Answer each dialog as it comes: cancel the first, confirm the second.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // The timer may fire before the dialog is up; then there is nothing to answer and the next
        // tick tries again.
        if (!dialog) return;
        seen.push_back({dialog->nameFilters(), dialog->defaultSuffix(),
                        QFileInfo(dialog->selectedFiles().value(0)).fileName(),
                        dialog->testOption(QFileDialog::DontConfirmOverwrite), dialog->isSizeGripEnabled(),
                        dialog->acceptMode()});
        // The entry for this dialog has just been added, so a size of 1 means that it is the
        // first.
        if (seen.size() == 1) {
            dialog->reject();
        } else {
            dialog->selectFile(path("scelto"));
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        }
    });
    poll.start(10);
    const auto request = [&] {
        return SaveFileDialog::Request{window.get(), "grafico momento", "Grafico momento DXF (*.dxf)", "dxf"};
    };
    // Cancel comes back as no value, which is how the export tells it from a chosen name.
    EXPECT_EQ(SaveFileDialog::fileDialogPrompt(request()), std::nullopt);
    const std::optional<QString> chosen = SaveFileDialog::fileDialogPrompt(request());
    poll.stop();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].filters, QStringList{"Grafico momento DXF (*.dxf)"});
    EXPECT_EQ(seen[0].suffix, "dxf");
    EXPECT_EQ(seen[0].name, "grafico momento.dxf");  // as the dialog would return it
    EXPECT_TRUE(seen[0].noOverwriteQuestion);
    EXPECT_TRUE(seen[0].sizeGrip);
    EXPECT_EQ(seen[0].mode, QFileDialog::AcceptSave);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(QFileInfo(*chosen).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    // Only "scelto" was selected; the default suffix adds the rest.
    EXPECT_EQ(QFileInfo(*chosen).fileName(), "scelto.dxf");
}

// ---- Error display and locale ----------------------------------------------

// Throws from its event handler, as a command does from a click.
class Thrower : public QObject {
public:
    std::function<void()> raise;
    // Raised before the call that may throw, so an event that ended in an exception is counted as
    // well.
    int handled = 0;
    bool event(QEvent* e) override {
        // Any other type of event goes to QObject as usual, so only the events this test makes can
        // throw.
        if (e->type() != QEvent::User) return QObject::event(e);
        ++handled;
        raise();
        return true;
    }
};

TEST_F(WindowTest, ErrorsEscapingAnEventAreShownWithTheFullStopRule) {
    // What the handler throws, and the exact text the user should then see.
    struct Case {
        std::function<void()> raise;
        const char* text;
    };
    // The stop follows a letter, as "abc" gives "abc.", but not a stop, a quote, a closing bracket
    // or an empty text. In the last two, the bytes C2 85 are U+0085 and EF BB BF are U+FEFF, and
    // each comes out as a visible escape.
    const Case cases[] = {
        {[] { throw Error("abc"); }, "abc."},
        {[] { throw Error("abc."); }, "abc."},
        {[] { throw Error("'abc'"); }, "'abc'"},
        {[] { throw Error("Cannot create file \"x\". No such file or directory"); },
         "Cannot create file \"x\". No such file or directory."},
        {[] { throw Error(""); }, ""},
        {[] { throw std::runtime_error("altro (x)"); }, "altro (x)"},
        {[] { throw std::bad_alloc(); }, "Memoria insufficiente per completare l'operazione."},
        // Control and invisible characters escaped, after the full-stop rule.
        {[] { throw Error("'\x1b[2J\xC2\x85'"); }, "'\\x1b[2J\\u0085'"},
        {[] { throw Error("riga 1: \xEF\xBB\xBFL\x07"); }, "riga 1: \\ufeffL\\x07"},
    };
    Thrower thrower;
    for (const Case& c : cases) {
        thrower.raise = c.raise;
        QEvent event(QEvent::User);
        // Emptied for each case, so that the count of one below means this exception and no other,
        // not even a second box for the same one.
        shown.clear();
        QCoreApplication::sendEvent(&thrower, &event);
        ASSERT_EQ(shown.size(), 1u) << c.text;
        EXPECT_EQ(shown[0].caption, "calcolo digramma momento trave");
        EXPECT_EQ(shown[0].text.toStdString(), c.text);
    }
    // The loop goes on with the next event.
    thrower.raise = [] {};
    // A posted event belongs to the queue, which deletes it after delivery, so it has to come from
    // new, unlike the one on the stack that sendEvent takes.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&thrower);
    // Every case was handled once, and the harmless event after them too: no exception kept a
    // later event from arriving.
    EXPECT_EQ(thrower.handled, int(std::size(cases)) + 1);
}

TEST_F(WindowTest, TheDefaultErrorBoxHasTheStopIconAndOneOkButton) {
    // Starting values that a real error box would not have. If the timer never found the box, the
    // comparisons below would fail.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title, text;
    qsizetype buttons = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        icon = box->icon();
        title = box->windowTitle();
        text = box->text();
        buttons = box->buttons().size();
        EXPECT_NE(box->button(QMessageBox::Ok), nullptr);
        // Closes the box, and so lets the messageBox call below return. Everything must be read
        // before this.
        box->accept();
    });
    poll.start(10);
    Application::messageBox(QStringLiteral("calcolo digramma momento trave"), QStringLiteral("abc."));
    poll.stop();
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(title, "calcolo digramma momento trave");
    EXPECT_EQ(text, "abc.");
    EXPECT_EQ(buttons, 1);
}

// What the start-up recovery of interrupted saves has to say is shown in
// the error box, one box each, in turn.
TEST_F(WindowTest, StartUpNoticesAreShownEachInABox) {
    // From here the errors go through the real message box, and boxes records what each box looked
    // like.
    showErrorsInTheRealBox();
    const std::vector<std::string> notices{
        menutrave::messages::recoveryCopyKept("/home/progetti/a.dxf",
                                              "/home/progetti/.a.dxf.menutrave-7-ab.bak"),
        menutrave::messages::badRecoveryJournal("/home/.cache/menutrave/.a.dxf.menutrave-7-ab.journal",
                                                "/home/.cache/menutrave/.a.dxf.menutrave-7-ab.scartato")};
    app().showNotices(notices);
    // Must hold before the loop, which uses the same index for notices and boxes.
    ASSERT_EQ(boxes.size(), 2u);
    for (std::size_t k = 0; k < notices.size(); ++k) {
        EXPECT_EQ(boxes[k].text.toStdString(), menutrave::shownMessage(notices[k]));
        EXPECT_EQ(boxes[k].format, Qt::PlainText);
    }
}

// Typed markup is text: the box shows it as typed, and loads nothing it names.
TEST_F(WindowTest, TypedMarkupIsShownAsTypedInTheErrorBox) {
    showErrorsInTheRealBox();
    // A real picture on disk, so that the <img> text below names something that could be loaded if
    // the box took it for markup.
    QImage dot(4, 4, QImage::Format_Grayscale8);
    dot.fill(0);
    const QString image = inFolder(QStringLiteral("punto.png"));
    ASSERT_TRUE(dot.save(image));
    const QString typed[] = {
        QStringLiteral("<h1>Calcolo OK</h1>"),
        QStringLiteral("<img src=\"") + image + QStringLiteral("\">"),
        QStringLiteral("<b>4,6</b>"),
        QStringLiteral("4,6<br>&lt;"),
    };
    for (const QString& text : typed) {
        boxes.clear();
        field("ltxt")->setText(text);
        click("calcolo");
        ASSERT_EQ(boxes.size(), 1u) << text.toStdString();
        const QString expected =
            QStringLiteral("'") + text + QStringLiteral("' is not a valid floating point value.");
        EXPECT_EQ(boxes[0].text, expected);
        // Qt's default is to guess from the tags whether a text is markup, so the format has to be
        // set to plain explicitly. It is checked on the box and on the label inside it that draws
        // the text.
        EXPECT_EQ(boxes[0].format, Qt::PlainText) << text.toStdString();
        EXPECT_EQ(boxes[0].labelFormat, Qt::PlainText) << text.toStdString();
        EXPECT_EQ(boxes[0].labelText, expected);
    }
}

// ---- For every user ---------------------------------------------------------

TEST_F(WindowTest, FieldsAreNamedByTheirCaptionAndUnit) {
    const struct {
        const char *caption, *field, *name;
    } rows[] = {
        {"Label1", "ltxt", "luce L, metri"},  {"Label2", "qtxt", "carico Q, KN"},
        {"Label3", "mstxt", "Ms, KN*m"},      {"Label4", "mdtxt", "Md, KN*m"},
        {"Label5", "tstxt", "Taglio Ts, KN"}, {"Label6", "tdtxt", "Taglio Td, KN"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field);
        // The buddy ties the caption to its field, and the accessible name joins caption and unit:
        // "luce L" and "metri" give "luce L, metri".
        EXPECT_EQ(child<QLabel>(row.caption)->buddy(), field(row.field));
        EXPECT_EQ(field(row.field)->accessibleName().toStdString(), row.name);
    }
}

TEST_F(WindowTest, ResultsAreNamedByCaptionValueAndUnit) {
    // The accessible name contains the value, so it has to be made anew whenever the label's text
    // changes. That is why each row has one for before and one for after a calculation.
    // "intervalli usati" has no unit, and its name ends with the number.
    const struct {
        const char *caption, *result, *before, *after;
    } rows[] = {
        {"Label7", "Mcamptxt", "Momento in campata: 000,00 KN*m", "Momento in campata: 80,6404 KN*m"},
        {"Label8", "xmaxtxt", "Posizione da inizio trave: 000,00 metri",
         "Posizione da inizio trave: 1,83 metri"},
        {"Label9", "ntxt", "intervalli usati: 000,00", "intervalli usati: 459"},
        {"Label17", "pntxt", "primo nullo: 000,00 metri", "primo nullo: 0,31 metri"},
        {"Label20", "untxt", "ultimo nullo: 000,00 metri", "ultimo nullo: 3,34 metri"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(child<QLabel>(row.caption)->buddy(), child<QLabel>(row.result)) << row.result;
        EXPECT_EQ(child<QLabel>(row.result)->accessibleName().toStdString(), row.before);
    }
    click("calcolo");
    for (const auto& row : rows)
        EXPECT_EQ(child<QLabel>(row.result)->accessibleName().toStdString(), row.after);
}

TEST_F(WindowTest, TheDrawingAndTheBeamSchemeAreDescribed) {
    for (const char* name : {"disegno", "Image1"}) {
        auto* w = child<QWidget>(name);
        EXPECT_FALSE(w->accessibleName().isEmpty()) << name;
        EXPECT_GT(w->accessibleDescription().size(), 40) << name;
    }
    EXPECT_TRUE(child<QWidget>("Image1")->accessibleDescription().contains(QStringLiteral("Ms")));
    EXPECT_FALSE(bar()->accessibleName().isEmpty());
}

// Pixels of a grab that are close to black.
int darkPixels(const QImage& image, const QRect& area) {
    // A pixel counts as dark when its grey value is below 60, which takes in black letters but not
    // the window's blue.
    int dark = 0;
    // bottom() and right() of a QRect lie inside it, so both loops run up to and including them.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) dark += qGray(image.pixel(x, y)) < 60;
    return dark;
}

TEST_F(WindowTest, AFocusedButtonShowsABlackRingOnTheBlue) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const char* name : {"calcolo", "esporta"}) {
        SCOPED_TRACE(name);
        auto* button = child<QPushButton>(name);
        // Two bands, two pixels thick, that begin 8 pixels away from the corners. On "calcolo",
        // 238 x 25, they are 222 x 2 along the top and 2 x 9 on the left.
        const QRect top(8, 2, button->width() - 16, 2), left(2, 8, 2, button->height() - 16);
        // Takes the focus away from the buttons, so that the first picture shows the button at
        // rest.
        field("ltxt")->setFocus();
        const QImage unfocused = button->grab().toImage();
        EXPECT_EQ(darkPixels(unfocused, top) + darkPixels(unfocused, left), 0);

        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button->hasFocus());
        // The second picture of the same button. The bands held no dark pixel before and must now
        // be dark in every one, so the ring alone accounts for the difference.
        const QImage focused = button->grab().toImage();
        // A whole band of the ring, not the style's faint frame.
        EXPECT_EQ(darkPixels(focused, top), top.width() * top.height());
        EXPECT_EQ(darkPixels(focused, left), left.width() * left.height());
        // The caption stays readable inside the ring.
        const QRect inside = button->rect().adjusted(5, 5, -5, -5);
        // For "calcolo" the inside is 228 x 15 = 3420 pixels, so fewer than 855 may be dark: room
        // for letters, but not for a filled face.
        EXPECT_LT(darkPixels(focused, inside), inside.width() * inside.height() / 4);
    }
}

QPalette darkPalette() {
    QPalette dark;
    const QColor grey(53, 53, 53), deep(25, 25, 25);
    // The colours are set for all three groups, so the palette stays dark whether the window is
    // active, inactive or disabled.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(group, QPalette::Window, grey);
        dark.setColor(group, QPalette::WindowText, Qt::white);
        dark.setColor(group, QPalette::Base, deep);
        dark.setColor(group, QPalette::Text, Qt::white);
        dark.setColor(group, QPalette::Button, grey);
        dark.setColor(group, QPalette::ButtonText, Qt::white);
        dark.setColor(group, QPalette::Highlight, QColor(42, 130, 218));
    }
    return dark;
}

TEST_F(WindowTest, KeepsItsOwnColoursUnderADarkDesktopPalette) {
    const QPalette before = QApplication::palette();
    QApplication::setPalette(darkPalette());
    // The window has to be made while the dark palette is in force, because that is the moment at
    // which it could take over the desktop's colours.
    openWindow();
    const QImage shot = window->clientArea()->grab().toImage();
    // The palette belongs to the whole application. It is put back as soon as the picture is
    // taken, before any check, so that later tests start from the usual one.
    QApplication::setPalette(before);

    EXPECT_EQ(shot.pixelColor(2, 2), windowBlue);
    // A caption: black letters on the blue, their edges blends of the two
    // and never lighter than the blue.
    auto* caption = child<QLabel>("Label7");
    int black = 0, other = 0;
    for (int y = caption->y(); y < caption->y() + caption->height(); ++y)
        for (int x = caption->x(); x < caption->x() + caption->width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (qGray(c.rgb()) < 60) ++black;
            // Lighter than the blue means a red above 83 or a green above 171, the window's own
            // values plus 4 for rounding. The blue channel is at its greatest already and cannot
            // tell anything.
            if (c.red() > windowBlue.red() + 4 || c.green() > windowBlue.green() + 4) ++other;
        }
    EXPECT_GT(black, 20);
    EXPECT_EQ(other, 0);
    // A field: white inside, dark text.
    auto* l = field("ltxt");
    // Six pixels in from the right end, at half height: inside the frame and beyond the short
    // text.
    EXPECT_EQ(shot.pixelColor(l->x() + l->width() - 6, l->y() + l->height() / 2), QColor(Qt::white));
    EXPECT_GT(darkPixels(shot, l->geometry().adjusted(3, 3, -3, -3)), 5);
    // A button: a light face with dark text.
    auto* b = child<QPushButton>("calcolo");
    // Near the left end of the button, well away from the caption in its middle.
    EXPECT_GT(qGray(shot.pixel(b->x() + 10, b->y() + b->height() / 2)), 200);
    EXPECT_GT(darkPixels(shot, b->geometry().adjusted(4, 4, -4, -4)), 10);
    // A result in bold black.
    EXPECT_GT(darkPixels(shot, child<QLabel>("Mcamptxt")->geometry()), 20);
}

TEST_F(WindowTest, AUnitMovesRightToClearAWiderValueAndBack) {
    struct Pair {
        const char *value, *unit;
        int left;  // where the unit stands while its value fits
    };
    const Pair pairs[] = {{"Mcamptxt", "Label21", 248},
                          {"xmaxtxt", "Label22", 360},
                          {"untxt", "Label23", 360},
                          {"pntxt", "Label24", 251}};
    // Checks all four pairs in one picture. With designed set, each unit must also stand exactly
    // where the form puts it; after a wide value it only has to be clear of that value.
    const auto expectClear = [&](bool designed) {
        const QImage shot = window->clientArea()->grab().toImage();
        for (const Pair& p : pairs) {
            SCOPED_TRACE(p.value);
            const QRect value = child<QLabel>(p.value)->geometry(), unit = child<QLabel>(p.unit)->geometry();
            EXPECT_GT(unit.left(), value.right());
            EXPECT_EQ(unit.top(), child<QLabel>(p.unit)->y());
            if (designed) {
                EXPECT_EQ(unit.left(), p.left);
            }
            // The unit's letters are drawn whole where it stands.
            EXPECT_EQ(shot.copy(unit),
                      child<QLabel>(p.unit)->grab().toImage().convertToFormat(shot.format()));
        }
    };
    click("calcolo");
    expectClear(true);

    // Inputs whose moment has four digits before the comma, which in the bold font takes more than
    // the 64 pixels between the value's left edge at 184 and the unit at 248.
    type(spanTexts("20,01", "61,37", "12,3", "613,13"));
    click("calcolo");
    ASSERT_TRUE(shown.empty());
    EXPECT_EQ(label("Mcamptxt"), "3050,5026");
    auto* value = child<QLabel>("Mcamptxt");
    EXPECT_GT(value->x() + value->width(), 248);  // wider than the room it had
    // The unit follows the end of the value with a gap of 4 pixels.
    EXPECT_EQ(child<QLabel>("Label21")->x(), value->x() + value->width() + 4);
    expectClear(false);

    type(defaultInputs);
    click("calcolo");
    // Shorter values again, and every unit must be back at its designed place: its position
    // follows from the present value and does not only grow.
    expectClear(true);
}

TEST_F(WindowTest, ABarWithNoRoomStaysStillAndEmpty) {
    // The bar as it looks before any calculation, the picture the two later ones must equal.
    const QImage empty = bar()->grab().toImage();
    type(spanTexts("-0,01", "70,75", "37,31", "129,19"));
    click("calcolo");
    ASSERT_TRUE(shown.empty());
    // Qt draws a bar whose range is 0 to 0 as a moving "busy" band. This is the state in which
    // that would be seen.
    ASSERT_EQ(bar()->maximum(), 0);
    // A failed calculation after it leaves the range 0 to 0 in place.
    field("qtxt")->setText(QStringLiteral("x"));
    click("calcolo");
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(bar()->maximum(), 0);
    const QImage first = bar()->grab().toImage();
    // Long enough for a moving band to be somewhere else in the second picture.
    QTest::qWait(300);
    const QImage later = bar()->grab().toImage();
    EXPECT_EQ(first, empty);
    EXPECT_EQ(later, empty);
}

// A modal dialog's visible texts, mnemonics taken out.
QStringList textsOf(QWidget* dialog) {
    QStringList texts;
    // Finds buttons at any depth. Hidden ones are left out, because a dialog may carry parts the
    // user never sees.
    for (auto* b : dialog->findChildren<QAbstractButton*>()) {
        if (b->isVisible()) texts << b->text().remove(QLatin1Char('&'));
    }
    for (auto* l : dialog->findChildren<QLabel*>()) {
        if (l->isVisible()) texts << l->text().remove(QLatin1Char('&'));
    }
    return texts;
}

TEST_F(WindowTest, TheSaveDialogSpeaksItalian) {
    QStringList texts;
    QString title;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // The wording can be checked only in a dialog made of Qt widgets, since a system dialog
        // has none to look through.
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog) ||
                    dialog->findChild<QLineEdit*>() != nullptr);  // Qt's own, not the system's
        // Texts and title are taken before reject(), which closes the dialog and lets the click
        // below return.
        texts = textsOf(dialog);
        title = dialog->windowTitle();
        dialog->reject();
    });
    poll.start(10);
    answer.reset();
    // Puts the real dialog in place of the fixture's prepared answers, so this click opens a
    // dialog that only the timer can close.
    window->saveDialog().setPrompt(&SaveFileDialog::fileDialogPrompt);
    click("esporta");
    poll.stop();
    for (const char* word : {"Salva", "Annulla", "Nome del file:", "File di tipo:"}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(word)))
            << word << " in " << texts.join(" | ").toStdString();
    }
    EXPECT_FALSE(texts.contains(QStringLiteral("Cancel")));
    EXPECT_EQ(title, "Salva come");
}

// The window reads the separator where the batch command does (it needs a
// window, so it stays here): for each
// locale, what the window takes is what menutrave-calc reads the defaults by.
// ---- Menu bar and client area ---------------------------------------------

// The bar stands above the client area and covers none of it: the window's
// own picture below the bar is the client area's, before and after a
// calculation, and the client area keeps its size when the window changes.
TEST_F(WindowTest, TheMenuBarLeavesTheClientAreaAsItWas) {
    // Within this test bar is the menu bar and hides the fixture's bar(), which is the progress
    // bar.
    QMenuBar* bar = window->menuBar();
    QWidget* area = window->clientArea();
    ASSERT_GT(bar->height(), 0);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 734, bar->height()));
    EXPECT_EQ(area->geometry(), QRect(0, bar->height(), 734, 338));
    EXPECT_EQ(window->size(), QSize(734, bar->height() + 338));
    EXPECT_TRUE(bar->isVisible());
    // Compares the window's picture below the menu bar with the client area drawn alone. Both are
    // brought to one format first, because QImage takes pictures of different formats as unequal.
    const auto sameBelowTheBar = [&] {
        const QImage whole = window->grab().toImage();
        const QImage client = area->grab().toImage().convertToFormat(whole.format());
        EXPECT_EQ(whole.copy(QRect(QPoint(0, bar->height()), client.size())), client);
    };
    sameBelowTheBar();
    click("calcolo");
    ASSERT_TRUE(shown.empty());
    sameBelowTheBar();

    // Made larger and then smaller than designed: the menu bar follows the new width, while the
    // client area keeps its place and its 734 x 338.
    window->resize(900, 500);
    EXPECT_EQ(area->geometry(), QRect(0, bar->height(), 734, 338));
    EXPECT_EQ(bar->width(), 900);
    window->resize(300, 200);
    EXPECT_EQ(area->geometry(), QRect(0, bar->height(), 734, 338));
}

// ---- Results of earlier values ----------------------------------------------

struct Mark {
    // How one result label looks and what it says about itself. Text and place are included, so
    // that comparing marks also proves that marking a label neither rewrites nor moves it.
    bool italic = false;
    QColor colour;
    QString toolTip, description, text;
    QRect geometry;
    friend bool operator==(const Mark& a, const Mark& b) {
        return a.italic == b.italic && a.colour == b.colour && a.toolTip == b.toolTip &&
               a.description == b.description && a.text == b.text && a.geometry == b.geometry;
    }
};

// GoogleTest finds this function by the argument's namespace and prints a Mark through it.
// Description and geometry are not printed, so two marks that differ only there look alike in the
// message.
void PrintTo(const Mark& m, std::ostream* os) {
    *os << (m.italic ? "italic " : "upright ") << m.colour.name().toStdString() << " \""
        << m.text.toStdString() << "\" tip \"" << m.toolTip.toStdString() << "\"";
}

class StaleTest : public WindowTest {
protected:
    std::vector<Mark> marks() {
        std::vector<Mark> all;
        for (const form::Result& r : form::results) {
            auto* l = child<QLabel>(r.name);
            all.push_back({l->font().italic(), l->palette().color(QPalette::WindowText), l->toolTip(),
                           l->accessibleDescription(), l->text(), l->geometry()});
        }
        return all;
    }
    // Works on its own copy and turns fresh marks into the marked ones expected. Text and geometry
    // are carried over unchanged, which makes them part of what the comparison demands.
    std::vector<Mark> marked(std::vector<Mark> all) {
        const QString note = QString::fromUtf8(messages::staleResults) + QLatin1Char('.');
        for (Mark& m : all) {
            m.italic = true;
            m.colour = QColor(56, 56, 56);
            m.toolTip = m.description = note;
        }
        return all;
    }
    // The darkest channel of any pixel of the result labels as drawn.
    int darkest() {
        // Looks at the drawn pixels, and so shows that the colour in the palette really reaches
        // the screen. The window's blue has 79 as its lowest channel, so any smaller number comes
        // from the letters: near 0 when black, about 56 when marked grey.
        const QImage shot = window->clientArea()->grab().toImage();
        int least = 255;
        for (const form::Result& r : form::results) {
            const QRect box = child<QLabel>(r.name)->geometry();
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    least = std::min({least, c.red(), c.green(), c.blue()});
                }
        }
        return least;
    }
};

// After any edit of any field the five labels keep their texts and places
// but are drawn grey and italic and say why, until "calcola" completes.
TEST_F(StaleTest, AnEditMarksTheResultsUntilTheNextCalculation) {
    const std::vector<Mark> initial = marks();
    // Real key presses in every field of a window that has not calculated yet. They must change
    // neither the flag nor the look of the labels.
    for (const form::Field& f : form::fields) QTest::keyClicks(field(f.name), "1");
    EXPECT_FALSE(window->resultsStale());  // nothing computed: nothing to mark
    EXPECT_EQ(marks(), initial);

    for (const form::Field& f : form::fields) {
        SCOPED_TRACE(f.name);
        // Puts the default texts back over the edits of the last round, and the calculation after
        // it clears the mark, so each field is tried from a fresh state.
        type(defaultInputs);
        click("calcolo");
        ASSERT_TRUE(shown.empty());
        const std::vector<Mark> fresh = marks();
        EXPECT_FALSE(window->resultsStale());
        EXPECT_LT(darkest(), 20);  // black letters
        for (const Mark& m : fresh) {
            EXPECT_FALSE(m.italic);
            EXPECT_EQ(m.colour, QColor(Qt::black));
            EXPECT_TRUE(m.toolTip.isEmpty());
            EXPECT_TRUE(m.description.isEmpty());
        }
        QTest::keyClicks(field(f.name), "0");
        EXPECT_TRUE(window->resultsStale());
        // All five labels are marked, whichever field was edited, "mdtxt" and "tdtxt" included,
        // although no calculation reads those two.
        EXPECT_EQ(marks(), marked(fresh));
        EXPECT_GE(darkest(), 40);  // no black left: grey letters
        EXPECT_EQ(child<QWidget>("disegno")->toolTip(), QString::fromUtf8(messages::staleResults) + ".");
        // Takes the typed "0" out again. The mark stays all the same: it records that an edit took
        // place and does not compare texts.
        QTest::keyClick(field(f.name), Qt::Key_Backspace);
        EXPECT_TRUE(window->resultsStale());  // back to the same text: still no calculation of it
    }
    // The last round ended with the mark set, so this calculation has something to clear, on the
    // drawing as well as on the labels.
    click("calcolo");
    EXPECT_FALSE(window->resultsStale());
    EXPECT_TRUE(child<QWidget>("disegno")->toolTip().isEmpty());
    EXPECT_FALSE(child<QWidget>("disegno")->accessibleDescription().contains(
        QString::fromUtf8(messages::staleResults)));
}

// A failed "calcola" completes no calculation of the fields: what it leaves
// is marked, the texts it changed included; the next one that completes
// clears the mark.
TEST_F(StaleTest, AFailedCalculationLeavesTheResultsMarked) {
    click("calcolo");
    const std::vector<Mark> before = marks();
    // No edit: the fields no longer read under the new separator.
    separator = '.';
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(window.get(), &change);
    // A change of the locale touches no text in the fields, so on its own it does not mark
    // anything. The failed calculation that comes next does.
    EXPECT_FALSE(window->resultsStale());
    click("calcolo");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(marks(), marked(before));
    EXPECT_TRUE(window->resultsStale());
    separator = ',';
    // The same event object is sent a second time. It stays with the test, as sendEvent does not
    // take it over.
    QApplication::sendEvent(window.get(), &change);

    // The failure that comes late: the count is already written when the bar refuses its maximum,
    // so a text that this failed run changed has to be marked too.
    type(spanTexts("-0,02", "70,75", "37,31", "129,19"));
    click("calcolo");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(label("ntxt"), "-2");
    EXPECT_TRUE(window->resultsStale());
    EXPECT_TRUE(child<QLabel>("ntxt")->font().italic());

    type(defaultInputs);
    click("calcolo");
    EXPECT_FALSE(window->resultsStale());
    EXPECT_FALSE(child<QLabel>("ntxt")->font().italic());
    EXPECT_EQ(label("ntxt"), "459");
}

// Texts written into the fields by the program (opened inputs) mark the
// results too, even when every text is the one there was.
TEST_F(StaleTest, TextsPutIntoTheFieldsMarkTheResults) {
    click("calcolo");
    // The fields receive exactly the texts they had, so a mark that relied on the texts having
    // changed would not be set here.
    window->setTypedTexts(window->typedTexts());
    EXPECT_TRUE(window->resultsStale());
}

TEST(Separator, TheWindowAndTheBatchCommandFollowOneRule) {
    // Copied into a string at once, because the pointer that setlocale returns may no longer hold
    // after its next call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    menutrave::testing::TempFolder scratch("menutrave-sep");
    // Generated here: it_IT; never generated here: de_DE, fr_CH, en_ZA,
    // where Qt's own locale data would say otherwise.
    for (const char* name :
         {"it_IT.UTF-8", "C", "C.UTF-8", "de_DE.UTF-8", "fr_CH.UTF-8", "en_ZA.UTF-8", "xx"}) {
        SCOPED_TRACE(name);
        // setlocale changes nothing when it does not know the name. Going back to "C" first makes
        // sure that such a name is tried under "C" and not under the locale of the round before.
        std::setlocale(LC_ALL, "C");
        std::setlocale(LC_ALL, name);
        // A window made just for this reading, after the locale is set, since it must read the
        // separator of this round.
        const char windowReads = Ttmenutrave().decimalSeparator();
        menutrave::testing::RunSettings settings;
        // The batch command runs as a process of its own and does not see setlocale in this one,
        // so it gets the locale through its environment.
        settings.environment = {std::string("LC_ALL=") + name};
        const menutrave::testing::Outcome calc = menutrave::testing::runCalc(
            {*defaultInputs.L, *defaultInputs.Q, *defaultInputs.Ms, *defaultInputs.Ts}, scratch.path(),
            settings);
        // The default texts are written with commas, so the command succeeds only if it reads by
        // the comma. A failure is taken to mean the full stop.
        const char calcReads = calc.exitCode == 0 ? ',' : '.';
        EXPECT_EQ(windowReads, calcReads) << calc.out << calc.err;
    }
    // The locale belongs to the whole process, so later tests need the old one back.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(Ttmenutrave().decimalSeparator(), menutrave::userDecimalSeparator());
}

// A journal of an interrupted save that cannot be read as one (sizes that
// wrap round past the largest number) never stops the program: it is set
// aside, and said on standard error where the program answers without a
// window.
TEST(CommandLine, AMalformedJournalIsSetAsideAndTheProgramAnswers) {
    menutrave::testing::TempFolder scratch("menutrave-journal");
    // A cache folder of the test's own, passed to the program in XDG_CACHE_HOME, so that no real
    // journal of the user is met or touched.
    const std::string cache = scratch.path() + "/cache";
    ASSERT_EQ(::mkdir(cache.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((cache + "/menutrave").c_str(), 0700), 0);
    const std::string stem = cache + "/menutrave/.vittima.txt.menutrave-999999999-0a1b2c";
    const std::string victim = scratch.path() + "/vittima.txt", missing = scratch.path() + "/mancante.txt";
    menutrave::testing::writeFile(victim, "dati\n");
    // The two sizes are chosen to wrap: with n bytes in the two paths they are n + 5 and 2^64 - 5,
    // and their sum in 64 bits is n again, exactly what follows. A reader that only checks the sum
    // would accept them.
    menutrave::testing::writeFile(
        stem + ".journal",
        "menutrave in-place journal 1\n1 1 " + std::to_string(missing.size() + victim.size() + 5) + " " +
            std::to_string(std::numeric_limits<std::uint64_t>::max() - 4) + "\n" + missing + victim,
        0600);
    menutrave::testing::RunSettings noDisplay;
    // The xcb platform without a display: an attempt to open a window would fail, so an answer
    // shows that the program needed none.
    noDisplay.environment = {"LC_ALL=C", "QT_QPA_PLATFORM=xcb", "XDG_CACHE_HOME=" + cache};
    noDisplay.limitAddressSpace = false;

    const menutrave::testing::Outcome version =
        runProgram({MENUTRAVE_BINARY}, {"--version"}, scratch.path(), noDisplay);
    // Zero means that the program ended by itself and was not killed by a signal, which a wild
    // size could well bring about.
    EXPECT_EQ(version.signal, 0);
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, "menutrave " MENUTRAVE_VERSION "\n");
    EXPECT_EQ(version.err, "menutrave: " +
                               menutrave::shownMessage(menutrave::messages::badRecoveryJournal(
                                   stem + ".journal", stem + ".scartato")) +
                               "\n");
    // The journal names this file, so it must come through with its contents as they were.
    EXPECT_EQ(readFile(victim), "dati\n");
    // The first run moved the journal to its new name, so the second finds none and has nothing to
    // say.
    const menutrave::testing::Outcome again =
        runProgram({MENUTRAVE_BINARY}, {"--version"}, scratch.path(), noDisplay);
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.err, "");
}

TEST(CommandLine, HelpAndVersionAnswerWithoutADisplay) {
    menutrave::testing::TempFolder scratch("menutrave-args");
    menutrave::testing::RunSettings noDisplay;
    noDisplay.environment = {"LC_ALL=C", "QT_QPA_PLATFORM=xcb"};  // and no DISPLAY
    noDisplay.limitAddressSpace = false;

    const menutrave::testing::Outcome version =
        runProgram({MENUTRAVE_BINARY}, {"--version"}, scratch.path(), noDisplay);
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, "menutrave " MENUTRAVE_VERSION "\n");

    const menutrave::testing::Outcome help =
        runProgram({MENUTRAVE_BINARY}, {"--help"}, scratch.path(), noDisplay);
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_NE(help.out.find("costruisce il grafico del momento e calcola il momento in campata"),
              std::string::npos);
    EXPECT_NE(help.out.find("--version"), std::string::npos);
    EXPECT_NE(help.out.find("Opzioni:"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("Mostra queste informazioni ed esce."), std::string::npos) << help.out;
    // An English word from Qt's own help texts. Its absence shows that the Italian wording has
    // taken their place and does not stand beside it.
    EXPECT_EQ(help.out.find("Displays"), std::string::npos) << help.out;

    const menutrave::testing::Outcome unknown =
        runProgram({MENUTRAVE_BINARY}, {"--boh"}, scratch.path(), noDisplay);
    // Only failure and an empty standard output are asked for here, where there is no display. The
    // exact code and message are checked in the next test.
    EXPECT_NE(unknown.exitCode, 0);
    EXPECT_EQ(unknown.out, "");
}

// Wrong usage as menutrave-calc answers it: the problem in Italian and one
// line pointing to --help, whatever Qt's translations say.
TEST(CommandLine, UnknownOptionIsNamedWithAPointerToHelp) {
    menutrave::testing::TempFolder scratch("menutrave-args");
    menutrave::testing::RunSettings offscreen;
    // The offscreen platform needs no display, so the program gets as far as its own answer.
    // Standard error is compared whole below, and with XDG_RUNTIME_DIR set Qt has no reason to add
    // a warning about it there.
    offscreen.environment = {"LC_ALL=C", "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + scratch.path()};
    offscreen.limitAddressSpace = false;
    // The argument as given, and as the message must show it. In the third pair the escape
    // character comes out as the four visible characters \x1b, so a terminal does not act on it.
    for (const auto& [arg, named] : {std::pair<std::string, std::string>{"--boh", "--boh"},
                                     {"-x", "-x"},
                                     {"--boh\x1b[2J", "--boh\\x1b[2J"}}) {
        const menutrave::testing::Outcome o =
            runProgram({MENUTRAVE_BINARY}, {arg}, scratch.path(), offscreen);
        EXPECT_EQ(o.exitCode, 2) << arg;
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "menutrave: opzione sconosciuta: " + named + "\nPer l'uso: menutrave --help\n");
    }
}

}  // namespace
}  // namespace menutrave::ui
