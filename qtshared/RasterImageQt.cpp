/*
 * Converts between RasterImage, whose rows are stored bottom-up with blue first, and Qt images,
 * which run top-down as RGB888 or RGB32. Each 24-bit copy goes through SwapRedAndBlue with the row
 * index flipped, so image row y meets scan line height−1−y. ToQImage uses CopyRectToQImage for
 * 24-bit images and a palette lookup for 8-bit ones, and DrawFitted draws through ToQImage. The
 * remaining functions serve the clipboard: a packed DIB built from a Qt image, and a picture with
 * alpha flattened over white.
 */
#include "qtshared/RasterImageQt.h"

#include <QPainter>
#include <QtEndian>
#include <algorithm>

#include "persistence/OverWhite.h"

namespace {

// One row of 24-bit pixels with blue and red exchanged: RasterImage rows ↔ RGB888 scan lines.
void SwapRedAndBlue(const std::uint8_t* source, std::uint8_t* target, int firstX, int lastX) {
    // The range is inclusive. For example, firstX 2 to lastX 4 touches bytes 6 to 14 of the row.
    for (int x = firstX; x <= lastX; ++x) {
        target[3 * x + 0] = source[3 * x + 2];
        target[3 * x + 1] = source[3 * x + 1];
        target[3 * x + 2] = source[3 * x + 0];
    }
}

} // namespace

QImage ToQImage(const RasterImage& image) {
    // An image with no pixel data or no positive size gives a null QImage, which callers can test
    // with isNull.
    if (image.IsEmpty() || image.width < 1 || image.height < 1) {
        return QImage();
    }
    if (image.bytesPerPixel != 3 && image.bytesPerPixel != 1) {
        return QImage();
    }
    QImage out(image.width, image.height, QImage::Format_RGB888);
    // An allocation that fails leaves the QImage null, and that null image is returned as the
    // failure.
    if (out.isNull()) {
        return out;
    }
    if (image.bytesPerPixel == 3) {
        CopyRectToQImage(image, 0, 0, image.width - 1, image.height - 1, out);
        return out;
    }
    for (int y = 0; y < image.height; ++y) {
        // Palette rows are flipped here by hand: image row height−1−y fills scan line y.
        const std::uint8_t* row = image.Row(image.height - 1 - y);
        uchar* target = out.scanLine(y);
        for (int x = 0; x < image.width; ++x) {
            const int index = row[x];
            // An index at or beyond paletteCount draws black instead of reading palette entries
            // past the count.
            const bool known = index < image.paletteCount;
            for (int c = 0; c < 3; ++c) {
                target[3 * x + c] = known ? image.palette[static_cast<std::size_t>(index) * 3 + c] : 0;
            }
        }
    }
    return out;
}

ResultCode FromQImage(const QImage& source, RasterImage& out) {
    if (source.isNull()) {
        return Result::NoData;
    }
    // Converting first lets every Qt format share one copy loop. A null result from a non-null
    // source is taken as an allocation failure.
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull()) {
        return Result::OutOfMemory;
    }
    // The pixels are built in a scratch image and moved into out only at the end, so any failure
    // leaves out unchanged.
    RasterImage scratch;
    const ResultCode code = scratch.CreateRgb(rgb.width(), rgb.height());
    if (code != Result::Success) {
        return code;
    }
    for (int y = 0; y < rgb.height(); ++y) {
        // Scan line y becomes image row height−1−y. In a 4-row picture, for example, the top line
        // lands in row 3.
        SwapRedAndBlue(rgb.constScanLine(y), scratch.Row(rgb.height() - 1 - y), 0, rgb.width() - 1);
    }
    out = std::move(scratch);
    return Result::Success;
}

void CopyRectToQImage(const RasterImage& image, int x0, int y0, int x1, int y1, QImage& target) {
    // A mismatch of depth, format or size returns without copying, because the row offsets below
    // assume both images have the same dimensions.
    if (image.bytesPerPixel != 3 || target.format() != QImage::Format_RGB888 ||
        target.width() != image.width || target.height() != image.height) {
        return;
    }
    // Clamping to the image makes a rectangle lying partly outside copy only its inside part. A
    // range that is empty after clamping copies nothing.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, image.width - 1);
    y1 = std::min(y1, image.height - 1);
    for (int y = y0; y <= y1; ++y) {
        SwapRedAndBlue(image.Row(y), target.scanLine(image.height - 1 - y), x0, x1);
    }
}

QRect TopDownRect(int imageHeight, int x0, int y0, int x1, int y1) {
    return QRect(QPoint(x0, imageHeight - 1 - y1), QPoint(x1, imageHeight - 1 - y0));
}

QByteArray PackedDibFromQImage(const QImage& source) {
    // In RGB32 each pixel is a 32-bit value with red, green and blue in its low three bytes.
    // Written little-endian with the top byte cleared, these are the blue, green, red, zero bytes
    // of a 32-bit DIB pixel.
    const QImage argb = source.convertToFormat(QImage::Format_RGB32);
    const int width = argb.width();
    const int height = argb.height();
    // The array holds a 40-byte header followed by width×height four-byte pixels. It is
    // zero-filled, so the header fields not set below stay 0.
    QByteArray dib(40 + 4 * width * height, '\0');
    uchar* p = reinterpret_cast<uchar*>(dib.data());
    // The header fields at their offsets are the header size, the width, a positive height meaning
    // rows bottom-up, one plane and 32 bits per pixel.
    qToLittleEndian<quint32>(40, p + 0);
    qToLittleEndian<qint32>(width, p + 4);
    qToLittleEndian<qint32>(height, p + 8);
    qToLittleEndian<quint16>(1, p + 12);
    qToLittleEndian<quint16>(32, p + 14);
    // biCompression 0 (BI_RGB), the other fields 0.
    uchar* rows = p + 40;
    for (int y = 0; y < height; ++y) {
        // DIB row y is scan line height−1−y, because a positive height stores the bottom row
        // first.
        const QRgb* src = reinterpret_cast<const QRgb*>(argb.constScanLine(height - 1 - y));
        for (int x = 0; x < width; ++x) {
            qToLittleEndian<quint32>(src[x] & 0x00FFFFFFu,
                                     rows + 4 * (static_cast<qsizetype>(y) * width + x));
        }
    }
    return dib;
}

QImage FlattenedOverWhite(const QImage& source) {
    // A picture without alpha is already opaque, so it is returned unchanged.
    if (source.isNull() || !source.hasAlphaChannel()) {
        return source;
    }
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    QImage out(argb.size(), QImage::Format_RGB32);
    if (argb.isNull() || out.isNull()) {
        return QImage();
    }
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        QRgb* target = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // The non-premultiplied ARGB32 format gives OverWhite each channel as stored, together
            // with its alpha.
            const auto alpha = static_cast<std::uint8_t>(qAlpha(in[x]));
            target[x] = qRgb(OverWhite(static_cast<std::uint8_t>(qRed(in[x])), alpha),
                             OverWhite(static_cast<std::uint8_t>(qGreen(in[x])), alpha),
                             OverWhite(static_cast<std::uint8_t>(qBlue(in[x])), alpha));
        }
    }
    return out;
}

void DrawFitted(QPainter& painter, const RasterImage& image, int targetWidth, int targetHeight) {
    const QImage picture = ToQImage(image);
    if (picture.isNull()) {
        return;
    }
    // The drawing box comes from the image's FittedGeometry. Saving and restoring the painter
    // keeps the smoothing hint from outlasting this call.
    const FittedBox box = image.FittedGeometry(targetWidth, targetHeight);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(box.left, box.top, box.width, box.height), picture);
    painter.restore();
}
