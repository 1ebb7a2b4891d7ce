// The window's context menu and shortcuts: where the menu opens, what each
// entry writes or shows, and that the fields keep their own editing keys.
// Prompts, the menu and the dialog are reached through the window's seams.
#include "ui/actions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "calc/error.h"
#include "command/calculate.h"
#include "command/form.h"
#include "command/memory_window.h"
#include "command/menu.h"
#include "support/default_inputs.h"
#include "support/files.h"
#include "support/unwritten_fifo.h"
#include "support/window_fixture.h"
#include "ui/window.h"

namespace menutrave::ui {
namespace {

const std::vector<QString> entryNames = {"azioneControlli",     "azioneRelazione", "azioneDxfQuotato",
                                         "azioneTabella",       "azioneSalvaDati", "azioneApriDati",
                                         "azioneCopiaRisultati"};

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

std::string pdfText(const QString& path) {
    return testing::commandOutput(std::string(PDFTOTEXT) + " -enc UTF-8 '" + path.toStdString() + "' -");
}

class ActionsTest : public testing::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        if (HasFatalFailure()) return;
        WindowActions& actions = window->actions();
        actions.setPrompt([this](const SaveFileDialog::Request& request) {
            filters.push_back(request.filter);
            return answer;
        });
        actions.setOpenPrompt([this](const WindowActions::OpenRequest& request) {
            filters.push_back(request.filter);
            return answer;
        });
        actions.setMenuRunner([this](QMenu& menu, const QPoint&) {
            ++menus;
            menuEntries.clear();
            for (QAction* a : menu.actions()) {
                if (!a->isSeparator()) menuEntries.push_back(a->objectName());
            }
        });
        actions.setDialogRunner([this](QDialog& dialog) {
            dialogTitle = dialog.windowTitle();
            dialogName = dialog.objectName();
            dialogText.clear();
            if (auto* browser = dialog.findChild<QTextBrowser*>()) dialogText = browser->toPlainText();
            if (auto* about = dialog.findChild<QLabel*>(QStringLiteral("testoInformazioni")))
                dialogText = about->text();
            checkRows.clear();
            auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("tabellaControlli"));
            if (dialogName != QStringLiteral("controlli")) return;
            ASSERT_NE(table, nullptr);
            for (int r = 0; r < table->rowCount(); ++r) {
                checkRows.push_back(table->item(r, 0)->text() + " | " + table->item(r, 1)->text() + " | " +
                                    table->item(r, 2)->text());
            }
        });
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QLineEdit* field(const char* name) { return child<QLineEdit>(name); }

    void press(QWidget* target, Qt::Key key) { QTest::keyClick(target, key, Qt::ControlModifier); }

    void rightClick(QWidget* target) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(target, &event);
    }

    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    std::vector<QString> filters;  // of every prompt of the menu's entries, in order
    int menus = 0;
    std::vector<QString> menuEntries;
    QString dialogTitle, dialogName, dialogText;
    std::vector<QString> checkRows;
};

TEST_F(ActionsTest, MenuOpensFromAnyPartOfTheWindow) {
    for (const char* name : {"Label7", "Mcamptxt", "disegno", "Image1", "calcolo", "esporta", "barra"}) {
        menuEntries.clear();
        const int before = menus;
        rightClick(child<QWidget>(name));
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
    ASSERT_EQ(titles.size(), qsizetype(std::size(menu::menus)));
    for (std::size_t m = 0; m < std::size(menu::menus); ++m) {
        SCOPED_TRACE(menu::menus[m].objectName);
        QMenu* shown = titles[qsizetype(m)]->menu();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown, window->findChild<QMenu*>(QString::fromLatin1(menu::menus[m].objectName)));
        EXPECT_EQ(titles[qsizetype(m)]->text().toStdString(), menu::menus[m].title);
        std::vector<const menu::Entry*> expected;
        for (const menu::Entry& e : menu::entries)
            if (e.menu == m) expected.push_back(&e);
        const QList<QAction*> rows = shown->actions();
        ASSERT_EQ(rows.size(), qsizetype(expected.size()));
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const menu::Entry& e = *expected[k];
            QAction* a = rows[qsizetype(k)];
            EXPECT_EQ(a->isSeparator(), menu::isSeparator(e)) << k;
            if (menu::isSeparator(e)) continue;
            EXPECT_EQ(a->objectName().toStdString(), e.objectName);
            EXPECT_EQ(a, window->actions().action(WindowActions::Entry(e.command)));
            EXPECT_EQ(a->text().toStdString(), e.caption);
            EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText).toStdString(), e.shortcut);
        }
    }
    // The captions the issue names, in its order.
    std::vector<std::string> captions;
    for (const menu::Entry& e : menu::entries)
        if (!menu::isSeparator(e)) captions.push_back(menu::plainCaption(e.caption));
    const std::vector<std::string> named = {"Apri dati\u2026",
                                            "Salva dati\u2026",
                                            "Esporta DXF\u2026",
                                            "DXF quotato\u2026",
                                            "Tabella CSV\u2026",
                                            "Relazione PDF\u2026",
                                            "Esci",
                                            "Calcola",
                                            "Controlli\u2026",
                                            "Ts e Td dall'equilibrio",
                                            "Copia risultati",
                                            "Dati del progetto\u2026",
                                            "Guida",
                                            "Informazioni"};
    EXPECT_EQ(captions, named);

    rightClick(child<QWidget>("disegno"));
    EXPECT_EQ(menuEntries, entryNames);
}

