// The application object: its title, and the error display that shows every
// error escaping the handling of an event, after which the loop goes on.
#pragma once

#include <QApplication>
#include <QString>
#include <functional>
#include <string>

namespace menutrave::ui {

class Application : public QApplication {
public:
    static constexpr const char* title = "calcolo digramma momento trave";

    // Receives the caption and the message as the user reads them.
    using ErrorDisplay = std::function<void(const QString& caption, const QString& text)>;

    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Applies the full-stop rule and shows the message.
    void showError(const std::string& message);

    // Inside a catch block: shows the error being handled and returns true,
    // or returns false for an exception of no kind it knows.
    bool showCurrentError();

    // The running application when it is one of these, else null.
    static Application* running();

    void setErrorDisplay(ErrorDisplay display) { display_ = std::move(display); }

    // A modal box over the active window: stop icon, one OK button.
    static void messageBox(const QString& caption, const QString& text);

private:
    ErrorDisplay display_;
};

}  // namespace menutrave::ui
