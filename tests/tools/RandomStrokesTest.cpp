// The random strokes that nurimoko-sample --random-strokes and the benchmarks paint: freehand strokes
// of 20 to 60 mouse steps about six pixels apart, inside the canvas, with the ten painting brushes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "tools/RandomStrokes.h"

namespace {

using sample::MakeRandomStrokes;
using sample::RandomStroke;

// Straight-line pixel distance between two mouse steps, done in double so that differences such as
// 1919 squared cannot overflow.
double Distance(WindowPoint a, WindowPoint b) {
    return std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y));
}

// Every stroke must stay inside the canvas and move in steps of about six pixels, for both a
// full-size canvas and a tiny one.
TEST(RandomStrokesTest, StrokesWanderInsideTheCanvasInSteps) {
    struct Case {
        std::int32_t width;
        std::int32_t height;
    };
    // The painting's canvas, and one small enough that strokes keep meeting its edges.
    for (const Case c : {Case{1920, 1080}, Case{40, 24}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::vector<RandomStroke> strokes = MakeRandomStrokes(300, c.width, c.height);
        ASSERT_EQ(strokes.size(), 300u);
        double sum = 0.0;
        std::size_t steps = 0;
        std::set<std::size_t> lengths;
        for (const RandomStroke& s : strokes) {
            // Each stroke has 20 to 60 steps inclusive.
            ASSERT_GE(s.steps.size(), 20u);
            ASSERT_LE(s.steps.size(), 60u);
            lengths.insert(s.steps.size());
            for (std::size_t i = 0; i < s.steps.size(); ++i) {
                const WindowPoint p = s.steps[i];
                // The x coordinate must lie in 0 to width minus 1 and y in 0 to height minus 1, so
                // on the 40x24 canvas x never reaches 40.
                ASSERT_TRUE(p.x >= 0 && p.x < c.width && p.y >= 0 && p.y < c.height) << p.x << "," << p.y;
                if (i > 0) {
                    const double d = Distance(s.steps[i - 1], p);
                    // Six pixels, give or take the truncation to whole pixels.
                    ASSERT_LE(d, 6.0 + std::sqrt(2.0));
                    sum += d;
                    ++steps;
                }
            }
        }
        // Averaged over every step of all 300 strokes, the distance must fall between 5 and 7
        // pixels, so the steps are not mostly clipped short.
        EXPECT_NEAR(sum / static_cast<double>(steps), 6.0, 1.0);
        // Lengths spread over the whole range.
        EXPECT_GT(lengths.size(), 30u);
    }
}

TEST(RandomStrokesTest, EveryPaintingBrushTakesItsTurnInColoursOfItsOwn) {
    const std::vector<RandomStroke> strokes = MakeRandomStrokes(400, 1920, 1080);
    const std::set<BrushKind> allowed(std::begin(sample::RandomStrokeBrushes),
                                      std::end(sample::RandomStrokeBrushes));
    // Counted as a set, so a repeated entry in the brush array would make this fail.
    ASSERT_EQ(allowed.size(), 10u);
    std::set<BrushKind> used;
    std::set<std::tuple<int, int, int>> colours;
    for (const RandomStroke& s : strokes) {
        EXPECT_TRUE(allowed.count(s.brush) == 1) << static_cast<int>(s.brush);
        used.insert(s.brush);
        colours.insert({s.colour.red, s.colour.green, s.colour.blue});
        EXPECT_TRUE(s.colour.red >= 0 && s.colour.red <= 255 && s.colour.green >= 0 &&
                    s.colour.green <= 255 && s.colour.blue >= 0 && s.colour.blue <= 255);
    }
    // With 400 strokes, every one of the ten brushes must appear at least once.
    EXPECT_EQ(used, allowed);
    // More than 390 of the 400 colours must be distinct, so a colour is drawn for each stroke.
    EXPECT_GT(colours.size(), 390u);
}

TEST(RandomStrokesTest, TheSameSeedGivesTheSameStrokesAndMoreStrokesBeginWithFewer) {
    const auto same = [](const RandomStroke& a, const RandomStroke& b) {
        return a.brush == b.brush && a.colour.red == b.colour.red && a.colour.green == b.colour.green &&
               a.colour.blue == b.colour.blue && a.steps == b.steps;
    };
    const std::vector<RandomStroke> a = MakeRandomStrokes(50, 1920, 1080);
    const std::vector<RandomStroke> b = MakeRandomStrokes(80, 1920, 1080);
    const std::vector<RandomStroke> other = MakeRandomStrokes(50, 1920, 1080, sample::RandomStrokeSeed + 1);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        // Asking for 80 strokes rather than 50 must not change the first 50, so a longer run only
        // adds strokes after them.
        EXPECT_TRUE(same(a[i], b[i]));
        differing += same(a[i], other[i]) ? 0 : 1;
    }
    // All 50 strokes must differ when the seed is one higher.
    EXPECT_EQ(differing, a.size());
}

} // namespace