// Every entry of the bar, triggered as a click on it would, runs its
// command: the prompt, dialog, field or label it reaches tells which.
TEST_F(ActionsTest, EveryMenuBarEntryRunsItsCommand) {
    // A dialog shown some other way than through the seam is closed at
    // once, so that no entry can keep the test waiting.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    closer.start(20);
    // The entry as the bar shows it, found in its menus by name.
    const auto entry = [this](const char* name) -> QAction* {
        for (QMenu* shown : window->menuBar()->findChildren<QMenu*>())
            for (QAction* a : shown->actions())
                if (a->objectName() == QLatin1String(name)) return a;
        ADD_FAILURE() << name << " is in no menu of the bar";
        return nullptr;
    };
    const auto trigger = [&](const char* name) {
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
    EXPECT_EQ(child<QLabel>("ntxt")->text(), QStringLiteral("459"));
    EXPECT_EQ(child<QLabel>("Mcamptxt")->text(), QStringLiteral("80,6404"));
    trigger("azioneControlli");
    EXPECT_EQ(dialogName, QStringLiteral("controlli"));
    EXPECT_FALSE(checkRows.empty());
    QGuiApplication::clipboard()->clear();
    trigger("azioneCopiaRisultati");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), form::copiedResults(window->shownLabels()));

    // Their bodies belong to other parts of the window: here only that they
    // run from the bar and leave the window as it was.
    for (const char* name : {"azioneEquilibrio", "azioneDatiProgetto"}) {
        trigger(name);
        EXPECT_TRUE(window->isVisible()) << name;
    }

    trigger("azioneGuida");
    EXPECT_EQ(dialogName, QStringLiteral("guida"));
    EXPECT_EQ(dialogTitle, QStringLiteral("Guida"));
    const std::string guide = testing::readFile(GUIDE_FILE);
    ASSERT_EQ(guide.rfind("# ", 0), 0u);
    const std::string firstTitle = guide.substr(2, guide.find('\n') - 2);
    EXPECT_TRUE(dialogText.startsWith(QString::fromStdString(firstTitle)))
        << dialogText.left(80).toStdString();
    // The whole guide, to its last section.
    const std::size_t last = guide.rfind("\n## ");
    ASSERT_NE(last, std::string::npos);
    const std::string lastTitle = guide.substr(last + 4, guide.find('\n', last + 1) - last - 4);
    EXPECT_TRUE(dialogText.contains(QString::fromStdString(lastTitle))) << lastTitle;

    trigger("azioneInformazioni");
    EXPECT_EQ(dialogName, QStringLiteral("informazioni"));
    EXPECT_EQ(dialogText.toStdString(), menu::aboutText(MENUTRAVE_VERSION));
    for (const char* part : {"menutrave " MENUTRAVE_VERSION, "Autori: ", "Licenza: Expat"})
        EXPECT_TRUE(dialogText.contains(QString::fromUtf8(part))) << part;

    EXPECT_TRUE(shown.empty()) << shown.front().text.toStdString();
    trigger("azioneEsci");
    EXPECT_FALSE(window->isVisible());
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
        field("ltxt")->setFocus();
        QTest::keyClick(field("ltxt"), c.key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown->isVisible(); }, 2000));
        shown->close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown->isVisible(); }, 2000));
    }
    EXPECT_EQ(child<QLabel>("ntxt")->text(), QStringLiteral("000,00"));
}

TEST_F(ActionsTest, AFieldsMenuKeepsItsEditingEntriesFirst) {
    rightClick(field("qtxt"));
    // Undo, redo, cut, copy, paste, delete and select all come first.
    ASSERT_GE(menuEntries.size(), entryNames.size() + 7);
    const std::vector<QString> tail(menuEntries.end() - qsizetype(entryNames.size()), menuEntries.end());
    EXPECT_EQ(tail, entryNames);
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
    QApplication::sendEvent(QApplication::focusWidget(), &event);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(menuEntries, entryNames);
}

