// The export's save-file dialog `sd`: its settings, the name it offers, and a
// replaceable prompt so that tests never block on a real dialog.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace menutrave::ui {

class SaveFileDialog : public QObject {
public:
    // What a prompt is asked with; it returns the confirmed name, or nothing
    // when the user cancels.
    struct Request {
        QWidget* parent = nullptr;
        QString offeredName;
        QString filter;         // "Grafico momento DXF (*.dxf)"
        QString defaultSuffix;  // "dxf"
    };
    using Prompt = std::function<std::optional<QString>(const Request&)>;

    explicit SaveFileDialog(QObject* parent);
    // Another file kind, with its own name, offered name, filter and
    // extension.
    SaveFileDialog(QObject* parent, const QString& objectName, const QString& offeredName,
                   const QString& filter, const QString& defaultSuffix);

    // Shows the prompt; on confirmation the name, with the default extension
    // added unless it ends with it, becomes fileName().
    bool execute(QWidget* parent);

    const QString& fileName() const { return fileName_; }
    const QString& filter() const { return filter_; }
    const QString& defaultSuffix() const { return defaultSuffix_; }

    void setPrompt(Prompt prompt) { prompt_ = std::move(prompt); }

    // A modal QFileDialog with the request's settings: no question before
    // replacing a file, resizable, nothing else.
    static std::optional<QString> fileDialogPrompt(const Request& request);

    static QString withDefaultExtension(const QString& name, const QString& suffix);

private:
    QString fileName_;
    QString filter_;
    QString defaultSuffix_;
    Prompt prompt_;
};

}  // namespace menutrave::ui
