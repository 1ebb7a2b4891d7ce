// The window as its program starts it, gone as soon as it has been painted
// once: bench/ratios.sh times the whole process, from its start to the first
// paint, with and without the report's libraries loaded beside it.
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "ui/application.h"
#include "ui/artwork.h"
#include "ui/window.h"

namespace {

// Leaves the moment the first paint has been handled: tearing the window
// down is no part of its start.
class FirstPaint final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, [] {
                std::fflush(nullptr);
                std::_Exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    menutrave::ui::Application app(argc, argv);
    app.setWindowIcon(menutrave::ui::applicationIcon());
    menutrave::ui::Ttmenutrave window;
    FirstPaint firstPaint;
    window.installEventFilter(&firstPaint);
    window.show();
    app.exec();
    return 1;  // never painted
}
