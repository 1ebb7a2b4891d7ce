/*
 * A dialog for editing load combinations beside the envelope computed from them. Typed, pasted or
 * imported rows end up in one table widget; typedTable reads it back, and the keep hook receives
 * the result after an edit that reads, before a calculation and on closing. original_ runs
 * parallel to the table by row index, so a row whose cells are unchanged is returned as it came
 * instead of being parsed again. envelope_ holds a value only while the results on show belong to
 * the present rows: edited drops it, calculate sets it, and the two save buttons depend on it.
 */
#include "ui/combinations_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "calc/error.h"
#include "command/envelope_dialog.h"
#include "command/load_cases.h"
#include "ui/envelope_view.h"

namespace menutrave::ui {

namespace {

QString fromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a dialog are auto-default in Qt, so Enter typed in a span field could
    // otherwise press this one.
    b->setAutoDefault(false);
    return b;
}

// Every column of `table` in sight at the width it has: the first (the
// rows' names, the summary's captions) takes what the others leave, and
// wraps.
void fitColumns(QTableWidget* table) {
    // The stretched last section would report its stretched width instead of its content's, so
    // stretching is off while measuring and restored at the end.
    QHeaderView* header = table->horizontalHeader();
    const bool stretch = header->stretchLastSection();
    header->setStretchLastSection(false);
    table->resizeColumnsToContents();
    int others = 0;
    for (int c = 1; c < header->count(); ++c) others += header->sectionSize(c);
    // With a viewport of 480 and the other columns taking 300, room is 180: a first column of 250
    // shrinks to 180, one of 120 stays as it is. When room is below the header's minimum, even
    // negative, the minimum is used.
    const int room = table->viewport()->width() - others;
    if (header->sectionSize(0) > room) header->resizeSection(0, std::max(header->minimumSectionSize(), room));
    header->setStretchLastSection(stretch);
    // Has to follow the column widths, since the height of a wrapped text depends on them.
    table->resizeRowsToContents();
}

}  // namespace

