/*
 * Checks the conversions between Qt images and RasterImage, which keeps its rows bottom up with
 * each pixel's bytes in blue, green, red order. It also covers the packed DIB form that clipboard
 * pictures pass through, and the fitted drawing of a picture into a painter. Marked builds a
 * picture whose top row, bottom row and top-left corner all differ, so ExpectMarked catches a
 * vertical flip or a swapped channel in any conversion that ends in a RasterImage.
 */
#include "app/RasterImageQt.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

#include "QtTestApp.h"
#include "app/ShellPrompts.h"
#include "persistence/Bmp.h"

namespace {

// A picture whose top row is red and bottom row is blue, with a green pixel at the top left.
QImage Marked(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x < width; ++x) {
        image.setPixelColor(x, 0, QColor(255, 0, 0));
        image.setPixelColor(x, height - 1, QColor(0, 0, 255));
    }
    image.setPixelColor(0, 0, QColor(0, 255, 0));
    return image;
}

// Row height - 1 of a bottom-up RasterImage is the picture's top row, and row 0 its bottom row; x
// = 1 is read for the rows so the green corner at x = 0 does not mask them.
void ExpectMarked(const RasterImage& image) {
    ASSERT_EQ(image.bytesPerPixel, 3);
    const int top = image.height - 1;
    const std::uint8_t* corner = image.PixelAt(0, top); // blue, green, red
    EXPECT_EQ(corner[0], 0);
    EXPECT_EQ(corner[1], 255);
    EXPECT_EQ(corner[2], 0);
    EXPECT_EQ(image.PixelAt(1, top)[2], 255);
    EXPECT_EQ(image.PixelAt(1, top)[0], 0);
    EXPECT_EQ(image.PixelAt(1, 0)[0], 255);
    EXPECT_EQ(image.PixelAt(1, 0)[2], 0);
}

TEST(RasterImageQt, QtImagesBecomeBottomUpImagesAndBack) {
    TestApp();
    RasterImage image;
    ASSERT_EQ(ImageFromQImage(Marked(5, 3), image), Result::Success);
    EXPECT_EQ(image.width, 5);
    // Five pixels at three bytes make 15 bytes, rounded up to a row stride of 16.
    EXPECT_EQ(image.rowStride, 16);
    ExpectMarked(image);
    const QImage back = QImageFromImage(image);
    EXPECT_EQ(back.pixelColor(0, 0), QColor(0, 255, 0));
    EXPECT_EQ(back.pixelColor(3, 2), QColor(0, 0, 255));
    // The expected rectangle lies on top-down row 2, the last row of a picture three rows high.
    EXPECT_EQ(TopDownRect(3, 1, 0, 2, 0), QRect(1, 2, 2, 1));
}

TEST(RasterImageQt, ClipboardPicturesPassThroughThePackedDibReader) {
    TestApp();
    RasterImage image;
    const QByteArray dib = PackedDibFromQImage(Marked(7, 4));
    // A 40-byte info header followed by 7 × 4 pixels of four bytes each, with nothing between
    // them.
    ASSERT_EQ(dib.size(), 40 + 7 * 4 * 4);
    ASSERT_EQ(LoadPackedDib(image, reinterpret_cast<const std::uint8_t*>(dib.constData()),
                            static_cast<std::size_t>(dib.size())),
              Result::Success);
    EXPECT_EQ(image.width, 7);
    EXPECT_EQ(image.height, 4);
    ExpectMarked(image);
}

TEST(RasterImageQt, ClipboardRoundTripThroughThePrompts) {
    TestApp();
    QtShellPrompts prompts(nullptr);
    // With the clipboard emptied, reading a picture reports NoData rather than failing.
    QGuiApplication::clipboard()->clear();
    RasterImage picture;
    EXPECT_EQ(prompts.ReadClipboardPicture(picture), Result::NoData);

    RasterImage source;
    ASSERT_EQ(ImageFromQImage(Marked(6, 5), source), Result::Success);
    ASSERT_TRUE(prompts.WriteClipboardPicture(source));
    ASSERT_EQ(prompts.ReadClipboardPicture(picture), Result::Success);
    EXPECT_EQ(picture.width, 6);
    EXPECT_EQ(picture.height, 5);
    EXPECT_EQ(picture.data, source.data);
}

// A picture with transparency on the clipboard (from a browser or a drawing program) becomes the colours
// a painter saw over a white page: transparent white, half-transparent red pink.
TEST(RasterImageQt, ClipboardTransparencyIsFlattenedOverWhite) {
    TestApp();
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    image.setPixel(1, 0, qRgba(255, 0, 0, 128));
    image.setPixel(2, 0, qRgba(0, 0, 255, 255));
    QGuiApplication::clipboard()->setImage(image);
    QtShellPrompts prompts(nullptr);
    RasterImage picture;
    ASSERT_EQ(prompts.ReadClipboardPicture(picture), Result::Success);
    ASSERT_EQ(picture.width, 3);
    const auto rgb = [&picture](int x) {
        const std::uint8_t* p = picture.PixelAt(x, 0);
        return QColor(p[2], p[1], p[0]);
    };
    EXPECT_EQ(rgb(0), QColor(255, 255, 255));
    // Red at alpha 128 over white keeps red at 255, while green and blue fall to 255 − 128 = 127.
    EXPECT_EQ(rgb(1), QColor(255, 127, 127));
    EXPECT_EQ(rgb(2), QColor(0, 0, 255));
    QGuiApplication::clipboard()->clear();
}

TEST(RasterImageQt, DrawFittedKeepsTheAspectAndCentres) {
    TestApp();
    RasterImage wide;
    ASSERT_EQ(wide.CreateRgb(200, 100), Result::Success);
    wide.Fill(0, 0, 0);
    QImage target(100, 100, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    // A 200 × 100 picture in a 100 × 100 target scales by one half to 100 × 50, leaving 25 rows of
    // white above and below.
    DrawFitted(painter, wide, 100, 100);
    painter.end();
    EXPECT_EQ(target.pixelColor(50, 10), QColor(Qt::white)); // above the 100 × 50 box at (0, 25)
    EXPECT_EQ(target.pixelColor(50, 50), QColor(Qt::black));
    EXPECT_EQ(target.pixelColor(50, 90), QColor(Qt::white));
}

} // namespace
