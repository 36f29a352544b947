/*
 * Exercises RasterImage, whose pixels are stored blue, green, red in rows padded to four bytes,
 * with an optional palette for one-byte pixels and (0, 0) at the lower-left corner, as the
 * checkerboard and overlap tests expect. The helpers in the anonymous namespace build test images.
 * Numbered puts each pixel's x and y in its blue and green bytes, so any copy or scale can be
 * traced back to its source pixel. Solid fills one colour, and PaddingIsZero checks the bytes past
 * each row's pixels. The tests cover layout and allocation, copying and moving, clipped rectangle
 * copies, nearest-neighbour scaling, palette expansion, and the drawing and colour helpers.
 */
#include "engine/RasterImage.h"

#include <cmath>
#include <limits>
#include <utility>

#include <gtest/gtest.h>

#include "tests/BgrPixel.h"

namespace {

// Writes the exact bytes of c into pixel (x, y) in blue, green, red order, so a test can set
// precise byte values.
void SetPixel(RasterImage& image, int x, int y, Bgr c) {
    std::uint8_t* p = image.PixelAt(x, y);
    p[0] = c.blue;
    p[1] = c.green;
    p[2] = c.red;
}

// Every pixel gets a colour that tells where it is.
RasterImage Numbered(int width, int height) {
    RasterImage image;
    EXPECT_EQ(image.CreateRgb(width, height), Result::Success);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The coordinates are cast to bytes, so each pixel's encoding is unique only up to 256
            // pixels on a side; every image here is far smaller.
            SetPixel(image, x, y, Bgr{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7});
        }
    }
    return image;
}

RasterImage Solid(int width, int height, Bgr c) {
    RasterImage image;
    EXPECT_EQ(image.CreateRgb(width, height), Result::Success);
    // Fill takes red, green, blue, so the Bgr fields are passed in the reverse of their storage
    // order.
    image.Fill(c.red, c.green, c.blue);
    return image;
}

// Scans the bytes from width * bytesPerPixel up to rowStride in every row; copies, fills and
// drawing must leave this padding at zero.
bool PaddingIsZero(const RasterImage& image) {
    for (int y = 0; y < image.height; ++y) {
        for (int i = image.width * image.bytesPerPixel; i < image.rowStride; ++i) {
            if (image.Row(y)[i] != 0) {
                return false;
            }
        }
    }
    return true;
}

// kGrey128 is the grey that DrawLine draws, as the line test expects.
constexpr Bgr kWhite{255, 255, 255};
constexpr Bgr kBlack{0, 0, 0};
constexpr Bgr kGrey128{128, 128, 128};

} // namespace

// StrideFor rounds width * bytesPerPixel up to the next multiple of four: 5 * 1 = 5 -> 8, 5 * 3 =
// 15 -> 16, and a width of 0 gives 0.
TEST(RasterImageTest, StrideIsRoundedUpToFourBytes) {
    struct Case {
        int width, bytesPerPixel, stride;
    };
    for (const Case c : {Case{1, 3, 4}, Case{3, 3, 12}, Case{5, 3, 16}, Case{4, 3, 12}, Case{1, 1, 4},
                         Case{4, 1, 4}, Case{5, 1, 8}, Case{0, 3, 0}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.bytesPerPixel);
        EXPECT_EQ(RasterImage::StrideFor(c.width, c.bytesPerPixel), c.stride);
    }
}

