/*
 * Draws the program's pictures with QPainter from one shape, PaintBlob, a disc filled with a
 * radial gradient. The icon is three blobs placed on a 32-unit grid and scaled to the requested
 * size, and ApplicationIcon collects four sizes of it. The About picture lays a wavy row of blobs
 * over a gradient board and draws the centred title path from AboutTitlePath on top.
 */
#include "qtshared/ProgramPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

// A glossy blob of paint, the program's motif.
void PaintBlob(QPainter& p, const QPointF& centre, qreal radius, const QColor& colour) {
    // The gradient's centre lies 0.35 radius up and left of the disc's centre, so the white
    // highlight sits at the upper left and the lower right edge is darkest.
    QRadialGradient g(centre - QPointF(radius * 0.35, radius * 0.35), radius * 1.3);
    g.setColorAt(0.0, Qt::white);
    g.setColorAt(0.25, colour.lighter(130));
    g.setColorAt(1.0, colour.darker(160));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}

QImage ApplicationIconPicture(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The coordinates below are on a 32-unit grid. At size 16 each unit is half a pixel.
    p.scale(size / 32.0, size / 32.0);
    PaintBlob(p, QPointF(12, 13), 9, QColor(225, 60, 70));
    PaintBlob(p, QPointF(21, 20), 8, QColor(60, 130, 230));
    PaintBlob(p, QPointF(11, 23), 6, QColor(250, 200, 50));
    p.end();
    return image;
}

QIcon ApplicationIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        icon.addPixmap(QPixmap::fromImage(ApplicationIconPicture(size)));
    }
    return icon;
}

QImage AboutPicture() {
    QImage image(AboutPictureWidth, AboutPictureHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient board(0, 0, AboutPictureWidth, AboutPictureHeight);
    board.setColorAt(0.0, QColor(250, 244, 228));
    board.setColorAt(1.0, QColor(226, 236, 248));
    p.fillRect(image.rect(), board);
    // A stroke of thick paint across the picture.
    const QColor colours[] = {QColor(225, 60, 70), QColor(245, 150, 40), QColor(250, 210, 50),
                              QColor(80, 180, 90), QColor(60, 130, 230), QColor(140, 80, 200)};
    // Blobs step 18 pixels from x 30, so the last one, i 35, sits at 660, inside the 692 width.
    // Their y swings up to 26 pixels around 58 and their radius 5 pixels around 16. The colour
    // changes every six blobs, so i 13 takes colours[2].
    for (int i = 0; i < 36; ++i) {
        const qreal x = 30 + i * 18.0;
        const qreal y = 58 + 26 * std::sin(i * 0.35);
        PaintBlob(p, QPointF(x, y), 16 + 5 * std::cos(i * 0.9), colours[(i / 6) % 6]);
    }
    // White letters alone vanish on the light board and the pale highlights of the paint: a dark rim
    // around them keeps the name readable on every colour under it.
    const QPainterPath title = AboutTitlePath();
    p.setBrush(Qt::NoBrush);
    p.strokePath(title, QPen(AboutTitleRim, 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(title, Qt::white);
    p.end();
    return image;
}

QPainterPath AboutTitlePath() {
    QFont f;
    f.setPixelSize(48);
    f.setBold(true);
    QPainterPath path;
    path.addText(0, 0, f, QStringLiteral("ヌリモコ"));
    const QRectF box = path.boundingRect();
    // addText puts the baseline at y 0, so the path is moved by its bounding box's centre to
    // centre it in the picture.
    path.translate(AboutPictureWidth / 2.0 - box.center().x(), AboutPictureHeight / 2.0 - box.center().y());
    return path;
}
