/*
 * Writes and reads icon files that hold only square 32-bit pictures: a six-byte directory header,
 * one sixteen-byte entry per picture, then for each picture a forty-byte info header, its colour
 * rows and its 1-bit mask rows. The writer lays out the data blocks in entry order, with each
 * offset being the sum of the blocks before it. The reader accepts only blocks laid out exactly
 * that way and never looks at the mask.
 */
#include "app/IconFile.h"

#include <QtEndian>

namespace {
constexpr int DirectoryBytes = 6;
constexpr int EntryBytes = 16;
constexpr int InfoHeaderBytes = 40;

void Put16(QByteArray& out, int value) {
    const quint16 le = qToLittleEndian(static_cast<quint16>(value));
    out.append(reinterpret_cast<const char*>(&le), 2);
}

void Put32(QByteArray& out, qint64 value) {
    const quint32 le = qToLittleEndian(static_cast<quint32>(value));
    out.append(reinterpret_cast<const char*>(&le), 4);
}

// Reads size bytes from at as a little-endian number, starting from the last byte, so 28 00 00 00
// gives 40; callers must keep at + size within the bytes.
quint32 Get(const QByteArray& bytes, qsizetype at, int size) {
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<quint8>(bytes[at + i]);
    }
    return value;
}

// Rows of the 1-bit AND mask are padded to 32 bits.
int MaskRowBytes(int width) {
    // Example: width 16 gives 4 bytes, and width 48 gives (79 / 32) * 4 = 8.
    return ((width + 31) / 32) * 4;
}

qsizetype PictureBytes(int size) {
    // Example: size 16 gives 40 + 1024 + 64 = 1128 bytes.
    return InfoHeaderBytes + qsizetype(size) * size * 4 + qsizetype(MaskRowBytes(size)) * size;
}
} // namespace

QByteArray IconFileBytes(const QList<QImage>& pictures) {
    for (const QImage& picture : pictures) {
        // A null picture covers a side of 0, so sides run from 1 to 256; a single picture out of
        // range empties the whole result.
        if (picture.isNull() || picture.width() != picture.height() || picture.width() > 256) {
            return QByteArray();
        }
    }
    QByteArray out;
    Put16(out, 0); // reserved
    Put16(out, 1); // an icon, not a cursor
    Put16(out, static_cast<int>(pictures.size()));
    // The first block starts right after the directory: with three pictures, at 6 + 48 = 54.
    qint64 offset = DirectoryBytes + EntryBytes * pictures.size();
    for (const QImage& picture : pictures) {
        const int size = picture.width();
        out.append(static_cast<char>(size == 256 ? 0 : size)); // 0 stands for 256
        out.append(static_cast<char>(size == 256 ? 0 : size));
        out.append('\0'); // no palette
        out.append('\0');
        Put16(out, 1);  // planes
        Put16(out, 32); // bits per pixel
        Put32(out, PictureBytes(size));
        Put32(out, offset);
        offset += PictureBytes(size);
    }
    for (const QImage& picture : pictures) {
        const int size = picture.width();
        const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
        Put32(out, InfoHeaderBytes);
        Put32(out, size);
        Put32(out, qint64(size) * 2); // the colour rows and the mask rows
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, 0); // uncompressed
        Put32(out, qint64(size) * size * 4);
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, 0);
        // Rows from the bottom; each pixel blue, green, red, alpha (not premultiplied).
        for (int y = size - 1; y >= 0; --y) {
            const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < size; ++x) {
                out.append(static_cast<char>(qBlue(row[x])));
                out.append(static_cast<char>(qGreen(row[x])));
                out.append(static_cast<char>(qRed(row[x])));
                out.append(static_cast<char>(qAlpha(row[x])));
            }
        }
        // The alpha channel decides; the mask marks the wholly transparent pixels for old readers.
        for (int y = size - 1; y >= 0; --y) {
            const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            QByteArray mask(MaskRowBytes(size), '\0');
            for (int x = 0; x < size; ++x) {
                if (qAlpha(row[x]) == 0) {
                    // The highest bit is the leftmost pixel, so x = 9 sets 0x40 in byte 1.
                    mask[x / 8] = static_cast<char>(mask[x / 8] | (0x80 >> (x % 8)));
                }
            }
            out.append(mask);
        }
    }
    return out;
}

QList<QImage> PicturesOfIconFile(const QByteArray& bytes) {
    if (bytes.size() < DirectoryBytes || Get(bytes, 0, 2) != 0 || Get(bytes, 2, 2) != 1) {
        return {};
    }
    const int count = static_cast<int>(Get(bytes, 4, 2));
    // The whole entry table must be present before any entry is read.
    if (bytes.size() < DirectoryBytes + qsizetype(EntryBytes) * count) {
        return {};
    }
    QList<QImage> pictures;
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = DirectoryBytes + qsizetype(EntryBytes) * i;
        const int size = static_cast<quint8>(bytes[entry]) == 0 ? 256 : static_cast<quint8>(bytes[entry]);
        const qsizetype length = Get(bytes, entry + 8, 4);
        const qsizetype at = Get(bytes, entry + 12, 4);
        // A block is read only if its length matches its size, it lies wholly inside the bytes,
        // and its header gives the same width, twice the height, 32 bits and no compression; the
        // height byte is not checked. Because length is at least 40, every header read stays in
        // range.
        if (length != PictureBytes(size) || at > bytes.size() - length ||
            Get(bytes, at, 4) != InfoHeaderBytes || Get(bytes, at + 4, 4) != quint32(size) ||
            Get(bytes, at + 8, 4) != quint32(size) * 2 || Get(bytes, at + 14, 2) != 32 ||
            Get(bytes, at + 16, 4) != 0) {
            return {};
        }
        QImage picture(size, size, QImage::Format_ARGB32);
        const char* pixel = bytes.constData() + at + InfoHeaderBytes;
        // The bottom row comes first, and each pixel's stored blue, green, red and alpha become
        // one ARGB value.
        for (int y = size - 1; y >= 0; --y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < size; ++x, pixel += 4) {
                row[x] = qRgba(static_cast<quint8>(pixel[2]), static_cast<quint8>(pixel[1]),
                               static_cast<quint8>(pixel[0]), static_cast<quint8>(pixel[3]));
            }
        }
        pictures.append(picture);
    }
    return pictures;
}

QList<int> IconFileSizes() {
    return {16, 24, 32, 48, 64, 256};
}
