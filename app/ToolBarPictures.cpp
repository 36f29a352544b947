/*
 * Draws each tool bar button face with QPainter onto a transparent, antialiased 32 × 32 image and
 * turns it into a pixmap. ToolBarPixmap picks one or two painting helpers by command id. Every
 * helper draws in the same 32-unit coordinate space with the shared ink and paper colours, and
 * each one sets its own pen and brush. Helpers that transform the painter save and restore it, so
 * a helper drawn after them on the same image, such as the pencil over the disk, is not moved.
 */
#include "app/ToolBarPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "app/CommandIds.h"
#include "qtshared/ProgramPictures.h"

namespace {
const QColor Ink(40, 40, 48);
const QColor Paper(250, 250, 246);

// A sheet with its top-right corner folded: the outline cuts across from (20,3) to (26,9), and the
// two lines draw the fold's inner edges.
void PaintPage(QPainter& p) {
    QPainterPath page;
    page.moveTo(7, 3);
    page.lineTo(20, 3);
    page.lineTo(26, 9);
    page.lineTo(26, 29);
    page.lineTo(7, 29);
    page.closeSubpath();
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(Paper);
    p.drawPath(page);
    p.drawLine(QPointF(20, 3), QPointF(20, 9));
    p.drawLine(QPointF(20, 9), QPointF(26, 9));
}

// The back with its tab is drawn first, so the lighter front flap, slanted from (8,16) down to
// (3,27), covers its lower part.
void PaintFolder(QPainter& p) {
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(QColor(232, 188, 72));
    QPainterPath back;
    back.moveTo(3, 9);
    back.lineTo(11, 9);
    back.lineTo(13, 12);
    back.lineTo(27, 12);
    back.lineTo(27, 27);
    back.lineTo(3, 27);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(QColor(250, 212, 110));
    QPolygonF front;
    front << QPointF(3, 27) << QPointF(8, 16) << QPointF(31, 16) << QPointF(27, 27);
    p.drawPolygon(front);
}

// A blue body with a paper strip at the top edge and a grey rectangle near the bottom.
void PaintDisk(QPainter& p) {
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(QColor(70, 110, 190));
    p.drawRoundedRect(QRectF(4, 4, 22, 22), 2, 2);
    p.setBrush(Paper);
    p.drawRect(QRectF(8, 4, 14, 9));
    p.setBrush(QColor(200, 200, 210));
    p.drawRect(QRectF(9, 18, 12, 8));
}

// The body and tip are drawn about (24,24) and rotated −45°, so the tip at local (0,5) lands near
// (27.5,27.5) at the lower right and the body reaches up-left. Save and restore keep the transform
// away from later drawing.
void PaintPencil(QPainter& p) {
    p.save();
    p.translate(24, 24);
    p.rotate(-45);
    p.setPen(QPen(Ink, 1.0));
    p.setBrush(QColor(240, 170, 60));
    p.drawRect(QRectF(-2.5, -12, 5, 12));
    p.setBrush(QColor(250, 230, 190));
    QPolygonF tip;
    tip << QPointF(-2.5, 0) << QPointF(2.5, 0) << QPointF(0, 5);
    p.drawPolygon(tip);
    p.restore();
}

// The handle is drawn first, so the lens, with radius 9 around (13,13), covers its inner end. A
// positive sign adds the vertical stroke that turns the minus into a plus; any other sign leaves
// the minus.
void PaintMagnifier(QPainter& p, int sign) {
    p.setPen(QPen(Ink, 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 19), QPointF(28, 28));
    p.setPen(QPen(Ink, 2.0));
    p.setBrush(QColor(210, 235, 250));
    p.drawEllipse(QPointF(13, 13), 9, 9);
    p.setPen(QPen(Ink, 2.2));
    p.drawLine(QPointF(9, 13), QPointF(17, 13));
    if (sign > 0) {
        p.drawLine(QPointF(13, 9), QPointF(13, 17));
    }
}

// The undo arrow is drawn with its head on the left. For redo the painter mirrors it about x = 16
// by translating by 32 and scaling x by −1, so the head point (3,12) lands at (29,12).
void PaintCurvedArrow(QPainter& p, bool left) {
    p.save();
    if (!left) {
        p.translate(32, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(QColor(40, 120, 60), 3.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath arc;
    arc.moveTo(9, 13);
    arc.cubicTo(16, 5, 30, 9, 26, 22);
    arc.lineTo(22, 27);
    p.drawPath(arc);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 120, 60));
    QPolygonF head;
    head << QPointF(3, 12) << QPointF(13, 6) << QPointF(12, 18);
    p.drawPolygon(head);
    p.restore();
}

// Qt arc angles are in sixteenths of a degree: the arc starts at 60° and sweeps 250°
// anticlockwise, and the head sits at the arc's open top.
void PaintRedraw(QPainter& p) {
    p.setPen(QPen(QColor(30, 90, 170), 3.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(6, 6, 20, 20), 60 * 16, 250 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 170));
    QPolygonF head;
    head << QPointF(17, 2) << QPointF(27, 8) << QPointF(17, 13);
    p.drawPolygon(head);
}

// A brown frame with a sky gradient inside that runs from blue at the top to orange at the bottom,
// with a red blob drawn over it.
void PaintCanvasFrame(QPainter& p) {
    p.setPen(QPen(QColor(110, 70, 30), 2.0));
    p.setBrush(Paper);
    p.drawRect(QRectF(4, 6, 24, 19));
    QLinearGradient sky(0, 7, 0, 24);
    sky.setColorAt(0, QColor(120, 180, 240));
    sky.setColorAt(1, QColor(240, 200, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRect(QRectF(6, 8, 20, 15));
    PaintBlob(p, QPointF(19, 17), 4.5, QColor(220, 60, 60));
}

void PaintToolBox(QPainter& p) {
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(QColor(200, 60, 50));
    p.drawRoundedRect(QRectF(3, 14, 26, 14), 2, 2);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(11, 9, 10, 6), 2, 2);
    PaintBlob(p, QPointF(10, 21), 3.2, QColor(250, 210, 60));
    PaintBlob(p, QPointF(22, 21), 3.2, QColor(60, 140, 230));
}

void PaintActualSize(QPainter& p) {
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(Paper);
    p.drawRect(QRectF(3, 6, 26, 20));
    QFont f;
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(3, 6, 26, 20), Qt::AlignCenter, QStringLiteral("1:1"));
}

// For each corner, a line runs from 35% of the way out from the centre to the corner, and two
// 4-unit ticks point back inwards. For (25,9), the line starts at (19.15,13.55) and the ticks end
// at (21,9) and (25,13).
void PaintFit(QPainter& p) {
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(Paper);
    p.drawRect(QRectF(3, 5, 26, 22));
    p.setPen(QPen(QColor(30, 90, 170), 2.0, Qt::SolidLine, Qt::RoundCap));
    const QPointF c(16, 16);
    const QPointF corners[4] = {QPointF(7, 9), QPointF(25, 9), QPointF(7, 23), QPointF(25, 23)};
    for (const QPointF& k : corners) {
        const QPointF inner = c + (k - c) * 0.35;
        p.drawLine(inner, k);
        const QPointF d((k.x() > c.x()) ? -4 : 4, (k.y() > c.y()) ? -4 : 4);
        p.drawLine(k, k + QPointF(d.x(), 0));
        p.drawLine(k, k + QPointF(0, d.y()));
    }
}

void PaintInformation(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 170));
    p.drawEllipse(QPointF(16, 16), 13, 13);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 9.5), 2.2, 2.2);
    p.drawRoundedRect(QRectF(14, 13.5, 4, 11), 1.5, 1.5);
}
} // namespace

