// The window's context menu and shortcuts: where the menu opens, what each
// entry writes or shows, and that the fields keep their own editing keys.
// Prompts, the menu and the dialog are reached through the window's seams.
#include "ui/actions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "calc/error.h"
#include "command/calculate.h"
#include "command/checks.h"
#include "command/equilibrium.h"
#include "command/form.h"
#include "command/memory_window.h"
#include "command/menu.h"
#include "command/saved_inputs.h"
#include "command/tolerance.h"
#include "diagram/annotated_dxf.h"
#include "support/default_inputs.h"
#include "support/files.h"
#include "support/unwritten_fifo.h"
#include "support/window_fixture.h"
#include "ui/window.h"

namespace menutrave::ui {
namespace {

// In the order of the context menu. The tests compare whole vectors, so a moved, missing or
// additional entry fails as well.
const std::vector<QString> entryNames = {"azioneControlli",     "azioneRelazione", "azioneDxfQuotato",
                                         "azioneTabella",       "azioneSalvaDati", "azioneApriDati",
                                         "azioneCopiaRisultati"};

// A file that cannot be opened gives a marker text rather than empty bytes, so that a failed
// comparison tells a missing file from an empty one.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

// The final "-" sends the text to standard output, where commandOutput collects it. The single
// quotes keep a path with spaces in one word, so the path itself must hold no single quote.
std::string pdfText(const QString& path) {
    return testing::commandOutput(std::string(PDFTOTEXT) + " -enc UTF-8 '" + path.toStdString() + "' -");
}

// Puts recorders in place of the prompts, the menu and the dialogs of the window's actions. A test
// sets `answer` or the scale choice, triggers an action and then reads what was recorded. Because
// the recorders return at once, the whole action has finished when the trigger returns.
class ActionsTest : public testing::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function; without this return the
        // code below could use a window that was never made.
        if (HasFatalFailure()) return;
        WindowActions& actions = window->actions();
        // These prompts belong to the actions. The window's own save dialog, which exports the
        // plain drawing, still records into `requests` and not into `filters`.
        actions.setPrompt([this](const SaveFileDialog::Request& request) {
            filters.push_back(request.filter);
            return answer;
        });
        actions.setOpenPrompt([this](const WindowActions::OpenRequest& request) {
            filters.push_back(request.filter);
            return answer;
        });
        // The menu is read and never shown, so no popup is left waiting for a choice.
        actions.setMenuRunner([this](QMenu& menu, const QPoint&) {
            ++menus;
            menuEntries.clear();
            for (QAction* a : menu.actions()) {
                // For a field's menu this list also holds the editing entries, under whatever
                // object names they have.
                if (!a->isSeparator()) menuEntries.push_back(a->objectName());
            }
        });
        actions.setDialogRunner([this](QDialog& dialog) {
            dialogTitle = dialog.windowTitle();
            dialogName = dialog.objectName();
            // Cleared first, so that a dialog with neither a browser nor the information label
            // leaves an empty text and not the previous dialog's.
            dialogText.clear();
            if (auto* browser = dialog.findChild<QTextBrowser*>()) dialogText = browser->toPlainText();
            if (auto* about = dialog.findChild<QLabel*>(QStringLiteral("testoInformazioni")))
                dialogText = about->text();
            if (dialog.objectName() == QStringLiteral("scalaDxfQuotato")) {
                auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("scalaDisegno"));
                // An ASSERT inside a lambda returns from the lambda alone: the failure is
                // recorded, but the test that opened the dialog goes on.
                ASSERT_NE(combo, nullptr);
                offeredScales.clear();
                for (int i = 0; i < combo->count(); ++i) offeredScales.push_back(combo->itemText(i));
                // Read before the choice below is applied, so it is what the dialog proposed and
                // not what the test picked.
                offeredScale = combo->currentText();
                // An empty choice keeps the proposed scale. A text that is not in the list would
                // make findText return -1 and leave the box with nothing selected.
                if (!scaleChoice.isEmpty()) combo->setCurrentIndex(combo->findText(scaleChoice));
                if (cancelScale) dialog.reject();
                else dialog.accept();
                return;
            }
            auto* verdict = dialog.findChild<QLabel*>(QStringLiteral("esitoControlli"));
            // Any dialog without the verdict label leaves this marker, so a verdict from an
            // earlier dialog cannot be taken for the current one.
            checkVerdict = verdict ? verdict->text() : QStringLiteral("<no verdict>");
            checkRows.clear();
            auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("tabellaControlli"));
            // Of the dialogs that get this far, only the checks must have a table; the others stop
            // before the assertion.
            if (dialogName != QStringLiteral("controlli")) return;
            ASSERT_NE(table, nullptr);
            for (int r = 0; r < table->rowCount(); ++r) {
                // The three columns are joined into one string, so that a test can look for a
                // name, a value or an outcome with a single search. Each of the cells must hold an
                // item.
                checkRows.push_back(table->item(r, 0)->text() + " | " + table->item(r, 1)->text() + " | " +
                                    table->item(r, 2)->text());
            }
        });
        window->activateWindow();
        // Focus changes and shortcuts need an active window, so the tests start only once it is.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QLineEdit* field(const char* name) { return child<QLineEdit>(name); }

    void press(QWidget* target, Qt::Key key) { QTest::keyClick(target, key, Qt::ControlModifier); }

    void rightClick(QWidget* target) {
        // Sent directly and so handled before sendEvent returns. When the target ignores the
        // event, Qt passes it on to the parent widget, which is how a click on a part can reach
        // the window.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(target, &event);
    }

    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    std::vector<QString> filters;  // of every prompt of the menu's entries, in order
    int menus = 0;
    std::vector<QString> menuEntries;
    QString dialogTitle, dialogName, dialogText;
    QString checkVerdict;  // the line above the checks' table
    std::vector<QString> checkRows;
    // The scale dialog of "DXF quotato": what it offered, what to choose.
    std::vector<QString> offeredScales;
    QString offeredScale, scaleChoice;
    bool cancelScale = false;
    // The first row of the checks' table that holds `text`, or "".
    QString checkRowWith(const QString& text) const {
        // The first match wins and the case counts. Without a match the empty string makes the
        // indexOf checks of the tests fail.
        for (const QString& row : checkRows)
            if (row.contains(text)) return row;
        return {};
    }
};