TEST_F(ActionsTest, CopyResultsPutsCaptionsValuesAndUnitsOnTheClipboard) {
    QTest::mouseClick(child<QPushButton>("calcolo"), Qt::LeftButton);
    field("ltxt")->setFocus();
    field("ltxt")->deselect();
    press(field("ltxt"), Qt::Key_C);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Momento in campata\t80,6404\tKN*m\n"
                                                                   "Posizione da inizio trave\t1,83\tmetri\n"
                                                                   "primo nullo\t0,31\tmetri\n"
                                                                   "ultimo nullo\t3,34\tmetri\n"
                                                                   "intervalli usati\t459\n"));
}

// What is copied is what the labels show, after every calculation the window
// has run, completed or failed: the same as the in-memory window that ran the
// same calculations, and what a new window's labels are as the core gives them.
TEST_F(ActionsTest, CopyResultsCopiesWhatTheLabelsShowAfterEachCalculation) {
    const auto copied = [this] {
        window->actions().action(WindowActions::copiaRisultati)->trigger();
        return QGuiApplication::clipboard()->text().toStdString();
    };
    const auto labelsShown = [this] {
        ShownLabels labels;
        for (const form::Result& r : form::results)
            labels.*r.text = child<QLabel>(r.name)->text().toStdString();
        return labels;
    };
    EXPECT_EQ(copied(), form::copiedResults(ShownLabels{}));

    MemoryWindow memory;
    const Results first = calculate(testing::defaultInputs, separator, memory);
    QTest::mouseClick(child<QPushButton>("calcolo"), Qt::LeftButton);
    ASSERT_TRUE(shown.empty());
    EXPECT_EQ(copied(), form::copiedResults(first.labels));

    const TypedTexts steps[] = {
        testing::spanTexts("1", "70,75", "-10", "129,19"),        // no zero: the zero labels keep theirs
        testing::spanTexts("-0,02", "70,75", "37,31", "129,19"),  // fails after the interval count
        testing::spanTexts("4,6", "x", "37,31", "129,19"),        // fails before any label
        testing::spanTexts("20,01", "61,37", "12,3", "613,13"),
    };
    for (const TypedTexts& texts : steps) {
        SCOPED_TRACE(*texts.L + " " + *texts.Q);
        try {
            calculate(texts, separator, memory);
        } catch (const Error&) {
        }
        for (const form::Field& f : form::fields) {
            if (texts.*f.text) field(f.name)->setText(QString::fromStdString(*(texts.*f.text)));
        }
        QTest::mouseClick(child<QPushButton>("calcolo"), Qt::LeftButton);
        shown.clear();
        EXPECT_EQ(copied(), form::copiedResults(memory.labels));
        EXPECT_EQ(copied(), form::copiedResults(labelsShown()));
    }
}

TEST_F(ActionsTest, CtrlCInAFieldWithASelectionCopiesTheSelection) {
    QLineEdit* q = field("qtxt");
    q->setFocus();
    q->selectAll();
    press(q, Qt::Key_C);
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
        l->setCursorPosition(1);
        press(l, c.key);
        ASSERT_EQ(filters.size(), 1u) << c.filter;
        EXPECT_EQ(filters[0], QString::fromLatin1(c.filter));
        EXPECT_EQ(l->text(), QString::fromStdString(*testing::defaultInputs.L));
    }
    press(l, Qt::Key_K);
    EXPECT_EQ(dialogTitle, QStringLiteral("Controlli"));
    EXPECT_TRUE(shown.empty());
}

TEST_F(ActionsTest, ReportOfTheTypedInputsWithoutACalculationFirst) {
    field("mdtxt")->setText(QStringLiteral("191,6"));
    answer = path("relazione");
    press(field("ltxt"), Qt::Key_P);
    ASSERT_TRUE(shown.empty()) << shown.front().text.toStdString();
    const std::string text = pdfText(path("relazione.pdf"));
    EXPECT_NE(text.find("Relazione di calcolo"), std::string::npos);
    EXPECT_NE(text.find("80,6404"), std::string::npos);
    EXPECT_NE(text.find("--md 191,6 --td 196,26 --controlli -- 4,6 70,75 37,31 129,19"), std::string::npos);
    // The window's own labels are not touched by the report.
    EXPECT_EQ(child<QLabel>("Mcamptxt")->text(), QStringLiteral("000,00"));
    EXPECT_EQ(window->actions().reportDialog().fileName(), path("relazione.pdf"));
}

