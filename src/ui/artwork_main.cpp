// Writes the application's pictures from the window's drawing code.
//   menutrave-artwork DIR           the icon for share/icons/hicolor:
//                                   DIR/menutrave-SIZE.png for each size and,
//                                   with Qt's SVG module, DIR/menutrave.svg
//   menutrave-artwork --pagina DIR  the web page's: DIR/schema-trave.png (the
//                                   beam scheme with the window's transparency
//                                   rule) and DIR/icone/menutrave-SIZE.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdio>
#include <cstring>

#include "ui/artwork.h"

#ifdef MENUTRAVE_ARTWORK_SVG
#include <QSvgGenerator>
#endif

namespace {

using namespace menutrave::ui;

bool save(const QImage& image, const QString& path) {
    if (image.save(path, "PNG")) return true;
    std::fprintf(stderr, "menutrave-artwork: cannot write %s\n", qPrintable(path));
    return false;
}

bool makeFolder(const QString& folder) {
    if (QDir().mkpath(folder)) return true;
    std::fprintf(stderr, "menutrave-artwork: cannot create %s\n", qPrintable(folder));
    return false;
}

bool saveIcons(const QString& folder) {
    if (!makeFolder(folder)) return false;
    for (const int size : iconSizes) {
        if (!save(applicationIconImage(size), QStringLiteral("%1/menutrave-%2.png").arg(folder).arg(size)))
            return false;
    }
    return true;
}

bool saveScalableIcon([[maybe_unused]] const QString& folder) {
#ifdef MENUTRAVE_ARTWORK_SVG
    const QString svgPath = QStringLiteral("%1/menutrave.svg").arg(folder);
    QSvgGenerator svg;
    svg.setFileName(svgPath);
    svg.setSize(QSize(iconGrid, iconGrid));
    svg.setViewBox(QRect(0, 0, iconGrid, iconGrid));
    svg.setTitle(QStringLiteral("menutrave"));
    QPainter p;
    if (!p.begin(&svg)) {
        std::fprintf(stderr, "menutrave-artwork: cannot write %s\n", qPrintable(svgPath));
        return false;
    }
    p.setRenderHint(QPainter::Antialiasing);
    paintApplicationIcon(p);
    if (!p.end()) {
        std::fprintf(stderr, "menutrave-artwork: cannot write %s\n", qPrintable(svgPath));
        return false;
    }
#endif
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool page = argc == 3 && std::strcmp(argv[1], "--pagina") == 0;
    if (argc != 2 && !page) {
        std::fputs("usage: menutrave-artwork [--pagina] DIR\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[argc - 1]);
    if (!page) return saveIcons(folder) && saveScalableIcon(folder) ? 0 : 1;

    // The letters of the scheme need the fonts the window uses.
    QGuiApplication app(argc, argv);
    if (!makeFolder(folder) ||
        !save(transparentByBottomLeft(beamSchemePicture()), folder + QStringLiteral("/schema-trave.png")))
        return 1;
    return saveIcons(folder + QStringLiteral("/icone")) ? 0 : 1;
}