TEST_F(ActionsTest, MenuOpensFromAnyPartOfTheWindow) {
    for (const char* name : {"Label7", "Mcamptxt", "disegno", "Image1", "calcolo", "esporta", "barra"}) {
        // Emptied for each widget, so that the entries left by the previous click cannot pass for
        // this one's.
        menuEntries.clear();
        const int before = menus;
        rightClick(child<QWidget>(name));
        // Exactly one menu: a click handled both by the part and by the window would count two.
        EXPECT_EQ(menus, before + 1) << name;
        EXPECT_EQ(menuEntries, entryNames) << name;
    }
    rightClick(window.get());
    EXPECT_EQ(menuEntries, entryNames);
    // The entries live beside the window's 40 components, not among them.
    EXPECT_EQ(window->clientArea()->children().size(), 40);
}

// The bar holds the core's menus and entries in its order, separators
// included, each entry the window's own action with the core's caption and
// shortcut; the context menu keeps its seven.
TEST_F(ActionsTest, MenuBarIsTheCoresTable) {
    QMenuBar* bar = window->menuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName().toStdString(), menu::barName);
    const QList<QAction*> titles = bar->actions();
    // Fatal, because the loop reads titles by the table's index.
    ASSERT_EQ(titles.size(), qsizetype(std::size(menu::menus)));
    for (std::size_t m = 0; m < std::size(menu::menus); ++m) {
        SCOPED_TRACE(menu::menus[m].objectName);
        QMenu* shown = titles[qsizetype(m)]->menu();
        ASSERT_NE(shown, nullptr);
        // The same object, not merely one with the same name: the menu under the title is the one
        // the window knows.
        EXPECT_EQ(shown, window->findChild<QMenu*>(QString::fromLatin1(menu::menus[m].objectName)));
        EXPECT_EQ(titles[qsizetype(m)]->text().toStdString(), menu::menus[m].title);
        std::vector<const menu::Entry*> expected;
        // menu::entries is one flat list for all the menus. The index picks this menu's rows and
        // keeps their order, separators included.
        for (const menu::Entry& e : menu::entries)
            if (e.menu == m) expected.push_back(&e);
        const QList<QAction*> rows = shown->actions();
        ASSERT_EQ(rows.size(), qsizetype(expected.size()));
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const menu::Entry& e = *expected[k];
            QAction* a = rows[qsizetype(k)];
            EXPECT_EQ(a->isSeparator(), menu::isSeparator(e)) << k;
            // A separator has only its place to check; the name, caption and shortcut below belong
            // to real entries.
            if (menu::isSeparator(e)) continue;
            EXPECT_EQ(a->objectName().toStdString(), e.objectName);
            // The cast relies on the table's command numbers being those of WindowActions::Entry;
            // a change to one alone shows up here.
            EXPECT_EQ(a, window->actions().action(WindowActions::Entry(e.command)));
            EXPECT_EQ(a->text().toStdString(), e.caption);
            EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText).toStdString(), e.shortcut);
        }
    }
    // The captions the issue names, in its order.
    std::vector<std::string> captions;
    for (const menu::Entry& e : menu::entries)
        if (!menu::isSeparator(e)) captions.push_back(menu::plainCaption(e.caption));
    // The loop above compares the bar with the table; this list fixes the table itself, so an
    // entry renamed or moved in the table fails here although the bar follows it.
    const std::vector<std::string> named = {"Apri dati\u2026",
                                            "Salva dati\u2026",
                                            "Esporta DXF\u2026",
                                            "DXF quotato\u2026",
                                            "Tabella CSV\u2026",
                                            "Relazione PDF\u2026",
                                            "Esci",
                                            "Calcola",
                                            "Controlli\u2026",
                                            "Combinazioni\u2026",
                                            "Ts e Td dall'equilibrio",
                                            "Copia risultati",
                                            "Dati del progetto\u2026",
                                            "Guida",
                                            "Informazioni"};
    EXPECT_EQ(captions, named);

    // Filling the bar with the shared actions must not add to the context menu.
    rightClick(child<QWidget>("disegno"));
    EXPECT_EQ(menuEntries, entryNames);
}

