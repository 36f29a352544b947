#pragma once
// The program's own pictures, drawn at start-up: the application icon and the About picture, both made
// of the program's motif, a glossy blob of paint.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

class QPainter;

inline constexpr int AboutPictureWidth = 692;
inline constexpr int AboutPictureHeight = 116;

// A glossy blob of paint centred on `centre` (the tool bar's buttons use it too).
void PaintBlob(QPainter& p, const QPointF& centre, qreal radius, const QColor& colour);
QIcon ApplicationIcon();
// The icon's picture drawn at a size (square, premultiplied alpha).
QImage ApplicationIconPicture(int size);
QImage AboutPicture();
// The name "ヌリモコ" on the About picture: white letters with a rim of this colour around them.
QPainterPath AboutTitlePath();
inline const QColor AboutTitleRim{40, 32, 64};