// One-byte pixels with 16 palette entries: the 5 bytes of a row pad to a stride of 8, the data
// size is 8 * 3 = 24, and the palette holds three bytes per entry, 48 in all.
TEST(RasterImageTest, CreateSetsLayoutAndZeroesRows) {
    RasterImage image;
    ASSERT_EQ(image.Create(5, 3, 1, 16), Result::Success);
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 3);
    EXPECT_EQ(image.bytesPerPixel, 1);
    EXPECT_EQ(image.rowStride, 8);
    EXPECT_EQ(image.dataSize, 24u);
    EXPECT_EQ(image.paletteCount, 16);
    EXPECT_EQ(image.palette.size(), 48u);
    ASSERT_EQ(image.data.size(), 24u);
    for (std::uint8_t b : image.data) {
        EXPECT_EQ(b, 0);
    }

    // Re-creating frees the old palette.
    ASSERT_EQ(image.CreateRgb(5, 3), Result::Success);
    // Switching to three bytes per pixel recomputes the stride as 15 -> 16 and the data as 16 * 3
    // = 48 bytes.
    EXPECT_EQ(image.bytesPerPixel, 3);
    EXPECT_EQ(image.rowStride, 16);
    EXPECT_EQ(image.paletteCount, 0);
    EXPECT_TRUE(image.palette.empty());
    EXPECT_EQ(image.data.size(), 48u);
}

TEST(RasterImageTest, CreateRefusesImpossibleSizesWithoutCrashing) {
    RasterImage image;
    // More than 4 GiB of rows cannot be described by the data size: out of memory, nothing allocated.
    EXPECT_EQ(image.CreateRgb(70000, 70000), Result::OutOfMemory);
    EXPECT_EQ(image.bytesPerPixel, 0);
    EXPECT_TRUE(image.IsEmpty());
    // A row for an INT32_MAX width cannot be sized either; this also gives OutOfMemory and leaves
    // the image empty.
    EXPECT_EQ(image.CreateRgb(std::numeric_limits<std::int32_t>::max(), 2), Result::OutOfMemory);
    EXPECT_TRUE(image.IsEmpty());

    // A negative width or palette count gives BadParameter and also leaves the image empty.
    EXPECT_EQ(image.CreateRgb(-4, 4), Result::BadParameter);
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.Create(4, 4, 1, -1), Result::BadParameter);
    EXPECT_TRUE(image.IsEmpty());
}

// Copy construction, assignment and CopyFrom duplicate both data and palette, so changing the copy
// leaves the original as it was. CopyFrom through an alias of the image itself must keep the
// image, and CopyFrom an empty image empties the target.
TEST(RasterImageTest, CopiesAreDeepAndSelfCopyKeepsTheImage) {
    RasterImage original;
    ASSERT_EQ(original.Create(3, 2, 1, 2), Result::Success);
    original.palette = {1, 2, 3, 4, 5, 6};
    original.data[0] = 1;

    RasterImage copy(original);
    EXPECT_EQ(copy.width, 3);
    EXPECT_EQ(copy.height, 2);
    EXPECT_EQ(copy.paletteCount, 2);
    EXPECT_EQ(copy.palette, original.palette);
    EXPECT_EQ(copy.data, original.data);

    copy.data[0] = 9;
    copy.palette[0] = 9;
    EXPECT_EQ(original.data[0], 1);
    EXPECT_EQ(original.palette[0], 1);

    RasterImage assigned;
    assigned = original;
    EXPECT_EQ(assigned.data, original.data);

    RasterImage& alias = original;
    original.CopyFrom(alias);
    EXPECT_EQ(original.width, 3);
    EXPECT_EQ(original.data[0], 1);
    EXPECT_EQ(original.palette, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));

    RasterImage empty;
    copy.CopyFrom(empty);
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.width, 0);
}

TEST(RasterImageTest, MovingLeavesTheSourceEmpty) {
    RasterImage source;
    ASSERT_EQ(source.CreateRgb(5, 3), 0);
    source.Fill(10, 20, 30);
    RasterImage target(std::move(source));
    EXPECT_EQ(target.width, 5);
    EXPECT_EQ(target.rowStride, 16);
    // Pixel (4, 2) is the last pixel of the 5 x 3 image, so the moved buffer is whole.
    EXPECT_EQ(PixelOf(target, 4, 2), (Bgr{30, 20, 10}));
    // A moved-from image must not claim a size it has no pixels for.
    EXPECT_EQ(source.width, 0);
    EXPECT_EQ(source.height, 0);
    EXPECT_EQ(source.bytesPerPixel, 0);
    EXPECT_EQ(source.dataSize, 0u);
    EXPECT_TRUE(source.IsEmpty());

    RasterImage other;
    ASSERT_EQ(other.CreateRgb(2, 2), 0);
    other = std::move(target);
    EXPECT_EQ(other.width, 5);
    EXPECT_EQ(target.width, 0);
    EXPECT_TRUE(target.IsEmpty());
}