// Every entry of the bar, triggered as a click on it would, runs its
// command: the prompt, dialog, field or label it reaches tells which.
TEST_F(ActionsTest, EveryMenuBarEntryRunsItsCommand) {
    // A dialog shown some other way than through the seam is closed at
    // once, so that no entry can keep the test waiting.
    QTimer closer;
    // A blocking dialog runs an event loop of its own, and the timer fires there too.
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    closer.start(20);
    // The entry as the bar shows it, found in its menus by name.
    const auto entry = [this](const char* name) -> QAction* {
        // Searching the bar's own menus, and not the actions object, proves that the entry can be
        // reached from the bar.
        for (QMenu* shown : window->menuBar()->findChildren<QMenu*>())
            for (QAction* a : shown->actions())
                if (a->objectName() == QLatin1String(name)) return a;
        ADD_FAILURE() << name << " is in no menu of the bar";
        return nullptr;
    };
    const auto trigger = [&](const char* name) {
        // Emptied before each trigger, so that what is recorded afterwards belongs to this entry
        // and an entry that does nothing cannot pass on the last one's record.
        filters.clear();
        requests.clear();
        dialogName.clear();
        if (QAction* a = entry(name)) a->trigger();
    };
    answer.reset();  // every prompt is cancelled: nothing is written

    trigger("azioneApriDati");
    EXPECT_EQ(filters, std::vector<QString>{QStringLiteral("Dati della trave (*.trave)")});
    trigger("azioneSalvaDati");
    EXPECT_EQ(filters, std::vector<QString>{QStringLiteral("Dati della trave (*.trave)")});
    trigger("azioneEsportaDxf");
    // The plain drawing goes through the window's save dialog, hence `requests` and an empty
    // `filters`.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filter, QStringLiteral("Grafico momento DXF (*.dxf)"));
    EXPECT_TRUE(filters.empty());
    trigger("azioneDxfQuotato");
    EXPECT_EQ(filters, std::vector<QString>{QStringLiteral("Grafico quotato DXF (*.dxf)")});
    trigger("azioneTabella");
    EXPECT_EQ(filters, std::vector<QString>{QStringLiteral("Tabella dei valori CSV (*.csv)")});
    trigger("azioneRelazione");
    EXPECT_EQ(filters, std::vector<QString>{QStringLiteral("Relazione di calcolo PDF (*.pdf)")});
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    trigger("azioneCalcola");
    // Both labels start at 000,00, so these values show that the calculation ran.
    EXPECT_EQ(child<QLabel>("ntxt")->text(), QStringLiteral("459"));
    EXPECT_EQ(child<QLabel>("Mcamptxt")->text(), QStringLiteral("80,6404"));
    trigger("azioneControlli");
    EXPECT_EQ(dialogName, QStringLiteral("controlli"));
    EXPECT_FALSE(checkRows.empty());
    // Emptied so that text already on the clipboard cannot satisfy the comparison.
    QGuiApplication::clipboard()->clear();
    trigger("azioneCopiaRisultati");
    // The expected text is worked out from the same fields and labels the action reads, so this
    // checks the wiring and not the numbers.
    const FormReading reading = readForm(window->typedTexts(), separator);
    const ExactResults exact = exactResults(reading.beamInputs(), reading);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              form::copiedResults(window->shownLabels(), &exact, separator));

    // Their own tests are beside their bodies: here only that the bar reaches them.
    const ShearsFromEquilibrium shears =
        shearsFromEquilibrium(readForm(window->typedTexts(), separator), separator);
    trigger("azioneEquilibrio");
    EXPECT_EQ(field("tstxt")->text().toStdString(), shears.Ts);
    EXPECT_EQ(field("tdtxt")->text().toStdString(), shears.Td);
    trigger("azioneDatiProgetto");
    EXPECT_EQ(dialogName, QStringLiteral("datiProgetto"));

    trigger("azioneGuida");
    EXPECT_EQ(dialogName, QStringLiteral("guida"));
    EXPECT_EQ(dialogTitle, QStringLiteral("Guida"));
    const std::string guide = testing::readFile(GUIDE_FILE);
    // The guide must open with a first-level heading: its title starts after the two characters "#
    // ", which is why 2 is taken from the newline's position.
    ASSERT_EQ(guide.rfind("# ", 0), 0u);
    const std::string firstTitle = guide.substr(2, guide.find('\n') - 2);
    EXPECT_TRUE(dialogText.startsWith(QString::fromStdString(firstTitle)))
        << dialogText.left(80).toStdString();
    // The whole guide, to its last section.
    const std::size_t last = guide.rfind("\n## ");
    ASSERT_NE(last, std::string::npos);
    // The match starts at the newline, so the title begins 4 further on, past the newline, the two
    // hashes and the space. With the match at 100 and the next newline at 120, the title is 120 -
    // 100 - 4 = 16 characters long.
    const std::string lastTitle = guide.substr(last + 4, guide.find('\n', last + 1) - last - 4);
    EXPECT_TRUE(dialogText.contains(QString::fromStdString(lastTitle))) << lastTitle;

    trigger("azioneInformazioni");
    EXPECT_EQ(dialogName, QStringLiteral("informazioni"));
    EXPECT_EQ(dialogText.toStdString(), menu::aboutText(MENUTRAVE_VERSION));
    for (const char* part : {"menutrave " MENUTRAVE_VERSION, "Licenza: MIT"})
        EXPECT_TRUE(dialogText.contains(QString::fromUtf8(part))) << part;

    // front() is evaluated only when the expectation fails, that is, when there is an error to
    // show.
    EXPECT_TRUE(shown.empty()) << shown.front().text.toStdString();
    // Last, because it closes the window the other entries need.
    trigger("azioneEsci");
    EXPECT_FALSE(window->isVisible());
}

// Every picture of the guide is built in with it and shows.
TEST_F(ActionsTest, TheGuideShowsEachOfItsPictures) {
    const std::string guide = testing::readFile(GUIDE_FILE);
    std::size_t pictures = 0;
    // Counts the Markdown image marks in the source, which gives the number of pictures the dialog
    // must hold.
    for (std::size_t at = guide.find("!["); at != std::string::npos; at = guide.find("![", at + 1))
        ++pictures;
    // With no picture at all the comparisons below would pass without checking anything.
    ASSERT_GT(pictures, 0u);
    std::vector<QString> names;
    std::vector<QString> unshown;
    // Replaces the fixture's runner for this test, since the pictures must be examined while the
    // dialog exists.
    window->actions().setDialogRunner([&](QDialog& dialog) {
        auto* browser = dialog.findChild<QTextBrowser*>();
        ASSERT_NE(browser, nullptr);
        // A picture in a text document is a fragment with an image format, so each fragment of
        // each block is looked at.
        for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (!format.isImageFormat()) continue;
                const QString name = format.toImageFormat().name();
                names.push_back(name);
                const QVariant loaded = browser->loadResource(QTextDocument::ImageResource, QUrl(name));
                // A null image covers both cases: a resource that is not found and bytes that do
                // not decode as a picture.
                if (QImage::fromData(loaded.toByteArray()).isNull()) unshown.push_back(name);
            }
        }
    });
    QAction* entry = nullptr;
    for (QMenu* shown : window->menuBar()->findChildren<QMenu*>())
        for (QAction* a : shown->actions())
            if (a->objectName() == QLatin1String("azioneGuida")) entry = a;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    // Equal counts show that no picture was lost when the Markdown became a document; the check
    // below covers their contents.
    EXPECT_EQ(names.size(), pictures);
    EXPECT_TRUE(unshown.empty()) << unshown.front().toStdString();
}

// Alt and a menu's letter open it, as its title's mnemonic says.
TEST_F(ActionsTest, AltAndTheMnemonicOpenEachMenu) {
    struct Case {
        Qt::Key key;
        const char* menu;
    };
    for (const Case& c :
         {Case{Qt::Key_F, "menuFile"}, Case{Qt::Key_C, "menuCalcolo"}, Case{Qt::Key_Question, "menuAiuto"}}) {
        SCOPED_TRACE(c.menu);
        auto* shown = window->findChild<QMenu*>(QString::fromLatin1(c.menu));
        ASSERT_NE(shown, nullptr);
        // The focus is in a text field, where a user would be typing and where the key could be
        // taken as input.
        field("ltxt")->setFocus();
        QTest::keyClick(field("ltxt"), c.key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown->isVisible(); }, 2000));
        // An open menu would take the next key press, so each one is closed, and seen to be
        // closed, before the next case.
        shown->close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown->isVisible(); }, 2000));
    }
    // The initial text is still there: Alt and C opened the menu and did not start a calculation.
    EXPECT_EQ(child<QLabel>("ntxt")->text(), QStringLiteral("000,00"));
}

