// Pictures through the clipboard, as the shell's prompts read and write them.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "MarkedPicture.h"
#include "QtTestApp.h"
#include "app/ShellPrompts.h"
#include "qtshared/RasterImageQt.h"

namespace {

TEST(ClipboardPictures, ClipboardRoundTripThroughThePrompts) {
    TestApp();
    QtShellPrompts prompts(nullptr);
    QGuiApplication::clipboard()->clear();
    RasterImage picture;
    EXPECT_EQ(prompts.ReadClipboardPicture(picture), Result::NoData);

    RasterImage source;
    ASSERT_EQ(FromQImage(MarkedPicture(6, 5), source), Result::Success);
    ASSERT_TRUE(prompts.WriteClipboardPicture(source));
    ASSERT_EQ(prompts.ReadClipboardPicture(picture), Result::Success);
    EXPECT_EQ(picture.width, 6);
    EXPECT_EQ(picture.height, 5);
    EXPECT_EQ(picture.data, source.data);
}

// A picture with transparency on the clipboard (from a browser or a drawing program) becomes the colours
// a painter saw over a white page: transparent white, half-transparent red pink.
TEST(ClipboardPictures, ClipboardTransparencyIsFlattenedOverWhite) {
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
    EXPECT_EQ(rgb(1), QColor(255, 127, 127));
    EXPECT_EQ(rgb(2), QColor(0, 0, 255));
    QGuiApplication::clipboard()->clear();
}

} // namespace
