#include "app/IconFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "QtTestApp.h"
#include "qtshared/ProgramPictures.h"

namespace {

// The largest difference of any channel between two pictures of one size, compared premultiplied.
int LargestDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

} // namespace

TEST(IconFile, PicturesComeBackPixelForPixel) {
    TestApp();
    // Opaque, half-transparent and wholly transparent pixels, and a picture whose rows are not a
    // multiple of 32 pixels (the mask rows are padded).
    QList<QImage> pictures;
    for (int size : {5, 16, 33, 256}) {
        QImage picture(size, size, QImage::Format_ARGB32);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                picture.setPixel(x, y,
                                 qRgba(x * 255 / size, y * 255 / size, (x + y) % 256, (x * 7 + y) % 3 * 127));
            }
        }
        pictures.append(picture);
    }
    const QByteArray bytes = IconFileBytes(pictures);
    ASSERT_FALSE(bytes.isEmpty());
    const QList<QImage> back = PicturesOfIconFile(bytes);
    ASSERT_EQ(back.size(), pictures.size());
    for (qsizetype i = 0; i < back.size(); ++i) {
        SCOPED_TRACE(pictures[i].width());
        EXPECT_EQ(back[i], pictures[i]);
    }
    // The system's own reader (Qt's .ico plugin, where present) reads the same pictures.
    QImage first;
    if (first.loadFromData(bytes, "ICO")) {
        ASSERT_EQ(first.size(), pictures[0].size());
        EXPECT_EQ(LargestDifference(first, pictures[0]), 0);
    }
}

TEST(IconFile, RefusesWhatAnIconCannotHold) {
    TestApp();
    const QImage square(16, 16, QImage::Format_ARGB32);
    for (const QImage& wrong :
         {QImage(16, 17, QImage::Format_ARGB32), QImage(257, 257, QImage::Format_ARGB32), QImage()}) {
        SCOPED_TRACE(wrong.width());
        EXPECT_TRUE(IconFileBytes({square, wrong}).isEmpty());
    }
    QByteArray bytes = IconFileBytes({square});
    EXPECT_EQ(PicturesOfIconFile(bytes).size(), 1);
    for (const qsizetype cut : {qsizetype(3), qsizetype(20), bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_TRUE(PicturesOfIconFile(bytes.left(cut)).isEmpty());
    }
    bytes[2] = 2; // a cursor file
    EXPECT_TRUE(PicturesOfIconFile(bytes).isEmpty());
}

// The Windows build takes its icon from packaging/windows/nurimoko.ico (it cannot run the drawing
// program of the build machine); the file must be what the program draws as its window icon now.
// Made again with: build/nurimoko-icon packaging/windows/nurimoko.ico
TEST(IconFile, TheWindowsIconIsTheProgramsIcon) {
    TestApp();
    QFile file(QStringLiteral(NURIMOKO_SOURCE_DIR "/packaging/windows/nurimoko.ico"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QImage> stored = PicturesOfIconFile(file.readAll());
    const QList<int> sizes = IconFileSizes();
    ASSERT_EQ(stored.size(), sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(sizes[i]);
        const QImage drawn = ApplicationIconPicture(sizes[i]);
        ASSERT_EQ(stored[i].size(), drawn.size());
        // Anti-aliased edges may round a step apart on another system's build of the drawing code.
        EXPECT_LE(LargestDifference(stored[i], drawn), 2);
    }
    EXPECT_TRUE(sizes.contains(256) && sizes.contains(16) && sizes.contains(32) && sizes.contains(48));
}
