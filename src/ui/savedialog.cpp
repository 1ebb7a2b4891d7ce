/*
 * Asks for the file name to save under and remembers the answer. The execute method passes the
 * current settings to a replaceable prompt, by default a modal Qt dialog, then completes the
 * confirmed name with the default extension. The stored name serves as both offer and result, so
 * each confirmed choice is what the next prompt offers.
 */
#include "ui/savedialog.h"

#include <QFileDialog>
#include <QStringList>

#include "command/file_names.h"

namespace menutrave::ui {

SaveFileDialog::SaveFileDialog(QObject* parent)
    : SaveFileDialog(parent, QStringLiteral("sd"), QString::fromUtf8(drawingOfferedName),
                     QString::fromStdString(fileFilter(drawingKind, drawingSuffix)),
                     QString::fromLatin1(drawingSuffix)) {}

SaveFileDialog::SaveFileDialog(QObject* parent, const QString& objectName, const QString& offeredName,
                               const QString& filter, const QString& defaultSuffix)
    : QObject(parent),
      fileName_(offeredName),
      filter_(filter),
      defaultSuffix_(defaultSuffix),
      prompt_(&SaveFileDialog::fileDialogPrompt) {
    setObjectName(objectName);
}

bool SaveFileDialog::execute(QWidget* parent) {
    const std::optional<QString> chosen = prompt_(Request{parent, fileName_, filter_, defaultSuffix_});
    if (!chosen) return false;
    // Reached only on confirmation, so a cancelled prompt leaves the earlier name in place.
    fileName_ = withDefaultExtension(*chosen, defaultSuffix_);
    return true;
}

QString SaveFileDialog::withDefaultExtension(const QString& name, const QString& suffix) {
    // The name itself is kept as Qt has it: only the rule is the core's.
    const std::string typed = name.toStdString();
    // The result must begin with the typed bytes, since only what follows them is appended:
    // "trave" completed to "trave.dxf" yields ".dxf" from byte 5, and an unchanged name yields
    // nothing.
    const std::string used = menutrave::withDefaultExtension(typed, suffix.toStdString());
    return name + QString::fromStdString(used.substr(typed.size()));
}

std::optional<QString> SaveFileDialog::fileDialogPrompt(const Request& request) {
    QFileDialog dialog(request.parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(request.filter);
    // Qt adds this only to names without a suffix.
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setSizeGripEnabled(true);
    // A full path also moves the dialog to its folder.
    dialog.selectFile(request.offeredName);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return files.front();
}

}  // namespace menutrave::ui
