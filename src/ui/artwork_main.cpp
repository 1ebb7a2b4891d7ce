// Writes the application icon for installing under share/icons/hicolor:
// menutrave-artwork DIR writes DIR/menutrave-SIZE.png for each size and,
// when built with Qt's SVG module, the scalable DIR/menutrave.svg.
#include <QDir>
#include <QPainter>
#include <QString>
#include <cstdio>

#include "ui/artwork.h"

#ifdef MENUTRAVE_ARTWORK_SVG
#include <QSvgGenerator>
#endif

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: menutrave-artwork DIR\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "menutrave-artwork: cannot create %s\n", argv[1]);
        return 1;
    }
    for (const int size : menutrave::ui::iconSizes) {
        const QString path = QStringLiteral("%1/menutrave-%2.png").arg(folder).arg(size);
        if (!menutrave::ui::applicationIconImage(size).save(path, "PNG")) {
            std::fprintf(stderr, "menutrave-artwork: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
#ifdef MENUTRAVE_ARTWORK_SVG
    const QString svgPath = QStringLiteral("%1/menutrave.svg").arg(folder);
    QSvgGenerator svg;
    svg.setFileName(svgPath);
    svg.setSize(QSize(menutrave::ui::iconGrid, menutrave::ui::iconGrid));
    svg.setViewBox(QRect(0, 0, menutrave::ui::iconGrid, menutrave::ui::iconGrid));
    svg.setTitle(QStringLiteral("menutrave"));
    QPainter p;
    if (!p.begin(&svg)) {
        std::fprintf(stderr, "menutrave-artwork: cannot write %s\n", qPrintable(svgPath));
        return 1;
    }
    p.setRenderHint(QPainter::Antialiasing);
    menutrave::ui::paintApplicationIcon(p);
    if (!p.end()) {
        std::fprintf(stderr, "menutrave-artwork: cannot write %s\n", qPrintable(svgPath));
        return 1;
    }
#endif
    return 0;
}