// Clear resets every layout field and frees data and palette, leaving the state of a default
// image.
TEST(RasterImageTest, ClearZeroesEveryField) {
    RasterImage image;
    ASSERT_EQ(image.Create(4, 4, 1, 256), Result::Success);
    image.Clear();
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_EQ(image.bytesPerPixel, 0);
    EXPECT_EQ(image.rowStride, 0);
    EXPECT_EQ(image.paletteCount, 0);
    EXPECT_EQ(image.dataSize, 0u);
    EXPECT_TRUE(image.data.empty());
    EXPECT_TRUE(image.palette.empty());
}

// Given 64 source bytes for a 2 x 2 image of 16 bytes, SetRows copies only 16 and keeps the data
// size. Given 8 bytes, it fills row 0 (stride 8) and leaves row 1 at zero.
TEST(RasterImageTest, SetRowsCopiesAtMostTheImage) {
    RasterImage image;
    ASSERT_EQ(image.CreateRgb(2, 2), Result::Success);
    std::vector<std::uint8_t> rows(64, 0xAB);
    image.SetRows(static_cast<std::uint32_t>(rows.size()), rows.data(), image.rowStride, 24);
    EXPECT_EQ(image.data.size(), 16u);
    EXPECT_EQ(image.data, std::vector<std::uint8_t>(16, 0xAB));

    RasterImage partial;
    ASSERT_EQ(partial.CreateRgb(2, 2), Result::Success);
    partial.SetRows(8, rows.data(), partial.rowStride, 24);
    EXPECT_EQ(partial.Row(0)[0], 0xAB);
    EXPECT_EQ(partial.Row(1)[0], 0);
}

// The rectangle (7, -3)-(20, 2) clips to columns 7..9 and rows 0..2; only those pixels take the
// source values, and padding stays zero.
TEST(RasterImageTest, CopyRectClipsToTheImage) {
    const RasterImage source = Numbered(10, 8);
    RasterImage target = Solid(10, 8, kBlack);

    ASSERT_EQ(target.CopyRect(source, UpdateRect::Make(7, -3, 20, 2)), Result::Success);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 7 && y <= 2;
            EXPECT_EQ(PixelOf(target, x, y), inside ? PixelOf(source, x, y) : kBlack) << x << "," << y;
        }
    }
    EXPECT_TRUE(PaddingIsZero(target));
}

// A rectangle wholly outside or empty gives OutsideImage, a target of another width gives
// SizeMismatch, and a palette target gives BadParameter. The last check shows that none of these
// wrote to the target.
TEST(RasterImageTest, CopyRectFailures) {
    const RasterImage source = Numbered(10, 8);
    RasterImage target = Solid(10, 8, kBlack);
    EXPECT_EQ(target.CopyRect(source, UpdateRect::Make(10, 0, 15, 5)), Result::OutsideImage);
    EXPECT_EQ(target.CopyRect(source, UpdateRect::Make(-5, -5, -1, -1)), Result::OutsideImage);
    EXPECT_EQ(target.CopyRect(source, UpdateRect::Empty()), Result::OutsideImage);

    RasterImage smaller = Solid(9, 8, kBlack);
    EXPECT_EQ(smaller.CopyRect(source, UpdateRect::Make(0, 0, 2, 2)), Result::SizeMismatch);

    RasterImage palette;
    ASSERT_EQ(palette.Create(10, 8, 1, 256), Result::Success);
    EXPECT_EQ(palette.CopyRect(source, UpdateRect::Make(0, 0, 2, 2)), Result::BadParameter);
    EXPECT_EQ(PixelOf(target, 0, 0), kBlack);
}

