/*
 * Copies pictures between RasterImage, whose rows run bottom first in blue-green-red order, and
 * Qt's top-down RGB888, reversing the row order and swapping the first and third byte of every
 * pixel each way; FlattenedOverWhite works on Qt images alone and blends any alpha into white
 * through OverWhite.
 */
#include "toolbox/RasterImageQt.h"

#include "persistence/OverWhite.h"

QImage ToQImage(const RasterImage& image) {
    if (image.IsEmpty() || image.width < 1 || image.height < 1) {
        return QImage();
    }
    if (image.bytesPerPixel != 3 && image.bytesPerPixel != 1) {
        return QImage();
    }
    QImage out(image.width, image.height, QImage::Format_RGB888);
    // A failed allocation gives a null image, returned as it is.
    if (out.isNull()) {
        return out;
    }
    for (int y = 0; y < image.height; ++y) {
        // When y is 0 this reads the source's last row, its top, so the QImage comes out upright.
        const std::uint8_t* row = image.Row(image.height - 1 - y);
        uchar* target = out.scanLine(y);
        for (int x = 0; x < image.width; ++x) {
            if (image.bytesPerPixel == 3) {
                target[3 * x] = row[3 * x + 2];
                target[3 * x + 1] = row[3 * x + 1];
                target[3 * x + 2] = row[3 * x];
            } else {
                const int index = row[x];
                // Indices at or past paletteCount are written as black rather than read from the
                // palette.
                const bool known = index < image.paletteCount;
                for (int c = 0; c < 3; ++c) {
                    target[3 * x + c] = known ? image.palette[static_cast<std::size_t>(index) * 3 + c] : 0;
                }
            }
        }
    }
    return out;
}

ResultCode FromQImage(const QImage& source, RasterImage& out) {
    if (source.isNull()) {
        return Result::NoData;
    }
    // Converting first lets a source of any format, palette or alpha included, be read as three
    // bytes per pixel.
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull()) {
        return Result::OutOfMemory;
    }
    // Filling a scratch image leaves out untouched when creation fails; the move happens only
    // after every row is copied.
    RasterImage scratch;
    const ResultCode code = scratch.CreateRgb(rgb.width(), rgb.height());
    if (code != Result::Success) {
        return code;
    }
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* row = rgb.constScanLine(y);
        std::uint8_t* target = scratch.Row(rgb.height() - 1 - y);
        for (int x = 0; x < rgb.width(); ++x) {
            target[3 * x] = row[3 * x + 2];
            target[3 * x + 1] = row[3 * x + 1];
            target[3 * x + 2] = row[3 * x];
        }
    }
    out = std::move(scratch);
    return Result::Success;
}

QImage FlattenedOverWhite(const QImage& source) {
    if (source.isNull() || !source.hasAlphaChannel()) {
        return source;
    }
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    QImage out(argb.size(), QImage::Format_RGB32);
    // If either conversion or the allocation fails, the result is a null image.
    if (argb.isNull() || out.isNull()) {
        return QImage();
    }
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        QRgb* target = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // Each channel is blended with the pixel's own alpha, and the output has no alpha
            // left.
            const auto alpha = static_cast<std::uint8_t>(qAlpha(in[x]));
            target[x] = qRgb(OverWhite(static_cast<std::uint8_t>(qRed(in[x])), alpha),
                             OverWhite(static_cast<std::uint8_t>(qGreen(in[x])), alpha),
                             OverWhite(static_cast<std::uint8_t>(qBlue(in[x])), alpha));
        }
    }
    return out;
}
