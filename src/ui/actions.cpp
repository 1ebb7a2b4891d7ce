/*
 * Gives the main window its commands: keyboard shortcuts, the menu bar's entries, the context
 * menus, and the dialogs and file prompts behind them. The constructor makes one QAction per menu
 * entry and connects most of them through guarded(), so an exception raised by a command ends as a
 * shown message. A command reads the window's texts afresh when it runs, computes what it needs,
 * and asks for a file name only once that has succeeded. Project data, combinations, the drawing
 * scale and the shears last written from equilibrium are kept here between commands, and feed the
 * report, the drawing, the table and the saved inputs. Dialogs, menus and the open prompt go
 * through replaceable runners.
 */
#include "ui/actions.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "calc/error.h"
#include "command/calculate.h"
#include "command/checks.h"
#include "command/equilibrium.h"
#include "command/file_names.h"
#include "command/form.h"
#include "command/menu.h"
#include "command/saved_inputs.h"
#include "command/tolerance.h"
#include "command/value_table.h"
#include "diagram/annotated_dxf.h"
#include "io/save.h"
#include "report/checks_rows.h"
#include "report/pdf_loaded.h"
#include "ui/application.h"
#include "ui/combinations_dialog.h"
#include "ui/window.h"

namespace menutrave::ui {

namespace {

// Passes the length explicitly, so the text is converted in full without a search for a
// terminating zero.
QString fromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The annotated drawing's scale, offered with the last one chosen; nothing
// when the dialog is cancelled.
std::optional<int> askDrawingScale(QWidget* parent, const WindowActions::DialogRunner& run, int current) {
    // The dialog lives on the stack and owns its widgets through their parent, so the chosen scale
    // has to be read before this function returns.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("scalaDxfQuotato"));
    dialog.setWindowTitle(QString::fromUtf8(scaleDialog::title));
    auto* layout = new QVBoxLayout(&dialog);
    auto* prompt = new QLabel(QString::fromUtf8(scaleDialog::prompt), &dialog);
    layout->addWidget(prompt);
    auto* scales = new QComboBox(&dialog);
    scales->setObjectName(QStringLiteral("scalaDisegno"));
    prompt->setBuddy(scales);
    // Each item carries its scale as data beside the caption, so the choice is read back as a
    // number and not parsed from text. If the current scale is not among those offered, the combo
    // box stays on its first item.
    for (int scale : offeredDrawingScales) {
        scales->addItem(fromUtf8(drawingScaleText(scale)), scale);
        if (scale == current) scales->setCurrentIndex(scales->count() - 1);
    }
    layout->addWidget(scales);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // The runner returns nothing, so the outcome is taken from the dialog itself. A runner has to
    // return only after the dialog is finished; a dialog nobody accepted reads as rejected and
    // gives no scale.
    run(dialog);
    if (dialog.result() != QDialog::Accepted) return std::nullopt;
    return scales->currentData().toInt();
}

}  // namespace

// The default runners block until the menu or dialog closes, and a replacement must do the same,
// because callers read results or destroy the widget straight after. The actions are created
// before anything else uses them: the connections below index actions_ by command.
WindowActions::WindowActions(Ttmenutrave& window)
    : window_(&window),
      menuRunner_([](QMenu& menu, const QPoint& at) { menu.exec(at); }),
      dialogRunner_([](QDialog& dialog) { dialog.exec(); }),
      openPrompt_([](const OpenRequest& request) -> std::optional<QString> {
          // An empty name is how Qt reports a cancelled prompt; it becomes nullopt, so callers
          // need a single test.
          const QString chosen =
              QFileDialog::getOpenFileName(request.parent, QString(), request.offeredName, request.filter);
          if (chosen.isEmpty()) return std::nullopt;
          return chosen;
      }) {
    setObjectName(QStringLiteral("azioni"));
    for (const menu::Entry& spec : menu::entries) {
        // Separators are entries too, but have no command and so get no action; fillMenuBar()
        // draws them.
        if (menu::isSeparator(spec)) continue;
        auto* a = new QAction(QString::fromUtf8(spec.caption), this);
        a->setObjectName(QString::fromLatin1(spec.objectName));
        // PortableText reads names such as "Ctrl+C" the same way whatever the language of the
        // desktop.
        a->setShortcut(QKeySequence(QString::fromLatin1(spec.shortcut), QKeySequence::PortableText));
        a->setShortcutContext(Qt::WindowShortcut);
        // A window shortcut works only while its action belongs to a widget of that window. Adding
        // it here makes the keys work without depending on any menu.
        window_->addAction(a);
        // The slot is the numeric value of the entry's command, the same index the named
        // enumerators give below. Every slot must be filled, since eventFilter() dereferences them
        // all.
        actions_[std::size_t(spec.command)] = a;
    }
    // Binds an action to a member function. The pointer is captured by value because this helper's
    // arguments are gone by the time the action fires, and guarded() wraps the call so that no
    // exception passes through Qt's signal delivery.
    const auto run = [this](Entry entry, void (WindowActions::*command)()) {
        connect(actions_[entry], &QAction::triggered, this,
                [this, command] { guarded([this, command] { (this->*command)(); }); });
    };
    run(controlli, &WindowActions::showChecks);
    run(relazione, &WindowActions::saveReport);
    run(dxfQuotato, &WindowActions::saveAnnotatedDxf);
    run(tabella, &WindowActions::saveTable);
    run(salvaDati, &WindowActions::saveInputs);
    run(apriDati, &WindowActions::openInputs);
    run(copiaRisultati, &WindowActions::copyResults);
    run(equilibrio, &WindowActions::fillShearsFromEquilibrium);
    run(datiProgetto, &WindowActions::editProjectData);
    run(combinazioni, &WindowActions::editCombinations);
    run(guida, &WindowActions::showGuide);
    run(informazioni, &WindowActions::showAbout);
    // The buttons' own commands, as a click runs them.
    connect(actions_[calcola], &QAction::triggered, window_, [this] { window_->calculateButton()->click(); });
    // Clicking the button, rather than calling its work directly, keeps one path for both: a
    // disabled button ignores click(), so the menu entry then does nothing as well. These
    // connections do not pass through guarded().
    connect(actions_[esportaDxf], &QAction::triggered, window_, [this] { window_->exportButton()->click(); });
    connect(actions_[esci], &QAction::triggered, window_, &QWidget::close);

    reportDialog_ =
        new SaveFileDialog(this, QStringLiteral("sdRelazione"), QStringLiteral("relazione di calcolo"),
                           QStringLiteral("Relazione di calcolo PDF (*.pdf)"), QStringLiteral("pdf"));
    // Takes the offered name, filter and suffix from one FileKind, so the three cannot disagree
    // for a given kind of file.
    const auto dialogFor = [this](const char* objectName, const FileKind& file) {
        return new SaveFileDialog(this, QString::fromLatin1(objectName), QString::fromUtf8(file.offeredName),
                                  QString::fromUtf8(fileFilter(file.kind, file.suffix)),
                                  QString::fromUtf8(file.suffix));
    };
    annotatedDialog_ = dialogFor("sdDxfQuotato", annotatedFileKind);
    tableDialog_ = dialogFor("sdTabella", tableFileKind);
    inputsDialog_ = dialogFor("sdDati", inputsFileKind);
    // setPrompt() walks this list; a save dialog left out of it would keep its own prompt when the
    // others are replaced.
    saveDialogs_ = {reportDialog_, annotatedDialog_, tableDialog_, inputsDialog_};

    window_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(window_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup(window_->mapToGlobal(at)); });
    // The filter on each field is what lets eventFilter() see a key before the field claims it.
    // The requested position is in the field's own coordinates, so the field, not the window, must
    // map it to the screen.
    for (QLineEdit* f : window_->fields()) {
        f->installEventFilter(this);
        f->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(f, &QWidget::customContextMenuRequested, this,
                [this, f](const QPoint& at) { popup(f->mapToGlobal(at), f); });
    }
}

