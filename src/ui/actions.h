// The window's entries: the menu bar, a context menu (right click anywhere,
// or the menu key) with the entries that save and show, and a keyboard
// shortcut where the core's table gives one. They read the window's typed
// texts and shown labels through the window and add nothing to its
// components.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "command/combinations.h"
#include "command/envelope.h"
#include "command/equilibrium.h"
#include "command/menu.h"
#include "command/project_data.h"
#include "diagram/annotated_dxf.h"
#include "ui/savedialog.h"

class QAction;
class QDialog;
class QLineEdit;
class QMenu;
class QMenuBar;
class QWidget;

namespace menutrave::ui {

class Ttmenutrave;

class WindowActions : public QObject {
public:
    // The core's commands (menu::Command), under the names the window uses.
    enum Entry {
        controlli = menu::controlli,
        relazione = menu::relazione,
        dxfQuotato = menu::dxfQuotato,
        tabella = menu::tabella,
        salvaDati = menu::salvaDati,
        apriDati = menu::apriDati,
        copiaRisultati = menu::copiaRisultati,
        esportaDxf = menu::esportaDxf,
        esci = menu::esci,
        calcola = menu::calcola,
        equilibrio = menu::equilibrio,
        datiProgetto = menu::datiProgetto,
        guida = menu::guida,
        informazioni = menu::informazioni,
        combinazioni = menu::combinazioni,
        entryCount = menu::commandCount
    };

    // Shows a menu; by default modally at the given point.
    using MenuRunner = std::function<void(QMenu& menu, const QPoint& globalPos)>;
    // Shows a dialog; by default modally.
    using DialogRunner = std::function<void(QDialog& dialog)>;
    // Asks for a file to open: the chosen name, or nothing when cancelled.
    struct OpenRequest {
        QWidget* parent = nullptr;
        QString offeredName;
        QString filter;
    };
    using OpenPrompt = std::function<std::optional<QString>(const OpenRequest&)>;

    explicit WindowActions(Ttmenutrave& window);
    ~WindowActions() override;

    QAction* action(Entry entry) const { return actions_[entry]; }

    // Every file-name prompt of these entries.
    void setPrompt(const SaveFileDialog::Prompt& prompt);
    void setOpenPrompt(OpenPrompt prompt) { openPrompt_ = std::move(prompt); }
    void setMenuRunner(MenuRunner runner) { menuRunner_ = std::move(runner); }
    void setDialogRunner(DialogRunner runner) { dialogRunner_ = std::move(runner); }

    SaveFileDialog& reportDialog() { return *reportDialog_; }
    SaveFileDialog& annotatedDialog() { return *annotatedDialog_; }
    SaveFileDialog& tableDialog() { return *tableDialog_; }
    SaveFileDialog& inputsDialog() { return *inputsDialog_; }

    // The menu at a point of the screen; `field` adds the field's own
    // editing entries first.
    void popup(const QPoint& globalPos, QLineEdit* field = nullptr);

    // The core's menus, in its order, into the window's bar.
    void fillMenuBar(QMenuBar& bar);

    // The commands; each shows its own failure in the error display.
    void showChecks();
    void saveReport();
    // Asks for the scale (a dialog shown through the DialogRunner), then
    // for the file's name.
    void saveAnnotatedDxf();
    void saveTable();
    void saveInputs();
    void openInputs();
    void copyResults();
    // Ts and Td written into their fields from L, Q, Ms and Md.
    void fillShearsFromEquilibrium();
    // Equilibrium while Ts and Td still hold what fillShearsFromEquilibrium
    // wrote (the core also asks that the other fields still give them).
    ShearsOrigin shearsOrigin() const;
    // The work, the element, the load combination and the designer.
    void editProjectData();
    // The table of combinations, edited where it is kept, and its envelope.
    void editCombinations();
    const CombinationTable& combinations() const { return combinations_; }
    // Kept with the typed texts: saved and opened with them, printed in the report.
    const ProjectData& projectData() const { return project_; }
    void setProjectData(const ProjectData& project) { project_ = project; }
    // The user guide, as the program was built with it.
    void showGuide();
    // Name, version, authors and licence.
    void showAbout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void guarded(const std::function<void()>& command);
    // The fields' row, with the envelope beside it where there is one.
    void saveTableOf(const Envelope* envelope);
    void saveAnnotatedDxfOf(const Envelope* envelope);

    Ttmenutrave* window_;
    std::array<QAction*, entryCount> actions_{};
    SaveFileDialog* reportDialog_ = nullptr;
    SaveFileDialog* annotatedDialog_ = nullptr;
    SaveFileDialog* tableDialog_ = nullptr;
    SaveFileDialog* inputsDialog_ = nullptr;
    ProjectData project_;
    // Kept from the file opened last, so that saving again keeps them.
    CombinationTable combinations_;
    QString openedName_;  // offered by "Apri dati…"
    std::vector<SaveFileDialog*> saveDialogs_;
    MenuRunner menuRunner_;
    DialogRunner dialogRunner_;
    OpenPrompt openPrompt_;
    int drawingScale_ = defaultDrawingScale;  // of "DXF quotato", the last one chosen
    std::optional<std::pair<std::string, std::string>> writtenShears_;  // Ts and Td, as last written
};

}  // namespace menutrave::ui