TEST_F(ActionsTest, AFieldsMenuKeepsItsEditingEntriesFirst) {
    rightClick(field("qtxt"));
    // Undo, redo, cut, copy, paste, delete and select all come first.
    ASSERT_GE(menuEntries.size(), entryNames.size() + 7);
    // The assertion above guarantees at least 7 + 7 = 14 entries, so stepping back seven from the
    // end stays inside the vector.
    const std::vector<QString> tail(menuEntries.end() - qsizetype(entryNames.size()), menuEntries.end());
    EXPECT_EQ(tail, entryNames);
    // Runs over what comes before the window's entries: with 14 in all, k goes from 0 to 6. Adding
    // on the left avoids an unsigned subtraction.
    for (std::size_t k = 0; k + entryNames.size() < menuEntries.size(); ++k) {
        EXPECT_FALSE(menuEntries[k].startsWith(QStringLiteral("azione"))) << k;
    }
}

// The menu key reaches the focused control as a keyboard context-menu event
// (the platform makes it); from a button it goes on to the window.
TEST_F(ActionsTest, MenuKeyOpensTheMenuWhereTheFocusIs) {
    auto* calcolo = child<QPushButton>("calcolo");
    calcolo->setFocus();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(4, 4), calcolo->mapToGlobal(QPoint(4, 4)));
    // Sent to whichever widget has the focus, as the platform would do, so the test also depends
    // on the button really having taken it.
    QApplication::sendEvent(QApplication::focusWidget(), &event);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(menuEntries, entryNames);
}

TEST_F(ActionsTest, CopyResultsPutsCaptionsValuesAndUnitsOnTheClipboard) {
    QTest::mouseClick(child<QPushButton>("calcolo"), Qt::LeftButton);
    field("ltxt")->setFocus();
    // Ctrl+C with a selection copies the selection, so the field must have none for the results to
    // be copied.
    field("ltxt")->deselect();
    press(field("ltxt"), Qt::Key_C);
    const QString text = QGuiApplication::clipboard()->text();
    // The exact maximum, 80,6409, is not the label's 80,6404. The copied text holds both, each
    // under its own heading.
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("Valori esatti\nmassimo momento positivo\t80,6409\tkN\u00b7m\n")))
        << text.toStdString();
    EXPECT_TRUE(
        text.endsWith(QStringLiteral("Valori mostrati nella finestra\n"
                                     "Momento in campata\t80,6404\tkN\u00b7m\n"
                                     "Posizione da inizio trave\t1,83\tm\n"
                                     "primo nullo\t0,31\tm\n"
                                     "ultimo nullo\t3,34\tm\n"
                                     "intervalli usati\t459\n")))
        << text.toStdString();
}

// What is copied is what the labels show, after every calculation the window
// has run, completed or failed: the same as the in-memory window that ran the
// same calculations, and what a new window's labels are as the core gives them.
TEST_F(ActionsTest, CopyResultsCopiesWhatTheLabelsShowAfterEachCalculation) {
    // Triggers the action itself, so neither the focus nor a selection in a field plays a part.
    const auto copied = [this] {
        window->actions().action(WindowActions::copiaRisultati)->trigger();
        return QGuiApplication::clipboard()->text().toStdString();
    };
    const auto labelsShown = [this] {
        ShownLabels labels;
        // form::results pairs each label's widget name with its member of ShownLabels, so a result
        // added to that table is compared without a change here.
        for (const form::Result& r : form::results)
            labels.*r.text = child<QLabel>(r.name)->text().toStdString();
        return labels;
    };
    // The exact values of the fields as typed, none when they do not read.
    const auto exactOf = [this](const TypedTexts& texts) -> std::optional<ExactResults> {
        try {
            const FormReading reading = readForm(texts, separator);
            return exactResults(reading.beamInputs(), reading);
        } catch (const Error&) {
            return std::nullopt;
        }
    };
    const auto expected = [this, &exactOf](const ShownLabels& labels, const TypedTexts& texts) {
        const std::optional<ExactResults> exact = exactOf(texts);
        // A null pointer tells copiedResults that there are no exact values, as when a field does
        // not read.
        return form::copiedResults(labels, exact ? &*exact : nullptr, separator);
    };
    // Before any calculation: default ShownLabels stand for the labels of a new window.
    EXPECT_EQ(copied(), expected(ShownLabels{}, testing::defaultInputs));

    // One in-memory window serves the whole test, because a failed calculation leaves some labels
    // from the one before. It must go through the same calculations in the same order as the real
    // window.
    MemoryWindow memory;
    const Results first = calculate(testing::defaultInputs, separator, memory);
    QTest::mouseClick(child<QPushButton>("calcolo"), Qt::LeftButton);
    ASSERT_TRUE(shown.empty());
    EXPECT_EQ(copied(), expected(first.labels, testing::defaultInputs));

    const TypedTexts steps[] = {
        testing::spanTexts("1", "70,75", "-10", "129,19"),        // no zero: the zero labels keep theirs
        testing::spanTexts("-0,02", "70,75", "37,31", "129,19"),  // fails after the interval count
        testing::spanTexts("4,6", "x", "37,31", "129,19"),        // fails before any label
        testing::spanTexts("20,01", "61,37", "12,3", "613,13"),
    };
    for (const TypedTexts& texts : steps) {
        SCOPED_TRACE(*texts.L + " " + *texts.Q);
        try {
            // An error is expected for some steps. What matters here is which labels had been
            // written before it was thrown.
            calculate(texts, separator, memory);
        } catch (const Error&) {
        }
        for (const form::Field& f : form::fields) {
            // A text that is not set leaves its field as it is.
            if (texts.*f.text) field(f.name)->setText(QString::fromStdString(*(texts.*f.text)));
        }
        QTest::mouseClick(child<QPushButton>("calcolo"), Qt::LeftButton);
        // The window reports the same failures through the error display; they are dropped so that
        // they do not pile up from step to step.
        shown.clear();
        // Compared twice: with the in-memory window, for the right values, and with the widgets,
        // for agreement with what the user sees.
        EXPECT_EQ(copied(), expected(memory.labels, texts));
        EXPECT_EQ(copied(), expected(labelsShown(), texts));
    }
}

