// The beam scheme picture and the icon, drawn without a window.
#include "ui/artwork.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QSize>

namespace menutrave::ui {
namespace {

// Checks colour-keyed transparency on a hand-made 3 by 2 picture, then the sizes and a few pixels
// of the real picture and icon, all read from images in memory.
TEST(Artwork, TransparencyTakesExactlyTheBottomLeftColour) {
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 255, 255));
    // One channel is 2 short of the key here, and 1 short at (1, 1); both must stay opaque, so a
    // match with any tolerance would fail.
    picture.setPixel(1, 0, qRgb(253, 255, 255));
    picture.setPixel(2, 0, qRgb(10, 20, 30));
    picture.setPixel(0, 1, qRgb(255, 255, 255));  // the key
    picture.setPixel(1, 1, qRgb(255, 255, 254));
    picture.setPixel(2, 1, qRgb(255, 255, 255));
    const QImage out = transparentByBottomLeft(picture);
    const int alpha[2][3] = {{0, 255, 255}, {0, 255, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(qAlpha(out.pixel(x, y)), alpha[y][x]) << x << "," << y;
    EXPECT_EQ(out.pixel(1, 0), qRgb(253, 255, 255));
}

TEST(Artwork, PictureAndIconHaveTheirSizes) {
    const QImage picture = beamSchemePicture();
    EXPECT_EQ(picture.size(), QSize(248, 111));
    // With 111 rows the last is 110, so this is the corner whose colour serves as the key.
    EXPECT_EQ(picture.pixel(0, 110), qRgb(255, 255, 255));
    const QIcon icon = applicationIcon();
    for (const int size : iconSizes) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        const QImage image = applicationIconImage(size);
        EXPECT_EQ(qAlpha(image.pixel(size - 1, 0)), 0);  // background clear
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
    }
}

}  // namespace
}  // namespace menutrave::ui
