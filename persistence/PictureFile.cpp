/*
 * Sends loading and saving of a picture to the PNG or BMP reader and writer, chosen by the path's
 * last extension in lower case. Any other extension, or a name without a dot, returns
 * Result::UnsupportedFormat, and the file is never opened.
 */
#include "persistence/PictureFile.h"

#include <cctype>

#include "persistence/Bmp.h"
#include "persistence/PngFile.h"

namespace {

enum class PictureKind { Bmp, Png, Other };

// The extension in any case: a name typed as "x.Bmp" or "x.Png" means the picture type all the same.
PictureKind KindOf(const std::string& path) {
    // rfind takes the last dot, so "a.tar.png" gives "png", while "dir.x/file" gives "x/file" and
    // so Other.
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) {
        return PictureKind::Other;
    }
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) {
        // The cast to unsigned char keeps tolower defined for bytes above 127, such as those in
        // UTF-8 names.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (extension == "bmp") {
        return PictureKind::Bmp;
    }
    if (extension == "png") {
        return PictureKind::Png;
    }
    return PictureKind::Other;
}

} // namespace

bool HasPictureExtension(const std::string& path) {
    return KindOf(path) != PictureKind::Other;
}

ResultCode LoadPictureFile(RasterImage& image, const std::string& path) {
    switch (KindOf(path)) {
    case PictureKind::Png:
        return ReadPngFile(image, path);
    case PictureKind::Bmp:
        return ReadBmpFile(image, path);
    case PictureKind::Other:
        break;
    }
    return Result::UnsupportedFormat;
}

ResultCode SavePictureFile(const RasterImage& image, const std::string& path) {
    switch (KindOf(path)) {
    case PictureKind::Png:
        return SavePngFile(image, path);
    case PictureKind::Bmp:
        return WriteBmpFile(image, path);
    case PictureKind::Other:
        break;
    }
    return Result::UnsupportedFormat;
}
