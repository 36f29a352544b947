/*
 * Writes and reads the image block through a byte sink (BlockWriter, with BufferWriter collecting
 * in memory) and a buffered file reader (BlockReader). BlockReader tracks the bytes not yet handed
 * out, so ReadImageBlock can call Require with sizes taken from the file before it allocates
 * anything for them. WriteImageBlock and ReadImageBlock keep one field order: four int32 fields,
 * the palette bytes, an int32 data size, then the rows. The size helpers multiply in 64 bits, so
 * width times height cannot wrap.
 */
#include "persistence/ImageBlock.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <new>
#include <stdexcept>

#include "persistence/FileFailure.h"

namespace {

// Bytes a reader reads ahead.
constexpr std::size_t kReadBuffer = std::size_t{1} << 20;

// Least significant byte first, whatever the host's byte order.
void EncodeUint32(std::uint32_t v, std::uint8_t out[4]) {
    out[0] = static_cast<std::uint8_t>(v);
    out[1] = static_cast<std::uint8_t>(v >> 8);
    out[2] = static_cast<std::uint8_t>(v >> 16);
    out[3] = static_cast<std::uint8_t>(v >> 24);
}

std::uint32_t DecodeUint32(const std::uint8_t in[4]) {
    return static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
           (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
}

} // namespace

bool BlockWriter::WriteInt32(std::int32_t value) {
    std::uint8_t bytes[4];
    EncodeUint32(static_cast<std::uint32_t>(value), bytes);
    return WriteBytes(bytes, 4);
}

// The float's bit pattern is stored unchanged, so ReadFloat gives back exactly the value written.
bool BlockWriter::WriteFloat(float value) {
    std::uint8_t bytes[4];
    EncodeUint32(std::bit_cast<std::uint32_t>(value), bytes);
    return WriteBytes(bytes, 4);
}

// Running out of memory, or a size past the vector's limit, becomes a false result instead of an
// exception, which callers treat as a short write.
bool BufferWriter::WriteBytes(const void* data, std::size_t size) {
    try {
        const auto* first = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), first, first + size);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

ResultCode BlockReader::Open(const std::string& name) {
    Close();
    if (in.Open(name) != Result::Success) {
        Close();
        return Result::FileOpenFailed;
    }
    const std::uint64_t size = in.Length();
    // remaining starts at the length measured when the file was opened; fileSize keeps that length
    // for telling an empty file from one that ends early.
    remaining = size;
    fileSize = size;
    path = name;
    try {
        // The buffer is never larger than the file, so a small file gets a small buffer.
        buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, kReadBuffer)));
    } catch (const std::bad_alloc&) {
        // Without a buffer, buffer.size() is 0, so every read in ReadBytes goes past it straight
        // to the file.
        std::vector<std::uint8_t>().swap(buffer);
    }
    return Result::Success;
}

void BlockReader::Close() {
    in.Close();
    remaining = 0;
    fileSize = 0;
    bufferPos = 0;
    bufferEnd = 0;
    std::vector<std::uint8_t>().swap(buffer);
}

// Consumes nothing. With 10 bytes left, Require(12) is false and notes the file as ending early,
// or as empty when its length was 0.
bool BlockReader::Require(std::uint64_t bytes) {
    if (bytes <= remaining) {
        return true;
    }
    NoteShortFile(path, fileSize);
    return false;
}

bool BlockReader::ReadFromFile(void* bytes, std::size_t size) {
    const std::size_t got = std::fread(bytes, 1, size, in.File());
    if (got != size) {
        if (std::ferror(in.File())) {
            NoteSystemFailure(path);
        } else {
            NoteShortFile(path, fileSize);
        }
        // Only the bytes actually read are taken off, clamped so remaining cannot drop below zero.
        remaining -= std::min<std::uint64_t>(remaining, got);
        return false;
    }
    return true;
}

bool BlockReader::ReadBytes(void* bytes, std::size_t size) {
    if (!IsOpen() || !Require(size)) {
        return false;
    }
    auto* out = static_cast<std::uint8_t*>(bytes);
    // What the buffer holds first.
    const std::size_t buffered = std::min(size, bufferEnd - bufferPos);
    if (buffered > 0) {
        std::copy_n(buffer.data() + bufferPos, buffered, out);
        bufferPos += buffered;
        remaining -= buffered;
    }
    std::size_t left = size - buffered;
    if (left == 0) {
        return true;
    }
    // The buffer is empty now. A large read goes straight to its destination; a small one refills the
    // buffer with as much of the file as it holds.
    if (left >= buffer.size()) {
        if (!ReadFromFile(out + buffered, left)) {
            return false;
        }
        remaining -= left;
        return true;
    }
    // fill is capped by remaining, so a refill never asks for more than the file held at opening.
    // Since Require passed, remaining is at least left, and buffer.size() exceeds left, so fill is
    // never less than left.
    const std::size_t fill = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, buffer.size()));
    if (!ReadFromFile(buffer.data(), fill)) {
        return false;
    }
    std::copy_n(buffer.data(), left, out + buffered);
    // Of the fill bytes now buffered, only left are handed out; the rest still count in remaining
    // until a later read takes them.
    bufferPos = left;
    bufferEnd = fill;
    remaining -= left;
    return true;
}

bool BlockReader::ReadInt32(std::int32_t& value) {
    std::uint8_t bytes[4];
    if (!ReadBytes(bytes, 4)) {
        return false;
    }
    value = static_cast<std::int32_t>(DecodeUint32(bytes));
    return true;
}

