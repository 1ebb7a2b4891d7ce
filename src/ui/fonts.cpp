/*
 * Gives the window its fonts, each with a fallback for when the typeface is missing. tahoma builds
 * on tahomaFamily, which registers the font files at its first call and answers from memory
 * afterwards.
 */
#include "ui/fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

namespace menutrave::ui {

namespace {
constexpr const char* wineFontFolder = "/usr/share/wine/fonts/";
}

QString tahomaFamily() {
    static const QString family = [] {
        QString found;
        // Both files are registered, so that the bold weight has a face of its own; the name kept
        // is the first that Qt reports.
        for (const char* file : {"tahoma.ttf", "tahomabd.ttf"}) {
            const QString path = QString::fromLatin1(wineFontFolder) + QString::fromLatin1(file);
            if (!QFile::exists(path)) continue;
            const int id = QFontDatabase::addApplicationFont(path);
            if (id < 0) continue;
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (found.isEmpty() && !families.isEmpty()) found = families.front();
        }
        if (found.isEmpty()) found = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        return found;
    }();
    return family;
}

QFont tahoma(int pixels, bool bold) {
    QFont font(tahomaFamily());
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont timesNewRoman(int pixels, bool bold, bool italic) {
    QFont font;
    // Qt tries the families in this order, and the serif hint guides it when neither is there.
    font.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")});
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

}  // namespace menutrave::ui
