// Which pixels a render evaluates afresh and which lie near enough to them to read them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>

#include "AllocationFailure.h"
#include "engine/PaintCanvas.h"
#include "engine/RenderPasses.h"

namespace {

// A pixel of `bounds` with dirty flag 1 lies in the square of `reach` around (x, y): looked up one by one.
bool MarkedNear(const PaintCanvas& canvas, const UpdateRect& bounds, std::int32_t x, std::int32_t y,
                std::int32_t reach) {
    for (std::int32_t v = bounds.y0; v <= bounds.y1; ++v) {
        for (std::int32_t u = bounds.x0; u <= bounds.x1; ++u) {
            if (std::abs(u - x) <= reach && std::abs(v - y) <= reach &&
                canvas.dirtyFlags[canvas.PixelIndex(u, v)] == 1) {
                return true;
            }
        }
    }
    return false;
}

TEST(ChangedPixels, KnowWhichPixelsLieNearAMarkedOneWithOrWithoutTheMemoryForAMap) {
    PaintCanvas canvas;
    ASSERT_EQ(canvas.Create(40, 30), Result::Success);
    std::mt19937 random(5u);
    const struct {
        const char* name;
        UpdateRect bounds;
        int percentMarked; // of the pixels of the bounds; 100 marks them all
    } cases[] = {
        {"all marked", UpdateRect::Make(6, 4, 33, 25), 100},
        {"a few marked", UpdateRect::Make(6, 4, 33, 25), 4},
        {"half marked, at the canvas's edges", UpdateRect::Make(0, 0, 39, 29), 50},
        {"one pixel", UpdateRect::Make(1, 28, 1, 28), 100},
        {"none marked", UpdateRect::Make(10, 10, 20, 20), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Flags outside the bounds are whatever an earlier step left; they do not count.
        for (std::uint8_t& flag : canvas.dirtyFlags) {
            flag = random() % 2;
        }
        for (std::int32_t y = c.bounds.y0; y <= c.bounds.y1; ++y) {
            for (std::int32_t x = c.bounds.x0; x <= c.bounds.x1; ++x) {
                canvas.dirtyFlags[canvas.PixelIndex(x, y)] =
                    static_cast<int>(random() % 100) < c.percentMarked;
            }
        }
        const ChangedPixels withMap(canvas, c.bounds);
        std::optional<ChangedPixels> withoutMap;
        {
            const allocationfailure::LargeScope noMap(128);
            withoutMap.emplace(canvas, c.bounds);
        }
        for (std::int32_t y = 0; y < canvas.height; ++y) {
            for (std::int32_t x = 0; x < canvas.width; ++x) {
                const bool marked = MarkedNear(canvas, c.bounds, x, y, 0);
                ASSERT_EQ(withMap.At(x, y), marked) << x << "," << y;
                for (std::int32_t reach = 0; reach <= ChangedPixels::MaxReach; ++reach) {
                    const bool near = MarkedNear(canvas, c.bounds, x, y, reach);
                    ASSERT_EQ(withMap.Within(x, y, reach), near) << x << "," << y << " reach " << reach;
                    ASSERT_EQ(withoutMap->Within(x, y, reach), near) << x << "," << y << " reach " << reach;
                }
            }
        }
    }
}

} // namespace
