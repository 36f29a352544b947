/*
 * Tests PNG encoding and decoding of RasterImage pictures, and the choice between BMP and PNG by
 * file extension. Pictures come either from the Patterned helper, which is encoded and read back,
 * or from HandMadePng, which builds files of each colour type, bit depth and interlace by hand.
 * The checks cover exact round trips, transparency flattened over white, and error codes that
 * leave the destination picture unchanged. They also check that a failed save keeps the old file
 * and that the extension decides whether a name is saved or refused.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>

#include "persistence/Bmp.h"
#include "persistence/PictureFile.h"
#include "persistence/PngFile.h"
#include "persistence/SafeFileWriter.h"
#include "tests/persistence/HandMadePng.h"
#include "tests/persistence/PaintFileTestSupport.h"

using namespace testsupport;

namespace {

using Bytes = std::vector<std::uint8_t>;

// PNG stores its integers big-endian, so the byte at `at` is the most significant: bytes 00 00 02
// BD give 701. b.at() throws std::out_of_range instead of reading past a short file.
std::uint32_t BigEndian32(const Bytes& b, std::size_t at) {
    return (static_cast<std::uint32_t>(b.at(at)) << 24) | (static_cast<std::uint32_t>(b.at(at + 1)) << 16) |
           (static_cast<std::uint32_t>(b.at(at + 2)) << 8) | static_cast<std::uint32_t>(b.at(at + 3));
}

// Red, green, blue of a pixel of a 24-bit image.
std::array<int, 3> Rgb(const RasterImage& image, int x, int y) {
    const std::uint8_t* p = image.PixelAt(x, y);
    // The pixel bytes sit in memory as blue, green, red, so they are read back in reverse order.
    return {p[2], p[1], p[0]};
}

// Each channel is a different function of x and y, so swapped channels, shifted columns or flipped
// rows all change the bytes. Each value wraps modulo 256 through the cast: at x = 3, y = 2 blue is
// 23, green 26 and red (3 ^ 2) × 5 = 5. EXPECT_EQ is used because gtest's ASSERT macros only work
// in functions returning void.
RasterImage Patterned(std::int32_t width, std::int32_t height) {
    RasterImage image;
    EXPECT_EQ(image.CreateRgb(width, height), Result::Success);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* p = image.PixelAt(x, y);
            p[0] = static_cast<std::uint8_t>(x * 7 + y);
            p[1] = static_cast<std::uint8_t>(y * 13);
            p[2] = static_cast<std::uint8_t>((x ^ y) * 5);
        }
    }
    return image;
}

TEST(PngFileTest, PicturesRoundTripExactlyWithTheirRowPadding) {
    // The widths are odd and include 1 and 701, so three-byte pixels never fill a row evenly.
    // Comparing `data` also checks whatever padding rowStride adds.
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{5, 4}, std::pair{701, 509}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        const RasterImage image = Patterned(w, h);
        Bytes png;
        ASSERT_EQ(EncodePng(image, png), Result::Success);
        // The 8-byte signature and the 25-byte IHDR chunk (length, type, 13 data bytes, CRC) come
        // first. Width is at offset 16, height at 20, bit depth at 24 and colour type at 25, where
        // 2 means truecolour.
        ASSERT_GT(png.size(), 33u);
        // An 8-bit RGB picture, so other programs see the same colours.
        EXPECT_EQ(BigEndian32(png, 16), static_cast<std::uint32_t>(w));
        EXPECT_EQ(BigEndian32(png, 20), static_cast<std::uint32_t>(h));
        EXPECT_EQ(png[24], 8);
        EXPECT_EQ(png[25], 2);
        RasterImage back;
        ASSERT_EQ(LoadPngBytes(back, png.data(), png.size()), Result::Success);
        EXPECT_EQ(back.width, w);
        EXPECT_EQ(back.height, h);
        EXPECT_EQ(back.bytesPerPixel, 3);
        EXPECT_EQ(back.rowStride, image.rowStride);
        // The whole buffer is compared, so padding bytes that come back non-zero fail here.
        EXPECT_EQ(back.data, image.data) << "pixels and the zero padding of every row";
    }
}

TEST(PngFileTest, TheTopRowComesFirstInTheFile) {
    // Other programs read the file: a picture whose top half is red must show red at the top.
    RasterImage image;
    ASSERT_EQ(image.CreateRgb(2, 2), Result::Success);
    image.FillRow(1, FloatColour{1.0f, 0.0f, 0.0f});
    // Each scan line is filter byte 0 and then two RGB pixels, 7 bytes a line. The first line in
    // the file is red and the second black.
    HandMadePng expected{
        .width = 2, .height = 2, .scanLines = {0, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    RasterImage fromHand;
    const Bytes hand = expected.Build();
    ASSERT_EQ(LoadPngBytes(fromHand, hand.data(), hand.size()), Result::Success);
    // The file's first line matches the row filled as row 1. RasterImage therefore keeps the top
    // row at y = height − 1 and the bottom row at y = 0.
    EXPECT_EQ(fromHand.data, image.data);
    EXPECT_EQ(Rgb(fromHand, 0, 1), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(Rgb(fromHand, 0, 0), (std::array<int, 3>{0, 0, 0}));
}

TEST(PngFileTest, PaintingsCompressWellBelowTheirBmpSize) {
    // Smooth shading with a few sharp edges, like a rendered painting.
    RasterImage image;
    ASSERT_EQ(image.CreateRgb(320, 240), Result::Success);
    for (std::int32_t y = 0; y < 240; ++y) {
        for (std::int32_t x = 0; x < 320; ++x) {
            std::uint8_t* p = image.PixelAt(x, y);
            // A disc of radius 80 in the centre holds the gradients, and everything outside it is
            // one near-white colour.
            const bool paint = (x - 160) * (x - 160) + (y - 120) * (y - 120) < 80 * 80;
            p[0] = static_cast<std::uint8_t>(paint ? 40 + y / 3 : 230);
            p[1] = static_cast<std::uint8_t>(paint ? 60 + x / 4 : 225);
            p[2] = static_cast<std::uint8_t>(paint ? 200 - (x + y) / 8 : 220);
        }
    }
    Bytes png;
    ASSERT_EQ(EncodePng(image, png), Result::Success);
    Bytes bmp;
    ASSERT_EQ(EncodeBmp(image, bmp), Result::Success);
    // A 320 × 240 BMP at three bytes a pixel is over 230,000 bytes, so the PNG must stay under
    // about 23,000.
    EXPECT_LT(png.size() * 10, bmp.size()) << png.size() << " bytes against " << bmp.size();
    RasterImage back;
    ASSERT_EQ(LoadPngBytes(back, png.data(), png.size()), Result::Success);
    EXPECT_EQ(back.data, image.data);
}

// Transparency is flattened over white, the colour of a new canvas: alpha 0 gives white, partial alpha
// the colour blended with white (255 - round((255 - colour) × alpha / 255)).
TEST(PngFileTest, EveryKindOfPngBecomesA24BitPictureOfItsColoursOverWhite) {
    struct Case {
        const char* name;
        HandMadePng png;
        std::array<int, 3> first;
        std::array<int, 3> second;
    };
    // Worked with the formula above: rgba (40, 50, 60) at alpha 128 gives 255 − round(215 × 128 /
    // 255) = 147, then 152 and 157. Grey 200 at alpha 90 gives 255 − round(55 × 90 / 255) = 236.
    // The tRNS colour of an RGB file has two bytes per channel, so (10, 20, 30) turns white. The
    // one-bit byte 0x40 holds pixels 0 and 1, black and white. Palette index 1 (250, 150, 50) at
    // alpha 128 becomes (252, 202, 152). Sixteen-bit samples keep only their high byte, so an
    // alpha of 0x00FF counts as 0 and turns white.
    const std::vector<Case> cases = {
        {"rgb", {.width = 2, .scanLines = {0, 10, 20, 30, 40, 50, 60}}, {10, 20, 30}, {40, 50, 60}},
        {"rgba: transparent and half transparent",
         {.width = 2, .colourType = 6, .scanLines = {0, 10, 20, 30, 0, 40, 50, 60, 128}},
         {255, 255, 255},
         {147, 152, 157}},
        {"rgba: opaque and half-transparent red",
         {.width = 2, .colourType = 6, .scanLines = {0, 10, 20, 30, 255, 255, 0, 0, 128}},
         {10, 20, 30},
         {255, 127, 127}},
        {"grey", {.width = 2, .colourType = 0, .scanLines = {0, 7, 200}}, {7, 7, 7}, {200, 200, 200}},
        {"grey with alpha",
         {.width = 2, .colourType = 4, .scanLines = {0, 7, 0, 200, 90}},
         {255, 255, 255},
         {236, 236, 236}},
        {"rgb with a transparent colour",
         {.width = 2, .scanLines = {0, 10, 20, 30, 40, 50, 60}, .transparency = {0, 10, 0, 20, 0, 30}},
         {255, 255, 255},
         {40, 50, 60}},
        {"16-bit rgba keeps the high bytes",
         {.width = 2,
          .bitDepth = 16,
          .colourType = 6,
          .scanLines = {0, 10, 99, 20, 1, 30, 255, 255, 7, 40, 0, 50, 0, 60, 7, 0, 255}},
         {10, 20, 30},
         {255, 255, 255}},
        {"one-bit grey",
         {.width = 2, .bitDepth = 1, .colourType = 0, .scanLines = {0, 0x40}},
         {0, 0, 0},
         {255, 255, 255}},
        {"palette with transparency",
         {.width = 2,
          .colourType = 3,
          .scanLines = {0, 1, 0},
          .palette = {1, 2, 3, 250, 150, 50},
          .transparency = {255, 128}},
         {252, 202, 152},
         {1, 2, 3}},
        {"16-bit rgb keeps the high bytes",
         {.width = 2, .bitDepth = 16, .scanLines = {0, 10, 99, 20, 1, 30, 255, 40, 0, 50, 0, 60, 7}},
         {10, 20, 30},
         {40, 50, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = c.png.Build();
        RasterImage image;
        // Each hand-made file is one row of two pixels, and whatever its format it must come back
        // as three bytes a pixel.
        ASSERT_EQ(LoadPngBytes(image, file.data(), file.size()), Result::Success);
        ASSERT_EQ(image.bytesPerPixel, 3);
        ASSERT_EQ(image.width, 2);
        ASSERT_EQ(image.height, 1);
        EXPECT_EQ(Rgb(image, 0, 0), c.first);
        EXPECT_EQ(Rgb(image, 1, 0), c.second);
    }
}

TEST(PngFileTest, AnInterlacedPictureReadsAsThePlainOne) {
    // A 3 × 3 grey picture, grey 10 × row + column + 1 with rows from the top, plain and in the seven
    // Adam7 passes (pass 1: (0,0); 4: (2,0); 5: row 2 at columns 0, 2; 6: column 1 of rows 0 and 2; 7: row
    // 1).
    const auto g = [](int x, int y) { return static_cast<std::uint8_t>(10 * y + x + 1); };
    // Every file line begins with filter byte 0 and carries three one-byte grey pixels.
    const HandMadePng plain{.width = 3,
                            .height = 3,
                            .colourType = 0,
                            .scanLines = {0, g(0, 0), g(1, 0), g(2, 0), 0, g(0, 1), g(1, 1), g(2, 1), 0,
                                          g(0, 2), g(1, 2), g(2, 2)}};
    // Passes 2 and 3 start at column 4 or row 4, so they hold no pixels in a 3 × 3 picture and add
    // no bytes. Pass 6 has two lines of one pixel each, and each line has its own filter byte.
    const HandMadePng interlaced{.width = 3,
                                 .height = 3,
                                 .colourType = 0,
                                 .interlace = 1,
                                 .scanLines = {0, g(0, 0), 0, g(2, 0), 0, g(0, 2), g(2, 2), 0, g(1, 0), 0,
                                               g(1, 2), 0, g(0, 1), g(1, 1), g(2, 1)}};
    RasterImage fromPlain;
    const Bytes plainFile = plain.Build();
    ASSERT_EQ(LoadPngBytes(fromPlain, plainFile.data(), plainFile.size()), Result::Success);
    RasterImage fromInterlaced;
    const Bytes interlacedFile = interlaced.Build();
    ASSERT_EQ(LoadPngBytes(fromInterlaced, interlacedFile.data(), interlacedFile.size()), Result::Success);
    // Deinterlacing must place every pixel exactly where the plain file puts it.
    EXPECT_EQ(fromInterlaced.data, fromPlain.data);
    // File pixel (2, 0) has grey 3, and with rows kept bottom-up it lands at y = 2.
    EXPECT_EQ(Rgb(fromInterlaced, 2, 2), (std::array<int, 3>{3, 3, 3})) << "top right";
    EXPECT_EQ(Rgb(fromInterlaced, 1, 0), (std::array<int, 3>{22, 22, 22})) << "bottom middle";
}

// Transparent pixels that arrive in the seven interlaced passes are flattened as the plain ones are.
TEST(PngFileTest, AnInterlacedTransparentPictureReadsAsThePlainOne) {
    // A 3 × 3 grey picture with alpha (grey, alpha per pixel), alpha 0 in the middle row.
    const auto g = [](int x, int y) { return static_cast<std::uint8_t>(10 * y + x + 1); };
    // Alpha is 55 in the top row, 0 in the middle row and 255 in the bottom row, whatever the
    // column.
    const auto a = [](int, int y) { return static_cast<std::uint8_t>(y == 1 ? 0 : 100 * y + 55); };
    Bytes plainLines;
    for (int y = 0; y < 3; ++y) {
        plainLines.push_back(0);
        for (int x = 0; x < 3; ++x) {
            // Each pixel is two bytes, grey then alpha, after the line's filter byte.
            plainLines.insert(plainLines.end(), {g(x, y), a(x, y)});
        }
    }
    const HandMadePng plain{.width = 3, .height = 3, .colourType = 4, .scanLines = plainLines};
    // Pass 1: (0,0); 4: (2,0); 5: row 2 at columns 0, 2; 6: column 1 of rows 0 and 2; 7: row 1.
    const HandMadePng interlaced{.width = 3,
                                 .height = 3,
                                 .colourType = 4,
                                 .interlace = 1,
                                 .scanLines = {0,       g(0, 0), a(0, 0), 0,       g(2, 0), a(2, 0),
                                               0,       g(0, 2), a(0, 2), g(2, 2), a(2, 2), 0,
                                               g(1, 0), a(1, 0), 0,       g(1, 2), a(1, 2), 0,
                                               g(0, 1), a(0, 1), g(1, 1), a(1, 1), g(2, 1), a(2, 1)}};
    RasterImage fromPlain;
    const Bytes plainFile = plain.Build();
    ASSERT_EQ(LoadPngBytes(fromPlain, plainFile.data(), plainFile.size()), Result::Success);
    RasterImage fromInterlaced;
    const Bytes interlacedFile = interlaced.Build();
    ASSERT_EQ(LoadPngBytes(fromInterlaced, interlacedFile.data(), interlacedFile.size()), Result::Success);
    // Matching data means the interlaced pixels were flattened with the same alpha as the plain
    // ones.
    EXPECT_EQ(fromInterlaced.data, fromPlain.data);
    EXPECT_EQ(Rgb(fromPlain, 1, 1), (std::array<int, 3>{255, 255, 255})) << "the transparent middle row";
    EXPECT_EQ(Rgb(fromPlain, 0, 0), (std::array<int, 3>{21, 21, 21})) << "bottom left, opaque";
    // Top left: grey 1 at alpha 55 is 255 - round(254 × 55 / 255) = 200.
    EXPECT_EQ(Rgb(fromPlain, 0, 2), (std::array<int, 3>{200, 200, 200}));
}

// A banner wider than the library's default cap of a million pixels a side is a picture like any other.
TEST(PngFileTest, AVeryWideBannerRoundTrips) {
    RasterImage banner;
    // One row of 1,000,003 pixels takes over three megabytes.
    ASSERT_EQ(banner.CreateRgb(1000003, 2), Result::Success);
    for (std::int32_t x = 0; x < banner.width; x += 997) {
        // A marker every 997 columns changes rows with the parity of x: x = 0 is in row 0 and x =
        // 997 in row 1. The cast wraps x modulo 256.
        banner.PixelAt(x, x % 2)[0] = static_cast<std::uint8_t>(x);
    }
    Bytes file;
    ASSERT_EQ(EncodePng(banner, file), Result::Success);
    RasterImage back;
    ASSERT_EQ(LoadPngBytes(back, file.data(), file.size()), Result::Success);
    EXPECT_EQ(back.width, banner.width);
    EXPECT_EQ(back.height, 2);
    // EXPECT_TRUE keeps gtest from printing two multi-megabyte vectors if they differ.
    EXPECT_TRUE(back.data == banner.data);
}

TEST(PngFileTest, BrokenAndForeignFilesGiveCodesAndLeaveThePictureAlone) {
    // Two lines of 1 + 6 zero bytes give a valid, all-black 2 × 2 RGB file.
    const Bytes good = HandMadePng{.width = 2, .height = 2, .scanLines = Bytes(14, 0)}.Build();
    Bytes badCrc = good;
    // The file ends with the 12-byte IEND chunk, and the 4-byte IDAT CRC sits before it. Twenty
    // bytes from the end therefore falls in the IDAT data.
    badCrc[good.size() - 20] ^= 0xFF; // inside the IDAT chunk
    // At 200,000 × 200,000 pixels and three bytes each, the picture would need about 120
    // gigabytes.
    Bytes huge = HandMadePng{.width = 200000, .height = 200000}.Build();
    // Seven bytes are one scan line, while the header promises two.
    Bytes shortData = HandMadePng{.width = 2, .height = 2, .scanLines = Bytes(7, 0)}.Build();
    Bytes bmp;
    ASSERT_EQ(EncodeBmp(Patterned(2, 2), bmp), Result::Success);
    struct Case {
        const char* name;
        Bytes bytes;
        ResultCode expected;
    };
    const std::vector<Case> cases = {
        {"empty", {}, Result::FileReadFailed},
        {"a BMP file", bmp, Result::FileReadFailed},
        {"cut inside the header", Truncated(good, 20), Result::FileReadFailed},
        {"cut inside the data", Truncated(good, good.size() - 16), Result::FileReadFailed},
        {"damaged data", badCrc, Result::FileReadFailed},
        {"fewer rows than the header says", shortData, Result::FileReadFailed},
        {"more pixels than the memory holds", huge, Result::OutOfMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a filled 3 × 3 picture, so a load that changed it before failing
        // would show up in the two checks below.
        RasterImage image = Patterned(3, 3);
        const RasterImage before = image;
        EXPECT_EQ(LoadPngBytes(image, c.bytes.data(), c.bytes.size()), c.expected);
        EXPECT_EQ(image.data, before.data);
        EXPECT_EQ(image.width, 3);
    }
}

TEST(PngFileTest, PaletteImagesAreWrittenAsTheirColours) {
    RasterImage image;
    // The palette holds two colours as red, green, blue triples. Pixel 0 keeps index 0 and pixel 1
    // is set to index 1.
    ASSERT_EQ(image.Create(2, 1, 1, 2), Result::Success);
    image.palette = {200, 100, 50, 1, 2, 3};
    *image.PixelAt(1, 0) = 1;
    Bytes png;
    ASSERT_EQ(EncodePng(image, png), Result::Success);
    RasterImage back;
    ASSERT_EQ(LoadPngBytes(back, png.data(), png.size()), Result::Success);
    EXPECT_EQ(Rgb(back, 0, 0), (std::array<int, 3>{200, 100, 50}));
    EXPECT_EQ(Rgb(back, 1, 0), (std::array<int, 3>{1, 2, 3}));

    *image.PixelAt(0, 0) = 2; // past the palette
    // Index 2 has no palette entry, so the encoder refuses the picture instead of writing it.
    EXPECT_EQ(EncodePng(image, png), Result::BadParameter);
}

TEST(PngFileTest, RefusesPicturesItCannotWrite) {
    Bytes png;
    // An empty RasterImage gives NoData. The 4-byte-pixel picture below gives BadParameter, and
    // png stays empty after both.
    EXPECT_EQ(EncodePng(RasterImage{}, png), Result::NoData);
    RasterImage deep;
    ASSERT_EQ(deep.Create(2, 2, 4, 0), Result::Success);
    EXPECT_EQ(EncodePng(deep, png), Result::BadParameter);
    EXPECT_TRUE(png.empty());
}

TEST(PngFileTest, AFailedSaveKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.File("picture.png");
    RasterImage image = Patterned(20, 10);
    // The saved file must hold exactly the bytes EncodePng produces.
    ASSERT_EQ(SavePngFile(image, path), Result::Success);
    const auto before = ReadBytes(path);
    Bytes encoded;
    ASSERT_EQ(EncodePng(image, encoded), Result::Success);
    EXPECT_EQ(before, encoded);

    image.Fill(1, 2, 3);
    {
        // The limit holds only inside this block. With it in force, the save fails partway through
        // writing.
        SafeFileWriter::ScopedWriteLimit full(10);
        EXPECT_EQ(SavePngFile(image, path), Result::FileWriteFailed);
    }
    // After the failed save, the file must still hold the first picture's bytes.
    EXPECT_EQ(ReadBytes(path), before);
    // A directory that does not exist fails at opening, before any bytes are written.
    EXPECT_EQ(SavePngFile(image, dir.File("missing/picture.png")), Result::FileOpenFailed);
}

// The extension in any case of its letters chooses the kind: a name typed "x.Png" is a PNG file.
TEST(PictureFileTest, TheExtensionChoosesTheKindOfFile) {
    TempDir dir;
    const RasterImage image = Patterned(3, 2);
    struct Case {
        const char* name;
        const char* kind; // "BM", "PNG" or nullptr for a refused name
    };
    // Only the last extension counts, so "h.png.txt" is refused, and names without an extension
    // are refused too.
    for (const Case c : {Case{"a.bmp", "BM"}, Case{"b.BMP", "BM"}, Case{"c.png", "PNG"}, Case{"d.PNG", "PNG"},
                         Case{"e.Png", "PNG"}, Case{"i.bMp", "BM"}, Case{"f.jpg", nullptr},
                         Case{"g", nullptr}, Case{"h.png.txt", nullptr}}) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        EXPECT_EQ(HasPictureExtension(path), c.kind != nullptr);
        EXPECT_EQ(SavePictureFile(image, path), c.kind ? Result::Success : Result::UnsupportedFormat);
        RasterImage loaded;
        if (c.kind == nullptr) {
            EXPECT_FALSE(std::filesystem::exists(path)) << "a refused name writes no file";
            // The file is given real PNG content, so the load below is refused by its name and not
            // by its bytes.
            WriteBytes(path, ReadBytes(dir.File("c.png")));
            EXPECT_EQ(LoadPictureFile(loaded, path), Result::UnsupportedFormat);
            continue;
        }
        const Bytes file = ReadBytes(path);
        ASSERT_GE(file.size(), 4u);
        // A BMP starts with "BM". The PNG signature has a non-text byte first and then "PNG" in
        // bytes 1 to 3.
        EXPECT_EQ(
            std::string(file.begin() + (c.kind[0] == 'P' ? 1 : 0), file.begin() + (c.kind[0] == 'P' ? 4 : 2)),
            c.kind);
        ASSERT_EQ(LoadPictureFile(loaded, path), Result::Success);
        EXPECT_EQ(loaded.data, image.data);
    }
    // The content must match the name: a PNG file called .bmp is not a BMP file.
    WriteBytes(dir.File("disguised.bmp"), ReadBytes(dir.File("c.png")));
    RasterImage loaded;
    // The name picks the BMP reader, and the PNG bytes fail as a BMP file.
    EXPECT_EQ(LoadPictureFile(loaded, dir.File("disguised.bmp")), Result::FileReadFailed);
    // A missing file gives FileOpenFailed, unlike damaged content, which gives FileReadFailed.
    EXPECT_EQ(LoadPngFile(loaded, dir.File("missing.png")), Result::FileOpenFailed);
}

} // namespace
