#include "ui/artwork.h"

#include <QColor>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include "ui/fonts.h"

namespace menutrave::ui {

namespace {

const QColor frameGrey(45, 45, 45);
const QColor paper(253, 255, 255);
const QColor loadGreen(40, 190, 84);
const QColor beamBrown(168, 99, 68);
const QColor momentRed(252, 34, 43);
const QColor shearBlue(54, 61, 165);

// Text whose inked box fills the height of `box` (inclusive pixel bounds)
// and sits centred in its width.
void drawFittedText(QPainter& p, const QString& text, const QRect& box, const QColor& colour) {
    QFont font = tahoma(box.height(), true);
    // Grow the font until the letters' ink is as tall as the box.
    for (int px = box.height(); px < 4 * box.height(); ++px) {
        font.setPixelSize(px);
        if (QFontMetrics(font).tightBoundingRect(text).height() >= box.height()) break;
    }
    const QRect ink = QFontMetrics(font).tightBoundingRect(text);
    const int x = box.left() + (box.width() - ink.width()) / 2 - ink.left();
    const int y = box.top() - ink.top();
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QPoint(x, y), text);
}

void fill(QPainter& p, const QPolygonF& shape, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(shape);
}

// Pixel spans given inclusive, as in a picture's pixel grid.
QRectF span(double left, double top, double right, double bottom) {
    return QRectF(QPointF(left, top), QPointF(right + 1, bottom + 1));
}

void downArrow(QPainter& p, double centreX, double shaftTop, double headTop, double tipY, double headWidth,
               const QColor& colour) {
    p.fillRect(QRectF(centreX - 1.5, shaftTop, 3, headTop - shaftTop + 1), colour);
    fill(p,
         QPolygonF({QPointF(centreX - headWidth / 2, headTop), QPointF(centreX + headWidth / 2, headTop),
                    QPointF(centreX, tipY)}),
         colour);
}

void upArrow(QPainter& p, double centreX, double shaftBottom, double headBottom, double tipY,
             double headWidth, const QColor& colour) {
    p.fillRect(QRectF(centreX - 1.5, headBottom - 1, 3, shaftBottom - headBottom + 2), colour);
    fill(p,
         QPolygonF({QPointF(centreX - headWidth / 2, headBottom),
                    QPointF(centreX + headWidth / 2, headBottom), QPointF(centreX, tipY)}),
         colour);
}

// A quarter turn from heading sideways at `start` to heading down, then a
// short straight run to a head whose tip is at tipY. direction -1 bends left.
void momentArrow(QPainter& p, QPointF start, double radius, int direction, double tipY) {
    const double cx = start.x();
    const double cy = start.y() + radius;
    const QRectF circle(cx - radius, cy - radius, 2 * radius, 2 * radius);
    const double endX = cx + direction * radius;
    const double headTop = tipY - 12;
    QPainterPath path(start);
    // From the top of the circle to its side: +90 degrees bends left, -90 right.
    path.arcTo(circle, 90, direction < 0 ? 90 : -90);
    path.lineTo(endX, headTop);
    QPen pen(momentRed, 3);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    fill(p, QPolygonF({QPointF(endX - 5.5, headTop), QPointF(endX + 5.5, headTop), QPointF(endX, tipY)}),
         momentRed);
}

}  // namespace

