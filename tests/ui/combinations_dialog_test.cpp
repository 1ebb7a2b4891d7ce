// The table of combinations in the window: reached from the menu bar, rows
// typed or pasted, the envelope computed and drawn, the table kept with the
// saved inputs. The dialog is driven through the window's dialog seam.
#include "ui/combinations_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "command/envelope.h"
#include "command/menu.h"
#include "command/saved_inputs.h"
#include "support/files.h"
#include "support/window_fixture.h"
#include "ui/actions.h"
#include "ui/envelope_view.h"
#include "ui/window.h"

namespace menutrave::ui {
namespace {

// Drives the combinations dialog through the real window and compares what it shows, keeps and
// writes with the batch command's output or with values worked by hand. A test hands a callback to
// openDialog, which triggers the menu entry; the dialog runner then passes the open dialog to that
// callback instead of waiting for a user. Results are copied into the test's own variables and
// mostly asserted after the dialog is gone. The file prompts return `answer`, which must be set
// before the click that asks for a path, and `shown` collects the messages the window would
// display.
class CombinationsTest : public testing::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the seams would be wired on a window that may not exist.
        if (HasFatalFailure()) return;
        wireSeams();
    }

    // The seams belong to one window's actions, so a test that opens another window has to call
    // this again before it uses dialogs or prompts.
    void wireSeams() {
        window->actions().setDialogRunner([this](QDialog& dialog) {
            // Copied before the body runs, because the dialog can no longer be asked once the
            // runner has returned.
            dialogName = dialog.objectName();
            dialogTitle = dialog.windowTitle();
            // Only the combinations dialog reaches the body. Other dialogs, and one opened while
            // no body is set, pass through untouched.
            if (auto* d = qobject_cast<CombinationsDialog*>(&dialog); d && inDialog) inDialog(*d);
            // No body handles this one, so the runner accepts it on the spot, as a user agreeing
            // to what it proposes would.
            if (dialog.objectName() == QStringLiteral("scalaDxfQuotato")) dialog.accept();
        });
        // Both prompts read `answer` when they are called, not when they are wired, so one test
        // can give several paths in turn; an empty optional stands for a cancelled prompt.
        window->actions().setPrompt([this](const SaveFileDialog::Request&) { return answer; });
        window->actions().setOpenPrompt([this](const WindowActions::OpenRequest&) { return answer; });
    }

    // The dialog as the menu bar opens it, `body` run while it is open.
    void openDialog(std::function<void(CombinationsDialog&)> body) {
        // The runner reads the body from this member while trigger() is running, so it has to be
        // stored first.
        inDialog = std::move(body);
        QAction* entry = nullptr;
        // Looks through the menus' own actions, not the window's children, so an action that
        // exists but was left out of the menu bar is not found.
        for (QMenu* shown : window->menuBar()->findChildren<QMenu*>())
            for (QAction* a : shown->actions())
                if (a->objectName() == QLatin1String("azioneCombinazioni")) entry = a;
        // This ends only openDialog; the calling test goes on with its body never run, which is
        // why the tests start some variables from values that cannot pass.
        ASSERT_NE(entry, nullptr) << "no entry in the menu bar";
        // The whole life of the dialog lies inside this call. The body is cleared right after,
        // since it refers to local variables of the test that a later dialog must not touch.
        entry->trigger();
        inDialog = nullptr;
    }

