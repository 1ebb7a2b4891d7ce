// Writes the page's pictures from the desktop's drawing code: the beam scheme
// with the window's transparency rule applied, and the icon at each size.
//   menutrave-web-artwork DIR
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <cstdio>

#include "ui/artwork.h"

namespace {

bool save(const QImage& image, const QString& path) {
    if (image.save(path, "PNG")) return true;
    std::fprintf(stderr, "menutrave-web-artwork: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: menutrave-web-artwork DIR\n", stderr);
        return 2;
    }
    // The letters of the scheme need the fonts the window uses.
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder + QStringLiteral("/icone"))) {
        std::fprintf(stderr, "menutrave-web-artwork: cannot create %s\n", argv[1]);
        return 1;
    }
    using namespace menutrave::ui;
    if (!save(transparentByBottomLeft(beamSchemePicture()), folder + QStringLiteral("/schema-trave.png")))
        return 1;
    for (const int size : iconSizes) {
        if (!save(applicationIconImage(size),
                  QStringLiteral("%1/icone/menutrave-%2.png").arg(folder).arg(size)))
            return 1;
    }
    return 0;
}
