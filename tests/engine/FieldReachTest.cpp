// What lets evaluation stop reading a pixel list: above an entry's listed top (and below its bottom) by the
// store's margin, the metaball's field is exactly 0 at every point of the pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/EntryExtent.h"
#include "engine/FieldEvaluation.h"
#include "engine/FieldReach.h"
#include "engine/PaintCanvas.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

using enginetest::Ball;

float Uniform(std::mt19937& random, float low, float high) {
    return low + (high - low) * static_cast<float>(random() >> 8) * (1.0f / 16777216.0f);
}

// Points of pixel (col, row) where a sample may lie: its corners, the middles of its edges, its centre
// and the anti-aliasing sample positions, and some at random.
std::vector<std::pair<float, float>> PointsOf(std::int32_t col, std::int32_t row, std::mt19937& random) {
    std::vector<std::pair<float, float>> points;
    const float h = 1.0f / 3.0f;
    for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k) {
            points.emplace_back(SampleCoordinate(col, k, h), SampleCoordinate(row, j, h));
        }
    }
    const float xs[] = {static_cast<float>(col), col + 0.5f, std::nextafter(col + 1.0f, 0.0f)};
    const float ys[] = {static_cast<float>(row), row + 0.5f, std::nextafter(row + 1.0f, 0.0f)};
    for (const float x : xs) {
        for (const float y : ys) {
            points.emplace_back(x, y);
        }
    }
    for (int i = 0; i < 6; ++i) {
        points.emplace_back(col + Uniform(random, 0.0f, 0.999f), row + Uniform(random, 0.0f, 0.999f));
    }
    return points;
}

