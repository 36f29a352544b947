#pragma once
// Pictures between the program's RasterImage (rows bottom-up, blue-green-red) and Qt's images, which
// stand in for device bitmaps, packed DIBs on the clipboard and halftone stretching.

#include <QByteArray>
#include <QImage>
#include <QRect>

#include "engine/RasterImage.h"
#include "engine/ResultCode.h"

class QPainter;

// A top-down RGB888 copy of a 24-bit or palette image; a null image for an empty image or any other
// depth.
QImage ToQImage(const RasterImage& image);
// A 24-bit copy of any Qt image (the role of building an image from a device bitmap); -31 for a null
// image, -1 when it cannot be allocated. `out` changes only on success.
ResultCode FromQImage(const QImage& source, RasterImage& out);
// Copies the inclusive image rectangle (rows from the bottom) of a 24-bit image into the same place of
// a top-down RGB888 Qt image of the same size.
void CopyRectToQImage(const RasterImage& image, int x0, int y0, int x1, int y1, QImage& target);
// The Qt image's rectangle of an inclusive image rectangle with rows from the bottom.
QRect TopDownRect(int imageHeight, int x0, int y0, int x1, int y1);
// A packed DIB (40-byte header, 32-bit rows bottom-up) of a Qt image, as the clipboard would hold it.
QByteArray PackedDibFromQImage(const QImage& source);
// A picture with an alpha channel (one from the clipboard, say) flattened over white, the colour of a
// new canvas, as PNG files are; a picture without alpha as it is.
QImage FlattenedOverWhite(const QImage& source);
// Draws the whole image scaled to fit inside the box, aspect kept and centred, smoothly.
void DrawFitted(QPainter& painter, const RasterImage& image, int targetWidth, int targetHeight);