WindowActions::~WindowActions() = default;

// Replaces the prompt of the save dialogs alone; opening a file goes through openPrompt_, which
// this leaves as it is.
void WindowActions::setPrompt(const SaveFileDialog::Prompt& prompt) {
    for (SaveFileDialog* d : saveDialogs_) d->setPrompt(prompt);
}

void WindowActions::guarded(const std::function<void()>& command) {
    // As the window's own commands: an error is shown, never thrown into Qt.
    try {
        command();
    } catch (...) {
        // Without a running Application there is nobody to show the error, so it goes on to the
        // caller. Both the rethrow and showCurrentError() must stay inside the handler, where the
        // exception is still the current one.
        Application* app = Application::running();
        if (!app) throw;
        app->showCurrentError();
    }
}

// With a field, the menu starts from the one Qt builds for it, which the caller must delete;
// without one, a new menu is made. Either way it is deleted at the end.
void WindowActions::popup(const QPoint& globalPos, QLineEdit* field) {
    // The field's own editing entries stay, with the window's after them.
    QMenu* menu = field ? field->createStandardContextMenu() : new QMenu(window_);
    menu->setObjectName(QStringLiteral("menuContestuale"));
    if (field) menu->addSeparator();
    menu->addAction(actions_[controlli]);
    menu->addSeparator();
    menu->addAction(actions_[relazione]);
    menu->addAction(actions_[dxfQuotato]);
    menu->addAction(actions_[tabella]);
    menu->addSeparator();
    menu->addAction(actions_[salvaDati]);
    menu->addAction(actions_[apriDati]);
    menu->addSeparator();
    menu->addAction(actions_[copiaRisultati]);
    // The runner returns when the menu has closed, which makes the deletion below possible. The
    // actions survive it: they are children of this object, and adding them to a menu does not
    // hand them over.
    menuRunner_(*menu, globalPos);
    delete menu;
}

