// Writes the application icon as PNG files, one per size, for installing
// under share/icons/hicolor: menutrave-artwork DIR.
#include <QDir>
#include <QString>
#include <cstdio>

#include "ui/artwork.h"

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
    return 0;
}
