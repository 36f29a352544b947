/*
 * Exercises the BMP reader and writer in three forms: files on disk, file bytes held in memory,
 * and packed DIB blocks without a file header. Dib assembles such blocks byte by byte (info
 * header, colour table, bit masks, an optional gap, then the rows), and File puts a 14-byte file
 * header in front whose offset points at the rows. Put16, Put32, Get16 and Get32 write and read
 * the little-endian header fields. BmpFileTest gives each test its own temporary folder and
 * removes it afterwards. The tests cover the exact layout SaveBmpFile writes, round trips, memory
 * limits, the accepted extensions, broken input, 8-, 16- and 32-bit layouts, top-down rows, larger
 * headers with alpha, and where the rows begin.
 */
#include "persistence/Bmp.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/MemoryLimit.h"
#include "persistence/SafeFileWriter.h"
#include "tests/BgrPixel.h"
#include "tests/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores v low byte first, the little-endian order of every BMP header field.
void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// Each byte is promoted to int before shifting. The top byte is cast to uint32 first, because a
// value of 128 or more shifted left by 24 would not fit in an int.
std::uint32_t Get32(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint16_t Get16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// A packed DIB as other programs write them: header, colour table, optional masks, rows.
struct Dib {
    // The defaults describe a 1 × 1, 24-bit, uncompressed picture with a 40-byte header. The rows
    // start empty, so each test supplies them, every row padded to a multiple of 4 bytes.
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t bitCount = 24;
    // In the cases below, 0 means plain rows, 1 run-length and 3 bit fields.
    std::uint32_t compression = 0;
    // The number of colour-table entries. With 0, an 8-bit table of 1024 bytes is given in full,
    // as in the palette test.
    std::uint32_t clrUsed = 0;
    Bytes table;                      // raw colour-table bytes (4 per entry)
    std::vector<std::uint32_t> masks; // written only when given: after the table of a 40-byte header,
                                      // inside a larger header (red, green, blue, alpha)
    Bytes rows;                       // as stored
    std::uint32_t headerSize = 40;    // 108 and 124 for the BITMAPV4HEADER and BITMAPV5HEADER
    Bytes gap;                        // bytes some writers leave before the rows

    // A larger header is one zero-filled block of headerSize bytes that holds the first four masks
    // at offsets 40 to 55. The 40-byte header instead has every given mask appended after the
    // colour table, four bytes each. In both forms, offsets 4, 8, 12, 14, 16 and 32 take width,
    // height, plane count 1, bit count, compression and colours used.
    Bytes Build() const {
        if (headerSize > 40) {
            Bytes b(headerSize, 0);
            Put32(b, 0, headerSize);
            Put32(b, 4, static_cast<std::uint32_t>(width));
            Put32(b, 8, static_cast<std::uint32_t>(height));
            Put16(b, 12, 1);
            Put16(b, 14, bitCount);
            Put32(b, 16, compression);
            Put32(b, 32, clrUsed);
            for (std::size_t i = 0; i < masks.size() && i < 4; ++i) {
                Put32(b, 40 + 4 * i, masks[i]);
            }
            Put32(b, 56, 0x73524742); // "sRGB" colour space
            b.insert(b.end(), table.begin(), table.end());
            b.insert(b.end(), gap.begin(), gap.end());
            b.insert(b.end(), rows.begin(), rows.end());
            return b;
        }
        Bytes b(40, 0);
        Put32(b, 0, 40);
        Put32(b, 4, static_cast<std::uint32_t>(width));
        Put32(b, 8, static_cast<std::uint32_t>(height));
        Put16(b, 12, 1);
        Put16(b, 14, bitCount);
        Put32(b, 16, compression);
        Put32(b, 32, clrUsed);
        b.insert(b.end(), table.begin(), table.end());
        for (std::uint32_t m : masks) {
            Bytes four(4);
            Put32(four, 0, m);
            b.insert(b.end(), four.begin(), four.end());
        }
        b.insert(b.end(), gap.begin(), gap.end());
        b.insert(b.end(), rows.begin(), rows.end());
        return b;
    }

    // The whole file, its header naming where the rows begin.
    Bytes File() const {
        const Bytes dib = Build();
        Bytes b(14, 0);
        b[0] = 'B';
        b[1] = 'M';
        Put32(b, 2, static_cast<std::uint32_t>(dib.size() + 14));
        Put32(b, 10, static_cast<std::uint32_t>(14 + dib.size() - rows.size()));
        b.insert(b.end(), dib.begin(), dib.end());
        return b;
    }
};

// The offset is fixed at 54: a 14-byte file header plus a 40-byte info header.
Bytes WithFileHeader(const Bytes& dib) {
    Bytes b(14, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(dib.size() + 14));
    Put32(b, 10, 54);
    b.insert(b.end(), dib.begin(), dib.end());
    return b;
}

// Loads a block that has no file header, as a packed DIB.
ResultCode Load(RasterImage& image, const Bytes& dib) {
    return LoadPackedDib(image, dib.data(), dib.size());
}

// Each channel comes from the coordinates, so neighbouring pixels differ and a shifted or swapped
// row shows. The uint8_t casts wrap on wide images: x = 26 gives 260, which is stored as 4.
RasterImage Numbered(int width, int height) {
    RasterImage image;
    EXPECT_EQ(image.CreateRgb(width, height), Result::Success);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.PixelAt(x, y);
            p[0] = static_cast<std::uint8_t>(x * 10);
            p[1] = static_cast<std::uint8_t>(y * 20);
            p[2] = static_cast<std::uint8_t>(x + y + 100);
        }
    }
    return image;
}

