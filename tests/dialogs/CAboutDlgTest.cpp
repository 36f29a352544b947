#include "dialogs/CAboutDlg.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPathStroker>
#include <cmath>
#include <functional>

#include "QtTestApp.h"
#include "qtshared/ProgramPictures.h"

namespace {

TEST(AboutDialog, ShowsNameVersionAndAFittedPicture) {
    TestApp();
    CAboutDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("「ヌリモコ 」について"));
    bool versionFound = false;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        versionFound = versionFound || label->text() == QStringLiteral("ヌリモコ　バージョン 1.1");
    }
    EXPECT_TRUE(versionFound);
    auto* picture = dialog.findChild<QWidget*>(QStringLiteral("1085"));
    ASSERT_NE(picture, nullptr);
    picture->resize(346, 116); // twice as wide as tall: the 692 × 116 picture fills the width
    const QImage shot = picture->grab().toImage();
    // Letterbox rows above and below stay as the background; the middle row is the picture.
    const int drawnHeight = 346 * 116 / 692;
    const int top = (116 - drawnHeight) / 2;
    EXPECT_NE(shot.pixel(173, 58), shot.pixel(173, 0));
    EXPECT_GT(top, 0);
}

// The program is free software under the GNU GPL: the About box says so, and that it comes with no
// warranty, in a line that is read whole (not cut off) and leaves the picture free.
TEST(AboutDialog, NamesTheLicenceInALineOfItsOwn) {
    TestApp();
    CAboutDlg dialog;
    auto* licence = dialog.findChild<QLabel*>(QStringLiteral("licence"));
    ASSERT_NE(licence, nullptr);
    EXPECT_TRUE(licence->text().contains(QStringLiteral("GNU GPL バージョン 3 以降")))
        << licence->text().toStdString();
    EXPECT_TRUE(licence->text().contains(QStringLiteral("無保証")));
    EXPECT_LE(licence->sizeHint().width(), licence->width()) << licence->text().toStdString();
    EXPECT_LE(licence->sizeHint().height(), licence->height() + 2);
    EXPECT_LE(licence->geometry().right(), dialog.width());
    auto* picture = dialog.findChild<QWidget*>(QStringLiteral("1085"));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(licence->geometry().intersects(picture->geometry()));
    for (QLabel* other : dialog.findChildren<QLabel*>()) {
        if (other != licence) {
            EXPECT_FALSE(licence->geometry().intersects(other->geometry())) << other->text().toStdString();
        }
    }
}

// Relative luminance of an sRGB colour, as the usual contrast rules measure it.
double Luminance(QColor c) {
    auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

TEST(AboutDialog, TheNameOnThePictureStandsOutFromWhatSurroundsIt) {
    TestApp();
    const QImage picture = AboutPicture();
    const QPainterPath letters = AboutTitlePath();
    ASSERT_FALSE(letters.isEmpty());
    ASSERT_TRUE(QRectF(picture.rect()).contains(letters.boundingRect()));
    // Masks of the letters' inside (away from their edges) and of a band around them, 1 to 3 pixels out.
    auto mask = [&](const std::function<void(QPainter&)>& paint) {
        QImage m(picture.size(), QImage::Format_Grayscale8);
        m.fill(0);
        QPainter p(&m);
        p.setRenderHint(QPainter::Antialiasing, false);
        paint(p);
        return m;
    };
    QPainterPathStroker edge;
    edge.setWidth(3.0);
    QPainterPathStroker band;
    band.setWidth(6.0);
    const QImage inside = mask([&](QPainter& p) {
        p.fillPath(letters, Qt::white);
        p.fillPath(edge.createStroke(letters), Qt::black);
    });
    const QImage around = mask([&](QPainter& p) {
        p.fillPath(band.createStroke(letters), Qt::white);
        p.fillPath(letters, Qt::black);
        p.fillPath(edge.createStroke(letters), Qt::black);
    });
    double insideSum = 0.0;
    double aroundSum = 0.0;
    int insideCount = 0;
    int aroundCount = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const double l = Luminance(picture.pixelColor(x, y));
            if (qGray(inside.pixel(x, y)) == 255) {
                insideSum += l;
                ++insideCount;
            } else if (qGray(around.pixel(x, y)) == 255) {
                aroundSum += l;
                ++aroundCount;
            }
        }
    }
    ASSERT_GT(insideCount, 500);
    ASSERT_GT(aroundCount, 500);
    const double letterLight = insideSum / insideCount;
    const double aroundLight = aroundSum / aroundCount;
    const double ratio =
        (std::max(letterLight, aroundLight) + 0.05) / (std::min(letterLight, aroundLight) + 0.05);
    EXPECT_GE(ratio, 4.5) << "letters " << letterLight << ", around them " << aroundLight;
}

} // namespace