QImage beamSchemePicture() {
    QImage image(248, 111, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Frame and paper.
    p.setPen(Qt::NoPen);
    p.setBrush(frameGrey);
    p.drawRoundedRect(QRectF(0, 0, 248, 111), 6, 6);
    p.fillRect(span(8, 8, 239, 102), paper);

    drawFittedText(p, QStringLiteral("carico Q"), QRect(QPoint(91, 9), QPoint(160, 20)), loadGreen);

    // The load: an outline with eight arrows down to its bottom edge.
    p.fillRect(span(44, 25, 197, 27), loadGreen);
    p.fillRect(span(44, 57, 197, 59), loadGreen);
    p.fillRect(span(44, 25, 46, 59), loadGreen);
    p.fillRect(span(195, 25, 197, 59), loadGreen);
    for (const double x : {45.5, 65.5, 87.5, 107.5, 128.5, 151.5, 172.5, 194.5}) {
        downArrow(p, x, 28, 45, 57, 12, loadGreen);
    }

    // The beam and its span.
    p.fillRect(span(44, 64, 197, 68), beamBrown);
    drawFittedText(p, QStringLiteral("luce L"), QRect(QPoint(95, 74), QPoint(148, 87)), beamBrown);

    // End moments, each in its positive sense.
    drawFittedText(p, QStringLiteral("Ms"), QRect(QPoint(9, 25), QPoint(31, 37)), momentRed);
    momentArrow(p, QPointF(41, 41.5), 14, -1, 76);
    drawFittedText(p, QStringLiteral("Md"), QRect(QPoint(209, 24), QPoint(233, 37)), momentRed);
    momentArrow(p, QPointF(198, 40.5), 13, +1, 76);

    // End shears, pushing up on the beam.
    upArrow(p, 45.5, 102, 85, 72, 11, shearBlue);
    drawFittedText(p, QStringLiteral("Ts"), QRect(QPoint(50, 89), QPoint(65, 101)), shearBlue);
    upArrow(p, 201.5, 102, 85, 72, 11, shearBlue);
    drawFittedText(p, QStringLiteral("Td"), QRect(QPoint(206, 88), QPoint(230, 101)), shearBlue);

    p.end();
    return image;
}

QImage transparentByBottomLeft(const QImage& picture) {
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    if (out.isNull()) return out;
    const QRgb key = out.pixel(0, out.height() - 1);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if (line[x] == key) line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return out;
}

QImage applicationIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / double(iconGrid), size / double(iconGrid));
    paintApplicationIcon(p);
    p.end();
    return image;
}

void paintApplicationIcon(QPainter& p) {
    // The tower, seen from the front right: front face, right side, top.
    const QPolygonF front({QPointF(30, 18), QPointF(84, 18), QPointF(84, 122), QPointF(30, 122)});
    const QPolygonF side({QPointF(84, 18), QPointF(104, 6), QPointF(104, 108), QPointF(84, 122)});
    const QPolygonF top({QPointF(30, 18), QPointF(50, 6), QPointF(104, 6), QPointF(84, 18)});
    QLinearGradient frontShade(30, 0, 84, 0);
    frontShade.setColorAt(0, QColor(168, 160, 196));
    frontShade.setColorAt(1, QColor(140, 132, 170));
    p.setPen(QPen(QColor(70, 64, 96), 2));
    p.setBrush(frontShade);
    p.drawPolygon(front);
    p.setBrush(QColor(108, 100, 140));
    p.drawPolygon(side);
    p.setBrush(QColor(192, 186, 216));
    p.drawPolygon(top);

    // Drive bays, a slot and the power button.
    p.setPen(QPen(QColor(80, 74, 108), 1.5));
    p.setBrush(QColor(204, 200, 224));
    p.drawRect(QRectF(38, 28, 38, 9));
    p.drawRect(QRectF(38, 41, 38, 9));
    p.drawRect(QRectF(46, 56, 22, 4));
    p.setBrush(QColor(96, 220, 120));
    p.drawEllipse(QPointF(72, 108), 3.5, 3.5);

    // The badge over the lower left corner.
    const QPointF centre(36, 94);
    const double radius = 30;
    QRadialGradient green(centre + QPointF(-8, -10), radius * 1.3);
    green.setColorAt(0, QColor(140, 240, 120));
    green.setColorAt(0.6, QColor(40, 170, 60));
    green.setColorAt(1, QColor(16, 110, 36));
    p.setPen(QPen(QColor(12, 90, 28), 2));
    p.setBrush(green);
    p.drawEllipse(centre, radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(centre.x() - 18, centre.y() - 5.5, 36, 11));
    p.drawRect(QRectF(centre.x() - 5.5, centre.y() - 18, 11, 36));
    // The gloss: a pale sheen on the upper half.
    QLinearGradient sheen(0, centre.y() - radius, 0, centre.y());
    sheen.setColorAt(0, QColor(255, 255, 255, 150));
    sheen.setColorAt(1, QColor(255, 255, 255, 10));
    p.setBrush(sheen);
    p.drawEllipse(QRectF(centre.x() - radius * 0.8, centre.y() - radius * 0.95, radius * 1.6, radius * 0.95));
}

QIcon applicationIcon() {
    QIcon icon;
    for (const int size : iconSizes) icon.addPixmap(QPixmap::fromImage(applicationIconImage(size)));
    return icon;
}

}  // namespace menutrave::ui