// Each test gets a fresh temporary folder, and TearDown deletes it together with every file the
// test wrote.
class BmpFileTest : public testing::Test {
protected:
    void SetUp() override {
        folder = testsupport::MakeTempFolder("bmp-test");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string PathOf(const std::string& name) const { return (folder / name).string(); }

    static Bytes Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static void Put(const std::string& path, const Bytes& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    fs::path folder;
};

} // namespace

TEST_F(BmpFileTest, TwoByTwoImageGivesASeventyByteFile) {
    RasterImage image = Numbered(2, 2);
    const std::string path = PathOf("small.bmp");
    ASSERT_EQ(SaveBmpFile(image, path), Result::Success);
    const Bytes file = Contents(path);
    // 70 = a 14-byte file header + a 40-byte info header + two rows of 8 bytes, where 2 pixels × 3
    // bytes = 6 are padded to 8.
    ASSERT_EQ(file.size(), 70u);
    EXPECT_EQ(Get16(file, 0), 0x4D42);
    EXPECT_EQ(Get32(file, 2), 70u);
    EXPECT_EQ(Get32(file, 6), 0u);
    EXPECT_EQ(Get32(file, 10), 54u);
    EXPECT_EQ(Get32(file, 14), 40u);
    EXPECT_EQ(Get32(file, 18), 2u);
    EXPECT_EQ(Get32(file, 22), 2u);
    EXPECT_EQ(Get16(file, 26), 1);
    EXPECT_EQ(Get16(file, 28), 24);
    // Compression, image size, both resolutions and both colour counts are all written as 0.
    for (std::size_t at : {30u, 34u, 38u, 42u, 46u, 50u}) {
        EXPECT_EQ(Get32(file, at), 0u) << at;
    }
    // Two bottom-up rows of 8 bytes, each ending in two zero bytes.
    const Bytes row0(file.begin() + 54, file.begin() + 62);
    const Bytes row1(file.begin() + 62, file.begin() + 70);
    // Row 0 is image row y = 0 and holds pixel (0, 0) as 0, 0, 100, then (1, 0) as 10, 0, 101, in
    // the image's own byte order, then two padding bytes. Row 1 carries y × 20 = 20 in each
    // pixel's second byte.
    EXPECT_EQ(row0, (Bytes{0, 0, 100, 10, 0, 101, 0, 0}));
    EXPECT_EQ(row1, (Bytes{0, 20, 101, 10, 20, 102, 0, 0}));
}

TEST_F(BmpFileTest, ASavedFileReadsBackToTheSamePixels) {
    const RasterImage image = Numbered(5, 3);
    // The upper-case extension is also accepted for saving and loading.
    const std::string path = PathOf("round.BMP");
    ASSERT_EQ(SaveBmpFile(image, path), Result::Success);
    RasterImage loaded;
    ASSERT_EQ(LoadBmpFile(loaded, path), Result::Success);
    EXPECT_EQ(loaded.width, 5);
    EXPECT_EQ(loaded.height, 3);
    EXPECT_EQ(loaded.bytesPerPixel, 3);
    EXPECT_EQ(loaded.paletteCount, 0);
    EXPECT_EQ(loaded.data, image.data);
}

// No side is too long: a panorama wider than 30,000 pixels reads back as written.
TEST_F(BmpFileTest, PicturesOfAnySideReadBackToTheSamePixels) {
    const struct {
        int width;
        int height;
    } sizes[] = {{30720, 3}, {1, 40000}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        const RasterImage image = Numbered(size.width, size.height);
        const std::string path = PathOf("wide.bmp");
        ASSERT_EQ(SaveBmpFile(image, path), Result::Success);
        RasterImage loaded;
        ASSERT_EQ(LoadBmpFile(loaded, path), Result::Success);
        EXPECT_EQ(loaded.width, size.width);
        EXPECT_EQ(loaded.height, size.height);
        EXPECT_EQ(loaded.data, image.data);
    }
}

// A picture that does not fit in memory is refused as such before its bytes are read, from a file and
// from a clipboard block alike, and the image keeps what it held.
TEST_F(BmpFileTest, APictureLargerThanMemoryIsRefusedAsOutOfMemory) {
    const RasterImage image = Numbered(64, 64);
    const std::string path = PathOf("big.bmp");
    ASSERT_EQ(SaveBmpFile(image, path), Result::Success);
    Bytes dib;
    ASSERT_EQ(EncodePackedDib(image, dib), Result::Success);
    // 64 × 64 × 3 = 12288 bytes of pixels, with no padding since 192-byte rows are multiples of 4;
    // the file is 12288 + 54 = 12342 bytes. A limit of 12287 is too small for the picture; a limit
    // of 12328 holds the picture but not the file's bytes beside it.
    const std::uint64_t pixelBytes = 64 * 64 * 3;
    for (const std::uint64_t limit : {pixelBytes - 1, pixelBytes + 40}) {
        SCOPED_TRACE(limit);
        // The target starts as a 2 × 2 picture, so a refused load can be seen to leave its width
        // alone.
        RasterImage target = Numbered(2, 2);
        ScopedMemoryLimit memory(limit);
        EXPECT_EQ(LoadBmpFile(target, path), Result::OutOfMemory);
        EXPECT_EQ(target.width, 2);
        if (limit < pixelBytes) {
            EXPECT_EQ(LoadPackedDib(target, dib.data(), dib.size()), Result::OutOfMemory);
            EXPECT_EQ(target.width, 2);
        } else {
            // The file's bytes are held beside the picture; a clipboard block is not the reader's.
            EXPECT_EQ(LoadPackedDib(target, dib.data(), dib.size()), Result::Success);
            EXPECT_EQ(target.width, 64);
        }
    }
    RasterImage target;
    // Twice the file size, 24684 bytes, leaves room for the file's bytes and the picture together.
    ScopedMemoryLimit memory(2 * (pixelBytes + 54));
    EXPECT_EQ(LoadBmpFile(target, path), Result::Success);
}

// The extension check is case-sensitive: only exactly "bmp" or "BMP" after the last dot passes.
TEST_F(BmpFileTest, OnlyTheExtensionsBmpAndBMPAreAccepted) {
    const RasterImage image = Numbered(2, 2);
    struct Case {
        const char* name;
        bool accepted;
    };
    for (const Case c :
         {Case{"a.bmp", true}, Case{"b.BMP", true}, Case{"c.Bmp", false}, Case{"d.bmpx", false},
          Case{"e", false}, Case{"f.png", false}, Case{"g.bmp.txt", false}}) {
        SCOPED_TRACE(c.name);
        const std::string path = PathOf(c.name);
        EXPECT_EQ(HasBmpExtension(path), c.accepted);
        EXPECT_EQ(SaveBmpFile(image, path), c.accepted ? Result::Success : Result::UnsupportedFormat);
        EXPECT_EQ(fs::exists(path), c.accepted) << "a refused name writes no file";
        if (!c.accepted) {
            // Even an existing, valid picture under that name is refused.
            Put(path, WithFileHeader(Dib{.rows = {1, 2, 3, 0}}.Build()));
        }
        RasterImage loaded;
        EXPECT_EQ(LoadBmpFile(loaded, path), c.accepted ? Result::Success : Result::UnsupportedFormat);
    }
    // The last "." of the whole path counts, also when it is in a folder name.
    EXPECT_FALSE(HasBmpExtension("pictures.bmp/picture"));
}

TEST_F(BmpFileTest, BrokenAndForeignFilesGiveCodes) {
    // A 2 × 2 picture with 6-byte rows padded to 8, so 16 row bytes. core keeps the file header
    // plus 12 header bytes and declares a 12-byte header, so the block is complete but of a
    // refused kind.
    const Bytes valid = WithFileHeader(Dib{.width = 2, .height = 2, .rows = Bytes(16, 7)}.Build());
    Bytes notBm = valid;
    notBm[0] = 'P';
    Bytes core(valid.begin(), valid.begin() + 26);
    Put32(core, 14, 12);
    struct Case {
        const char* name;
        Bytes file;
        ResultCode expected;
    };
    const Case cases[] = {
        {"empty", {}, Result::FileReadFailed},
        {"short file header", Bytes{'B', 'M', 0, 0}, Result::FileReadFailed},
        {"not BM", notBm, Result::FileReadFailed},
        {"header cut short", Bytes(valid.begin(), valid.begin() + 30), Result::FileReadFailed},
        {"rows cut short", Bytes(valid.begin(), valid.end() - 1), Result::FileReadFailed},
        {"core header", core, Result::UnsupportedFormat},
        {"4-bit",
         WithFileHeader(Dib{.width = 2, .height = 2, .bitCount = 4, .rows = Bytes(64 + 8, 0)}.Build()),
         Result::UnsupportedFormat},
        {"run-length", WithFileHeader(Dib{.bitCount = 8, .compression = 1, .rows = Bytes(1028, 0)}.Build()),
         Result::UnsupportedFormat},
        {"valid", valid, Result::Success},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = PathOf("broken.bmp");
        Put(path, c.file);
        // Prefilled so that a failed load can be seen to leave the image's pixels untouched.
        RasterImage image = Numbered(3, 3);
        const RasterImage before = image;
        EXPECT_EQ(LoadBmpFile(image, path), c.expected);
        if (c.expected != Result::Success) {
            EXPECT_EQ(image.data, before.data) << "a failed load leaves the image as it was";
        }
        RasterImage fromMemory;
        // The same bytes handed over from memory must give the same code as the file.
        EXPECT_EQ(LoadBmpBytes(fromMemory, c.file.data(), c.file.size()), c.expected);
    }
    RasterImage image;
    EXPECT_EQ(LoadBmpFile(image, PathOf("missing.bmp")), Result::FileOpenFailed);
}

TEST_F(BmpFileTest, AFailedSaveKeepsThePreviousFile) {
    const std::string path = PathOf("picture.bmp");
    ASSERT_EQ(SaveBmpFile(Numbered(4, 4), path), Result::Success);
    const Bytes previous = Contents(path);
    {
        // Sixty bytes cannot hold the 54-byte headers plus 8 rows of 24 bytes, so the write fails
        // partway.
        SafeFileWriter::ScopedWriteLimit full(60);
        EXPECT_EQ(SaveBmpFile(Numbered(8, 8), path), Result::FileWriteFailed);
    }
    EXPECT_EQ(Contents(path), previous);
    // Only the earlier picture is in the folder, so the failed save left no other file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);
    // A folder that does not exist cannot be opened for writing.
    EXPECT_EQ(SaveBmpFile(Numbered(2, 2), PathOf("missing/picture.bmp")), Result::FileOpenFailed);
}

TEST(BmpTest, OnlyNonEmptyTwentyFourBitImagesAreWritten) {
    Bytes bytes;
    RasterImage empty;
    // An image with no pixels gives NoData; a one-byte-per-pixel palette image gives BadParameter.
    EXPECT_EQ(EncodeBmp(empty, bytes), Result::NoData);
    RasterImage palette;
    ASSERT_EQ(palette.Create(2, 2, 1, 256), Result::Success);
    EXPECT_EQ(EncodeBmp(palette, bytes), Result::BadParameter);
    // BadParameter even with an unreachable path, so the image is checked before any file is
    // opened.
    EXPECT_EQ(SaveBmpFile(palette, "/nonexistent-folder/x.bmp"), Result::BadParameter);
}

TEST(BmpTest, PackedDibRoundTrip) {
    const RasterImage image = Numbered(7, 4);
    Bytes dib;
    ASSERT_EQ(EncodePackedDib(image, dib), Result::Success);
    // The header is 40 bytes and 7 pixels × 3 = 21 bytes per row are padded to 24, over 4 rows,
    // with no file header in front.
    EXPECT_EQ(dib.size(), 40u + 24u * 4u);
    RasterImage loaded;
    ASSERT_EQ(Load(loaded, dib), Result::Success);
    EXPECT_EQ(loaded.data, image.data);
}

TEST(BmpTest, SixteenBitLayouts) {
    struct Case {
        const char* name;
        std::uint32_t compression;
        std::vector<std::uint32_t> masks;
        std::uint16_t value;
        Bgr expected;
    };
    const std::vector<std::uint32_t> masks555{0x7C00, 0x03E0, 0x001F};
    const std::vector<std::uint32_t> masks565{0xF800, 0x07E0, 0x001F};
    // Five-bit fields of 31 become 31 << 3 = 248, and the six-bit green 63 becomes 63 << 2 = 252.
    // Compression 0 reads 5-5-5 and ignores the top bit, so 0x8001 gives blue 1 → 8. In the
    // high-mask case only the low 16 bits of each mask count: 0x0820 gives red 1 → 8, green 1 → 4
    // and blue 0.
    const Case cases[] = {
        {"5-5-5 white", 0, {}, 0x7FFF, {248, 248, 248}},
        {"5-5-5 red", 0, {}, 0x7C00, {0, 0, 248}},
        {"5-5-5 green", 0, {}, 0x03E0, {0, 248, 0}},
        {"5-5-5 blue", 0, {}, 0x001F, {248, 0, 0}},
        {"5-5-5 top bit ignored", 0, {}, 0x8001, {8, 0, 0}},
        {"bitfields 5-5-5", 3, masks555, 0x7FFF, {248, 248, 248}},
        {"5-6-5 white", 3, masks565, 0xFFFF, {248, 252, 248}},
        {"5-6-5 green", 3, masks565, 0x07E0, {0, 252, 0}},
        {"5-6-5 red", 3, masks565, 0xF800, {0, 0, 248}},
        {"5-6-5 high mask bits", 3, {0xFFFFF800, 0x000107E0, 0x0000001F}, 0x0820, {0, 4, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two pixels per row: the value and a black one; rows of 4 bytes.
        Dib dib{.width = 2, .height = 2, .bitCount = 16, .compression = c.compression, .masks = c.masks};
        // Two 2-byte pixels make a 4-byte row that needs no padding. The value goes low byte
        // first, and the second row is all black.
        dib.rows = {
            static_cast<std::uint8_t>(c.value), static_cast<std::uint8_t>(c.value >> 8), 0, 0, 0, 0, 0, 0};
        RasterImage image;
        ASSERT_EQ(Load(image, dib.Build()), Result::Success);
        EXPECT_EQ(image.bytesPerPixel, 3);
        EXPECT_EQ(PixelOf(image, 0, 0), c.expected);
        EXPECT_EQ(PixelOf(image, 1, 0), (Bgr{0, 0, 0}));
    }
    // With red in the low bits and blue in the high ones, the layout is refused.
    Dib other{
        .bitCount = 16, .compression = 3, .masks = {0x001F, 0x03E0, 0x7C00}, .rows = {0xFF, 0xFF, 0, 0}};
    RasterImage image;
    EXPECT_EQ(Load(image, other.Build()), Result::UnsupportedFormat);
}

TEST(BmpTest, ThirtyTwoBitRowsStartAfterTheHeaderOrAfterTheMasks) {
    const Bytes rows{10, 20, 30, 99, 40, 50, 60, 0};
    RasterImage plain;
    // Each pixel takes 4 bytes: blue, green and red, with the fourth byte (99 here) ignored.
    ASSERT_EQ(Load(plain, Dib{.width = 2, .bitCount = 32, .rows = rows}.Build()), Result::Success);
    EXPECT_EQ(PixelOf(plain, 0, 0), (Bgr{10, 20, 30}));
    EXPECT_EQ(PixelOf(plain, 1, 0), (Bgr{40, 50, 60}));

    RasterImage fields;
    const Dib withMasks{
        .width = 2, .bitCount = 32, .compression = 3, .masks = {0xFF, 0xFF00, 0xFF0000}, .rows = rows};
    // After a 40-byte header the three masks add 12 bytes ahead of the rows; identical pixels show
    // the rows are read from after them.
    ASSERT_EQ(Load(fields, withMasks.Build()), Result::Success);
    EXPECT_EQ(fields.data, plain.data) << "the masks are skipped, not read as pixels";
}

TEST(BmpTest, EightBitPicturesBecomePaletteImages) {
    // Each table entry holds blue, green, red and a fourth byte, and 0xEE in that fourth byte
    // reaches no pixel.
    Bytes table(1024, 0);
    for (int k = 0; k < 256; ++k) {
        table[4 * k] = static_cast<std::uint8_t>(k);           // blue
        table[4 * k + 1] = static_cast<std::uint8_t>(255 - k); // green
        table[4 * k + 2] = 7;                                  // red
        table[4 * k + 3] = 0xEE;
    }
    const Dib dib{.width = 3, .height = 2, .bitCount = 8, .table = table, .rows = {0, 1, 255, 0, 9, 8, 7, 0}};
    RasterImage image;
    ASSERT_EQ(Load(image, dib.Build()), Result::Success);
    EXPECT_EQ(image.bytesPerPixel, 1);
    EXPECT_EQ(image.paletteCount, 256);
    // The palette is stored as red, green, blue, the reverse of the table: entry 255 reads 7, 0,
    // 255.
    EXPECT_EQ(image.palette[3 * 255], 7);
    EXPECT_EQ(image.palette[3 * 255 + 1], 0);
    EXPECT_EQ(image.palette[3 * 255 + 2], 255);
    // Rows are 3 indices plus one padding byte. Image row 1 is the second stored row, whose first
    // index is 9.
    EXPECT_EQ(image.Row(1)[0], 9);
    ASSERT_EQ(image.ExpandPalette(), Result::Success);
    EXPECT_EQ(PixelOf(image, 2, 0), (Bgr{255, 0, 7}));
    EXPECT_EQ(PixelOf(image, 1, 1), (Bgr{8, 247, 7}));

    // A short colour table: the rows follow its two entries.
    const Dib small{
        .width = 2, .bitCount = 8, .clrUsed = 2, .table = {1, 2, 3, 0, 4, 5, 6, 0}, .rows = {1, 0, 0, 0}};
    RasterImage two;
    ASSERT_EQ(Load(two, small.Build()), Result::Success);
    EXPECT_EQ(two.paletteCount, 2);
    ASSERT_EQ(two.ExpandPalette(), Result::Success);
    EXPECT_EQ(PixelOf(two, 0, 0), (Bgr{4, 5, 6}));
    EXPECT_EQ(PixelOf(two, 1, 0), (Bgr{1, 2, 3}));
}

TEST(BmpTest, TopDownRowsAreTurnedBottomUp) {
    struct Case {
        std::uint16_t bitCount;
        Bytes rows; // top row first
        Bytes table;
    };
    // The first stored pixel of each case is the brighter one: 2 against 1, or a 16-bit blue of 31
    // against 1.
    const Case cases[] = {
        {24, {2, 2, 2, 0, 1, 1, 1, 0}, {}},
        {32, {2, 2, 2, 0, 1, 1, 1, 0}, {}},
        {16, {0x1F, 0, 0, 0, 0x01, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitCount);
        RasterImage image;
        ASSERT_EQ(Load(image, Dib{.width = 1, .height = -2, .bitCount = c.bitCount, .rows = c.rows}.Build()),
                  Result::Success);
        EXPECT_EQ(image.height, 2);
        // Row 1 (the top) holds the first stored row.
        EXPECT_GT(image.PixelAt(0, 1)[0], image.PixelAt(0, 0)[0]);
    }
    RasterImage palette;
    ASSERT_EQ(Load(palette, Dib{.width = 1,
                                .height = -2,
                                .bitCount = 8,
                                .clrUsed = 2,
                                .table = {0, 0, 0, 0, 9, 9, 9, 0},
                                .rows = {1, 0, 0, 0, 0, 0, 0, 0}}
                                .Build()),
              Result::Success);
    // Index 1 comes from the first stored row, so it too lands in image row 1.
    EXPECT_EQ(palette.Row(1)[0], 1);
    EXPECT_EQ(palette.Row(0)[0], 0);
}

TEST(BmpTest, UntrustedSizesAreCheckedBeforeAnythingIsRead) {
    struct Case {
        const char* name;
        Dib dib;
        ResultCode expected;
    };
    // 30721 × 3 bytes per row with only 4 given fails as a short read and not as a refused size,
    // so no width cap applies. A 30000 × 30000 claim needs about 2.7e9 bytes against 4 and is
    // refused as short before any allocation.
    const Case cases[] = {
        {"zero width", Dib{.width = 0, .rows = Bytes(4)}, Result::UnsupportedFormat},
        {"negative width", Dib{.width = -5, .rows = Bytes(4)}, Result::UnsupportedFormat},
        {"zero height", Dib{.height = 0, .rows = Bytes(4)}, Result::UnsupportedFormat},
        {"wide, rows cut short", Dib{.width = 30721, .rows = Bytes(4)}, Result::FileReadFailed},
        {"tall top-down, rows cut short", Dib{.height = -30721, .rows = Bytes(4)}, Result::FileReadFailed},
        {"lowest height", Dib{.height = std::numeric_limits<std::int32_t>::min(), .rows = Bytes(4)},
         Result::UnsupportedFormat},
        {"width claims more rows than given", Dib{.width = 30000, .height = 30000, .rows = Bytes(4)},
         Result::FileReadFailed},
        {"colour table past the end", Dib{.clrUsed = 0xFFFFFFFF, .rows = Bytes(4)}, Result::FileReadFailed},
        {"8-bit table without rows", Dib{.bitCount = 8, .table = Bytes(1024)}, Result::FileReadFailed},
        {"8-bit with more than 256 colours",
         Dib{.bitCount = 8, .clrUsed = 300, .table = Bytes(1200), .rows = Bytes(4)},
         Result::UnsupportedFormat},
        {"bitfields without masks", Dib{.bitCount = 32, .compression = 3}, Result::FileReadFailed},
        {"a banner 30,720 wide", Dib{.width = 30720, .height = 3, .rows = Bytes(3 * 92160)}, Result::Success},
        {"a strip 40,000 tall top-down", Dib{.width = 1, .height = -40000, .rows = Bytes(4 * 40000)},
         Result::Success},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasterImage image;
        const Bytes block = c.dib.Build();
        EXPECT_EQ(Load(image, block), c.expected);
        // A fresh image stays empty after every failure and holds pixels after every success.
        EXPECT_EQ(image.IsEmpty(), c.expected != Result::Success);
    }
    RasterImage image;
    const Bytes tiny{40, 0};
    EXPECT_EQ(LoadPackedDib(image, tiny.data(), tiny.size()), Result::FileReadFailed);
    // An empty block with no pointer is expected to give OutOfMemory, not a read failure.
    EXPECT_EQ(LoadPackedDib(image, nullptr, 0), Result::OutOfMemory);
}

TEST(BmpTest, CorruptedOrCutBlocksNeverReadPastTheirEnd) {
    // Two colour-table entries for the 8-bit samples.
    Bytes table(8, 0);
    const Dib samples[] = {
        Dib{.width = 3, .height = 2, .rows = Bytes(24, 5)},
        Dib{.width = 3,
            .height = -2,
            .bitCount = 32,
            .compression = 3,
            .masks = {0xFF, 0xFF00, 0xFF0000},
            .rows = Bytes(24, 5)},
        Dib{.width = 3,
            .height = 2,
            .bitCount = 16,
            .compression = 3,
            .masks = {0xF800, 0x07E0, 0x1F},
            .rows = Bytes(16, 5)},
        Dib{.width = 3, .height = 2, .bitCount = 8, .clrUsed = 2, .table = table, .rows = Bytes(8, 1)},
        Dib{.width = 3,
            .height = 2,
            .bitCount = 16,
            .compression = 3,
            .masks = {0x0F00, 0x00F0, 0x000F, 0xF000},
            .rows = Bytes(16, 5),
            .headerSize = 124},
        Dib{.width = 3,
            .height = -2,
            .bitCount = 8,
            .clrUsed = 2,
            .table = table,
            .rows = Bytes(8, 1),
            .headerSize = 108},
    };
    for (const Dib& sample : samples) {
        const Bytes valid = sample.Build();
        SCOPED_TRACE(testing::Message() << "depth " << sample.bitCount);
        // Every shorter block fails with a code; each copy is exactly as long as its size, so a read past
        // the end shows under the address sanitizer.
        for (std::size_t size = 1; size < valid.size(); ++size) {
            const Bytes cut(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(size));
            RasterImage image;
            const ResultCode rc = LoadPackedDib(image, cut.data(), cut.size());
            EXPECT_TRUE(rc == Result::FileReadFailed || rc == Result::UnsupportedFormat)
                << size << ": " << rc;
        }
        // Any single header byte set to an extreme value gives a picture or a code, never a crash.
        for (std::size_t at = 0; at < sample.headerSize; ++at) {
            for (std::uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
                Bytes bad = valid;
                bad[at] = value;
                RasterImage image;
                const ResultCode rc = Load(image, bad);
                EXPECT_TRUE(rc == Result::Success || rc == Result::FileReadFailed ||
                            rc == Result::UnsupportedFormat)
                    << at << " = " << int(value) << ": " << rc;
                if (rc == Result::Success) {
                    // Every pixel of a picture takes at least one byte of the block.
                    EXPECT_GT(image.width, 0);
                    EXPECT_GT(image.height, 0);
                    // A picture that loads has at least one block byte per pixel, so a header
                    // cannot claim more pixels than the bytes can hold.
                    EXPECT_LE(static_cast<std::uint64_t>(image.width) *
                                  static_cast<std::uint64_t>(image.height),
                              bad.size());
                }
            }
        }
    }
}

// BMP files with the larger info headers that other programs write by default (ImageMagick's
// `convert x.png x.bmp`, for one): the pixels lie as with the 40-byte header, and the bit fields held in
// the header say where each channel is.
TEST_F(BmpFileTest, LargerInfoHeadersAreReadWithTheirBitFields) {
    const std::vector<std::uint32_t> argb{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    // With red in the highest byte, the stored 0xFF, 1, 2, 3 forms 0x030201FF: red 3, green 2,
    // blue 1, giving Bgr 1, 2, 3.
    const std::vector<std::uint32_t> rgba{0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF};
    Bytes table(8, 0);
    table[4] = 30; // entry 1: blue 30, green 20, red 10
    table[5] = 20;
    table[6] = 10;
    struct Case {
        const char* name;
        Dib dib;
        Bgr left; // pixel (0, 0)
        Bgr top;  // pixel (0, 1)
    };
    // In the 4-4-4 case the bytes 0x84, 0xFF form 0xFF84: red 0xF → 0xF0, green 8 → 0x80, blue 4 →
    // 0x40 and alpha 0xF, fully opaque. Each 4-bit field is shifted left by 4.
    const Case cases[] = {
        {"24-bit", Dib{.width = 1, .height = 2, .rows = {1, 2, 3, 0, 4, 5, 6, 0}}, {1, 2, 3}, {4, 5, 6}},
        {"24-bit top-down",
         Dib{.width = 1, .height = -2, .rows = {1, 2, 3, 0, 4, 5, 6, 0}},
         {4, 5, 6},
         {1, 2, 3}},
        {"32-bit, bit fields of ImageMagick",
         Dib{.width = 1,
             .height = 2,
             .bitCount = 32,
             .compression = 3,
             .masks = argb,
             .rows = {1, 2, 3, 0xFF, 4, 5, 6, 0xFF}},
         {1, 2, 3},
         {4, 5, 6}},
        {"32-bit, red in the highest byte",
         Dib{.width = 1,
             .height = 2,
             .bitCount = 32,
             .compression = 3,
             .masks = rgba,
             .rows = {0xFF, 1, 2, 3, 0xFF, 4, 5, 6}},
         {1, 2, 3},
         {4, 5, 6}},
        {"32-bit without bit fields",
         Dib{.width = 1, .height = 2, .bitCount = 32, .rows = {1, 2, 3, 9, 4, 5, 6, 9}},
         {1, 2, 3},
         {4, 5, 6}},
        {"16-bit 5-6-5",
         Dib{.width = 1,
             .height = 2,
             .bitCount = 16,
             .compression = 3,
             .masks = {0xF800, 0x07E0, 0x001F},
             .rows = {0xFF, 0xFF, 0, 0, 0x1F, 0, 0, 0}},
         {248, 252, 248},
         {248, 0, 0}},
        {"16-bit 4-4-4 with alpha",
         Dib{.width = 1,
             .height = 2,
             .bitCount = 16,
             .compression = 3,
             .masks = {0x0F00, 0x00F0, 0x000F, 0xF000},
             .rows = {0x84, 0xFF, 0, 0, 0x00, 0xFF, 0, 0}},
         {0x40, 0x80, 0xF0},
         {0, 0, 0xF0}},
        {"16-bit without bit fields",
         Dib{.width = 1, .height = 2, .bitCount = 16, .rows = {0xFF, 0x7F, 0, 0, 0, 0, 0, 0}},
         {248, 248, 248},
         {0, 0, 0}},
        {"8-bit, the colour table after the header",
         Dib{.width = 1,
             .height = 2,
             .bitCount = 8,
             .clrUsed = 2,
             .table = table,
             .rows = {1, 0, 0, 0, 0, 0, 0, 0}},
         {30, 20, 10},
         {0, 0, 0}},
    };
    // Every case is read from a file, from file bytes in memory and from a bare block, under both
    // larger header sizes.
    for (const std::uint32_t headerSize : {108u, 124u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << headerSize << "-byte header, " << c.name);
            Dib dib = c.dib;
            dib.headerSize = headerSize;
            const Bytes file = dib.File();
            const std::string path = PathOf("larger.bmp");
            Put(path, file);
            RasterImage image;
            ASSERT_EQ(LoadBmpFile(image, path), Result::Success);
            if (image.bytesPerPixel == 1) {
                ASSERT_EQ(image.ExpandPalette(), Result::Success);
            }
            EXPECT_EQ(image.width, 1);
            EXPECT_EQ(image.height, 2);
            EXPECT_EQ(PixelOf(image, 0, 0), c.left);
            EXPECT_EQ(PixelOf(image, 0, 1), c.top);
            RasterImage fromMemory;
            ASSERT_EQ(LoadBmpBytes(fromMemory, file.data(), file.size()), Result::Success);
            if (fromMemory.bytesPerPixel == 1) {
                ASSERT_EQ(fromMemory.ExpandPalette(), Result::Success);
            }
            EXPECT_EQ(fromMemory.data, image.data);
            RasterImage fromBlock;
            const Bytes block = dib.Build();
            EXPECT_EQ(LoadPackedDib(fromBlock, block.data(), block.size()), Result::Success)
                << "as the clipboard hands it over";
        }
    }
    // Other header sizes are still refused, and a larger header cut short is a short file.
    for (const std::uint32_t headerSize : {12u, 64u, 100u, 125u}) {
        SCOPED_TRACE(headerSize);
        Dib dib{.rows = {1, 2, 3, 0}, .headerSize = 108};
        Bytes file = dib.File();
        // Overwrites the header-size field, which sits right after the 14-byte file header.
        Put32(file, 14, headerSize);
        RasterImage image;
        EXPECT_EQ(LoadBmpBytes(image, file.data(), file.size()), Result::UnsupportedFormat);
    }
    const Bytes whole = Dib{.rows = {1, 2, 3, 0}, .headerSize = 124}.File();
    RasterImage image;
    // The header declares 124 bytes, but only 100 follow the file header.
    EXPECT_EQ(LoadBmpBytes(image, whole.data(), 14 + 100), Result::FileReadFailed);
}

// Pictures with transparency as image programs write them: an alpha mask in the larger header. Their
// pixels are flattened over white, as PNG pictures are: half-transparent red becomes pink, not solid red,
// and transparent becomes white, not black. A mask whose bits are 0 in every pixel means an opaque
// picture; without a mask the fourth byte never matters.
TEST_F(BmpFileTest, AnAlphaMaskInALargerHeaderFlattensThePictureOverWhite) {
    const std::vector<std::uint32_t> argb{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    const Bgr white{255, 255, 255};
    // Over white, a channel of 0 at alpha 128 becomes 255 × (255 − 128) / 255 = 127, while red
    // stays 255.
    const Bgr pink{127, 127, 255}; // red at alpha 128 over white
    struct Case {
        const char* name;
        Dib dib;
        std::vector<Bgr> pixels; // row 0 from the left, then row 1
    };
    // The first case's rows hold red at alpha 128 (pink), black at alpha 0 (white), blue at 255
    // (kept) and white at 128, which stays white over white.
    const Case cases[] = {
        {"32-bit bit fields: half-transparent red, transparent black, opaque blue, half-transparent white",
         Dib{.width = 2,
             .height = 2,
             .bitCount = 32,
             .compression = 3,
             .masks = argb,
             .rows = {0, 0, 255, 128, 0, 0, 0, 0, 255, 0, 0, 255, 255, 255, 255, 128}},
         {pink, white, {255, 0, 0}, white}},
        {"32-bit without bit fields, the alpha mask in the header",
         Dib{.width = 2,
             .height = 1,
             .bitCount = 32,
             .masks = {0, 0, 0, 0xFF000000},
             .rows = {0, 0, 255, 128, 0, 0, 0, 0}},
         {pink, white}},
        {"32-bit with an alpha mask but every alpha 0: opaque",
         Dib{.width = 2,
             .height = 1,
             .bitCount = 32,
             .compression = 3,
             .masks = argb,
             .rows = {0, 0, 255, 0, 10, 20, 30, 0}},
         {{0, 0, 255}, {10, 20, 30}}},
        {"32-bit without an alpha mask: the fourth byte is left out",
         Dib{.width = 2,
             .height = 1,
             .bitCount = 32,
             .compression = 3,
             .masks = {0x00FF0000, 0x0000FF00, 0x000000FF},
             .rows = {0, 0, 255, 128, 10, 20, 30, 0}},
         {{0, 0, 255}, {10, 20, 30}}},
        {"16-bit 1-5-5-5: one alpha bit is opaque or transparent",
         Dib{.width = 2,
             .height = 1,
             .bitCount = 16,
             .compression = 3,
             .masks = {0x7C00, 0x03E0, 0x001F, 0x8000},
             .rows = {0x00, 0xFC, 0x00, 0x7C}},
         {{0, 0, 248}, white}},
    };
    for (const std::uint32_t headerSize : {108u, 124u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << headerSize << "-byte header, " << c.name);
            Dib dib = c.dib;
            dib.headerSize = headerSize;
            const std::string path = PathOf("alpha.bmp");
            Put(path, dib.File());
            RasterImage image;
            ASSERT_EQ(LoadBmpFile(image, path), Result::Success);
            ASSERT_EQ(image.bytesPerPixel, 3);
            ASSERT_EQ(static_cast<std::size_t>(image.width * image.height), c.pixels.size());
            for (std::size_t i = 0; i < c.pixels.size(); ++i) {
                const int x = static_cast<int>(i) % image.width;
                const int y = static_cast<int>(i) / image.width;
                EXPECT_EQ(PixelOf(image, x, y), c.pixels[i]) << "pixel " << x << ", " << y;
            }
        }
    }
}

// The file header names where the rows begin; some writers leave bytes between the header (or the
// colour table) and the rows.
TEST_F(BmpFileTest, RowsAreReadFromTheOffsetTheFileHeaderNames) {
    // Six bytes that are not a multiple of any row length, so a read from the wrong place shows.
    const Bytes junk{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    Bytes table(8, 0);
    // Entry 1 is blue 30 with green and red 0.
    table[4] = 30;
    struct Case {
        const char* name;
        Dib dib;
        Bgr left;
    };
    const Case cases[] = {
        {"24-bit", Dib{.width = 2, .rows = {1, 2, 3, 4, 5, 6, 0, 0}, .gap = junk}, {1, 2, 3}},
        {"32-bit bit fields",
         Dib{.width = 1,
             .bitCount = 32,
             .compression = 3,
             .masks = {0xFF0000, 0xFF00, 0xFF},
             .rows = {1, 2, 3, 0},
             .gap = junk},
         {1, 2, 3}},
        {"8-bit",
         Dib{.width = 1, .bitCount = 8, .clrUsed = 2, .table = table, .rows = {1, 0, 0, 0}, .gap = junk},
         {30, 0, 0}},
        {"124-byte header",
         Dib{.width = 1,
             .bitCount = 32,
             .compression = 3,
             .masks = {0xFF0000, 0xFF00, 0xFF},
             .rows = {1, 2, 3, 0},
             .headerSize = 124,
             .gap = junk},
         {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = c.dib.File();
        const std::string path = PathOf("gap.bmp");
        Put(path, file);
        RasterImage image;
        ASSERT_EQ(LoadBmpFile(image, path), Result::Success);
        if (image.bytesPerPixel == 1) {
            ASSERT_EQ(image.ExpandPalette(), Result::Success);
        }
        EXPECT_EQ(PixelOf(image, 0, 0), c.left);
        RasterImage fromMemory;
        ASSERT_EQ(LoadBmpBytes(fromMemory, file.data(), file.size()), Result::Success);
        if (fromMemory.bytesPerPixel == 1) {
            ASSERT_EQ(fromMemory.ExpandPalette(), Result::Success);
        }
        EXPECT_EQ(fromMemory.data, image.data);

        // An offset that would put the rows inside the header, masks or table is not used; one past the
        // end of the file leaves rows missing.
        Bytes early = c.dib.File();
        // Removes the gap so the rows follow the header, masks or table directly, then writes the
        // new length into the file-size field.
        early.erase(early.end() - static_cast<std::ptrdiff_t>(c.dib.rows.size() + junk.size()),
                    early.end() - static_cast<std::ptrdiff_t>(c.dib.rows.size()));
        Put32(early, 2, static_cast<std::uint32_t>(early.size()));
        // For the 24-bit case 54 is the true start of the rows. For the other cases every listed
        // offset falls in the headers, masks or table, and the rows must still be found where they
        // now lie.
        for (const std::uint32_t offset : {0u, 14u, 20u, 54u}) {
            SCOPED_TRACE(offset);
            Put32(early, 10, offset);
            RasterImage fallback;
            ASSERT_EQ(LoadBmpBytes(fallback, early.data(), early.size()), Result::Success);
            if (fallback.bytesPerPixel == 1) {
                ASSERT_EQ(fallback.ExpandPalette(), Result::Success);
            }
            EXPECT_EQ(PixelOf(fallback, 0, 0), c.left);
        }
        Bytes past = file;
        // The offset names the end of the file, so no row bytes follow it.
        Put32(past, 10, static_cast<std::uint32_t>(file.size()));
        RasterImage none;
        EXPECT_EQ(LoadBmpBytes(none, past.data(), past.size()), Result::FileReadFailed);
    }
}
