// menutrave: the window.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "calc/display.h"

#include "io/save.h"
#include "io/standard_streams.h"
#include "ui/application.h"
#include "ui/artwork.h"
#include "ui/window.h"

int main(int argc, char** argv) {
    menutrave::openMissingStandardStreams();
    // A file an earlier run left half rewritten when it was killed gets its
    // earlier bytes back, before the user can open or save it again.
    const std::vector<std::string> notices = menutrave::recoverInterruptedSaves();
    if (menutrave::ui::asksOnlyForText(argc, argv)) {
        // Answered without a window system: no display is needed to ask.
        for (const std::string& notice : notices)
            std::fprintf(stderr, "menutrave: %s\n", menutrave::shownMessage(notice).c_str());
        QCoreApplication core(argc, argv);
        menutrave::ui::describeProgram();
        menutrave::ui::installItalianTranslations(core);
        menutrave::ui::processCommandLine(core);
        return 0;
    }
    menutrave::ui::Application app(argc, argv);
    menutrave::ui::processCommandLine(app);
    app.setWindowIcon(menutrave::ui::applicationIcon());
    menutrave::ui::Ttmenutrave tmenutrave;
    tmenutrave.show();
    // Over the window, once the loop runs.
    QTimer::singleShot(0, &tmenutrave, [&app, &notices] { app.showNotices(notices); });
    // Closing the window, the last one, ends the loop.
    return app.exec();
}
