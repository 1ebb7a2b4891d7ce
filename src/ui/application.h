// The application object: its title, and the error display that shows every
// error escaping the handling of an event, after which the loop goes on.
#pragma once

#include <QApplication>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "calc/display.h"

namespace menutrave::ui {

// Names the program and its version to Qt, for --version and the desktop.
void describeProgram();

// Qt's own texts (the file dialog, standard buttons, the command line help)
// in Italian, as the window's, whatever the user's language.
void installItalianTranslations(QCoreApplication& app);

// --help and --version: true when the command line asks for one of them,
// which are answered without a display.
bool asksOnlyForText(int argc, char** argv);

// Handles the command line: prints and exits for --help, --version and an
// unknown option (that one with status 2, and one line pointing to --help).
void processCommandLine(QCoreApplication& app);

class Application : public QApplication {
public:
    static constexpr const char* title = errorDisplayCaption;

    // Receives the caption and the message as the user reads them.
    using ErrorDisplay = std::function<void(const QString& caption, const QString& text)>;

    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Applies the full-stop rule, makes control characters visible and
    // shows the message.
    void showError(const std::string& message);

    // What the start-up recovery of interrupted saves has to say: each in a
    // box of the error display, in turn.
    void showNotices(const std::vector<std::string>& notices);

    // Inside a catch block: shows the error being handled, whatever its kind.
    void showCurrentError();

    // The running application when it is one of these, else null.
    static Application* running();

    void setErrorDisplay(ErrorDisplay display) { display_ = std::move(display); }

    // A modal box over the active window: stop icon, one OK button.
    static void messageBox(const QString& caption, const QString& text);

private:
    ErrorDisplay display_;
};

}  // namespace menutrave::ui
