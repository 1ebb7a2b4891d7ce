// Writes the application's pictures from the window's drawing code.
//   menutrave-artwork DIR           the icon for share/icons/hicolor:
//                                   DIR/menutrave-SIZE.png for each size and,
//                                   with Qt's SVG module, DIR/menutrave.svg
//   menutrave-artwork --pagina DIR TEMPLATE
//                                   the web page's: DIR/schema-trave.png (the
//                                   beam scheme with the window's transparency
//                                   rule), DIR/icone/menutrave-SIZE.png (with
//                                   192 and 512 for the installed page) and
//                                   DIR/index.html, TEMPLATE with the window's
//                                   form written in, and DIR/guida.html, the
//                                   guide, with its pictures
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "ui/artwork.h"
#include "ui/page_form.h"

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

// The installed page's: what Chromium asks of an installable app, and its
// splash screen's.
constexpr int pageIconSizes[] = {192, 512};

bool savePageIcons(const QString& folder) {
    if (!saveIcons(folder)) return false;
    for (const int size : pageIconSizes) {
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

bool writePage(const QString& templatePath, const QString& pagePath) {
    QFile in(templatePath);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "menutrave-artwork: cannot read %s\n", qPrintable(templatePath));
        return false;
    }
    const QByteArray bytes = in.readAll();
    std::string page;
    try {
        page = menutrave::page::pageFromTemplate(
            std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "menutrave-artwork: %s: %s\n", qPrintable(templatePath), e.what());
        return false;
    }
    QFile out(pagePath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(page.data(), static_cast<qint64>(page.size())) != static_cast<qint64>(page.size()) ||
        !out.flush()) {
        std::fprintf(stderr, "menutrave-artwork: cannot write %s\n", qPrintable(pagePath));
        return false;
    }
    return true;
}

bool writeBytes(const QByteArray& bytes, const QString& path) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() ||
        !out.flush()) {
        std::fprintf(stderr, "menutrave-artwork: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The pictures a document shows, by the names its text gives them.
QStringList imageNames(const QTextDocument& document) {
    QStringList names;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat() && !names.contains(format.toImageFormat().name()))
                names << format.toImageFormat().name();
        }
    }
    return names;
}

// A phone's or a tablet's screen holds the guide without sideways scrolling:
// pictures shrink to the column, code and tables break their lines. The
// family the reader writes ('Sans Serif') is no browser's.
constexpr const char* guideStyle =
    "<style>"
    "body{margin:0 auto;padding:8px "
    "12px;max-width:60em;overflow-wrap:anywhere;font-family:sans-serif!important}"
    "img{max-width:100%;height:auto}"
    "pre{white-space:pre-wrap}"
    "table{max-width:100%}"
    "</style>";

// The guide the window shows, as a page of its own, with its pictures beside
// it: the same text through the same Markdown reader.
bool writeGuide(const QString& folder) {
    QFile guide(QStringLiteral(":/menutrave/guida.md"));
    if (!guide.open(QIODevice::ReadOnly)) {
        std::fputs("menutrave-artwork: the guide is not built in\n", stderr);
        return false;
    }
    QTextDocument document;
    document.setMarkdown(QString::fromUtf8(guide.readAll()));
    for (const QString& name : imageNames(document)) {
        QFile picture(QStringLiteral(":/menutrave/") + name);
        if (!picture.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "menutrave-artwork: the guide's picture %s is not built in\n",
                         qPrintable(name));
            return false;
        }
        if (!writeBytes(picture.readAll(), folder + QStringLiteral("/") + name)) return false;
    }
    const QString title = QString::fromUtf8(
        menutrave::menu::plainCaption(menutrave::menu::entryOf(menutrave::menu::guida).caption));
    QString html = document.toHtml();
    html.replace(QStringLiteral("<html>"), QStringLiteral("<html lang=\"it\">"));
    html.replace(
        QStringLiteral("<head>"),
        QStringLiteral("<head><meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                       "<title>") +
            title.toHtmlEscaped() + QStringLiteral(" \u2013 menutrave</title>") + QLatin1String(guideStyle));
    return writeBytes(html.toUtf8(),
                      folder + QStringLiteral("/") + QString::fromLatin1(menutrave::page::guidePage));
}

}  // namespace

int main(int argc, char** argv) {
    const bool page = argc == 4 && std::strcmp(argv[1], "--pagina") == 0;
    if (argc != 2 && !page) {
        std::fputs("usage: menutrave-artwork DIR | menutrave-artwork --pagina DIR TEMPLATE\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[page ? 2 : 1]);
    if (!page) return saveIcons(folder) && saveScalableIcon(folder) ? 0 : 1;

    // The letters of the scheme need the fonts the window uses.
    QGuiApplication app(argc, argv);
    if (!makeFolder(folder) ||
        !writePage(QString::fromLocal8Bit(argv[3]), folder + QStringLiteral("/index.html")) ||
        !writeGuide(folder) ||
        !save(transparentByBottomLeft(beamSchemePicture()), folder + QStringLiteral("/schema-trave.png")))
        return 1;
    return savePageIcons(folder + QStringLiteral("/icone")) ? 0 : 1;
}
