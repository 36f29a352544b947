// The work of a sample follows the paint near its surface: however deep the paint under a pixel, a sample
// reads about as many list entries as the paint near the top holds.

#include <gtest/gtest.h>

#include <vector>

#include "engine/EvaluationCounts.h"
#include "engine/PaintCanvas.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

using enginetest::Ball;

// The side length of the square canvas used by both tests.
constexpr std::int32_t kSide = 40;

// Holds the counts that the surface pass gathered during one full render.
struct Pile {
    EvaluationCounts surface;
};

// `layers` layers of paint, each covering the canvas, each 4 higher than the one below; then the whole
// canvas rendered once with counting on.
Pile RenderPile(int layers, bool transparent) {
    PaintCanvas canvas;
    EXPECT_EQ(canvas.Create(kSide, kSide), Result::Success);
    // Anti-aliasing is on so that edge pixels take extra samples, as in a normal render.
    canvas.antiAliasing = 1;
    std::vector<Metaball> balls;
    for (int layer = 0; layer < layers; ++layer) {
        for (float y = 0.5f; y < kSide; y += 3.0f) {
            for (float x = 0.5f; x < kSide; x += 3.0f) {
                // Centres 3 apart with outer radius 5 cover the canvas. Each layer is 4 higher
                // than the one below, and its x and y are offset by a layer-dependent fraction so
                // the layers do not sit exactly on top of each other.
                Metaball m = Ball(x + 0.25f * (layer % 3), y + 0.5f * (layer % 2), 4.0f * layer, 3.0f, 5.0f);
                m.transparency = transparent ? 0.3f : 0.0f;
                balls.push_back(m);
            }
        }
    }
    UpdateRect rect;
    EXPECT_EQ(canvas.AddMetaballs(balls, rect), Result::Success);
    UpdateRect whole = UpdateRect::Make(0, 0, kSide - 1, kSide - 1);
    // Counting is switched on only around Render, so the deposit above adds nothing. The counts
    // are read before counting is switched off.
    CountEvaluations(true);
    canvas.Render(whole);
    Pile pile{EvaluationCountsOf(EvaluationPass::Surface)};
    CountEvaluations(false);
    return pile;
}

// The callers check that samples is greater than 0 before they divide by it.
double PerSample(std::uint64_t count, const EvaluationCounts& c) {
    return static_cast<double>(count) / static_cast<double>(c.samples);
}

TEST(EvaluationCounts, ASampleReadsThePaintNearItsSurfaceHoweverDeepThePileUnderIt) {
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent paint" : "opaque paint");
        const Pile shallow = RenderPile(8, transparent);
        const Pile deep = RenderPile(40, transparent);
        ASSERT_GT(shallow.surface.samples, 0u);
        // Both piles render the same pixels, so their sample counts must match. Only list lengths
        // and entries read may differ.
        ASSERT_EQ(deep.surface.samples, shallow.surface.samples);
        const double shallowList = PerSample(shallow.surface.listEntries, shallow.surface);
        const double deepList = PerSample(deep.surface.listEntries, deep.surface);
        ASSERT_GT(deepList, 4.0 * shallowList) << "the deep pile must have far longer lists";

        const double shallowRead = PerSample(shallow.surface.entriesRead, shallow.surface);
        const double deepRead = PerSample(deep.surface.entriesRead, deep.surface);
        const double deepTerms = PerSample(deep.surface.termsRead, deep.surface);
        // Entries read per sample may grow only slightly with a pile five times deeper. They must
        // also stay below a quarter of the deep list length.
        EXPECT_LT(deepRead, shallowRead * 1.25 + 1.0)
            << "read " << deepRead << " of lists of " << deepList << ", " << shallowRead << " of lists of "
            << shallowList;
        EXPECT_LT(deepRead, deepList / 4.0);
        EXPECT_LT(deepTerms, deepList / 4.0);
    }
}

// Counting is on during the deposit and render done by PaintDab. The smoothing pass must take
// exactly 8 samples per anti-aliased pixel, which shows that the centre sample is not taken again.
TEST(EvaluationCounts, AnAntiAliasedPixelTakesItsCentreSampleFromTheOneSampleUpdate) {
    PaintCanvas canvas;
    ASSERT_EQ(canvas.Create(kSide, kSide), Result::Success);
    canvas.antiAliasing = 1;
    CountEvaluations(true);
    enginetest::PaintDab(canvas,
                         {Ball(20.3f, 19.6f, 0.0f, 6.0f, 9.0f), Ball(24.0f, 22.0f, 2.0f, 3.0f, 5.0f)});
    const EvaluationCounts edges = EvaluationCountsOf(EvaluationPass::Smoothing);
    CountEvaluations(false);
    ASSERT_GT(edges.pixels, 20u);
    EXPECT_EQ(edges.samples, 8u * edges.pixels);
}

} // namespace