// A 100 x 50 source and an 80 x 60 target share columns 0..79 and rows 0..49, counted from (0, 0);
// rows 50..59 keep their white.
TEST(RasterImageTest, CopyOverlapCopiesTheCommonLowerLeftPart) {
    const RasterImage source = Solid(100, 50, Bgr{1, 2, 3});
    RasterImage target = Solid(80, 60, kWhite);
    ASSERT_EQ(target.CopyOverlap(source), Result::Success);
    EXPECT_EQ(PixelOf(target, 0, 0), (Bgr{1, 2, 3}));
    EXPECT_EQ(PixelOf(target, 79, 49), (Bgr{1, 2, 3}));
    EXPECT_EQ(PixelOf(target, 0, 50), kWhite);
    EXPECT_EQ(PixelOf(target, 79, 59), kWhite);
    EXPECT_TRUE(PaddingIsZero(target));

    // A palette source gives BadParameter, and a created 0 x 0 RGB source gives NoData.
    RasterImage palette;
    ASSERT_EQ(palette.Create(4, 4, 1, 2), Result::Success);
    EXPECT_EQ(target.CopyOverlap(palette), Result::BadParameter);
    RasterImage emptyRgb;
    ASSERT_EQ(emptyRgb.CreateRgb(0, 0), Result::Success);
    EXPECT_EQ(target.CopyOverlap(emptyRgb), Result::NoData);
}

// At scale 2 with origin (1, 1), target pixel (x, y) takes source ((x - 1) / 2, (y - 1) / 2). The
// 2 x 2 source therefore fills the block from (1, 1) to (4, 4), and the border stays white.
TEST(RasterImageTest, ScaleFromEnlargesByNearestNeighbour) {
    const RasterImage source = Numbered(2, 2);
    RasterImage target = Solid(6, 6, kWhite);
    ASSERT_EQ(target.ScaleFrom(1, 1, 2.0f, source), Result::Success);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 4;
            if (inside) {
                EXPECT_EQ(PixelOf(target, x, y), PixelOf(source, (x - 1) / 2, (y - 1) / 2));
            } else {
                EXPECT_EQ(PixelOf(target, x, y), kWhite);
            }
        }
    }
}

// Source pixels that land outside the target are skipped rather than treated as an error.
TEST(RasterImageTest, ScaleFromSkipsWhatFallsOutsideTheTarget) {
    const RasterImage source = Numbered(8, 8);
    RasterImage target = Solid(3, 3, kWhite);
    // Starting below and left of the target: target (0, 0) shows source (2, 2) at scale 1.
    ASSERT_EQ(target.ScaleFrom(-2, -2, 1.0f, source), Result::Success);
    EXPECT_EQ(PixelOf(target, 0, 0), PixelOf(source, 2, 2));
    EXPECT_EQ(PixelOf(target, 2, 1), PixelOf(source, 4, 3));

    // Half size: every second source pixel.
    RasterImage half = Solid(8, 8, kWhite);
    ASSERT_EQ(half.ScaleFrom(0, 0, 0.5f, source), Result::Success);
    // At half scale, target (1, 3) shows source (3, 7), the second pixel of each source pair.
    EXPECT_EQ(PixelOf(half, 1, 3), PixelOf(source, 3, 7));
    // The 8 source columns cover only target columns 0..3, so column 4 keeps its white.
    EXPECT_EQ(PixelOf(half, 4, 0), kWhite);
}

