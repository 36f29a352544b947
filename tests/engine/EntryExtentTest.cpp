// A list entry keeps only the id and the top; the bottom is computed again from the metaball. Both must be
// bit for bit what grid insertion makes of the outer sphere, stretched by the thickness, above the corner
// of the pixel nearest to the centre: top = z + h and bottom = z - h with h = sqrt(R² - d²) × thickness.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "engine/EntryExtent.h"
#include "engine/PaintCanvas.h"

namespace {

constexpr std::int32_t kSide = 40;

Metaball Ball(float x, float y, float z, float inner, float outer, float thickness) {
    MaterialBlock block;
    block.innerRadius = inner;
    block.outerRadius = outer;
    block.thickness = thickness;
    Metaball m;
    PaintCanvas::MetaballFromTemplate(m, x, y, z, block);
    return m;
}

// Heights far from 0 make z + h and z - h round, so a bottom taken from the top (2z - top) would differ.
std::vector<Metaball> Metaballs() {
    return {Ball(10.5f, 10.5f, 0.0f, 1.0f, 2.0f, 1.0f),      Ball(12.3f, 7.81f, 1000.3f, 3.1f, 6.2f, 0.35f),
            Ball(20.0f, 20.0f, 4095.7f, 4.0f, 9.3f, 2.7f),   Ball(5.0f, 30.25f, -3.7f, 0.3f, 0.6f, 1.0f),
            Ball(33.71f, 33.19f, 77.77f, 2.2f, 7.9f, 0.13f), Ball(0.1f, 39.9f, 12345.6f, 5.0f, 11.0f, 1.0f),
            Ball(25.5f, 8.0f, 0.001f, 6.0f, 6.0f, 4.5f)};
}

// Part of every entry of the grid, checked against the rule written out again here.
struct Checked {
    int entries = 0;
    int bottomsUnlikeTwoZLessTop = 0;
};

Checked ExpectEntriesFollowTheRule(const PaintCanvas& canvas) {
    Checked checked;
    for (std::int32_t row = 0; row < kSide; ++row) {
        for (std::int32_t col = 0; col < kSide; ++col) {
            const PixelList& list = canvas.grid->At(col, row);
            for (std::int32_t i = 0; i < list.count; ++i) {
                const PixelEntry& entry = list.entries[i];
                const Metaball& m = canvas.store->records[static_cast<std::size_t>(entry.id)];
                const float dx = std::min(std::fabs(m.x - static_cast<float>(col)),
                                          std::fabs(m.x - static_cast<float>(col + 1)));
                const float dy = std::min(std::fabs(m.y - static_cast<float>(row)),
                                          std::fabs(m.y - static_cast<float>(row + 1)));
                const float q = m.outerRadiusSq - (dx * dx + dy * dy);
                const float h = static_cast<float>(std::sqrt(static_cast<double>(q))) * m.thickness;
                SCOPED_TRACE(testing::Message() << "pixel " << col << "," << row << " id " << entry.id);
                EXPECT_GE(q, 0.0f);
                EXPECT_EQ(std::bit_cast<std::uint32_t>(entry.top), std::bit_cast<std::uint32_t>(m.z + h));
                const float bottom = EntryBottom(m, col, row);
                EXPECT_EQ(std::bit_cast<std::uint32_t>(bottom), std::bit_cast<std::uint32_t>(m.z - h));
                ++checked.entries;
                if (bottom != 2.0f * m.z - entry.top) {
                    ++checked.bottomsUnlikeTwoZLessTop;
                }
            }
        }
    }
    return checked;
}

TEST(EntryExtent, TopAndBottomAreTheOuterSphereAboveTheNearestCorner) {
    for (const bool banded : {false, true}) {
        SCOPED_TRACE(banded ? "deposited in bands" : "deposited one by one");
        PaintCanvas canvas;
        ASSERT_EQ(canvas.Create(kSide, kSide), Result::Success);
        if (banded) {
            ASSERT_EQ(canvas.AddMetaballsInBands(Metaballs()), Result::Success);
        } else {
            UpdateRect rect;
            ASSERT_EQ(canvas.AddMetaballs(Metaballs(), rect), Result::Success);
        }
        const Checked checked = ExpectEntriesFollowTheRule(canvas);
        EXPECT_GT(checked.entries, 500);
        EXPECT_GT(checked.bottomsUnlikeTwoZLessTop, 0) << "the paintings must tell a bottom from 2z - top";
    }
}

TEST(EntryExtent, AMovedMetaballsBottomsFollowItsNewPlace) {
    PaintCanvas canvas;
    ASSERT_EQ(canvas.Create(kSide, kSide), Result::Success);
    UpdateRect rect;
    ASSERT_EQ(canvas.AddMetaballs(Metaballs(), rect), Result::Success);
    UpdateRect oldRect;
    UpdateRect newRect;
    ASSERT_EQ(canvas.MoveMetaball(1, 17.9f, 25.4f, 2000.01f, oldRect, newRect), 1);
    ASSERT_EQ(canvas.MoveMetaball(4, 3.3f, 3.6f, -50.5f, oldRect, newRect), 1);
    ExpectEntriesFollowTheRule(canvas);
    EXPECT_EQ(canvas.grid->At(12, 7).count, 0) << "the entries at the old place are gone";
}

} // namespace