// An entry's menu member is an index into menu::menus, so each pass picks out its own entries and
// keeps their order in the table. The actions are the same objects the context menus use, so
// enabling or disabling one shows in both places.
void WindowActions::fillMenuBar(QMenuBar& bar) {
    for (std::size_t m = 0; m < std::size(menu::menus); ++m) {
        QMenu* shown = bar.addMenu(QString::fromUtf8(menu::menus[m].title));
        shown->setObjectName(QString::fromLatin1(menu::menus[m].objectName));
        for (const menu::Entry& e : menu::entries) {
            if (e.menu != m) continue;
            if (menu::isSeparator(e)) {
                shown->addSeparator();
            } else {
                shown->addAction(actions_[std::size_t(e.command)]);
            }
        }
    }
}

bool WindowActions::eventFilter(QObject* watched, QEvent* event) {
    // A field claims some of these keys for its own editing (Ctrl+E and
    // Ctrl+K move and delete on X11). The window's entries win, except that
    // Ctrl+C in a field with a selection copies the selection.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        auto* f = qobject_cast<QLineEdit*>(watched);
        for (QAction* a : actions_) {
            // The whole key combination has to match. A disabled action is passed over, which
            // leaves its key to the field.
            if (!a->isEnabled() || a->shortcut() != pressed) continue;
            // Returning false lets the field see the event and claim the key, so its own copy
            // runs. With nothing selected the loop goes on to the lines below and the results are
            // copied instead.
            if (a == actions_[copiaRisultati] && f && f->hasSelectedText()) return false;
            // Ignoring the event and returning true does two things: the field never gets the
            // chance to accept it, and Qt goes on to match the shortcut.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowActions::showChecks() {
    // The checks run on the texts as they stand now, not on the last calculation, so the dialog
    // can be opened before anything was calculated.
    const std::vector<CheckLine> lines =
        runChecksOn(window_->typedTexts(), window_->decimalSeparator(), Minus::sign, shearsOrigin());
    const bool failed = anyCheckFailed(lines);

    QDialog dialog(window_);
    dialog.setObjectName(QStringLiteral("controlli"));
    dialog.setWindowTitle(QString::fromUtf8(checksDialog::title));
    auto* layout = new QVBoxLayout(&dialog);
    // The verdict before anything else: what failed, what could not be checked.
    auto* verdict = new QLabel(fromUtf8(checksVerdict(lines)), &dialog);
    verdict->setObjectName(QStringLiteral("esitoControlli"));
    verdict->setWordWrap(true);
    // Plain text keeps characters such as "<" from being taken as markup.
    verdict->setTextFormat(Qt::PlainText);
    QFont bold = verdict->font();
    bold.setBold(true);
    verdict->setFont(bold);
    if (failed) verdict->setStyleSheet(QStringLiteral("color: rgb(190, 20, 30)"));
    layout->addWidget(verdict);
    auto* intro = new QLabel(QString::fromUtf8(checksDialog::intro), &dialog);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* table = new QTableWidget(0, 3, &dialog);
    table->setObjectName(QStringLiteral("tabellaControlli"));
    table->setHorizontalHeaderLabels({QString::fromUtf8(checksDialog::columns[0]),
                                      QString::fromUtf8(checksDialog::columns[1]),
                                      QString::fromUtf8(checksDialog::columns[2])});
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(true);
    // Starts empty, which differs from any group, so the first line always brings a title row
    // before it.
    std::optional<CheckGroup> group;
    for (const CheckLine& line : lines) {
        const int r = table->rowCount();
        // A title is added whenever the group changes from the previous line, so lines of one
        // group must come together. Groups A, A, B give five rows: title, A, A, title, B.
        if (group != groupOf(line.kind)) {
            // The part's title across the three columns.
            group = groupOf(line.kind);
            table->insertRow(r);
            auto* title = new QTableWidgetItem(QString::fromUtf8(groupTitle(*group)));
            QFont font = title->font();
            font.setBold(true);
            title->setFont(font);
            table->setItem(r, 0, title);
            table->setItem(r, 1, new QTableWidgetItem());
            table->setItem(r, 2, new QTableWidgetItem());
            table->setSpan(r, 0, 1, 3);
        }
        // Counted again because a title may just have been inserted: r would then be the title's
        // own row.
        const int row = table->rowCount();
        table->insertRow(row);
        QString values;
        for (const CheckTerm& term : line.terms)
            values += (values.isEmpty() ? QString() : QStringLiteral("\n")) + fromUtf8(termText(term));
        // The verdict's text can be empty; the note then starts the cell without a blank line
        // above it.
        QString outcome = QString::fromUtf8(verdictText(line.verdict));
        if (!line.note.empty())
            outcome += (outcome.isEmpty() ? QString() : QStringLiteral("\n")) + fromUtf8(line.note);
        table->setItem(row, 0, new QTableWidgetItem(fromUtf8(line.caption)));
        table->setItem(row, 1, new QTableWidgetItem(values));
        auto* verdictItem = new QTableWidgetItem(outcome);
        // Only these two verdicts are coloured; any other keeps the table's normal text colour.
        if (line.verdict == Verdict::withinTolerance) verdictItem->setForeground(QColor(20, 120, 50));
        if (line.verdict == Verdict::beyondTolerance) verdictItem->setForeground(QColor(190, 20, 30));
        table->setItem(row, 2, verdictItem);
    }
    // Columns first: with word wrap on, the height a row needs depends on the width of its
    // columns.
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMinimumSize(640, 320);
    layout->addWidget(table);
    // Close has the reject role, so it is the rejected signal that must be connected for the
    // button to end the dialog.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialogRunner_(dialog);
}

void WindowActions::saveReport() {
    // Filled by position, so the order here has to follow the members of ReportRequest. In the
    // date format "MM" is the month; "mm" would be minutes.
    const report::ReportRequest request{
        window_->typedTexts(),
        window_->decimalSeparator(),
        QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")).toStdString(),
        project_,
        combinations_,
        shearsOrigin()};
    // Built first: inputs that cannot be calculated stop here, before any prompt.
    const FileContent pdf = report::loadedPdfContent(request);
    // False means the prompt was cancelled, and nothing is written. The content saved below is the
    // one built before the prompt.
    if (!reportDialog_->execute(window_)) return;
    saveFile(QFile::encodeName(reportDialog_->fileName()).toStdString(), pdf);
}

void WindowActions::saveAnnotatedDxf() { saveAnnotatedDxfOf(nullptr); }

// The menu command passes null and gets the plain drawing; the combinations dialog passes its
// envelope, whose curves are then added.
void WindowActions::saveAnnotatedDxfOf(const Envelope* envelope) {
    const FormReading reading =
        readFields(window_->typedTexts(), window_->decimalSeparator(), shearsOrigin());
    // Md and Td are only named in the drawing's title: one that does not
    // read is left out.
    AnnotatedInputs annotated{reading.beamInputs(),        reading.Md.value, reading.Td.value,
                              window_->decimalSeparator(), drawingScale_,    supportRounding(reading)};
    if (envelope) annotated.envelope = envelopeCurves(*envelope);
    annotated.project = project::projectLines(project_);
    // Made before the prompts: a drawing that cannot be made asks nothing.
    annotatedDxfText(annotated);
    const std::optional<int> scale = askDrawingScale(window_, dialogRunner_, drawingScale_);
    if (!scale) return;
    // Set before the file prompt, so the scale is offered again next time even if that prompt is
    // cancelled. It also has to precede the file's creation below, since the trial drawing above
    // still had the previous scale.
    drawingScale_ = annotated.scale = *scale;
    if (!annotatedDialog_->execute(window_)) return;
    saveFiles({annotatedDxfFile(QFile::encodeName(annotatedDialog_->fileName()).toStdString(), annotated)});
}

void WindowActions::saveTable() { saveTableOf(nullptr); }

void WindowActions::saveTableOf(const Envelope* envelope) {
    const char separator = window_->decimalSeparator();
    const FormReading reading = readFields(window_->typedTexts(), separator, shearsOrigin());
    // Outside the try block on purpose of order: an error here stops the command, while one in the
    // calculation below costs only the labels.
    const BeamInputs in = reading.beamInputs();
    // The labels these inputs give, as the checks take them; none when the
    // calculation fails (the table itself may still be made).
    std::optional<ShownLabels> labels;
    try {
        // Only Error is absorbed; any other exception still leaves the function, and no file is
        // asked for.
        labels = calculateResults(reading, separator).labels;
    } catch (const Error&) {
    }
    if (!tableDialog_->execute(window_)) return;
    saveFiles({valueTableFile(QFile::encodeName(tableDialog_->fileName()).toStdString(), in, defaultTableStep,
                              separator, labels, supportRounding(reading), envelope)});
}

void WindowActions::saveInputs() {
    const TypedTexts texts = window_->typedTexts();
    // A text the file cannot hold is refused before the prompt.
    savedInputsText(texts, project_, combinations_);
    if (!inputsDialog_->execute(window_)) return;
    const QString name = inputsDialog_->fileName();
    saveFiles({savedInputsFile(QFile::encodeName(name).toStdString(), texts, project_, combinations_)});
    // Reached only if saving did not throw, so the name offered by the next open is that of a file
    // that was written.
    openedName_ = name;
}

void WindowActions::openInputs() {
    // The file last opened or saved is offered first; before there is one, the name the save
    // dialog holds.
    const QString offered = openedName_.isEmpty() ? inputsDialog_->fileName() : openedName_;
    const std::optional<QString> chosen = openPrompt_(OpenRequest{
        window_, offered, QString::fromUtf8(fileFilter(inputsFileKind.kind, inputsFileKind.suffix))});
    if (!chosen) return;
    // Everything is read into a local first. If reading throws, the fields, the project data and
    // the combinations keep their present values.
    const SavedData data =
        readSavedData(QFile::encodeName(*chosen).toStdString(), window_->decimalSeparator());
    window_->setTypedTexts(data.texts);
    project_ = data.project;
    combinations_ = data.combinations;
    openedName_ = *chosen;
}

void WindowActions::copyResults() {
    const char separator = window_->decimalSeparator();
    // The exact values of the fields as they stand; none when they do not read.
    std::optional<ExactResults> exact;
    // A failure here must not stop the copy: the labels are still copied, with a null pointer in
    // place of the exact values.
    try {
        const FormReading reading = readFields(window_->typedTexts(), separator, shearsOrigin());
        exact = exactResults(reading.beamInputs(), reading);
    } catch (const Error&) {
    }
    QGuiApplication::clipboard()->setText(
        fromUtf8(form::copiedResults(window_->shownLabels(), exact ? &*exact : nullptr, separator)));
}

void WindowActions::fillShearsFromEquilibrium() {
    // Worked out before any field is touched, so a failure leaves the window as it was.
    const ShearsFromEquilibrium shears = shearsFromEquilibrium(
        readForm(window_->typedTexts(), window_->decimalSeparator()), window_->decimalSeparator());
    // Starts from the present texts because setTypedTexts() takes the whole set; only the two
    // shears change.
    TypedTexts texts = window_->typedTexts();
    texts.Ts = shears.Ts;
    texts.Td = shears.Td;
    window_->setTypedTexts(texts);
    // The texts themselves are kept, not numbers, because shearsOrigin() compares them character
    // by character.
    writtenShears_ = std::make_pair(shears.Ts, shears.Td);
}

// The origin is worked out on demand, so edits need not be tracked. If "10,5" was written for Ts,
// changing it to "10,50" makes both shears count as typed, though the value is equal; restoring
// "10,5" brings the equilibrium origin back. Both texts must match.
ShearsOrigin WindowActions::shearsOrigin() const {
    const TypedTexts texts = window_->typedTexts();
    const bool kept =
        writtenShears_ && texts.Ts == writtenShears_->first && texts.Td == writtenShears_->second;
    return kept ? ShearsOrigin::equilibrium : ShearsOrigin::typed;
}

void WindowActions::showGuide() {
    QFile guide(QStringLiteral(":/menutrave/guida.md"));
    // The guide is a Qt resource built into the program, so opening fails only when it is not
    // there; the error then goes to guarded().
    if (!guide.open(QIODevice::ReadOnly)) throw Error(messages::unknownFailure);
    QDialog dialog(window_);
    dialog.setObjectName(QStringLiteral("guida"));
    dialog.setWindowTitle(QString::fromUtf8(menu::plainCaption(menu::entryOf(menu::guida).caption)));
    dialog.setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QTextBrowser(&dialog);
    text->setObjectName(QStringLiteral("testoGuida"));
    text->setOpenExternalLinks(true);
    // Its pictures are built in beside it.
    text->setSearchPaths({QStringLiteral(":/menutrave")});
    text->setMarkdown(QString::fromUtf8(guide.readAll()));
    text->setMinimumSize(640, 480);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialogRunner_(dialog);
}

void WindowActions::showAbout() {
    QDialog dialog(window_);
    dialog.setObjectName(QStringLiteral("informazioni"));
    dialog.setWindowTitle(QString::fromUtf8(menu::plainCaption(menu::entryOf(menu::informazioni).caption)));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text =
        new QLabel(fromUtf8(menu::aboutText(QCoreApplication::applicationVersion().toStdString())), &dialog);
    text->setObjectName(QStringLiteral("testoInformazioni"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    // Lets the user select the text, for instance to copy the version.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialogRunner_(dialog);
}

void WindowActions::editCombinations() {
    CombinationsDialog::Hooks hooks;
    // An absent L is passed on as an empty text.
    hooks.span = [this] { return window_->typedTexts().L.value_or(std::string()); };
    // Copies the table into this object, so it outlives the dialog and reaches the report and the
    // saved inputs.
    hooks.keep = [this](const CombinationTable& table) { combinations_ = table; };
    hooks.saveTable = [this](const Envelope& envelope) { saveTableOf(&envelope); };
    hooks.saveAnnotated = [this](const Envelope& envelope) { saveAnnotatedDxfOf(&envelope); };
    hooks.progress = [this](std::int64_t done, std::int64_t total) {
        window_->showWorkProgress(done, total);
    };
    // The parent comes from the caller, so the prompt can open over the combinations dialog
    // instead of the main window.
    hooks.chooseCasesFile = [this](QWidget* parent) -> std::optional<std::string> {
        const std::optional<QString> chosen =
            openPrompt_(OpenRequest{parent, QString::fromUtf8(casesFileKind.offeredName),
                                    QString::fromUtf8(fileFilter(casesFileKind.kind, casesFileKind.suffix))});
        if (!chosen) return std::nullopt;
        return QFile::encodeName(*chosen).toStdString();
    };
    hooks.showCurrentError = [] {
        Application* app = Application::running();
        // A bare throw needs an exception being handled, so this hook may be called only from
        // inside a catch block; elsewhere it would end the program.
        if (!app) throw;
        app->showCurrentError();
    };
    // The hooks capture this object, which is sound because the dialog is local and is gone when
    // the function returns.
    CombinationsDialog dialog(window_, combinations_, window_->decimalSeparator(), std::move(hooks));
    dialogRunner_(dialog);
}

void WindowActions::editProjectData() {
    QDialog dialog(window_);
    dialog.setObjectName(QStringLiteral("datiProgetto"));
    dialog.setWindowTitle(QString::fromUtf8(project::dialogTitle));
    auto* layout = new QVBoxLayout(&dialog);
    auto* intro = new QLabel(QString::fromUtf8(project::dialogIntro), &dialog);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    // Kept in the order of project::fields: the position in this list is what links an edit to its
    // field when the dialog is accepted.
    std::vector<QLineEdit*> edits;
    for (const project::Field& field : project::fields) {
        // field.text is a pointer to a member of ProjectData, so one table serves both to fill the
        // edits here and to read them back below.
        auto* edit = new QLineEdit(fromUtf8(project_.*(field.text)), &dialog);
        edit->setObjectName(QString::fromLatin1(field.key));
        edit->setMinimumWidth(360);
        form->addRow(QString::fromUtf8(field.caption), edit);
        edits.push_back(edit);
    }
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Kept only when confirmed; the runner returns once the dialog is closed.
    connect(&dialog, &QDialog::accepted, this, [this, &edits] {
        // Starts from a blank ProjectData and replaces the old one whole, so a member that no
        // field covers returns to its default. The edits are captured by reference, which holds
        // because the dialog closes before this function returns.
        ProjectData typed;
        for (std::size_t k = 0; k < edits.size(); ++k)
            typed.*(project::fields[k].text) = edits[k]->text().toStdString();
        project_ = typed;
    });
    dialogRunner_(dialog);
}

}  // namespace menutrave::ui