// Zero, negative and NaN scales give BadParameter. A scale of 0.1 gives BelowMinimum. Palette and
// empty sources fail as they do in CopyOverlap, and the final check shows that no failure wrote to
// the target.
TEST(RasterImageTest, ScaleFromFailuresLeaveTheTargetAlone) {
    const RasterImage source = Numbered(4, 4);
    RasterImage target = Solid(4, 4, kWhite);
    EXPECT_EQ(target.ScaleFrom(0, 0, 0.0f, source), Result::BadParameter);
    EXPECT_EQ(target.ScaleFrom(0, 0, -1.0f, source), Result::BadParameter);
    EXPECT_EQ(target.ScaleFrom(0, 0, std::nanf(""), source), Result::BadParameter);
    EXPECT_EQ(target.ScaleFrom(0, 0, 0.1f, source), Result::BelowMinimum);
    RasterImage palette;
    ASSERT_EQ(palette.Create(4, 4, 1, 2), Result::Success);
    EXPECT_EQ(target.ScaleFrom(0, 0, 1.0f, palette), Result::BadParameter);
    RasterImage empty;
    ASSERT_EQ(empty.CreateRgb(0, 0), Result::Success);
    EXPECT_EQ(target.ScaleFrom(0, 0, 1.0f, empty), Result::NoData);
    EXPECT_EQ(target.data, Solid(4, 4, kWhite).data);
}

// Bytes 0, 51, 255 in blue, green, red order come back as red 1.0, green 0.2, blue 0.0, each byte
// divided by 255. A coordinate one past any edge gives OutsideImage.
TEST(RasterImageTest, GetPixelColorReadsRedGreenBlueAsFloats) {
    RasterImage image = Solid(3, 3, kBlack);
    SetPixel(image, 1, 2, Bgr{0, 51, 255});
    FloatColour colour;
    ASSERT_EQ(image.GetPixelColor(1, 2, colour), Result::Success);
    EXPECT_FLOAT_EQ(colour.red, 1.0f);
    EXPECT_FLOAT_EQ(colour.green, 0.2f);
    EXPECT_FLOAT_EQ(colour.blue, 0.0f);
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{3, 0}, std::pair{0, -1}, std::pair{0, 3}}) {
        EXPECT_EQ(image.GetPixelColor(x, y, colour), Result::OutsideImage);
    }
}

// Each index i takes palette bytes 3i..3i+2 as red, green, blue, so index 0 with palette 10, 20,
// 30 reads back Bgr{30, 20, 10}, and index 200, past the two entries, becomes black. The image
// becomes three bytes per pixel with a stride of 9 -> 12 and no palette.
TEST(RasterImageTest, ExpandPaletteTurnsIndicesIntoColours) {
    RasterImage image;
    ASSERT_EQ(image.Create(3, 2, 1, 2), Result::Success);
    image.palette = {10, 20, 30, 40, 50, 60};
    image.Row(0)[0] = 0;
    image.Row(0)[1] = 1;
    image.Row(1)[2] = 200; // past the palette
    ASSERT_EQ(image.ExpandPalette(), Result::Success);
    EXPECT_EQ(image.bytesPerPixel, 3);
    EXPECT_EQ(image.paletteCount, 0);
    EXPECT_TRUE(image.palette.empty());
    EXPECT_EQ(image.rowStride, 12);
    EXPECT_EQ(PixelOf(image, 0, 0), (Bgr{30, 20, 10}));
    EXPECT_EQ(PixelOf(image, 1, 0), (Bgr{60, 50, 40}));
    EXPECT_EQ(PixelOf(image, 2, 1), kBlack);
    EXPECT_TRUE(PaddingIsZero(image));

    // An image without a palette returns Success and stays byte for byte as it was.
    RasterImage rgb = Numbered(3, 3);
    const auto before = rgb.data;
    EXPECT_EQ(rgb.ExpandPalette(), Result::Success);
    EXPECT_EQ(rgb.data, before);
}