TEST_F(ActionsTest, CtrlCInAFieldWithASelectionCopiesTheSelection) {
    QLineEdit* q = field("qtxt");
    q->setFocus();
    q->selectAll();
    press(q, Qt::Key_C);
    // The typed text of Q and not the results: with a selection the field's own copy comes first.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(*testing::defaultInputs.Q));
}

// Each shortcut, pressed while a field has the focus, runs its entry: the
// prompt it asks with tells which.
TEST_F(ActionsTest, ShortcutsWinOverTheFieldsEditingKeys) {
    struct Case {
        Qt::Key key;
        const char* filter;
    };
    const Case cases[] = {
        {Qt::Key_P, "Relazione di calcolo PDF (*.pdf)"}, {Qt::Key_E, "Grafico quotato DXF (*.dxf)"},
        {Qt::Key_T, "Tabella dei valori CSV (*.csv)"},   {Qt::Key_S, "Dati della trave (*.trave)"},
        {Qt::Key_O, "Dati della trave (*.trave)"},
    };
    QLineEdit* l = field("ltxt");
    l->setFocus();
    for (const Case& c : cases) {
        filters.clear();
        // With the cursor inside the text and nothing selected, an editing key that got through to
        // the field could change it, and the text check below would see that.
        l->setCursorPosition(1);
        press(l, c.key);
        ASSERT_EQ(filters.size(), 1u) << c.filter;
        EXPECT_EQ(filters[0], QString::fromLatin1(c.filter));
        EXPECT_EQ(l->text(), QString::fromStdString(*testing::defaultInputs.L));
    }
    // This entry asks for no file, so the dialog's title tells that it ran.
    press(l, Qt::Key_K);
    EXPECT_EQ(dialogTitle, QStringLiteral("Controlli"));
    EXPECT_TRUE(shown.empty());
}

TEST_F(ActionsTest, ReportOfTheTypedInputsWithoutACalculationFirst) {
    // Differs from the default 191,59, so that the report can be seen to use the field's present
    // text.
    field("mdtxt")->setText(QStringLiteral("191,6"));
    // Given without an extension; the file is looked for as relazione.pdf, so the action must add
    // it.
    answer = path("relazione");
    press(field("ltxt"), Qt::Key_P);
    ASSERT_TRUE(shown.empty()) << shown.front().text.toStdString();
    const std::string text = pdfText(path("relazione.pdf"));
    EXPECT_NE(text.find("Relazione di calcolo"), std::string::npos);
    EXPECT_NE(text.find("80,6404"), std::string::npos);
    // The command printed in the report repeats the fields as typed, 191,6 included, with the
    // optional values ahead of the four positional ones.
    EXPECT_NE(text.find("--md 191,6 --td 196,26 --controlli -- 4,6 70,75 37,31 129,19"), std::string::npos);
    // The window's own labels are not touched by the report.
    EXPECT_EQ(child<QLabel>("Mcamptxt")->text(), QStringLiteral("000,00"));
    // The dialog must remember the name with the extension added, not the bare answer.
    EXPECT_EQ(window->actions().reportDialog().fileName(), path("relazione.pdf"));
}

TEST_F(ActionsTest, AFieldThatDoesNotReadStopsTheReportBeforeThePrompt) {
    field("qtxt")->setText(QStringLiteral("abc"));
    // An answer is ready, so a prompt that did come up would lead to a file and fail the checks
    // below.
    answer = path("r.pdf");
    window->actions().action(WindowActions::relazione)->trigger();
    EXPECT_TRUE(filters.empty());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("'abc' is not a valid floating point value."));
    EXPECT_FALSE(QFile::exists(path("r.pdf")));
}

TEST_F(ActionsTest, CancelledPromptsWriteNothing) {
    for (WindowActions::Entry e :
         {WindowActions::relazione, WindowActions::dxfQuotato, WindowActions::tabella,
          WindowActions::salvaDati, WindowActions::apriDati}) {
        // `answer` is empty from the start, so each prompt is cancelled.
        window->actions().action(e)->trigger();
    }
    // One prompt for each entry. The annotated drawing asks for its scale first, and the fixture
    // accepts that dialog, so its file prompt still comes.
    EXPECT_EQ(filters.size(), 5u);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_TRUE(shown.empty());
}

TEST_F(ActionsTest, SavedInputsComeBackIntoTheFields) {
    // Texts a careless reader would alter: a leading space, an equals sign, nothing at all, a
    // quote and a letter outside ASCII. Most are not numbers, so saving must keep the text and not
    // a value.
    const QString typed[] = {"5", " 10,5", "x = 1", "", "it's", "\u00e8"};
    // Both loops use one index for the two arrays, so a field added to the form must get a text
    // here.
    static_assert(std::size(typed) == std::size(form::fields));
    for (std::size_t i = 0; i < std::size(typed); ++i) field(form::fields[i].name)->setText(typed[i]);
    answer = path("trave");
    window->actions().action(WindowActions::salvaDati)->trigger();
    ASSERT_TRUE(QFile::exists(path("trave.trave")));
    // Overwritten with something none of the typed texts equals, so a field that is not restored
    // shows.
    for (const form::Field& f : form::fields) field(f.name)->setText(QStringLiteral("0"));

    answer = path("trave.trave");
    window->actions().action(WindowActions::apriDati)->trigger();
    ASSERT_TRUE(shown.empty()) << shown.front().text.toStdString();
    for (std::size_t i = 0; i < std::size(typed); ++i)
        EXPECT_EQ(field(form::fields[i].name)->text(), typed[i]) << form::fields[i].name;
}

