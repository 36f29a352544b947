/*
 * Checks PaintCanvas from construction to editing. A default canvas holds no buffers. Create sizes
 * the two three-byte images, the particle store, the per-pixel grid and the per-pixel flag, mask,
 * height and surface buffers in one call. Clear, MarkDirty and the editing calls are then checked
 * on created and never-created canvases. Paint is laid through the shared PaintDab helper, and the
 * allocation test uses allocationfailure::Scope to make each allocation inside Create fail in
 * turn. The last test checks that Oru_NormalizedVector3D normalises on construction and on each
 * Set.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "AllocationFailure.h"
#include "EngineTestSupport.h"
#include "engine/PaintCanvas.h"

namespace {

using enginetest::Ball;
using enginetest::PaintDab;

// A default canvas has zero size and a null store and grid; the other fields are the fixed values
// the constructor sets, compared exactly.
TEST(PaintCanvasConstruction, HoldsNoBuffersAndTheFixedLights) {
    const PaintCanvas canvas;
    EXPECT_EQ(canvas.width, 0);
    EXPECT_EQ(canvas.height, 0);
    EXPECT_FALSE(canvas.store);
    EXPECT_FALSE(canvas.grid);
    EXPECT_TRUE(canvas.surface.empty());
    EXPECT_EQ(canvas.pendingRect, UpdateRect::PendingEmpty());
    EXPECT_EQ(canvas.operationOpen, 0);
    EXPECT_EQ(canvas.drawingArea, 3);
    EXPECT_EQ(canvas.heightMode, 1);
    EXPECT_EQ(canvas.antiAliasing, 0);
    EXPECT_EQ(canvas.antiAliasingSamples, 3);

    EXPECT_FLOAT_EQ(canvas.viewDirection.z, -1.0f);
    // Lights travel away from where they shine from.
    EXPECT_NEAR(canvas.lights[0].x, 0.548f, 1e-3f);
    EXPECT_NEAR(canvas.lights[0].y, -0.438f, 1e-3f);
    EXPECT_NEAR(canvas.lights[0].z, -0.712f, 1e-3f);
    EXPECT_NEAR(canvas.lights[1].x, -0.408f, 1e-3f);
    EXPECT_NEAR(canvas.lights[1].y, -0.408f, 1e-3f);
    EXPECT_NEAR(canvas.lights[1].z, -0.816f, 1e-3f);
}

// Create(640, 480) gives both images 3 bytes per pixel and a stride of 640 * 3 = 1920, already a
// multiple of four, with every byte 255. Each of the 307200 per-pixel entries starts dirty,
// unpainted and at height zero.
TEST(PaintCanvasCreate, NewCanvasIsWhiteCleanAndFullyDirty) {
    PaintCanvas canvas;
    ASSERT_EQ(canvas.Create(640, 480), Result::Success);
    EXPECT_EQ(canvas.width, 640);
    EXPECT_EQ(canvas.height, 480);
    for (const RasterImage* image : {&canvas.backgroundImage, &canvas.renderedImage}) {
        EXPECT_EQ(image->width, 640);
        EXPECT_EQ(image->height, 480);
        EXPECT_EQ(image->bytesPerPixel, 3);
        EXPECT_EQ(image->rowStride, 1920);
        EXPECT_TRUE(
            std::all_of(image->data.begin(), image->data.end(), [](std::uint8_t b) { return b == 255; }));
    }
    EXPECT_EQ(canvas.store->Count(), 0);
    const std::size_t pixels = 640u * 480u;
    ASSERT_EQ(canvas.dirtyFlags.size(), pixels);
    ASSERT_EQ(canvas.paintedMask.size(), pixels);
    ASSERT_EQ(canvas.heightSnapshot.size(), pixels);
    ASSERT_EQ(canvas.grid->lists.size(), pixels);
    EXPECT_TRUE(
        std::all_of(canvas.dirtyFlags.begin(), canvas.dirtyFlags.end(), [](auto f) { return f == 1; }));
    EXPECT_TRUE(
        std::all_of(canvas.paintedMask.begin(), canvas.paintedMask.end(), [](auto m) { return m == 0; }));
    EXPECT_TRUE(std::all_of(canvas.heightSnapshot.begin(), canvas.heightSnapshot.end(),
                            [](float h) { return h == 0.0f; }));
    // Reading the far corner (639, 479) shows the surface covers every pixel and each record
    // starts uncovered.
    const SurfaceRecord& record = canvas.Surface(639, 479);
    EXPECT_EQ(record.coverage, 0.0f);
    EXPECT_EQ(record.highlight, 1.0f);
    EXPECT_EQ(record.transmission, 1.0f);
    EXPECT_EQ(canvas.grid->surfaceThreshold, 0.5f);
    EXPECT_EQ(canvas.grid->surfaceStep, 0.5f);
    EXPECT_EQ(canvas.grid->absorptionStep, 1.0f);
    // The grid reads particles from the canvas's own store, so its pointer must equal store.get().
    EXPECT_EQ(canvas.grid->store, canvas.store.get());
}

// Each stride is 3 * width rounded up to four: 1 gives 3 -> 4, 5 gives 15 -> 16, and 4 gives 12,
// which needs no padding.
TEST(PaintCanvasCreate, ImageRowsArePaddedToFourBytes) {
    const struct {
        int width;
        int stride;
    } cases[] = {{1, 4}, {3, 12}, {5, 16}, {4, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        PaintCanvas canvas;
        ASSERT_EQ(canvas.Create(c.width, 2), Result::Success);
        EXPECT_EQ(canvas.renderedImage.rowStride, c.stride);
        EXPECT_EQ(canvas.backgroundImage.rowStride, c.stride);
    }
}

// Creating again at a new size starts an empty painting: the store is emptied, the grid is rebuilt
// at 30 x 20, and a pixel inside both sizes shows no coverage and no mask bit.
TEST(PaintCanvasCreate, RecreatingDiscardsAllPaint) {
    PaintCanvas canvas;
    ASSERT_EQ(canvas.Create(40, 40), Result::Success);
    PaintDab(canvas, {Ball(20.5f, 20.5f, 0.0f, 4.0f, 8.0f)});
    ASSERT_EQ(canvas.store->Count(), 1);
    ASSERT_EQ(canvas.Create(30, 20), Result::Success);
    EXPECT_EQ(canvas.store->Count(), 0);
    EXPECT_EQ(canvas.grid->width, 30);
    EXPECT_EQ(canvas.grid->height, 20);
    EXPECT_EQ(canvas.Surface(20, 10).coverage, 0.0f);
    EXPECT_EQ(canvas.paintedMask[canvas.PixelIndex(20, 10)], 0);
}

// A negative size returns BadParameter and allocates or releases nothing. A fresh canvas stays
// without buffers, so AddMetaballs answers NoData, and a painted canvas keeps its size and its one
// particle.
TEST(PaintCanvasCreate, NegativeSizeIsRefusedAndTouchesNothing) {
    PaintCanvas fresh;
    EXPECT_EQ(fresh.Create(-5, 10), Result::BadParameter);
    EXPECT_FALSE(fresh.HasBuffers());
    UpdateRect rect;
    EXPECT_EQ(fresh.AddMetaballs({Ball(1.0f, 1.0f, 0.0f, 1.0f, 2.0f)}, rect), Result::NoData);

    PaintCanvas painted;
    ASSERT_EQ(painted.Create(40, 30), Result::Success);
    PaintDab(painted, {Ball(20.5f, 15.5f, 0.0f, 4.0f, 8.0f)});
    EXPECT_EQ(painted.Create(10, -1), Result::BadParameter);
    EXPECT_EQ(painted.width, 40);
    ASSERT_TRUE(painted.HasBuffers());
    EXPECT_EQ(painted.store->Count(), 1);
}

// Fails the first, second, … allocation of Create until Create needs no more than it is given. Every
// failure is OutOfMemory and leaves the canvas exactly as it was: a painting keeps every particle, its
// picture and its surface and takes further paint; a canvas never created stays without buffers and can
// be created later.
TEST(PaintCanvasCreate, EveryAllocationFailureLeavesTheCanvasAsItWas) {
    // Runs once on a painted 40 x 30 canvas and once on a default canvas.
    for (const bool painted : {true, false}) {
        SCOPED_TRACE(painted ? "painted canvas" : "canvas never created");
        bool succeeded = false;
        int failures = 0;
        // successes is the number of allocations let through before the Scope fails the next one.
        // It grows until Create returns Success, with a cap of 200 tries.
        for (long successes = 0; successes < 200 && !succeeded; ++successes) {
            SCOPED_TRACE(successes);
            PaintCanvas canvas;
            if (painted) {
                ASSERT_EQ(canvas.Create(40, 30), Result::Success);
                // A non-white background composed into the picture makes both images differ from
                // the all-255 bytes a new Create would write, so a partial overwrite would show.
                canvas.backgroundImage.Fill(10, 20, 30);
                canvas.Compose(UpdateRect::Make(0, 0, 39, 29));
                PaintDab(canvas, {Ball(20.5f, 15.5f, 0.0f, 4.0f, 8.0f)});
            }
            // Takes a snapshot of everything Create may change, before the failing call.
            const std::int32_t width = canvas.width;
            const std::int32_t height = canvas.height;
            const std::vector<std::uint8_t> rendered = canvas.renderedImage.data;
            const std::vector<std::uint8_t> background = canvas.backgroundImage.data;
            const std::vector<std::uint8_t> mask = canvas.paintedMask;
            const std::uint64_t created = canvas.createCount;
            ResultCode code;
            {
                // The Scope ends with this block, so the checks and the later Create below run
                // with allocation working again.
                allocationfailure::Scope failing(successes);
                code = canvas.Create(64, 48);
            }
            if (code == Result::Success) {
                succeeded = true;
                EXPECT_EQ(canvas.width, 64);
                EXPECT_EQ(canvas.store->Count(), 0);
                EXPECT_EQ(canvas.createCount, created + 1);
                break;
            }
            ASSERT_EQ(code, Result::OutOfMemory);
            ++failures;
            EXPECT_EQ(canvas.width, width);
            EXPECT_EQ(canvas.height, height);
            EXPECT_EQ(canvas.createCount, created);
            EXPECT_EQ(canvas.renderedImage.data, rendered);
            EXPECT_EQ(canvas.backgroundImage.data, background);
            EXPECT_EQ(canvas.paintedMask, mask);
            UpdateRect rect;
            if (painted) {
                ASSERT_TRUE(canvas.HasBuffers());
                EXPECT_EQ(canvas.store->Count(), 1);
                EXPECT_EQ(canvas.grid->width, 40);
                // The kept painting must still work: the dab centre stays fully covered and a
                // further particle can be added.
                EXPECT_EQ(canvas.Surface(20, 15).coverage, 1.0f);
                EXPECT_EQ(canvas.AddMetaballs({Ball(10.5f, 10.5f, 0.0f, 3.0f, 6.0f)}, rect), Result::Success);
                EXPECT_EQ(canvas.store->Count(), 2);
            } else {
                EXPECT_FALSE(canvas.HasBuffers());
                EXPECT_EQ(canvas.AddMetaballs({Ball(10.5f, 10.5f, 0.0f, 3.0f, 6.0f)}, rect), Result::NoData);
                // Once allocation works again, a canvas that was never created can still be
                // created.
                ASSERT_EQ(canvas.Create(64, 48), Result::Success);
                EXPECT_TRUE(canvas.HasBuffers());
            }
        }
        EXPECT_TRUE(succeeded);
        // Both images, the store, the grid and the five per-pixel buffers each failed once.
        EXPECT_GE(failures, 9);
    }
}

// Clear empties the store and each grid list but keeps each list's capacity, resets the surface
// and copies the background into the picture. It returns Success only on a created canvas.
TEST(PaintCanvasClear, RemovesPaintButKeepsSizeBackgroundAndListArrays) {
    PaintCanvas canvas;
    ASSERT_EQ(canvas.Create(40, 30), Result::Success);
    canvas.backgroundImage.Fill(10, 20, 30);
    PaintDab(canvas, {Ball(20.5f, 15.5f, 0.0f, 4.0f, 8.0f)});
    ASSERT_NE(canvas.Surface(20, 15).coverage, 0.0f);
    const std::int32_t capacity = canvas.grid->At(20, 15).capacity;
    ASSERT_GT(capacity, 0);
    const std::vector<std::uint8_t> mask = canvas.paintedMask;

    EXPECT_EQ(canvas.Clear(), Result::Success);
    EXPECT_EQ(canvas.width, 40);
    EXPECT_EQ(canvas.height, 30);
    EXPECT_EQ(canvas.store->Count(), 0);
    EXPECT_EQ(canvas.grid->At(20, 15).count, 0);
    EXPECT_EQ(canvas.grid->At(20, 15).capacity, capacity);
    EXPECT_EQ(canvas.Surface(20, 15).coverage, 0.0f);
    EXPECT_EQ(canvas.renderedImage.data, canvas.backgroundImage.data);
    // Fill took red, green, blue, but the bytes are stored blue first, so byte 0 is 30 and byte 2
    // is 10.
    const std::uint8_t* bg = canvas.backgroundImage.PixelAt(20, 15);
    EXPECT_EQ(bg[0], 30);
    EXPECT_EQ(bg[2], 10);
    // The painted mask belongs to the last operation and stays.
    EXPECT_EQ(canvas.paintedMask, mask);
}

// The rectangle (-3, 6)-(2, 20) clamps to columns 0..2 and rows 6..7 of the 10 x 8 canvas. Those 6
// flags take the value 0 and the rest keep the 1 that Create set.
TEST(PaintCanvasMarkDirty, SetsOnlyTheClampedRectangle) {
    PaintCanvas canvas;
    ASSERT_EQ(canvas.Create(10, 8), Result::Success);
    canvas.MarkDirty(UpdateRect::Make(-3, 6, 2, 20), 0);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool inside = x <= 2 && y >= 6;
            EXPECT_EQ(canvas.dirtyFlags[canvas.PixelIndex(x, y)], inside ? 0 : 1) << x << "," << y;
        }
    }
    const std::vector<std::uint8_t> before = canvas.dirtyFlags;
    // Neither empty rectangle form changes any flag.
    canvas.MarkDirty(UpdateRect::Empty(), 0);
    canvas.MarkDirty(UpdateRect::PendingEmpty(), 0);
    EXPECT_EQ(canvas.dirtyFlags, before);
}

// Without Create, each call must cope with no buffers. The adding calls return NoData and leave
// the rectangle as it was, Render returns Success, the counting calls return 0, PickAt empties the
// id list, and ReleaseBuffers has nothing to release.
TEST(PaintCanvasNeverCreated, AnswersNoDataAndChangesNothing) {
    PaintCanvas canvas;
    UpdateRect rect = UpdateRect::Make(1, 2, 3, 4);
    EXPECT_EQ(canvas.AddMetaballs({Ball(1.5f, 1.5f, 0.0f, 1.0f, 2.0f)}, rect), Result::NoData);
    EXPECT_EQ(rect, UpdateRect::Make(1, 2, 3, 4));
    EXPECT_EQ(canvas.InsertIntoGrid(Ball(1.5f, 1.5f, 0.0f, 1.0f, 2.0f)), Result::NoData);
    EXPECT_EQ(canvas.Clear(), Result::NoData);
    EXPECT_EQ(canvas.changedIds.size(), 0u);
    EXPECT_EQ(canvas.Render(rect), Result::Success);
    canvas.Compose(rect);
    canvas.MarkDirty(rect, 0);
    EXPECT_EQ(canvas.BaseHeight(1.0f, 1.0f, 4.0f), 0.0f);
    std::vector<std::int32_t> ids{7};
    PaintColour colour;
    EXPECT_EQ(canvas.PickAt(0, 0, ids, colour), 0);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(canvas.EraseIds({0}, rect), 0);
    UpdateRect oldRect;
    UpdateRect newRect;
    EXPECT_EQ(canvas.MoveMetaball(0, 1.0f, 1.0f, 0.0f, oldRect, newRect), 0);
    canvas.ReleaseBuffers();
}

// (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). The zero vector stays all zero. The difference
// (0, 2, 0) between the two points normalises to y = 1.
TEST(Oru_NormalizedVector3D, NormalisesOnEverySetAndKeepsZero) {
    Oru_NormalizedVector3D v(3.0f, 0.0f, 4.0f);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    v.Set(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    v.SetDifference(Oru_Vector3D(1.0f, 1.0f, 1.0f), Oru_Vector3D(1.0f, 3.0f, 1.0f));
    EXPECT_FLOAT_EQ(v.y, 1.0f);
}

} // namespace