// Fill(red 1, green 2, blue 3) stores the bytes 3, 2, 1. A 5-wide row has 15 pixel bytes and one
// padding byte, which stays zero.
TEST(RasterImageTest, FillWritesBlueGreenRedAndLeavesPadding) {
    RasterImage image = Solid(5, 2, Bgr{3, 2, 1});
    EXPECT_EQ(image.Row(1)[0], 3);
    EXPECT_EQ(image.Row(1)[1], 2);
    EXPECT_EQ(image.Row(1)[2], 1);
    EXPECT_TRUE(PaddingIsZero(image));
}

// Float colours are clamped to 0..1 and scaled by 255 with truncation: 0.5 -> 127, 2.0 -> 255,
// -1.0 -> 0, 0.2 -> 51. Row 3 and column -1 lie outside the 4 x 3 image and change nothing, and
// the column written after the row overwrites pixel (3, 1).
TEST(RasterImageTest, FillRowAndColumnClampTheColour) {
    RasterImage image = Solid(4, 3, kBlack);
    image.FillRow(1, FloatColour{2.0f, 0.5f, -1.0f});
    image.FillColumn(3, FloatColour{0.0f, 1.0f, 0.2f});
    image.FillRow(3, FloatColour{1.0f, 1.0f, 1.0f});
    image.FillColumn(-1, FloatColour{1.0f, 1.0f, 1.0f});
    EXPECT_EQ(PixelOf(image, 0, 1), (Bgr{0, 127, 255}));
    EXPECT_EQ(PixelOf(image, 2, 1), (Bgr{0, 127, 255}));
    EXPECT_EQ(PixelOf(image, 3, 1), (Bgr{51, 255, 0}));
    EXPECT_EQ(PixelOf(image, 3, 2), (Bgr{51, 255, 0}));
    EXPECT_EQ(PixelOf(image, 0, 0), kBlack);
    EXPECT_EQ(PixelOf(image, 0, 2), kBlack);
}

// The 20-pixel cells start white at (0, 0) and alternate in both x and y, so cell (1, 1), which
// holds (20, 29), is white again and cell (2, 1) is black. With a cell size of 0, pixel (0, 0)
// takes the given colour, red 1, green 2, blue 3, stored as 3, 2, 1.
TEST(RasterImageTest, CheckerboardStartsWhiteInTheLowerLeftCell) {
    RasterImage image = Solid(50, 30, Bgr{9, 9, 9});
    image.FillCheckerboard(20, 0, 0, 0);
    EXPECT_EQ(PixelOf(image, 0, 0), kWhite);
    EXPECT_EQ(PixelOf(image, 19, 19), kWhite);
    EXPECT_EQ(PixelOf(image, 20, 0), kBlack);
    EXPECT_EQ(PixelOf(image, 40, 0), kWhite);
    EXPECT_EQ(PixelOf(image, 0, 20), kBlack);
    EXPECT_EQ(PixelOf(image, 20, 29), kWhite);
    EXPECT_EQ(PixelOf(image, 49, 29), kBlack);

    image.FillCheckerboard(0, 1, 2, 3);
    EXPECT_EQ(PixelOf(image, 0, 0), (Bgr{3, 2, 1}));
}

// On a 10 x 10 image each chosen side darkens a three-pixel strip to grey 64: left x 0..2, right x
// 7..9, bottom y 0..2, top y 7..9. The first pixel past each strip stays white.
TEST(RasterImageTest, DarkenBorderPaintsThreePixelsPerChosenSide) {
    struct Case {
        bool left, right, top, bottom;
        int x, y;
        bool dark;
    };
    const Case cases[] = {
        {true, false, false, false, 2, 5, true},   {true, false, false, false, 3, 5, false},
        {false, true, false, false, 7, 5, true},   {false, true, false, false, 6, 5, false},
        {false, false, true, false, 5, 7, true},   {false, false, true, false, 5, 0, false},
        {false, false, false, true, 5, 0, true},   {false, false, false, true, 5, 3, false},
        {false, false, false, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.left << c.right << c.top << c.bottom << " " << c.x << "," << c.y);
        RasterImage image = Solid(10, 10, kWhite);
        image.DarkenBorder(c.left, c.right, c.top, c.bottom);
        EXPECT_EQ(PixelOf(image, c.x, c.y), c.dark ? (Bgr{64, 64, 64}) : kWhite);
    }
    // On a 2 x 2 image the four strips overlap and together cover every pixel.
    RasterImage narrow = Solid(2, 2, kWhite);
    narrow.DarkenBorder(true, true, true, true);
    EXPECT_EQ(PixelOf(narrow, 1, 1), (Bgr{64, 64, 64}));
}