TEST(FieldReach, AboveTheListedTopAndBelowTheBottomByTheMarginEveryFieldInThePixelIsZero) {
    PaintCanvas canvas;
    ASSERT_EQ(canvas.Create(48, 48), Result::Success);
    std::mt19937 random(99u);
    std::vector<Metaball> balls;
    const float thicknesses[] = {0.0f, 0.01f, 0.35f, 1.0f, 2.5f, 9.0f};
    for (int i = 0; i < 160; ++i) {
        const float inner = Uniform(random, 0.05f, 9.0f);
        const float outer = inner * Uniform(random, 1.0f, 2.2f);
        // Centres on pixel edges and corners as well as inside pixels.
        float x = Uniform(random, 4.0f, 44.0f);
        float y = Uniform(random, 4.0f, 44.0f);
        if (i % 3 == 0) {
            x = std::floor(x);
        }
        if (i % 4 == 0) {
            y = std::floor(y) + 0.5f;
        }
        Metaball m = Ball(x, y, Uniform(random, -20.0f, 300.0f), inner, outer, thicknesses[i % 6]);
        balls.push_back(m);
    }
    // The worst case: a centre in the middle of a pixel, half a pixel from its nearest corner along each
    // axis, and an outer radius just reaching that corner, so the listed extent there is almost nothing
    // while the field above the centre reaches up by the thickness times √0.5.
    for (int i = 0; i < 24; ++i) {
        const float outer = std::sqrt(0.5f) * (1.0f + 1e-6f * static_cast<float>(i + 1));
        balls.push_back(Ball(6.5f + i, 40.5f, 50.0f, outer * 0.5f, outer, thicknesses[i % 6]));
    }
    UpdateRect rect;
    ASSERT_EQ(canvas.AddMetaballs(balls, rect), Result::Success);
    FieldReach reach;
    reach.Update(canvas.store->records);
    ASSERT_TRUE(reach.bounded);
    const double margin = reach.Margin();
    ASSERT_TRUE(std::isfinite(margin));
    // Half a pixel nearer along each axis, at the largest thickness, and little more.
    EXPECT_LT(margin, 9.0 * std::sqrt(0.5) * 1.01 + 0.1);

    std::int64_t checked = 0;
    for (std::int32_t row = 0; row < canvas.height; ++row) {
        for (std::int32_t col = 0; col < canvas.width; ++col) {
            const PixelList& list = canvas.grid->At(col, row);
            const auto points = PointsOf(col, row, random);
            for (std::int32_t e = 0; e < list.count; ++e) {
                const PixelEntry& entry = list.entries[e];
                const Metaball& m = canvas.store->records[static_cast<std::size_t>(entry.id)];
                const double top = entry.top;
                const double bottom = EntryBottom(m, col, row);
                const double above = top + 1e-5 * std::fabs(top) + margin;
                const double below = bottom - 1e-5 * std::fabs(bottom) - margin;
                float high = static_cast<float>(above);
                if (static_cast<double>(high) <= above) {
                    high = std::nextafter(high, std::numeric_limits<float>::infinity());
                }
                float low = static_cast<float>(below);
                if (static_cast<double>(low) >= below) {
                    low = std::nextafter(low, -std::numeric_limits<float>::infinity());
                }
                // Besides, the point of the pixel nearest the centre.
                auto nearest = points;
                nearest.emplace_back(
                    std::clamp(m.x, static_cast<float>(col), std::nextafter(col + 1.0f, 0.0f)),
                    std::clamp(m.y, static_cast<float>(row), std::nextafter(row + 1.0f, 0.0f)));
                for (const auto& [x, y] : nearest) {
                    for (int k = 0; k < 3; ++k) {
                        ASSERT_EQ(MetaballField(m, x, y, high + 0.001f * k), 0.0f)
                            << "metaball " << entry.id << " at (" << x << ", " << y << ") above its top "
                            << top;
                        ASSERT_EQ(MetaballField(m, x, y, low - 0.001f * k), 0.0f)
                            << "metaball " << entry.id << " at (" << x << ", " << y << ") below its bottom "
                            << bottom;
                    }
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 100000);
}

TEST(FieldReach, FollowsTheStoreAndHasNoBoundForPaintItCannotBound) {
    const struct {
        const char* name;
        Metaball odd;
        bool bounded;
    } cases[] = {
        {"ordinary", Ball(5.0f, 5.0f, 0.0f, 2.0f, 4.0f, 3.0f), true},
        {"flat", Ball(5.0f, 5.0f, 0.0f, 2.0f, 4.0f, 0.0f), true},
        {"upside down", Ball(5.0f, 5.0f, 0.0f, 2.0f, 4.0f, -1.0f), false},
        {"endless", Ball(5.0f, 5.0f, 0.0f, 2.0f, 4.0f, std::numeric_limits<float>::infinity()), false},
        {"no thickness", Ball(5.0f, 5.0f, 0.0f, 2.0f, 4.0f, std::numeric_limits<float>::quiet_NaN()), false},
        {"no radius", Ball(5.0f, 5.0f, 0.0f, 2.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Metaball> records = {Ball(1.0f, 1.0f, 0.0f, 6.0f, 12.0f, 1.0f)};
        FieldReach reach;
        reach.Update(records);
        EXPECT_EQ(reach.counted, 1u);
        EXPECT_EQ(reach.maxThickness, 1.0f);
        const double before = reach.Margin();
        EXPECT_NEAR(before, std::sqrt(0.5), 0.01);

        records.push_back(c.odd);
        reach.Update(records);
        EXPECT_EQ(reach.counted, 2u);
        EXPECT_EQ(reach.bounded, c.bounded);
        if (c.bounded) {
            EXPECT_NEAR(reach.Margin(), std::sqrt(0.5) * std::max(1.0f, c.odd.thickness), 0.01);
        } else {
            EXPECT_EQ(reach.Margin(), std::numeric_limits<double>::infinity());
        }
        // Records taken back: counted again from the start.
        records.pop_back();
        reach.Update(records);
        EXPECT_EQ(reach.counted, 1u);
        EXPECT_TRUE(reach.bounded);
        EXPECT_EQ(reach.Margin(), before);
    }
}

TEST(FieldReach, ClearingACanvasForgetsTheBoundsOfItsOldPaint) {
    PaintCanvas canvas;
    ASSERT_EQ(canvas.Create(20, 20), Result::Success);
    UpdateRect rect;
    canvas.AddMetaballs({Ball(5.0f, 5.0f, 0.0f, 2.0f, 4.0f, 8.0f)}, rect);
    canvas.Render(rect);
    EXPECT_EQ(canvas.store->reach.counted, 1u);
    EXPECT_EQ(canvas.store->reach.maxThickness, 8.0f);
    ASSERT_EQ(canvas.Clear(), Result::Success);
    EXPECT_EQ(canvas.store->reach.counted, 0u);
    // New paint, more of it than before, is counted on its own.
    canvas.AddMetaballs({Ball(5.0f, 5.0f, 0.0f, 2.0f, 4.0f, 1.0f), Ball(6.0f, 5.0f, 0.0f, 2.0f, 4.0f, 1.0f)},
                        rect);
    canvas.Render(rect);
    EXPECT_EQ(canvas.store->reach.counted, 2u);
    EXPECT_EQ(canvas.store->reach.maxThickness, 1.0f);
}

} // namespace
