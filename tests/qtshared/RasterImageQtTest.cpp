/*
 * Tests the conversions between Qt images and RasterImage, which keeps its rows bottom-up as blue,
 * green, red with padded rows. Qt images are converted in both directions, palette pictures are
 * shown through their colours, clipboard pictures pass through the packed DIB reader, and
 * DrawFitted scales a picture into a painter.
 */
#include "qtshared/RasterImageQt.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

#include "MarkedPicture.h"
#include "QtTestApp.h"
#include "persistence/Bmp.h"

namespace {

void ExpectMarked(const RasterImage& image) {
    ASSERT_EQ(image.bytesPerPixel, 3);
    // Rows are stored bottom-up, so Qt's top row is row height - 1 here.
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
    ASSERT_EQ(FromQImage(MarkedPicture(5, 3), image), Result::Success);
    EXPECT_EQ(image.width, 5);
    // 5 pixels at 3 bytes each is 15 bytes, rounded up to 16.
    EXPECT_EQ(image.rowStride, 16);
    ExpectMarked(image);
    const QImage back = ToQImage(image);
    EXPECT_EQ(back.pixelColor(0, 0), QColor(0, 255, 0));
    EXPECT_EQ(back.pixelColor(3, 2), QColor(0, 0, 255));
    EXPECT_EQ(TopDownRect(3, 1, 0, 2, 0), QRect(1, 2, 2, 1));
}

// Every window turns pictures into Qt images through the one conversion: palette pictures come out in
// their colours (an index the palette lacks as black), pictures of another depth as nothing.
TEST(RasterImageQt, PalettePicturesComeOutInTheirColoursAndOtherDepthsAsNothing) {
    TestApp();
    RasterImage palette;
    ASSERT_EQ(palette.Create(2, 2, 1, 2), Result::Success);
    palette.palette = {10, 20, 30, 200, 150, 100};
    // Row 0 is the bottom row, so this pixel appears at Qt's y = 1.
    palette.Row(0)[0] = 1; // bottom left
    palette.Row(0)[1] = 7; // not in the palette
    palette.Row(1)[0] = 0;
    palette.Row(1)[1] = 1;
    const QImage shown = ToQImage(palette);
    ASSERT_EQ(shown.format(), QImage::Format_RGB888);
    EXPECT_EQ(shown.pixelColor(0, 1), QColor(200, 150, 100));
    // Index 7 lies beyond the two palette entries, so it shows as black.
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(0, 0, 0));
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(10, 20, 30));
    EXPECT_EQ(shown.pixelColor(1, 0), QColor(200, 150, 100));

    RasterImage deep;
    ASSERT_EQ(deep.Create(2, 2, 4, 0), Result::Success);
    // A picture at 4 bytes per pixel, or an empty one, converts to a null image.
    EXPECT_TRUE(ToQImage(deep).isNull());
    EXPECT_TRUE(ToQImage(RasterImage()).isNull());
    RasterImage untouched;
    EXPECT_EQ(FromQImage(QImage(), untouched), Result::NoData);
    // A failed conversion leaves the target image untouched and empty.
    EXPECT_TRUE(untouched.IsEmpty());
}

TEST(RasterImageQt, ClipboardPicturesPassThroughThePackedDibReader) {
    TestApp();
    RasterImage image;
    const QByteArray dib = PackedDibFromQImage(MarkedPicture(7, 4));
    // A 40-byte header, then 4 bytes for each of the 7 × 4 pixels, so the rows need no padding.
    ASSERT_EQ(dib.size(), 40 + 7 * 4 * 4);
    ASSERT_EQ(LoadPackedDib(image, reinterpret_cast<const std::uint8_t*>(dib.constData()),
                            static_cast<std::size_t>(dib.size())),
              Result::Success);
    EXPECT_EQ(image.width, 7);
    EXPECT_EQ(image.height, 4);
    ExpectMarked(image);
}

TEST(RasterImageQt, DrawFittedKeepsTheAspectAndCentres) {
    TestApp();
    RasterImage wide;
    ASSERT_EQ(wide.CreateRgb(200, 100), Result::Success);
    wide.Fill(0, 0, 0);
    QImage target(100, 100, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    DrawFitted(painter, wide, 100, 100);
    painter.end();
    // The 200 × 100 picture is scaled to 100 × 50 and centred, covering rows 25 to 74.
    EXPECT_EQ(target.pixelColor(50, 10), QColor(Qt::white)); // above the 100 × 50 box at (0, 25)
    EXPECT_EQ(target.pixelColor(50, 50), QColor(Qt::black));
    EXPECT_EQ(target.pixelColor(50, 90), QColor(Qt::white));
}

} // namespace
