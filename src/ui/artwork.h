// The beam scheme picture and the application icon, drawn in code so that no
// image file has to travel with the program.
#pragma once

#include <QIcon>
#include <QImage>

class QPainter;

namespace menutrave::ui {

// 248 x 111, opaque 24-bit colour; its bottom-left pixel is pure white.
QImage beamSchemePicture();

// Every pixel of the bottom-left pixel's colour made fully transparent.
QImage transparentByBottomLeft(const QImage& picture);

// The tower case with its green badge, square, with alpha.
QImage applicationIconImage(int size);

// The same icon drawn with `p` on a grid of iconGrid x iconGrid units, for
// any paint device (the scalable icon is drawn into an SVG file).
inline constexpr int iconGrid = 128;
void paintApplicationIcon(QPainter& p);

inline constexpr int iconSizes[] = {16, 24, 32, 48, 64, 128, 256};

QIcon applicationIcon();

}  // namespace menutrave::ui