QPixmap ToolBarPixmap(int commandId) {
    QImage image(ToolBarIconSize, ToolBarIconSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared to transparent before anything is
    // painted on it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (commandId) {
    case Cmd::FileNew:
        PaintPage(p);
        PaintBlob(p, QPointF(16, 19), 5, QColor(230, 80, 60));
        break;
    case Cmd::FileOpen:
        PaintFolder(p);
        break;
    case Cmd::FileSaveAs:
        PaintDisk(p);
        PaintPencil(p);
        break;
    case Cmd::ShowToolBox:
        PaintToolBox(p);
        break;
    case Cmd::ShowCanvasDialog:
        PaintCanvasFrame(p);
        break;
    case Cmd::Redraw:
        PaintRedraw(p);
        break;
    case Cmd::ZoomActual:
        PaintActualSize(p);
        break;
    case Cmd::ZoomIn:
        PaintMagnifier(p, 1);
        break;
    case Cmd::ZoomOut:
        PaintMagnifier(p, -1);
        break;
    case Cmd::ZoomFit:
        PaintFit(p);
        break;
    case Cmd::EditUndo:
        PaintCurvedArrow(p, true);
        break;
    case Cmd::EditRedo:
        PaintCurvedArrow(p, false);
        break;
    case Cmd::Information:
        PaintInformation(p);
        break;
    default:
        // Commands without a face return a null pixmap before anything is drawn; the painter's
        // destructor ends it.
        return QPixmap();
    }
    // The painter must release the image before it is converted, or the pixmap could miss the last
    // drawing.
    p.end();
    return QPixmap::fromImage(image);
}
