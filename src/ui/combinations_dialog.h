// The table of combinations of one span, with what its ends give beside it,
// and the envelope over its rows.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "command/combinations.h"
#include "command/envelope.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace menutrave::ui {

class EnvelopeDiagram;

class CombinationsDialog : public QDialog {
    Q_OBJECT

public:
    struct Hooks {
        std::function<std::string()> span;                  // L as typed in the window
        std::function<void(const CombinationTable&)> keep;  // every edit that reads
        std::function<void(const Envelope&)> saveTable, saveAnnotated;
        std::function<void()> showCurrentError;  // inside a catch block
        EnvelopeProgress progress;               // a long envelope's, now and then
        // The path of a file of load cases, none when the user cancels.
        std::function<std::optional<std::string>(QWidget* parent)> chooseCasesFile;
    };

    CombinationsDialog(QWidget* parent, const CombinationTable& table, char separator, Hooks hooks);

    // The rows and fields as typed. Throws Error naming the cell at fault.
    CombinationTable typedTable() const;

    // The rows of a spreadsheet's text from the current row on (after the
    // last when none is current), as many rows added as needed.
    void pasteRows(const QString& text);
    // Every row replaced by those written from the load cases at `path`.
    void rowsFromCases(const std::string& path);
    void calculate();

    const std::optional<Envelope>& envelope() const { return envelope_; }

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void guarded(const std::function<void()>& command);
    void setRow(int r, const std::vector<std::string>& cells);
    void edited();
    void showEnvelope();

    char separator_;
    Hooks hooks_;
    std::vector<CombinationRow> original_;  // as given: rows left as they were keep what they carry
    QTableWidget* rows_ = nullptr;
    std::vector<QLineEdit*> fields_;
    QLabel* verdict_ = nullptr;
    QTableWidget* summary_ = nullptr;
    EnvelopeDiagram* diagram_ = nullptr;
    QPushButton* saveTable_ = nullptr;
    QPushButton* saveAnnotated_ = nullptr;
    std::optional<Envelope> envelope_;
    bool filling_ = false;
};

}  // namespace menutrave::ui