TEST_F(ActionsTest, AFieldThatDoesNotReadStopsTheReportBeforeThePrompt) {
    field("qtxt")->setText(QStringLiteral("abc"));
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
        window->actions().action(e)->trigger();
    }
    EXPECT_EQ(filters.size(), 5u);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_TRUE(shown.empty());
}

TEST_F(ActionsTest, SavedInputsComeBackIntoTheFields) {
    const QString typed[] = {"5", " 10,5", "x = 1", "", "it's", "\u00e8"};
    static_assert(std::size(typed) == std::size(form::fields));
    for (std::size_t i = 0; i < std::size(typed); ++i) field(form::fields[i].name)->setText(typed[i]);
    answer = path("trave");
    window->actions().action(WindowActions::salvaDati)->trigger();
    ASSERT_TRUE(QFile::exists(path("trave.trave")));
    for (const form::Field& f : form::fields) field(f.name)->setText(QStringLiteral("0"));

    answer = path("trave.trave");
    window->actions().action(WindowActions::apriDati)->trigger();
    ASSERT_TRUE(shown.empty()) << shown.front().text.toStdString();
    for (std::size_t i = 0; i < std::size(typed); ++i)
        EXPECT_EQ(field(form::fields[i].name)->text(), typed[i]) << form::fields[i].name;
}

TEST_F(ActionsTest, AFileThatIsNoSavedInputsChangesNoField) {
    QFile f(path("other.trave"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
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
    EXPECT_FALSE(fifo.released()) << "the window waited for a writer";
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "\"" + path("tubo.trave") + "\": non \u00e8 un file.");
    EXPECT_EQ(field("ltxt")->text(), QString::fromStdString(*testing::defaultInputs.L));
}

// A crafted file cannot make the error box claim anything: its markup is
// shown as text, in the message about the file and, once loaded into a
// field, in the calculation's.
TEST_F(ActionsTest, MarkupInASavedInputsFileIsShownAsText) {
    showErrorsInTheRealBox();
    const QString forged = QStringLiteral("<h2>Dati caricati</h2><p>Tutto regolare.</p>");
    QFile f(path("finto.trave"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((forged + QStringLiteral(" = 1\n")).toUtf8());
    f.close();
    answer = path("finto.trave");
    window->actions().action(WindowActions::apriDati)->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "\"" + path("finto.trave") + "\": riga 1: nome sconosciuto \"" + forged +
                                 "\" (attesi L, Q, Ms, Md, Ts, Td)");
    EXPECT_EQ(boxes[0].format, Qt::PlainText);
    EXPECT_EQ(boxes[0].labelFormat, Qt::PlainText);

    QFile g(path("valore.trave"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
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
    ASSERT_GE(checkRows.size(), 2u);
    EXPECT_NE(checkRows[0].indexOf(QStringLiteral("325,45")), -1) << checkRows[0].toStdString();
    EXPECT_NE(checkRows[0].indexOf(QStringLiteral("entro la tolleranza")), -1) << checkRows[0].toStdString();

    field("tdtxt")->setText(QStringLiteral("xyz"));
    field("ltxt")->setText(QStringLiteral("?"));
    window->actions().action(WindowActions::controlli)->trigger();
    EXPECT_TRUE(shown.empty());
    ASSERT_FALSE(checkRows.empty());
    EXPECT_NE(checkRows[0].indexOf(QStringLiteral("non eseguito")), -1) << checkRows[0].toStdString();
    EXPECT_EQ(window->clientArea()->children().size(), 40);
}

TEST_F(ActionsTest, TableAndAnnotatedDrawingGoToTheirFiles) {
    answer = path("tabella");
    window->actions().action(WindowActions::tabella)->trigger();
    const QByteArray csv = fileBytes(path("tabella.csv"));
    EXPECT_TRUE(csv.startsWith("x")) << csv.left(80).toStdString();
    EXPECT_TRUE(csv.contains(";-191,571;")) << csv.toStdString();

    answer = path("quotato");
    window->actions().action(WindowActions::dxfQuotato)->trigger();
    const QByteArray dxf = fileBytes(path("quotato.dxf"));
    EXPECT_TRUE(dxf.contains("AC1009"));
    EXPECT_TRUE(dxf.contains("191.59"));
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
    const Case cases[] = {{WindowActions::relazione, "mancante/r.pdf"},
                          {WindowActions::dxfQuotato, "mancante/q.dxf"},
                          {WindowActions::tabella, "mancante/t.csv"},
                          {WindowActions::salvaDati, "mancante/d.trave"},
                          {WindowActions::entryCount, "mancante/e.dxf"}};
    for (const Case& c : cases) {
        shown.clear();
        answer = path(c.name);
        const bool button = c.entry == WindowActions::entryCount;
        if (button) {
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
