/*
 * Builds PNG byte streams by hand, so tests can give the reader files whose header fields, palette
 * and transparency are chosen exactly. HandMadePng holds the IHDR fields and the raw data. Build
 * writes the signature, then IHDR, PLTE and tRNS when they have data, one IDAT and IEND, each
 * through PutChunk, which frames a chunk with its big-endian length and CRC-32. The IDAT payload
 * is a zlib stream: one stored (uncompressed) deflate block holding scanLines, followed by their
 * Adler-32.
 */
#pragma once
// PNG files made by hand, independently of the library the program reads them with.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

using PngBytes = std::vector<std::uint8_t>;

// PNG stores multi-byte integers most significant byte first.
inline void PutBigEndian32(PngBytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

// CRC-32 as PNG defines it, computed bit by bit with the reflected polynomial, starting from all
// ones and inverted at the end.
inline std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        c ^= bytes[i];
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
    }
    return c ^ 0xFFFFFFFFu;
}

// The Adler-32 checksum that ends a zlib stream: two running sums, each kept modulo 65521.
inline std::uint32_t Adler32(const PngBytes& bytes) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::uint8_t v : bytes) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

inline void PutChunk(PngBytes& out, const char* type, const PngBytes& data) {
    PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so the offset where the type starts
    // is kept.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian32(out, Crc32(out.data() + typeAt, data.size() + 4));
}

// A PNG file made by hand, independently of the library: the scan lines (each with its filter byte)
// go into one stored deflate block.
struct HandMadePng {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint8_t bitDepth = 8;
    std::uint8_t colourType = 2;
    std::uint8_t interlace = 0;
    // Raw rows, each already starting with its filter byte; Build copies them in unchanged.
    PngBytes scanLines{};
    PngBytes palette{};      // PLTE data
    PngBytes transparency{}; // tRNS data

    PngBytes Build() const {
        PngBytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        PngBytes header;
        PutBigEndian32(header, width);
        PutBigEndian32(header, height);
        // Compression and filter method are both 0, the only values PNG defines.
        header.insert(header.end(), {bitDepth, colourType, 0, 0, interlace});
        PutChunk(out, "IHDR", header);
        if (!palette.empty()) {
            PutChunk(out, "PLTE", palette);
        }
        if (!transparency.empty()) {
            PutChunk(out, "tRNS", transparency);
        }
        // A zlib header followed by the header byte of a final deflate block of the stored type.
        PngBytes z = {0x78, 0x01, 0x01};
        // The length of a stored block is 16 bits, so scanLines must hold at most 65535 bytes.
        const auto len = static_cast<std::uint16_t>(scanLines.size());
        // LEN in little-endian order, then NLEN, its ones' complement, which the inflater checks
        // against it.
        z.insert(z.end(), {static_cast<std::uint8_t>(len), static_cast<std::uint8_t>(len >> 8),
                           static_cast<std::uint8_t>(~len), static_cast<std::uint8_t>(~len >> 8)});
        z.insert(z.end(), scanLines.begin(), scanLines.end());
        PutBigEndian32(z, Adler32(scanLines));
        PutChunk(out, "IDAT", z);
        PutChunk(out, "IEND", {});
        return out;
    }
};

} // namespace testsupport
