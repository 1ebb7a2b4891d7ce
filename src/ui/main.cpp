// menutrave: the window.
#include "ui/application.h"
#include "ui/artwork.h"
#include "ui/window.h"

int main(int argc, char** argv) {
    menutrave::ui::Application app(argc, argv);
    app.setWindowIcon(menutrave::ui::applicationIcon());
    menutrave::ui::Ttmenutrave tmenutrave;
    tmenutrave.show();
    // Closing the window, the last one, ends the loop.
    return app.exec();
}