bool BlockReader::ReadFloat(float& value) {
    std::uint8_t bytes[4];
    if (!ReadBytes(bytes, 4)) {
        return false;
    }
    value = std::bit_cast<float>(DecodeUint32(bytes));
    return true;
}

// The 20 bytes are the five int32 fields. For example, a palette picture of one entry takes 20 + 3
// + stride × height bytes.
std::uint64_t ImageBlockSize(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel,
                             std::int32_t paletteCount) {
    const std::uint64_t stride = static_cast<std::uint64_t>(RasterImage::StrideFor(width, bytesPerPixel));
    return 20 + 3 * static_cast<std::uint64_t>(paletteCount) + stride * static_cast<std::uint64_t>(height);
}

bool ImageBlockHolds(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel) {
    if (width < 0 || height < 0 || bytesPerPixel < 0) {
        return false;
    }
    const std::uint64_t rows = static_cast<std::uint64_t>(RasterImage::StrideFor(width, bytesPerPixel)) *
                               static_cast<std::uint64_t>(height);
    // The bound is the largest value the signed 32-bit data size field can hold.
    return rows <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
}

ResultCode WriteImageBlock(const RasterImage& image, BlockWriter* out) {
    if (!out) {
        return Result::FileOpenFailed;
    }
    // A data size past the field would be written negative and the block could never be read again.
    if (image.dataSize > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
        return Result::FileWriteFailed;
    }
    const std::size_t paletteBytes = static_cast<std::size_t>(image.paletteCount) * 3;
    if (!out->WriteInt32(image.width) || !out->WriteInt32(image.height) ||
        !out->WriteInt32(image.bytesPerPixel) || !out->WriteInt32(image.paletteCount)) {
        return Result::FileWriteFailed;
    }
    // The palette and data sizes are compared with the vectors before writing, so no bytes are
    // taken from beyond what the image holds; a mismatch counts as a failed write.
    if (paletteBytes > image.palette.size() || !out->WriteBytes(image.palette.data(), paletteBytes)) {
        return Result::FileWriteFailed;
    }
    if (image.dataSize > image.data.size() || !out->WriteInt32(static_cast<std::int32_t>(image.dataSize)) ||
        !out->WriteBytes(image.data.data(), image.dataSize)) {
        return Result::FileWriteFailed;
    }
    return Result::Success;
}

ResultCode ReadImageBlock(BlockReader* in, RasterImage& image) {
    if (!in || !in->IsOpen()) {
        return Result::FileOpenFailed;
    }
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bytesPerPixel = 0;
    std::int32_t paletteCount = 0;
    if (!in->ReadInt32(width) || !in->ReadInt32(height) || !in->ReadInt32(bytesPerPixel) ||
        !in->ReadInt32(paletteCount)) {
        return Result::FileReadFailed;
    }
    if (width < 1 || height < 1) {
        return Result::UnsupportedFormat;
    }
    // Only two layouts pass: three bytes per pixel with no palette, or one byte per pixel with 1
    // to 256 entries. This bounds paletteBytes by the 768-byte array below.
    const bool rgb = bytesPerPixel == 3 && paletteCount == 0;
    const bool indexed = bytesPerPixel == 1 && paletteCount >= 1 && paletteCount <= 256;
    if (!rgb && !indexed) {
        return Result::UnsupportedFormat;
    }
    const std::size_t paletteBytes = static_cast<std::size_t>(paletteCount) * 3;
    // The palette and the data size field are required together before either is read.
    if (!in->Require(paletteBytes + 4)) {
        return Result::FileReadFailed;
    }
    std::uint8_t palette[256 * 3];
    std::int32_t dataSize = 0;
    if (!in->ReadBytes(palette, paletteBytes) || !in->ReadInt32(dataSize)) {
        return Result::FileReadFailed;
    }
    const std::uint64_t expected = static_cast<std::uint64_t>(RasterImage::StrideFor(width, bytesPerPixel)) *
                                   static_cast<std::uint64_t>(height);
    // The stored data size must equal the size the header's dimensions give, so a block whose size
    // disagrees with its dimensions is refused before its rows are read.
    if (dataSize < 0 || static_cast<std::uint64_t>(dataSize) != expected) {
        return Result::UnsupportedFormat;
    }
    // Checked before Create, so a header claiming a huge picture in a short file fails without any
    // allocation.
    if (!in->Require(expected)) {
        return Result::FileReadFailed;
    }
    const ResultCode created = image.Create(width, height, bytesPerPixel, paletteCount);
    if (created != Result::Success) {
        return created;
    }
    // Create's buffers are checked against the sizes about to be copied into them.
    if (image.dataSize != expected || image.data.size() < expected || image.palette.size() < paletteBytes) {
        return Result::OutOfMemory;
    }
    std::copy(palette, palette + paletteBytes, image.palette.begin());
    if (!in->ReadBytes(image.data.data(), expected)) {
        return Result::FileReadFailed;
    }
    if (indexed) {
        // An index past the palette would make every later palette lookup read out of bounds.
        for (std::int32_t y = 0; y < height; ++y) {
            const std::uint8_t* row = image.Row(y);
            // Only the first width bytes of each row are indices; the padding up to the stride is
            // not checked.
            for (std::int32_t x = 0; x < width; ++x) {
                if (row[x] >= paletteCount) {
                    return Result::UnsupportedFormat;
                }
            }
        }
    }
    return Result::Success;
}