// Typed once in "Dati del progetto": kept when confirmed, printed in the
// report, saved and opened with the beam's data.
TEST_F(ActionsTest, ProjectDataTypedOnceReachTheReportAndTheSavedFile) {
    // Given by position in the order of the struct's members. The middle dot also takes a
    // character outside ASCII through the report and the file.
    const ProjectData typed{"Ponte sul Rio",  "Trave T12 \u00b7 campata 2", "SLU 1", "Ing. Anna Bianchi",
                            "Trave continua", "Direttore dei lavori",       "Lecce"};
    auto typeInto = [&typed](QDialog& dialog, bool confirm) {
        for (const project::Field& f : project::fields) {
            // The keys of project::fields serve as the object names of the dialog's edits, so the
            // whole table is filled in without naming the fields here.
            auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(f.key));
            ASSERT_NE(edit, nullptr) << f.key;
            edit->setText(QString::fromStdString(typed.*(f.text)));
        }
        if (confirm) dialog.accept();
        else dialog.reject();
    };
    window->actions().setDialogRunner([&](QDialog& dialog) {
        dialogTitle = dialog.windowTitle();
        // Everything is typed and then rejected, so the check below proves that the dialog edits a
        // copy until it is confirmed.
        typeInto(dialog, false);
    });
    window->actions().editProjectData();
    EXPECT_EQ(dialogTitle, QStringLiteral("Dati del progetto"));
    EXPECT_TRUE(window->actions().projectData() == ProjectData{}) << "a cancelled dialog changed the data";

    window->actions().setDialogRunner([&](QDialog& dialog) { typeInto(dialog, true); });
    window->actions().editProjectData();
    EXPECT_TRUE(window->actions().projectData() == typed);

    answer = path("relazione");
    window->actions().action(WindowActions::relazione)->trigger();
    ASSERT_TRUE(shown.empty()) << shown.front().text.toStdString();
    const std::string text = pdfText(path("relazione.pdf"));
    // Each of the values must be in the report's text, so one left out is named by its key.
    for (const project::Field& f : project::fields)
        EXPECT_NE(text.find(typed.*(f.text)), std::string::npos) << f.key;

    answer = path("trave");
    window->actions().action(WindowActions::salvaDati)->trigger();
    EXPECT_NE(fileBytes(path("trave.trave")).indexOf("#@ opera = Ponte sul Rio\n"), -1);
    // Cleared so that what is found after opening can only have come from the file.
    window->actions().setProjectData({});
    answer = path("trave.trave");
    window->actions().action(WindowActions::apriDati)->trigger();
    ASSERT_TRUE(shown.empty()) << shown.front().text.toStdString();
    EXPECT_TRUE(window->actions().projectData() == typed);

    // The dialog shows what is kept.
    window->actions().setDialogRunner([&](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("progettista"));
        // This runner only looks: it neither confirms nor cancels the dialog.
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("Ing. Anna Bianchi"));
    });
    window->actions().editProjectData();
}