    template <class T>
    static T* in(QDialog& dialog, const char* name) {
        T* found = dialog.findChild<T*>(QString::fromLatin1(name));
        // The fatal macros need a function returning void, so a missing child is reported by its
        // name and null goes back to the caller.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Takes the cells as shown, row by row. Each cell must have an item, the empty ones included,
    // because QTableWidget gives null for a cell that was never set.
    static std::vector<std::vector<std::string>> cells(QTableWidget* table) {
        std::vector<std::vector<std::string>> rows;
        for (int r = 0; r < table->rowCount(); ++r) {
            rows.emplace_back();
            for (int c = 0; c < table->columnCount(); ++c)
                rows.back().push_back(table->item(r, c)->text().toStdString());
        }
        return rows;
    }

    // Types the span, in metres, into the first field of the window's form, as text and not as a
    // number.
    void setSpan(const char* L) {
        auto* field = window->findChild<QLineEdit*>(QString::fromLatin1(form::fields[0].name));
        ASSERT_NE(field, nullptr);
        field->setText(QString::fromLatin1(L));
    }

    // The summary's rows as the batch command prints them.
    static std::string summaryLines(QDialog& d) {
        std::string summary;
        auto* table = in<QTableWidget>(d, "riepilogoInviluppo");
        for (int r = 0; r < table->rowCount(); ++r) {
            // A row whose first cell spans several columns is a heading: its text is all in column
            // 0 and forms a line of its own, without the indent of the others.
            if (table->columnSpan(r, 0) > 1) {
                summary += table->item(r, 0)->text().toStdString() + "\n";
                continue;
            }
            // Columns are label, value, abscissa and governing row. With all four filled, a line
            // has the shape "  label: value in x = 2,5 m (row)"; an empty abscissa or row drops
            // its whole part, brackets and all.
            const std::string at = table->item(r, 2)->text().toStdString();
            const std::string row = table->item(r, 3)->text().toStdString();
            summary += "  " + table->item(r, 0)->text().toStdString() + ": " +
                       table->item(r, 1)->text().toStdString() + (at.empty() ? "" : " in x = " + at + " m") +
                       (row.empty() ? "" : " (" + row + ")") + "\n";
        }
        return summary;
    }

    // The verdict and the summary are what the batch command prints with
    // `arguments`: the verdict, a heading, then the summary; the window
    // writes the true minus sign where the batch command, read by programs,
    // writes the hyphen-minus.
    static void expectBatchCommands(const QString& verdict, const std::string& summary,
                                    const std::string& arguments) {
        std::string batch = testing::commandOutput(std::string(MENUTRAVE_CALC) + " --sep , " + arguments);
        // Only a hyphen directly before a digit becomes a minus: "-68,75" changes, while a hyphen
        // between two letters stays. The search resumes one byte further on, which is enough
        // because the UTF-8 bytes of the new sign contain no hyphen.
        for (std::size_t at = batch.find('-'); at != std::string::npos; at = batch.find('-', at + 1)) {
            if (at + 1 < batch.size() && batch[at + 1] >= '0' && batch[at + 1] <= '9')
                batch.replace(at, 1, "\u2212");
        }
        std::istringstream lines(batch);
        std::string first, second;
        std::getline(lines, first);
        std::getline(lines, second);
        EXPECT_EQ(verdict.toStdString(), first);
        // The summary starts after the first two lines and their two newlines: with lines of 10
        // and 4 characters it begins at offset 16. The minimum keeps substr from throwing when the
        // output is shorter than that, so the test fails with a readable comparison.
        EXPECT_EQ(summary, batch.substr(std::min(batch.size(), first.size() + second.size() + 2)));
    }

    std::function<void(CombinationsDialog&)> inDialog;
    QString dialogName, dialogTitle;
};

// The text pasted into the dialog comes from the same file whose path is given to the batch
// command, so both sides work on the same rows.
const std::string example = testing::readFile(EXAMPLE_FILE);

TEST_F(CombinationsTest, TheMenuBarOpensTheTableInTheCalculationMenu) {
    const menu::Entry& entry = menu::entryOf(menu::combinazioni);
    EXPECT_EQ(menu::plainCaption(entry.caption), envelopeTexts::menuEntry);
    EXPECT_STREQ(menu::menus[entry.menu].objectName, "menuCalcolo");
    // Starts at -1 so that a body that never ran cannot be taken for an empty table.
    int rows = -1;
    openDialog([&](CombinationsDialog& d) { rows = in<QTableWidget>(d, "tabellaCombinazioni")->rowCount(); });
    EXPECT_EQ(dialogName, QStringLiteral("combinazioni"));
    EXPECT_EQ(dialogTitle.toStdString(), envelopeTexts::title);
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(shown.empty());
}

TEST_F(CombinationsTest, CtrlVPastesASpreadsheetsTabSeparatedRows) {
    QApplication::clipboard()->setText(
        QStringLiteral("nome\tQ\tMs\tMd\tTs\tTd\ttipo\n"
                       "A\t10\t5\t\t25\t\tSLU\n"
                       "\t12,5\t0\t0\t31,25\t31,25\n"));
    std::vector<std::vector<std::string>> typed;
    openDialog([&](CombinationsDialog& d) {
        auto* table = in<QTableWidget>(d, "tabellaCombinazioni");
        // The key goes to the table itself, so this covers the keyboard shortcut; the other tests
        // paste through the button.
        QTest::keyClick(table, Qt::Key_V, Qt::ControlModifier);
        typed = cells(table);
    });
    // The heading line gives no row but still counts as a line: the unnamed row is the third line
    // of the clipboard, hence C3. Empty cells stay empty and do not become zero.
    const std::vector<std::vector<std::string>> expected = {
        {"A", "10", "5", "", "25", "", "SLU"},
        {"C3", "12,5", "0", "0", "31,25", "31,25", ""},  // unnamed: named by its line
    };
    EXPECT_EQ(typed, expected);
    // Kept where the saved inputs take it from.
    const CombinationTable& kept = window->actions().combinations();
    // The body neither accepted nor rejected the dialog, so the rows must have been kept as soon
    // as they were pasted.
    ASSERT_EQ(kept.rows.size(), 2u);
    EXPECT_EQ(kept.rows[0].kind, RowKind::ultimate);
    // Kept as typed text, decimal comma included, not as a converted number.
    EXPECT_EQ(kept.rows[1].Td, "31,25");
    EXPECT_TRUE(shown.empty());
}

TEST_F(CombinationsTest, ACellThatDoesNotReadIsNamedAndTheDialogStaysOpen) {
    // Starts as true so that the final check can pass only if the body ran and found the dialog
    // still open.
    bool closed = true;
    openDialog([&](CombinationsDialog& d) {
        QApplication::clipboard()->setText(QString::fromStdString(example));
        in<QPushButton>(d, "incollaRighe")->click();
        // Indices count from 0, while the message counts rows from 1: item (1, 2) is row 2, and
        // its column is Ms, after the name and Q.
        in<QTableWidget>(d, "tabellaCombinazioni")->item(1, 2)->setText(QStringLiteral("6x"));
        in<QPushButton>(d, "calcolaInviluppo")->click();
        // A dialog that was never shown is not visible either, so without this the check after
        // reject() would report it closed in every case.
        d.show();
        d.reject();
        closed = !d.isVisible();
        // Takes the dialog off the screen without going through reject(), which has just refused
        // to close it.
        d.hide();
    });
    // One message comes from the calculation and one from the attempt to close, and both must name
    // the same cell.
    ASSERT_EQ(shown.size(), 2u);
    for (const testing::Shown& s : shown)
        EXPECT_TRUE(s.text.startsWith(QStringLiteral("riga 2, colonna Ms: ")));
    EXPECT_FALSE(closed);
    // The last table that read is the one kept.
    ASSERT_EQ(window->actions().combinations().rows.size(), 4u);
    // This is the value the cell had before it was overwritten with "6x".
    EXPECT_EQ(window->actions().combinations().rows[1].Ms, "68,75");
}

// Three equal spans of 5 m, g 20 and q 15 kN/m in patterns: the middle span's
// rows. The dialog's verdict and summary are the batch command's lines.
TEST_F(CombinationsTest, EnvelopeOfTheThreeSpanExampleIsTheBatchCommands) {
    setSpan("5");
    QString verdict;
    std::string summary;
    openDialog([&](CombinationsDialog& d) {
        QApplication::clipboard()->setText(QString::fromStdString(example));
        in<QPushButton>(d, "incollaRighe")->click();
        in<QPushButton>(d, "calcolaInviluppo")->click();
        verdict = in<QLabel>(d, "esitoInviluppo")->text();
        summary = summaryLines(d);
    });
    // The message text is evaluated only when the assertion fails, so front() is never called on
    // an empty list.
    ASSERT_TRUE(shown.empty()) << shown.front().text.toStdString();
    // The batch command reads the rows from the file itself; the last argument is the same 5 m
    // span as typed in the window.
    expectBatchCommands(verdict, summary, "--combinazioni '" + std::string(EXAMPLE_FILE) + "' 5");
    // The zero crossings the bars are cut at are among them.
    EXPECT_NE(summary.find("nullo della curva di M massimo"), std::string::npos);
}

// At the size it opens with, the dialog shows every column of both tables
// whole, the summary's once the three-span example's envelope fills it,
// with the desktop's common text sizes: none lies behind a scroll bar.
TEST_F(CombinationsTest, EveryColumnIsInSightAtTheOpeningSize) {
    setSpan("5");
    // The font belongs to the whole application, so the original is kept to be put back after each
    // size.
    const QFont font = QApplication::font();
    for (const int points : {9, 11, 12}) {
        QFont larger = font;
        larger.setPointSize(points);
        QApplication::setFont(larger);
        std::vector<std::string> hidden;
        openDialog([&](CombinationsDialog& d) {
            QApplication::clipboard()->setText(QString::fromStdString(example));
            in<QPushButton>(d, "incollaRighe")->click();
            d.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
            in<QPushButton>(d, "calcolaInviluppo")->click();
            // Lets pending layout and resize events run, so that the widths measured below are
            // those of the filled summary.
            QApplication::processEvents();
            for (const char* name : {"tabellaCombinazioni", "riepilogoInviluppo"}) {
                auto* table = in<QTableWidget>(d, name);
                // An empty table could have its columns in sight without proving anything about
                // filled ones.
                ASSERT_GT(table->rowCount(), 3) << name;
                const QHeaderView* header = table->horizontalHeader();
                for (int c = 0; c < header->count(); ++c) {
                    // The position is relative to the visible area and turns negative when
                    // scrolled to the right. A column at 600 that is 130 wide ends at 730: whole
                    // in a viewport of 730, reported in one of 700.
                    const int left = header->sectionViewportPosition(c);
                    if (left < 0 || left + header->sectionSize(c) > table->viewport()->width())
                        hidden.push_back(std::string(name) + " " +
                                         table->horizontalHeaderItem(c)->text().toStdString() + " at " +
                                         std::to_string(left) + "+" + std::to_string(header->sectionSize(c)) +
                                         " of " + std::to_string(table->viewport()->width()));
                }
            }
            d.hide();
        });
        // Restored before the assertion below, which may leave the test and would otherwise pass
        // the larger font on to the tests that follow.
        QApplication::setFont(font);
        ASSERT_TRUE(shown.empty()) << shown.front().text.toStdString();
        EXPECT_TRUE(hidden.empty()) << points << " pt: " << hidden.front();
    }
}

// The envelope's work moves the window's bar, which ends full.
TEST_F(CombinationsTest, TheBarFollowsTheEnvelope) {
    setSpan("5");
    auto* bar = window->findChild<QProgressBar*>(QString::fromLatin1(form::progressBar.name));
    ASSERT_NE(bar, nullptr);
    // The bar must start empty, or finding it full at the end would not show that the envelope
    // moved it.
    ASSERT_EQ(bar->value(), bar->minimum());
    openDialog([&](CombinationsDialog& d) {
        QApplication::clipboard()->setText(QString::fromStdString(example));
        in<QPushButton>(d, "incollaRighe")->click();
        in<QPushButton>(d, "calcolaInviluppo")->click();
    });
    ASSERT_TRUE(shown.empty()) << shown.front().text.toStdString();
    // With an empty range the minimum and maximum would coincide, and a bar that never moved would
    // satisfy the next check.
    EXPECT_GT(bar->maximum(), bar->minimum());
    EXPECT_EQ(bar->value(), bar->maximum());
}

// The rows written from load cases replace the table's, and give the
// envelope the batch command gives from the same file (each case in
// equilibrium on the 6 m span).
TEST_F(CombinationsTest, RowsFromLoadCasesAreTheBatchCommands) {
    setSpan("6");
    const std::string cases = inFolder(QStringLiteral("casi.csv")).toStdString();
    // Equilibrium for G1: the shears sum to 58 + 62 = 120 = 20·6, and Ts = 20·6/2 + (30 − 42)/6 =
    // 58. The same sums give 23 for G2 and 25 for Q1, so a changed number needs its companions
    // changed too.
    testing::writeFile(cases,
                       "caso; categoria; Q; Ms; Md; Ts; Td\n"
                       "G1;; 20; 30; 42; 58; 62\n"
                       "G2;; 8; 12; 18; 23; 25\n"
                       "Q1; B; 10; 0; 30; 25; 35\n");
    answer = QString::fromStdString(cases);
    QString verdict;
    std::string summary;
    std::vector<std::vector<std::string>> written;
    openDialog([&](CombinationsDialog& d) {
        // Rows are pasted first so that there is something for the load cases to replace.
        QApplication::clipboard()->setText(QString::fromStdString(example));
        in<QPushButton>(d, "incollaRighe")->click();
        in<QPushButton>(d, "daCasi")->click();
        written = cells(in<QTableWidget>(d, "tabellaCombinazioni"));
        in<QPushButton>(d, "calcolaInviluppo")->click();
        verdict = in<QLabel>(d, "esitoInviluppo")->text();
        summary = summaryLines(d);
    });
    ASSERT_TRUE(shown.empty()) << shown.front().text.toStdString();
    ASSERT_FALSE(written.empty());
    // rfind with position 0 is a test for a prefix: the first row's name must begin with SLU.
    EXPECT_EQ(written.front().front().rfind("SLU", 0), 0u) << written.front().front();
    // The kept table must follow the written rows as well, not only the cells on screen.
    EXPECT_EQ(window->actions().combinations().rows.size(), written.size());
    expectBatchCommands(verdict, summary, "--casi '" + cases + "' 6");
}

TEST_F(CombinationsTest, LoadCasesThatDoNotReadLeaveTheRowsAndNameTheFile) {
    const std::string cases = inFolder(QStringLiteral("casi-rotti.csv")).toStdString();
    testing::writeFile(cases, "G2;; 8; 12; 14; 22; 26\n");  // no G1
    std::vector<std::vector<std::string>> before, after;
    openDialog([&](CombinationsDialog& d) {
        QApplication::clipboard()->setText(QString::fromStdString(example));
        in<QPushButton>(d, "incollaRighe")->click();
        auto* table = in<QTableWidget>(d, "tabellaCombinazioni");
        before = cells(table);
        // The same button is tried twice, first with the prompt cancelled and then with the broken
        // file, so that the single message counted at the end can come only from the file.
        answer = std::nullopt;  // cancelled: nothing changes, nothing is said
        in<QPushButton>(d, "daCasi")->click();
        EXPECT_EQ(cells(table), before);
        EXPECT_TRUE(shown.empty());
        answer = QString::fromStdString(cases);
        in<QPushButton>(d, "daCasi")->click();
        after = cells(table);
    });
    EXPECT_EQ(after, before);
    ASSERT_EQ(shown.size(), 1u);
    // Only the quoted path at the start is fixed here; the reason that follows it is left open.
    EXPECT_EQ(shown.front().text.toStdString().rfind("\"" + cases + "\": ", 0), 0u)
        << shown.front().text.toStdString();
}

TEST_F(CombinationsTest, TheDiagramDrawsBothCurvesAndTheRowsOnHover) {
    setSpan("5");
    QImage image;
    int axis = -1;
    QRect panel;
    // The core's palette: the largest M red, the smallest blue, as the page,
    // the report and the drawing have them.
    const QColor largest(envelopePalette[0].colour.red, envelopePalette[0].colour.green,
                         envelopePalette[0].colour.blue);
    const QColor smallest(envelopePalette[1].colour.red, envelopePalette[1].colour.green,
                          envelopePalette[1].colour.blue);
    // The other colour checks take their values from the palette itself, so this one ties the red
    // to actual numbers.
    ASSERT_EQ(largest, QColor(200, 30, 30));
    std::vector<std::pair<double, QString>> hovers;
    openDialog([&](CombinationsDialog& d) {
        QApplication::clipboard()->setText(QString::fromStdString(example));
        in<QPushButton>(d, "incollaRighe")->click();
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        in<QPushButton>(d, "calcolaInviluppo")->click();
        auto* diagram = in<EnvelopeDiagram>(d, "diagrammaInviluppo");
        // Grabbed before any hover, so nothing drawn for the pointer can add to the pixels counted
        // later.
        image = diagram->grab().toImage();
        // The picture of the guide, when asked for.
        if (const char* to = std::getenv("MENUTRAVE_GRAB_TO"))
            d.grab().save(QString::fromLocal8Bit(to) + QStringLiteral("/inviluppo.png"));
        // Copied out because the counting happens after the dialog is gone.
        axis = diagram->momentAxisY();
        panel = diagram->momentPanel();
        // Just inside the left end, the middle and just inside the right end of the 5 m span.
        for (double x : {0.02, 2.5, 4.98}) {
            const QPointF at(diagram->columnOf(x), panel.center().y());
            QMouseEvent move(QEvent::MouseMove, at, diagram->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            // sendEvent returns once the widget has handled the move, so the tooltip read next
            // belongs to this position.
            QApplication::sendEvent(diagram, &move);
            hovers.emplace_back(diagram->abscissaAt(int(at.x())), diagram->toolTip());
        }
        d.hide();
    });
    ASSERT_TRUE(shown.empty()) << shown.front().text.toStdString();
    ASSERT_FALSE(image.isNull());
    // The image is in device pixels, while the panel and the axis are in the widget's units: at a
    // ratio of 2 the widget's point (100, 40) is the image's pixel (200, 80).
    const qreal ratio = image.devicePixelRatio();
    // Pixels of a colour in the moment panel above (hogging) and below (sagging) its axis.
    const auto count = [&](const QColor& colour, bool below) {
        int n = 0;
        for (int y = panel.top(); y <= panel.bottom(); ++y) {
            // y grows downwards, so y > axis is the sagging side. The axis row belongs to neither
            // side and is skipped.
            if (y == axis || (y > axis) != below) continue;
            for (int x = panel.left(); x <= panel.right(); ++x)
                if (image.pixelColor(int(x * ratio), int(y * ratio)) == colour) ++n;
        }
        return n;
    };
    // The largest M sags at mid-span (87,5·2,5 − 68,75 − 35·2,5²/2 = 40,625)
    // and hogs at the supports; the smallest hogs over the whole span.
    EXPECT_GT(count(largest, true), 0);
    EXPECT_GT(count(largest, false), 0);
    EXPECT_GT(count(smallest, false), 0);
    EXPECT_EQ(count(smallest, true), 0);

    // Governing rows by hand: the largest hogging at each end is the row with
    // the larger end moment (93,75 with q on the span and its neighbour),
    // mid-span sagging the row with q on the span alone.
    const auto lineOf = [](const QString& text, const char* caption) {
        for (const QString& line : text.split('\n'))
            if (line.startsWith(QString::fromUtf8(caption) + ':')) return line.toStdString();
        return std::string("<no ") + caption + ">";
    };
    ASSERT_EQ(hovers.size(), 3u);
    // The pointer sits on a whole pixel column, so the abscissa read back may differ slightly from
    // the one asked for.
    EXPECT_NEAR(hovers[1].first, 2.5, 0.02);
    EXPECT_TRUE(hovers[0].second.startsWith(QStringLiteral("x = 0,0"))) << hovers[0].second.toStdString();
    const std::string left = lineOf(hovers[0].second, envelopeTexts::curveMmin);
    const std::string middle = lineOf(hovers[1].second, envelopeTexts::curveMmax);
    const std::string right = lineOf(hovers[2].second, envelopeTexts::curveMmin);
    // The governing row is the last bracketed part of the line, so the search runs from the end,
    // past any earlier bracket.
    EXPECT_EQ(left.substr(left.rfind('(')), "(q sulle campate 1 e 2)") << left;
    EXPECT_EQ(middle.substr(middle.rfind('(')), "(q sulla campata)") << middle;
    EXPECT_EQ(right.substr(right.rfind('(')), "(q sulle campate 2 e 3)") << right;
}

// The window's fields are the row of the table and the drawing, the
// envelope beside it: the same files as the batch command's with --dati.
TEST_F(CombinationsTest, TableAndDrawingWithTheEnvelopeAreTheBatchCommands) {
    setSpan("5");
    openDialog([&](CombinationsDialog& d) {
        QApplication::clipboard()->setText(QString::fromStdString(example));
        in<QPushButton>(d, "incollaRighe")->click();
        // There is no envelope to write until one has been computed.
        EXPECT_FALSE(in<QPushButton>(d, "tabellaInviluppo")->isEnabled());
        in<QPushButton>(d, "calcolaInviluppo")->click();
        answer = inFolder(QStringLiteral("finestra.csv"));
        in<QPushButton>(d, "tabellaInviluppo")->click();
        answer = inFolder(QStringLiteral("finestra.dxf"));
        in<QPushButton>(d, "dxfInviluppo")->click();
    });
    // The window's inputs reach the batch command through this file, so both sides calculate from
    // the same fields.
    answer = inFolder(QStringLiteral("dati.trave"));
    window->actions().action(WindowActions::salvaDati)->trigger();
    ASSERT_TRUE(shown.empty()) << shown.front().text.toStdString();
    const auto file = [this](const char* name) { return inFolder(QString::fromLatin1(name)).toStdString(); };
    testing::commandOutput(std::string(MENUTRAVE_CALC) + " --sep , --dati '" + file("dati.trave") +
                           "' --combinazioni '" + EXAMPLE_FILE + "' --tabella '" + file("comando.csv") +
                           "' --dxf-quotato '" + file("comando.dxf") + "'");
    const std::string table = testing::readFile(file("finestra.csv"));
    const std::string batch = testing::readFile(file("comando.csv"));
    // The window's table also has what its labels show, as without the envelope.
    const std::size_t shownAt = table.find("Valori mostrati nella finestra;;");
    const std::size_t envelopeAt = table.find(envelopeTexts::title);
    // Both positions must exist before they are used: substr throws when it is given npos as its
    // start.
    ASSERT_NE(shownAt, std::string::npos);
    ASSERT_NE(envelopeAt, std::string::npos);
    // Cuts out the block that only the window writes. If it began at 400 and the envelope at 700,
    // bytes 400 to 699 would go and the rest must match the batch command's table exactly.
    EXPECT_EQ(table.substr(0, shownAt) + table.substr(envelopeAt), batch);
    EXPECT_NE(table.find("M massimo (kN\u00b7m)"), std::string::npos);
    const std::string drawing = testing::readFile(file("finestra.dxf"));
    // Two drawings that both lacked the envelope would also be equal, so its presence is checked
    // separately.
    EXPECT_NE(drawing.find("INVILUPPO_M_MAX"), std::string::npos);
    EXPECT_EQ(drawing, testing::readFile(file("comando.dxf")));
}

TEST_F(CombinationsTest, EditsAreSavedWithTheInputsAndShownWhenOpened) {
    openDialog([&](CombinationsDialog& d) {
        QApplication::clipboard()->setText(QString::fromStdString(example));
        in<QPushButton>(d, "incollaRighe")->click();
        in<QTableWidget>(d, "tabellaCombinazioni")->item(0, 0)->setText(QStringLiteral("solo q in campata"));
        auto* EI = in<QLineEdit>(d, "invEI");
        EI->setText(QStringLiteral("120000"));
        // setText does not emit textEdited, which Qt keeps for changes made by the user, so the
        // signal is sent by hand to make the value count as typed.
        emit EI->textEdited(EI->text());
        d.accept();
    });
    answer = inFolder(QStringLiteral("continua.trave"));
    window->actions().action(WindowActions::salvaDati)->trigger();
    ASSERT_TRUE(shown.empty()) << shown.front().text.toStdString();
    const std::string saved = testing::readFile(answer->toStdString());
    // Semicolons separate the name, the five numbers and the kind, which leaves the comma free for
    // decimals.
    EXPECT_NE(saved.find("#@ inviluppo.riga = solo q in campata; 35; 68,75; 68,75; 87,5; 87,5; SLU\n"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("#@ inviluppo.EI = 120000\n"), std::string::npos);

    // A new window starts without these rows, so what the dialog shows below can come only from
    // the opened file.
    openWindow();
    wireSeams();
    answer = inFolder(QStringLiteral("continua.trave"));
    window->actions().action(WindowActions::apriDati)->trigger();
    std::vector<std::vector<std::string>> typed;
    QString EI;
    openDialog([&](CombinationsDialog& d) {
        typed = cells(in<QTableWidget>(d, "tabellaCombinazioni"));
        EI = in<QLineEdit>(d, "invEI")->text();
    });
    // Fatal because the checks below index rows 0 and 3.
    ASSERT_EQ(typed.size(), 4u);
    EXPECT_EQ(typed[0],
              (std::vector<std::string>{"solo q in campata", "35", "68,75", "68,75", "87,5", "87,5", "SLU"}));
    // The last row was not edited; finding it in its place shows that the rows after the edited
    // one survive in order.
    EXPECT_EQ(typed[3][0], "q sulle campate 2 e 3");
    EXPECT_EQ(EI, QStringLiteral("120000"));
}

}  // namespace
}  // namespace menutrave::ui
