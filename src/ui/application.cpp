#include "ui/application.h"

#include <QMessageBox>
#include <exception>
#include <new>

#include "calc/display.h"
#include "calc/error.h"

namespace menutrave::ui {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), display_(&Application::messageBox) {
    setApplicationName(QStringLiteral("menutrave"));
    setApplicationVersion(QStringLiteral("1.0.0.0"));
    setDesktopFileName(QStringLiteral("menutrave"));
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (!showCurrentError()) throw;
    }
    // A handler took the event and failed in it: nobody else should get it.
    return true;
}

bool Application::showCurrentError() {
    try {
        throw;
    } catch (const Error& e) {
        showError(e.message());
    } catch (const std::bad_alloc&) {
        showError("Out of memory");
    } catch (const std::exception& e) {
        showError(e.what());
    } catch (...) {
        return false;
    }
    return true;
}

Application* Application::running() { return dynamic_cast<Application*>(QCoreApplication::instance()); }

void Application::showError(const std::string& message) {
    display_(QString::fromLatin1(title), QString::fromStdString(displayedMessage(message)));
}

void Application::messageBox(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, activeWindow());
    box.exec();
}

}  // namespace menutrave::ui
