#include "ui/application.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "calc/display.h"
#include "calc/failure.h"
#include "command/program.h"

namespace menutrave::ui {

namespace {
// As menutrave-calc's for wrong usage.
constexpr int usageExitCode = 2;
}  // namespace

void describeProgram() {
    QCoreApplication::setApplicationName(QStringLiteral("menutrave"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MENUTRAVE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("menutrave"));
}

void installItalianTranslations(QCoreApplication& app) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(&app);
    // Without the translations installed Qt keeps its English texts.
    if (translator->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"),
                         QStringLiteral("_"), folder)) {
        app.installTranslator(translator);
    } else {
        delete translator;
    }
}

bool asksOnlyForText(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--") break;
        for (const char* option : {"-h", "--help", "-v", "--version"}) {
            if (arg == option) return true;
        }
    }
    return false;
}

void processCommandLine(QCoreApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("costruisce il grafico del momento e calcola il momento in campata"));
    // Qt's own options describe themselves in English where its translations
    // are missing, and its help adds Qt's options: the window has its own two.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Mostra queste informazioni ed esce."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Mostra la versione ed esce."));
    parser.addOption(help);
    parser.addOption(version);
    if (!parser.parse(app.arguments())) {
        // As menutrave-calc says it: the problem, and where the usage is.
        const QStringList unknown = parser.unknownOptionNames();
        std::string problem = parser.errorText().toStdString();
        if (!unknown.isEmpty()) {
            const QString& name = unknown.first();
            problem =
                "opzione sconosciuta: " + std::string(name.size() == 1 ? "-" : "--") + name.toStdString();
        }
        const std::string text =
            "menutrave: " + visibleText(problem) + "\n" + code::usageHint("menutrave") + "\n";
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::exit(usageExitCode);
    }
    if (parser.isSet(help)) parser.showHelp(0);
    if (parser.isSet(version)) parser.showVersion();
}

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), display_(&Application::messageBox) {
    // QCoreApplication has set the C library's locale from the environment:
    // the decimal separator is read from it.
    describeProgram();
    installItalianTranslations(*this);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showCurrentError();
    }
    // A handler took the event and failed in it: nobody else should get it.
    return true;
}

void Application::showCurrentError() {
    display_(QString::fromLatin1(title), QString::fromStdString(shownMessageOfCurrentException()));
}

Application* Application::running() { return dynamic_cast<Application*>(QCoreApplication::instance()); }

void Application::showError(const std::string& message) {
    display_(QString::fromLatin1(title), QString::fromStdString(shownMessage(message)));
}

void Application::showNotices(const std::vector<std::string>& notices) {
    for (const std::string& notice : notices) showError(notice);
}

void Application::messageBox(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, activeWindow());
    // The text quotes what was typed or read from a file: never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace menutrave::ui