// Builds the widgets, fills the rows, then connects the signals. original_ starts as a copy of the
// given rows, so entry k belongs to table row k from the outset.
CombinationsDialog::CombinationsDialog(QWidget* parent, const CombinationTable& table, char separator,
                                       Hooks hooks)
    : QDialog(parent), separator_(separator), hooks_(std::move(hooks)), original_(table.rows) {
    setObjectName(QStringLiteral("combinazioni"));
    setWindowTitle(QString::fromUtf8(envelopeTexts::title));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QString::fromUtf8(envelopeDialog::intro), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    rows_ = new QTableWidget(0, int(std::size(rowColumns)), left);
    rows_->setObjectName(QStringLiteral("tabellaCombinazioni"));
    QStringList headings;
    for (const char* column : rowColumns) headings << QString::fromUtf8(column);
    rows_->setHorizontalHeaderLabels(headings);
    // The heading items are created by setHorizontalHeaderLabels, so the tooltip can be set only
    // after it.
    rows_->horizontalHeaderItem(int(std::size(rowColumns)) - 1)
        ->setToolTip(QString::fromUtf8(envelopeDialog::kindHint));
    // Two filters because the events arrive at different objects: key presses at the table,
    // resizes of the visible area at its viewport.
    rows_->installEventFilter(this);
    rows_->viewport()->installEventFilter(this);
    rows_->setMinimumWidth(480);
    leftLayout->addWidget(rows_);
    auto* rowButtons = new QHBoxLayout;
    QPushButton* add = button(left, "aggiungiRiga", envelopeDialog::addRow);
    QPushButton* remove = button(left, "rimuoviRighe", envelopeDialog::removeRows);
    QPushButton* paste = button(left, "incollaRighe", envelopeDialog::paste);
    QPushButton* fromCases = button(left, "daCasi", envelopeDialog::fromCases);
    fromCases->setToolTip(QString::fromUtf8(envelopeDialog::fromCasesHint));
    rowButtons->addWidget(add);
    rowButtons->addWidget(remove);
    rowButtons->addWidget(paste);
    rowButtons->addWidget(fromCases);
    rowButtons->addStretch();
    leftLayout->addLayout(rowButtons);
    auto* form = new QFormLayout;
    for (const envelopeDialog::SpanField& field : envelopeDialog::spanFields) {
        auto* edit = new QLineEdit(fromUtf8(table.*(field.text)), left);
        edit->setObjectName(QString::fromLatin1(field.name));
        form->addRow(QString::fromUtf8(field.caption) + QStringLiteral(" (") + QString::fromUtf8(field.unit) +
                         QStringLiteral(")"),
                     edit);
        // textEdited reports typing only, not texts set by code. The edit is stored at the same
        // index as its entry in spanFields, which typedTable relies on.
        connect(edit, &QLineEdit::textEdited, this, [this] { edited(); });
        fields_.push_back(edit);
    }
    leftLayout->addLayout(form);
    auto* commandButtons = new QHBoxLayout;
    QPushButton* calculateButton = button(left, "calcolaInviluppo", envelopeDialog::calculate);
    saveTable_ = button(left, "tabellaInviluppo", envelopeDialog::saveTable);
    saveAnnotated_ = button(left, "dxfInviluppo", envelopeDialog::saveAnnotated);
    saveTable_->setEnabled(false);
    saveAnnotated_->setEnabled(false);
    commandButtons->addWidget(calculateButton);
    commandButtons->addWidget(saveTable_);
    commandButtons->addWidget(saveAnnotated_);
    commandButtons->addStretch();
    leftLayout->addLayout(commandButtons);

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    verdict_ = new QLabel(right);
    verdict_->setObjectName(QStringLiteral("esitoInviluppo"));
    verdict_->setWordWrap(true);
    // Keeps Qt from reading anything in the verdict as markup.
    verdict_->setTextFormat(Qt::PlainText);
    QFont bold = verdict_->font();
    bold.setBold(true);
    verdict_->setFont(bold);
    rightLayout->addWidget(verdict_);
    summary_ = new QTableWidget(0, int(std::size(envelopeDialog::summaryColumns)), right);
    summary_->setObjectName(QStringLiteral("riepilogoInviluppo"));
    QStringList summaryHeadings;
    for (const char* column : envelopeDialog::summaryColumns) summaryHeadings << QString::fromUtf8(column);
    summary_->setHorizontalHeaderLabels(summaryHeadings);
    summary_->verticalHeader()->setVisible(false);
    summary_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    summary_->horizontalHeader()->setStretchLastSection(true);
    summary_->viewport()->installEventFilter(this);
    rightLayout->addWidget(summary_, 2);
    diagram_ = new EnvelopeDiagram(right);
    diagram_->setObjectName(QStringLiteral("diagrammaInviluppo"));
    rightLayout->addWidget(diagram_, 3);
    splitter->addWidget(left);
    splitter->addWidget(right);
    layout->addWidget(splitter, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Filling cells emits itemChanged for each; filling_ makes edited ignore those.
    filling_ = true;
    for (const CombinationRow& row : table.rows) {
        rows_->insertRow(rows_->rowCount());
        setRow(rows_->rowCount() - 1, envelopeDialog::rowCells(row));
    }
    filling_ = false;
    fitColumns(rows_);

    // Connected after the first fill, so opening the dialog does not hand the table back through
    // keep.
    connect(rows_, &QTableWidget::itemChanged, this, [this] { edited(); });
    connect(add, &QPushButton::clicked, this, [this] {
        filling_ = true;
        rows_->insertRow(rows_->rowCount());
        setRow(rows_->rowCount() - 1, std::vector<std::string>(std::size(rowColumns)));
        filling_ = false;
        rows_->setCurrentCell(rows_->rowCount() - 1, 0);
        // Called by hand, because the changes made under filling_ were ignored.
        edited();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        std::vector<int> chosen;
        for (const QModelIndex& index : rows_->selectionModel()->selectedRows())
            chosen.push_back(index.row());
        // selectedRows lists only rows selected across their whole width; with none, the row of
        // the current cell is removed.
        if (chosen.empty() && rows_->currentRow() >= 0) chosen.push_back(rows_->currentRow());
        // Highest first, so a removal does not shift the rows still to go. With rows 1 and 3
        // chosen, removing 1 first would turn 3 into 2.
        std::sort(chosen.rbegin(), chosen.rend());
        for (int r : chosen) {
            rows_->removeRow(r);
            // Erased at the same index to keep original_ in step with the table; rows beyond its
            // end, such as added ones, have no entry.
            if (std::size_t(r) < original_.size()) original_.erase(original_.begin() + r);
        }
        edited();
    });
    connect(paste, &QPushButton::clicked, this,
            [this] { guarded([this] { pasteRows(QApplication::clipboard()->text()); }); });
    connect(fromCases, &QPushButton::clicked, this, [this] {
        guarded([this] {
            // No path means the choice was cancelled, and the rows stay untouched.
            if (const std::optional<std::string> path = hooks_.chooseCasesFile(this)) rowsFromCases(*path);
        });
    });
    connect(calculateButton, &QPushButton::clicked, this, [this] { guarded([this] { calculate(); }); });
    connect(saveTable_, &QPushButton::clicked, this, [this] {
        // The test guards the dereference: envelope_ is empty until a calculation succeeds and
        // again after an edit.
        if (envelope_) guarded([this] { hooks_.saveTable(*envelope_); });
    });
    connect(saveAnnotated_, &QPushButton::clicked, this, [this] {
        if (envelope_) guarded([this] { hooks_.saveAnnotated(*envelope_); });
    });
    resize(1180, 680);
}

// Runs a command and shows whatever it throws. The hook is called inside the catch block, while
// the exception is still current and can be examined.
void CombinationsDialog::guarded(const std::function<void()>& command) {
    try {
        command();
    } catch (...) {
        hooks_.showCurrentError();
    }
}

// Writes one row's cells, blank where `cells` is shorter than the table. An existing item is
// reused, a missing one is created. Each write can emit itemChanged, so callers set filling_
// around it.
void CombinationsDialog::setRow(int r, const std::vector<std::string>& cells) {
    for (int c = 0; c < rows_->columnCount(); ++c) {
        const std::string text = std::size_t(c) < cells.size() ? cells[std::size_t(c)] : std::string();
        if (QTableWidgetItem* item = rows_->item(r, c)) item->setText(fromUtf8(text));
        else rows_->setItem(r, c, new QTableWidgetItem(fromUtf8(text)));
    }
}

// Reads the widgets into a table, or throws when a row does not read; edited and done catch Error
// for that case. A cell without an item counts as empty text.
CombinationTable CombinationsDialog::typedTable() const {
    CombinationTable table;
    for (int r = 0; r < rows_->rowCount(); ++r) {
        std::vector<std::string> cells;
        for (int c = 0; c < rows_->columnCount(); ++c) {
            const QTableWidgetItem* item = rows_->item(r, c);
            cells.push_back(item ? item->text().toStdString() : std::string());
        }
        const std::size_t k = std::size_t(r);
        // Unchanged cells give back the stored row itself, with anything it holds that the cells
        // do not show. One changed cell is enough to have the whole row parsed from its texts.
        if (k < original_.size() && envelopeDialog::rowCells(original_[k]) == cells) {
            table.rows.push_back(original_[k]);
        } else {
            // Row numbers are passed counting from one: table index 0 goes as 1.
            table.rows.push_back(combinationRowOf(cells, k + 1, separator_));
        }
    }
    for (std::size_t k = 0; k < fields_.size(); ++k)
        table.*(envelopeDialog::spanFields[k].text) = fields_[k]->text().toStdString();
    return table;
}

// Reacts to a change of rows or spans: clears results that no longer match, then offers the table
// to keep.
void CombinationsDialog::edited() {
    if (filling_) return;
    // Results of other rows are no longer the table's.
    if (envelope_) {
        envelope_.reset();
        verdict_->clear();
        summary_->setRowCount(0);
        diagram_->clear();
        saveTable_->setEnabled(false);
        saveAnnotated_->setEnabled(false);
    }
    // Kept as soon as it reads; a half-typed row waits for its values.
    try {
        // typedTable runs first, so when it throws keep is not called and the last table that read
        // remains the kept one.
        hooks_.keep(typedTable());
    } catch (const Error&) {
    }
}

// Overwrites from the current row downwards, or appends when there is none. The text is parsed
// before anything is touched, so one that does not read leaves the table as it was.
void CombinationsDialog::pasteRows(const QString& text) {
    const std::vector<CombinationRow> pasted = parseCombinationRows(text.toStdString(), separator_);
    int r = rows_->currentRow() >= 0 ? rows_->currentRow() : rows_->rowCount();
    filling_ = true;
    for (const CombinationRow& row : pasted) {
        // Pasting four rows at index 3 of a five-row table overwrites 3 and 4, then inserts 5 and
        // 6.
        if (r >= rows_->rowCount()) rows_->insertRow(r);
        setRow(r, envelopeDialog::rowCells(row));
        // What a written row carries goes with it.
        if (std::size_t(r) < original_.size()) original_[std::size_t(r)] = row;
        else if (std::size_t(r) == original_.size()) original_.push_back(row);
        ++r;
    }
    filling_ = false;
    fitColumns(rows_);
    edited();
}

// Replaces all rows with those read from the file. Reading comes first, so a failure there keeps
// the present rows.
void CombinationsDialog::rowsFromCases(const std::string& path) {
    const std::vector<CombinationRow> written = readCombinationRows(path, RowsSource::loadCases, separator_);
    filling_ = true;
    rows_->setRowCount(0);
    for (const CombinationRow& row : written) {
        rows_->insertRow(rows_->rowCount());
        setRow(rows_->rowCount() - 1, envelopeDialog::rowCells(row));
    }
    // The new rows are the new originals, index for index; entries of the former rows must not
    // survive here.
    original_ = written;
    filling_ = false;
    fitColumns(rows_);
    edited();
}

// The table is kept before the computation, so it is not lost if that throws. envelope_ is
// assigned only when computeEnvelope returns, and a failure on the way is shown by guarded.
void CombinationsDialog::calculate() {
    const CombinationTable table = typedTable();
    hooks_.keep(table);
    envelope_ = computeEnvelope(hooks_.span(), table, separator_, hooks_.progress);
    showEnvelope();
}

// Needs envelope_ to hold a value; calculate calls it right after setting it.
void CombinationsDialog::showEnvelope() {
    const Envelope& env = *envelope_;
    verdict_->setText(fromUtf8(envelopeVerdict(env)));
    // An empty style sheet takes the red of an earlier failed verdict away again.
    verdict_->setStyleSheet(env.failedRows.empty() ? QString() : QStringLiteral("color: rgb(190, 20, 30)"));
    summary_->setRowCount(0);
    const char* group = nullptr;
    for (const EnvelopeItem& item : envelopeSummary(env, separator_, Minus::sign)) {
        // A title row goes in whenever the group changes from the previous item, so items of one
        // group have to come one after the other. The comparison is between pointers, not texts.
        if (item.group != group) {
            group = item.group;
            const int r = summary_->rowCount();
            summary_->insertRow(r);
            auto* title = new QTableWidgetItem(QString::fromUtf8(group));
            QFont font = title->font();
            font.setBold(true);
            title->setFont(font);
            summary_->setItem(r, 0, title);
            for (int c = 1; c < summary_->columnCount(); ++c) summary_->setItem(r, c, new QTableWidgetItem());
            summary_->setSpan(r, 0, 1, summary_->columnCount());
        }
        const int r = summary_->rowCount();
        summary_->insertRow(r);
        const std::string value = item.unit.empty() ? item.value : item.value + " " + item.unit;
        // Indexed by column in the loop below: a column added to summaryColumns needs its cell
        // here too.
        const std::string cells[] = {item.caption, value, item.at, item.row};
        for (int c = 0; c < summary_->columnCount(); ++c) {
            auto* cell = new QTableWidgetItem(fromUtf8(cells[c]));
            if (c == 1 || c == 2) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            summary_->setItem(r, c, cell);
        }
    }
    fitColumns(summary_);
    diagram_->setEnvelope(env, separator_);
    saveTable_->setEnabled(true);
    saveAnnotated_->setEnabled(true);
}

// Closing passes through here, the Close button by way of reject. Returning without calling the
// base keeps the dialog open.
void CombinationsDialog::done(int result) {
    // A cell that does not read would be lost: it is named, and the table stays.
    try {
        hooks_.keep(typedTable());
    } catch (const Error&) {
        hooks_.showCurrentError();
        return;
    }
    QDialog::done(result);
}

bool CombinationsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        // The rows table is filtered before summary_ is built, so events can arrive here while
        // there is no summary yet.
        if (summary_ && watched == summary_->viewport()) fitColumns(summary_);
        if (watched == rows_->viewport()) fitColumns(rows_);
    }
    if (watched == rows_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        guarded([this] { pasteRows(QApplication::clipboard()->text()); });
        // Consumed, so the table does not handle the same key press as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace menutrave::ui