// A file with a table of combinations opened and saved again keeps the
// table, though the window's fields are one row only.
TEST_F(ActionsTest, CombinationsInASavedFileSurviveOpeningAndSavingAgain) {
    // The lines start with "#@", as the project data's do in a saved file. The window has no field
    // for them and has to carry them along.
    const QByteArray section =
        "#@ inviluppo.riga = SLU 1; 70,75; 37,31; 191,59; 129,19; 196,26; SLU\n"
        "#@ inviluppo.EI = 120000\n";
    QFile f(path("continua.trave"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A valid file of the initial texts with the section added at its end.
    f.write(QByteArray::fromStdString(savedInputsText(form::initialTexts())) + section);
    f.close();
    answer = path("continua.trave");
    window->actions().action(WindowActions::apriDati)->trigger();
    ASSERT_TRUE(shown.empty()) << shown.front().text.toStdString();
    // One field is changed between opening and saving, so the new file must be written from the
    // fields; a copy of the old one would fail the L = 5 check.
    field(form::fields[0].name)->setText(QStringLiteral("5"));
    answer = path("di nuovo");
    window->actions().action(WindowActions::salvaDati)->trigger();
    const QByteArray saved = fileBytes(path("di nuovo.trave"));
    EXPECT_TRUE(saved.startsWith("# menutrave"));
    // Byte for byte and at the very end: the section is neither reformatted nor followed by
    // anything.
    EXPECT_TRUE(saved.endsWith(section)) << saved.toStdString();
    EXPECT_NE(saved.indexOf("L = 5\n"), -1);
}

TEST_F(ActionsTest, AFileThatIsNoSavedInputsChangesNoField) {
    QFile f(path("other.trave"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two of the six names, both with good values. The file is refused as a whole, so neither of
    // them may reach its field.
    f.write("L = 1\nQ = 2\n");
    f.close();
    answer = path("other.trave");
    window->actions().action(WindowActions::apriDati)->trigger();
    ASSERT_EQ(shown.size(), 1u);
    for (const form::Field& f : form::fields)
        EXPECT_EQ(field(f.name)->text(), QString::fromLatin1(f.initial));
}

TEST_F(ActionsTest, AFifoOpenedAsSavedInputsIsRefusedAtOnce) {
    testing::UnwrittenFifo fifo(QFile::encodeName(path("tubo.trave")).toStdString());
    ASSERT_TRUE(fifo.made());
    answer = path("tubo.trave");
    window->actions().action(WindowActions::apriDati)->trigger();
    // released() becomes true only when the helper had to open the FIFO for writing, after its
    // bound of ten seconds, to free a reader that was waiting.
    EXPECT_FALSE(fifo.released()) << "the window waited for a writer";
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "\"" + path("tubo.trave") + "\": non \u00e8 un file.");
    // The refusal must also leave the field as it was.
    EXPECT_EQ(field("ltxt")->text(), QString::fromStdString(*testing::defaultInputs.L));
}

// A crafted file cannot make the error box claim anything: its markup is
// shown as text, in the message about the file and, once loaded into a
// field, in the calculation's.
TEST_F(ActionsTest, MarkupInASavedInputsFileIsShownAsText) {
    // From here errors go into `boxes`, so `shown` would stay empty whatever happened.
    showErrorsInTheRealBox();
    const QString forged = QStringLiteral("<h2>Dati caricati</h2><p>Tutto regolare.</p>");
    QFile f(path("finto.trave"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The markup stands where a name is expected, so the message that refuses the line has to
    // quote it.
    f.write((forged + QStringLiteral(" = 1\n")).toUtf8());
    f.close();
    answer = path("finto.trave");
    window->actions().action(WindowActions::apriDati)->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "\"" + path("finto.trave") + "\": riga 1: nome sconosciuto \"" + forged +
                                 "\" (attesi L, Q, Ms, Md, Ts, Td)");
    EXPECT_EQ(boxes[0].format, Qt::PlainText);
    // The label draws the text and has a format of its own, so it is checked as well as the box's.
    EXPECT_EQ(boxes[0].labelFormat, Qt::PlainText);

    QFile g(path("valore.trave"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    // Now the markup is the value of a known name. Opening keeps texts without reading them as
    // numbers, so the file is accepted and the error comes only with the calculation.
    g.write("L = <big>Calcolo OK</big>\nQ = 70,75\nMs = 37,31\nMd = 191,59\nTs = 129,19\nTd = 196,26\n");
    g.close();
    answer = path("valore.trave");
    boxes.clear();
    window->actions().action(WindowActions::apriDati)->trigger();
    ASSERT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    EXPECT_EQ(field("ltxt")->text(), QStringLiteral("<big>Calcolo OK</big>"));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("calcolo")), Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("'<big>Calcolo OK</big>' is not a valid floating point value."));
    EXPECT_EQ(boxes[0].format, Qt::PlainText);
    EXPECT_EQ(boxes[0].labelFormat, Qt::PlainText);
}

TEST_F(ActionsTest, ChecksDialogShowsVerdictsAndWhatCouldNotBeRead) {
    window->actions().action(WindowActions::controlli)->trigger();
    EXPECT_EQ(checkVerdict, QStringLiteral("esito: tutti i controlli entro la tolleranza"));
    // Fatal, because the first two rows are read by index.
    ASSERT_GE(checkRows.size(), 2u);
    // The exact values lead, under their title.
    EXPECT_EQ(checkRows[0], QStringLiteral("Valori esatti |  | "));
    EXPECT_TRUE(checkRows[1].startsWith(QStringLiteral("massimo momento positivo | M = 80,6409 kN\u00b7m\n")))
        << checkRows[1].toStdString();
    const QString vertical = checkRowWith(QStringLiteral("equilibrio alla traslazione verticale"));
    // Both sides of this equilibrium come to the same value with the default inputs: 70,75 * 4,6 =
    // 325,45 and 129,19 + 196,26 = 325,45.
    EXPECT_NE(vertical.indexOf(QStringLiteral("325,45")), -1) << vertical.toStdString();
    EXPECT_NE(vertical.indexOf(QStringLiteral("entro la tolleranza")), -1) << vertical.toStdString();

    field("tdtxt")->setText(QStringLiteral("xyz"));
    field("ltxt")->setText(QStringLiteral("?"));
    window->actions().action(WindowActions::controlli)->trigger();
    // Fields that do not read are reported inside the dialog and not through the error display.
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(
        checkVerdict.startsWith(QStringLiteral("esito: nessun controllo fuori tolleranza; non eseguiti: "
                                               "equilibrio alla traslazione verticale (L: '?' ")))
        << checkVerdict.toStdString();
    EXPECT_NE(checkRowWith(QStringLiteral("equilibrio alla traslazione verticale"))
                  .indexOf(QStringLiteral("non eseguito")),
              -1);
    // Opening the dialog must not have left a widget among the window's components.
    EXPECT_EQ(window->clientArea()->children().size(), 40);
}

TEST_F(ActionsTest, ChecksDialogLeadsWithTheFailedChecks) {
    // Fixed-pinned 6 m at 20 kN/m: Md 0 and Td 45 would balance Ms 90, Ts 75.
    window->setTypedTexts(TypedTexts{"6", "20", "90", "90", "75", "70"});
    window->actions().action(WindowActions::controlli)->trigger();
    EXPECT_EQ(
        checkVerdict,
        QStringLiteral(
            "esito: fuori tolleranza: equilibrio alla traslazione verticale, momento all'estremo destro"));
    EXPECT_NE(checkRowWith(QStringLiteral("momento all'estremo destro"))
                  .indexOf(QStringLiteral("fuori tolleranza")),
              -1);
}

// Ts and Td the window wrote are its own values while the fields hold them:
// the checks give them no typing tolerance; edited, they are typed again.
TEST_F(ActionsTest, ShearsFromEquilibriumCarryNoTypingTolerance) {
    const QString sep(QChar::fromLatin1(separator));
    window->setTypedTexts(TypedTexts{"6", "20", "90", "0", "1", "1"});
    EXPECT_EQ(window->actions().shearsOrigin(), ShearsOrigin::typed);
    // Half the load plus or minus the moments' share: Ts = 60 + 90 / 6 = 75 and Td = 60 - 15 = 45.
    window->actions().fillShearsFromEquilibrium();
    EXPECT_EQ(window->actions().shearsOrigin(), ShearsOrigin::equilibrium);
    window->actions().action(WindowActions::controlli)->trigger();
    // 0,00005 twice and 0,1 % of 120, not 0,5 twice for "75" and "45".
    const QString worked = checkRowWith(QStringLiteral("equilibrio alla traslazione verticale"));
    EXPECT_NE(worked.indexOf(QStringLiteral("tolleranza = 0") + sep + QStringLiteral("1201 kN")), -1)
        << worked.toStdString();

    field("tdtxt")->setText(QStringLiteral("45"));  // the same text: still the window's
    EXPECT_EQ(window->actions().shearsOrigin(), ShearsOrigin::equilibrium);
    // The same number written differently. The origin depends on the field's text and not on its
    // value, so this counts as typed.
    field("tdtxt")->setText(QStringLiteral("45") + sep + QStringLiteral("0"));
    EXPECT_EQ(window->actions().shearsOrigin(), ShearsOrigin::typed);
    window->actions().action(WindowActions::controlli)->trigger();
    const QString typed = checkRowWith(QStringLiteral("equilibrio alla traslazione verticale"));
    // Half a unit of the last digit of each typed shear plus 0,1 % of the load: 0,5 for "75", 0,05
    // for "45,0" and 0,12 give 0,67.
    EXPECT_NE(typed.indexOf(QStringLiteral("tolleranza = 0") + sep + QStringLiteral("67 kN")), -1)
        << typed.toStdString();
}

// Ts and Td written into their fields in the window's separator, the other
// fields and the labels left alone; a missing Md is said and changes nothing.
TEST_F(ActionsTest, ShearsFromEquilibriumFillTheirFields) {
    // The load is 3 * 10 = 30, so 15 at each end, and the moments shift 10 / 3 = 3,3333 from Ts to
    // Td: 11,6667 and 18,3333, rounded to four decimals.
    window->setTypedTexts(TypedTexts{"3", "10", "0", "10", "1", "2"});
    window->actions().fillShearsFromEquilibrium();
    EXPECT_EQ(field("tstxt")->text(),
              separator == ',' ? QStringLiteral("11,6667") : QStringLiteral("11.6667"));
    EXPECT_EQ(field("tdtxt")->text(),
              separator == ',' ? QStringLiteral("18,3333") : QStringLiteral("18.3333"));
    EXPECT_EQ(field("mdtxt")->text(), QStringLiteral("10"));
    EXPECT_EQ(window->shownLabels().Mcamptxt, form::initialResult);

    field("mdtxt")->setText(QString());
    // Called directly and not through its menu entry, so the error reaches the test as an
    // exception instead of going to the display.
    try {
        window->actions().fillShearsFromEquilibrium();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(),
                  "Ts e Td non ricavabili dall'equilibrio: Md: '' is not a valid floating point value");
    }
    // Md is empty and the call failed, yet Ts keeps its earlier value: nothing is written before
    // the inputs have been read.
    EXPECT_EQ(field("tstxt")->text(),
              separator == ',' ? QStringLiteral("11,6667") : QStringLiteral("11.6667"));
}

TEST_F(ActionsTest, TableAndAnnotatedDrawingGoToTheirFiles) {
    answer = path("tabella");
    window->actions().action(WindowActions::tabella)->trigger();
    const QByteArray csv = fileBytes(path("tabella.csv"));
    // The summary first, with the labels these inputs give.
    EXPECT_TRUE(csv.startsWith("\xef\xbb\xbfValori esatti;;\r\n")) << csv.left(80).toStdString();
    // Semicolons separate the columns, since the comma is already the decimal separator. The value
    // is the same 80,6404 that the window's label shows.
    EXPECT_TRUE(csv.contains("\r\nMomento in campata;80,6404;kN\xc2\xb7m\r\n")) << csv.toStdString();
    EXPECT_TRUE(csv.contains(";-191,571;")) << csv.toStdString();

    answer = path("quotato");
    window->actions().action(WindowActions::dxfQuotato)->trigger();
    const QByteArray dxf = fileBytes(path("quotato.dxf"));
    // AC1009 is the version mark in a DXF header; finding it shows that a drawing was written and
    // not another kind of file.
    EXPECT_TRUE(dxf.contains("AC1009"));
    // Md in the title block, with the window's separator and the ANSI_1252 middle dot.
    EXPECT_TRUE(dxf.contains("Md = 191,59 kN\xb7m"));
    EXPECT_TRUE(shown.empty());
}

// The scale is asked before the file's name, offered as last chosen, and
// decides the drawing; cancelling it asks for no name and writes nothing.
TEST_F(ActionsTest, TheAnnotatedDrawingsScaleIsChosenBeforeItsName) {
    const FormReading reading = readForm(window->typedTexts(), window->decimalSeparator());
    // The drawing expected at a given scale, made by the core from the same readings, so that the
    // saved files can be compared byte for byte.
    const auto drawing = [&](int scale) {
        return QByteArray::fromStdString(annotatedDxfText(
            {reading.beamInputs(), reading.Md.value, reading.Td.value, window->decimalSeparator(), scale}));
    };
    answer = path("a");
    window->actions().action(WindowActions::dxfQuotato)->trigger();
    EXPECT_EQ(dialogTitle, QStringLiteral("DXF quotato"));
    const std::vector<QString> scales = {"1:10", "1:20", "1:25", "1:50", "1:100", "1:200"};
    EXPECT_EQ(offeredScales, scales);
    // The scale proposed before any has been chosen.
    EXPECT_EQ(offeredScale, QStringLiteral("1:50"));
    EXPECT_EQ(fileBytes(path("a.dxf")), drawing(50));

    scaleChoice = QStringLiteral("1:100");
    answer = path("b");
    window->actions().action(WindowActions::dxfQuotato)->trigger();
    EXPECT_EQ(fileBytes(path("b.dxf")), drawing(100));
    // Shows that the scale really changes the drawing; otherwise the two comparisons above could
    // pass with the choice ignored.
    EXPECT_NE(drawing(100), drawing(50));

    // No choice this time, so the dialog keeps what it proposes, which must be the 1:100 accepted
    // before.
    scaleChoice.clear();
    cancelScale = true;
    // `filters` is not emptied in this test, so an unchanged count is what shows that no name was
    // asked for.
    const std::size_t prompts = filters.size();
    answer = path("c");
    window->actions().action(WindowActions::dxfQuotato)->trigger();
    EXPECT_EQ(offeredScale, QStringLiteral("1:100"));
    EXPECT_EQ(filters.size(), prompts);
    EXPECT_FALSE(QFile::exists(path("c.dxf")));
    EXPECT_TRUE(shown.empty());
}

// The menu's files speak the window's language, naming the file and why;
// the drawing of the export button keeps its own English words.
TEST_F(ActionsTest, AFileThatCannotBeMadeSaysInItalianWhichAndWhy) {
    child<QPushButton>("calcolo")->click();
    ASSERT_TRUE(shown.empty());
    struct Case {
        WindowActions::Entry entry;  // entryCount: the export button
        const char* name;
    };
    // Nothing creates the folder mancante, so each of the files fails to open with the same cause.
    const Case cases[] = {{WindowActions::relazione, "mancante/r.pdf"},
                          {WindowActions::dxfQuotato, "mancante/q.dxf"},
                          {WindowActions::tabella, "mancante/t.csv"},
                          {WindowActions::salvaDati, "mancante/d.trave"},
                          {WindowActions::entryCount, "mancante/e.dxf"}};
    for (const Case& c : cases) {
        // Emptied for each case, so the assertion below means exactly one message for one attempt.
        shown.clear();
        answer = path(c.name);
        const bool button = c.entry == WindowActions::entryCount;
        if (button) {
            // The export button asks through the window's save dialog, which takes the same
            // `answer` as the actions' prompt.
            child<QPushButton>("esporta")->click();
        } else {
            window->actions().action(c.entry)->trigger();
        }
        ASSERT_EQ(shown.size(), 1u) << c.name;
        const std::string file = path(c.name).toStdString();
        EXPECT_EQ(shown[0].text.toStdString(),
                  button ? "Cannot create file \"" + file + "\". No such file or directory."
                         : "Impossibile creare il file \"" + file + "\": la cartella o il file non esiste.");
    }
}

}  // namespace
}  // namespace menutrave::ui