TEST(RasterImageTest, FilledCircleCoversTheDisc) {
    RasterImage image = Solid(10, 10, kBlack);
    // The colour arguments are red, green, blue as in Fill, so red 255 lands in the third byte.
    image.DrawCircle(5.0f, 5.0f, 2.0f, 255, 0, 0, true);
    // Row 5: m = 0.5, h = sqrt(3.75) = 1.94, so columns 3 to 6.
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(PixelOf(image, x, 5), (x >= 3 && x <= 6) ? (Bgr{0, 0, 255}) : kBlack) << x;
    }
    // Row 3: m = -1.5, h = sqrt(1.75) = 1.32, so columns 3 to 6.
    EXPECT_EQ(PixelOf(image, 3, 3), (Bgr{0, 0, 255}));
    EXPECT_EQ(PixelOf(image, 2, 3), kBlack);
    // Rows 2 and 7 have centres 2.5 from y = 5, beyond the radius of 2, so they get nothing.
    EXPECT_EQ(PixelOf(image, 5, 2), kBlack);
    EXPECT_EQ(PixelOf(image, 5, 7), kBlack);

    // A circle reaching past the edges only touches pixels inside.
    RasterImage edge = Solid(4, 4, kBlack);
    // The part of the disc at negative coordinates is dropped, and pixel (3, 3), whose centre is
    // about 4.9 from the origin, lies outside radius 3.
    edge.DrawCircle(0.0f, 0.0f, 3.0f, 0, 255, 0, true);
    EXPECT_EQ(PixelOf(edge, 0, 0), (Bgr{0, 255, 0}));
    EXPECT_EQ(PixelOf(edge, 3, 3), kBlack);
    EXPECT_TRUE(PaddingIsZero(edge));
}

TEST(RasterImageTest, CircleOutlineMarksTheEndsOfRowsAndColumns) {
    RasterImage image = Solid(10, 10, kBlack);
    image.DrawCircle(5.0f, 5.0f, 3.0f, 0, 0, 255, false);
    const Bgr blue{255, 0, 0};
    // Row 5: h = sqrt(8.75) = 2.96: ends at columns 2 and 7; the inside stays empty.
    EXPECT_EQ(PixelOf(image, 2, 5), blue);
    EXPECT_EQ(PixelOf(image, 7, 5), blue);
    EXPECT_EQ(PixelOf(image, 5, 5), kBlack);
    // Columns follow the same rule as rows: column 5 ends at rows 2 and 7.
    EXPECT_EQ(PixelOf(image, 5, 2), blue);
    EXPECT_EQ(PixelOf(image, 5, 7), blue);

    // Row ends and column ends that truncate to 0 are left out: rows 2 and 3 end at x = 0.
    RasterImage edge = Solid(6, 6, kBlack);
    edge.DrawCircle(2.0f, 3.0f, 2.0f, 0, 0, 255, false);
    EXPECT_EQ(PixelOf(edge, 0, 2), kBlack);
    EXPECT_EQ(PixelOf(edge, 0, 3), kBlack);
    EXPECT_EQ(PixelOf(edge, 3, 2), blue);
    EXPECT_EQ(PixelOf(edge, 0, 1), blue);
    EXPECT_EQ(PixelOf(edge, 0, 4), blue);
}

// Lines are drawn in grey 128 including both end points and are clipped to the image.
TEST(RasterImageTest, LinesAreGreyAndClipped) {
    RasterImage image = Solid(8, 6, kBlack);
    image.DrawLine(1.0f, 2.0f, 6.0f, 2.0f);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(PixelOf(image, x, 2), (x >= 1 && x <= 6) ? kGrey128 : kBlack) << x;
    }
    EXPECT_EQ(PixelOf(image, 3, 1), kBlack);

    RasterImage vertical = Solid(4, 4, kBlack);
    // Running from y = -3 to 10, the vertical line is clipped to rows 0..3 of column 2 and leaves
    // column 1 alone.
    vertical.DrawLine(2.0f, -3.0f, 2.0f, 10.0f);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(PixelOf(vertical, 2, y), kGrey128) << y;
        EXPECT_EQ(PixelOf(vertical, 1, y), kBlack) << y;
    }

    // A diagonal plots along both axes.
    RasterImage diagonal = Solid(4, 4, kBlack);
    diagonal.DrawLine(0.0f, 0.0f, 3.0f, 3.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(PixelOf(diagonal, i, i), kGrey128) << i;
    }
    // Pixel (0, 3) is off the diagonal and stays black.
    EXPECT_EQ(PixelOf(diagonal, 0, 3), kBlack);

    // Far away end points finish quickly and draw nothing.
    RasterImage far = Solid(4, 4, kBlack);
    far.DrawLine(-1e30f, 0.0f, 1e30f, 0.0f);
    far.DrawLine(0.0f, 1e9f, 0.0f, 2e9f);
    EXPECT_EQ(far.data, Solid(4, 4, kBlack).data);
}

TEST(RasterImageTest, ScaleBrightnessTruncatesAndSaturates) {
    RasterImage image = Solid(2, 1, Bgr{255, 101, 1});
    image.ScaleBrightness(0.5f);
    EXPECT_EQ(PixelOf(image, 1, 0), (Bgr{127, 50, 0}));
    image.ScaleBrightness(3.0f);
    EXPECT_EQ(PixelOf(image, 0, 0), (Bgr{255, 150, 0}));
    EXPECT_TRUE(PaddingIsZero(image));
}

// The image is scaled to the largest size that fits the target with its aspect ratio and then
// centred. For example, 200 x 100 in 100 x 100 becomes 100 x 50 at y 25, and 3 x 1 in 10 x 10
// becomes 10 x 3 at y (10 - 3) / 2 = 3. A 0 x 0 image gives an all-zero box.
TEST(RasterImageTest, FittedGeometryKeepsTheAspectRatioAndCentres) {
    struct Case {
        int width, height, targetWidth, targetHeight;
        FittedBox box;
    };
    const Case cases[] = {
        {200, 100, 100, 100, {0, 25, 100, 50}}, {100, 200, 100, 100, {25, 0, 50, 100}},
        {100, 100, 60, 40, {10, 0, 40, 40}},    {3, 1, 10, 10, {0, 3, 10, 3}},
        {0, 0, 10, 10, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " in " << c.targetWidth << "x" << c.targetHeight);
        RasterImage image;
        ASSERT_EQ(image.CreateRgb(c.width, c.height), Result::Success);
        EXPECT_EQ(image.FittedGeometry(c.targetWidth, c.targetHeight), c.box);
    }
}

TEST(RasterImageTest, ByteAndFloatConversions) {
    EXPECT_EQ(FloatToByte(1.0f), 255);
    EXPECT_EQ(FloatToByte(0.5f), 127);
    EXPECT_EQ(FloatToByte(0.999f), 254);
    EXPECT_EQ(FloatToByte(-0.5f), 0);
    EXPECT_EQ(FloatToByte(7.0f), 255);
    EXPECT_EQ(FloatToByte(std::nanf("")), 0);
    EXPECT_FLOAT_EQ(ByteToFloat(255), 1.0f);
    EXPECT_FLOAT_EQ(ByteToFloat(51), 0.2f);
}
