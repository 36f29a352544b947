/*
 * Tests the editing calls of PaintCanvas on a 30×30 canvas that holds two deposited metaballs,
 * with an operation open: picking at a pixel, collecting ids in a circle, erasing, recolouring and
 * moving. The tests show that erasing only changes a record's state, and that edits append to
 * changedIds and to the old/new colour and position arrays in parallel. Calls that change nothing
 * record nothing and return 0. Moves are checked against a fresh canvas into which the moved
 * metaball is inserted alone, and the grid lists must match it pixel for pixel.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "EngineTestSupport.h"
#include "engine/PaintCanvas.h"

namespace {

using enginetest::Ball;
using enginetest::EntriesOf;
using enginetest::PaintDab;

using Ids = std::vector<std::int32_t>;

// Two small metaballs side by side: A (id 0) with core radius 1 at (10.5, 10.5) and B (id 1) with core
// radius 1.9 two pixels to its right.
class Editing : public ::testing::Test {
protected:
    // PaintDab deposits and renders both balls. BeginOperation then starts with empty change
    // records, so each test sees only its own edits.
    void SetUp() override {
        ASSERT_EQ(canvas.Create(30, 30), Result::Success);
        PaintDab(canvas, {Ball(10.5f, 10.5f, 0.0f, 1.0f, 2.0f), Ball(12.5f, 10.5f, 0.0f, 1.9f, 3.0f)});
        ASSERT_EQ(canvas.store->Count(), 2);
        canvas.BeginOperation();
    }
    PaintCanvas canvas;
};

TEST_F(Editing, PickFindsTheCoresOverThePixelCentreAndReadsTheRenderedColour) {
    // The 99 set here shows that PickAt replaces the list rather than appending to it.
    Ids ids{99};
    PaintColour colour;
    EXPECT_EQ(canvas.PickAt(10, 10, ids, colour), 1);
    EXPECT_EQ(ids, Ids{0});
    // The rendered pixel is stored blue, green, red, so byte 2 gives the red of the picked colour.
    const std::uint8_t* shown = enginetest::RenderedPixel(canvas, 10, 10);
    EXPECT_EQ(colour.red, ByteToFloat(shown[2]));
    EXPECT_EQ(colour.green, ByteToFloat(shown[1]));
    EXPECT_EQ(colour.blue, ByteToFloat(shown[0]));

    // The centre of pixel (11, 10) is 1.0 from A's centre, within core 1, and 1.0 from B's centre,
    // within core 1.9. Both ids are found, in an order the test does not rely on.
    EXPECT_EQ(canvas.PickAt(11, 10, ids, colour), 1);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (Ids{0, 1}));

    // Pixel (8, 10) lies in A's list but outside its core disc.
    ASSERT_TRUE(enginetest::ListHolds(canvas, 8, 10, 0));
    EXPECT_EQ(canvas.PickAt(8, 10, ids, colour), 0);
    EXPECT_TRUE(ids.empty());

    // A pixel off the canvas returns 0 and still clears the ids.
    const std::pair<int, int> offCanvas[] = {{-1, 0}, {0, -1}, {30, 5}, {5, 30}};
    for (const auto& [x, y] : offCanvas) {
        ids = {5};
        EXPECT_EQ(canvas.PickAt(x, y, ids, colour), 0);
        EXPECT_TRUE(ids.empty());
    }
}

// The canvas is recreated at 40×40 with anti-aliasing. The centre of pixel (23, 20) lies 3.2 from
// the ball, outside core 3, yet the falloff gives it coverage, and picking ignores that coverage.
TEST_F(Editing, PickIgnoresPaintShownByTheOuterFalloffAndErasedMetaballs) {
    ASSERT_EQ(canvas.Create(40, 40), Result::Success);
    canvas.antiAliasing = 1;
    PaintDab(canvas, {Ball(20.3f, 20.5f, 0.0f, 3.0f, 6.0f)});
    ASSERT_GT(canvas.Surface(23, 20).coverage, 0.0f);
    Ids ids;
    PaintColour colour;
    EXPECT_EQ(canvas.PickAt(23, 20, ids, colour), 0);
    EXPECT_EQ(canvas.PickAt(20, 20, ids, colour), 1);
    canvas.store->records[0].state = MetaballErased;
    EXPECT_EQ(canvas.PickAt(20, 20, ids, colour), 0);
}

TEST_F(Editing, CollectInCircleTestsPixelCentresAndListsEachIdOnce) {
    Ids ids{42};
    // CollectInCircle returns 1 even when it finds nothing, so its result is not a count.
    EXPECT_EQ(canvas.CollectInCircle(10.5f, 10.5f, 0.0f, ids), 1);
    EXPECT_EQ(ids, Ids{0}) << "radius 0 tests only pixel (10, 10)";
    // Radius 1 reaches the centre of pixel (11, 10), which also lies within B's core. The ids come
    // back as 0 and 1, each listed once.
    EXPECT_EQ(canvas.CollectInCircle(10.5f, 10.5f, 1.0f, ids), 1);
    EXPECT_EQ(ids, (Ids{0, 1}));
    EXPECT_EQ(canvas.CollectInCircle(25.5f, 25.5f, 2.0f, ids), 1);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(canvas.CollectInCircle(-50.0f, -50.0f, 3.0f, ids), 1);
    EXPECT_TRUE(ids.empty());
}

TEST_F(Editing, EraseRecordsOnlyWhatItErased) {
    UpdateRect rect;
    // EraseIds returns 1 when it erased something. The rectangle is A's bounds 7..13, the same as
    // at deposit.
    EXPECT_EQ(canvas.EraseIds({0}, rect), 1);
    EXPECT_EQ(rect, UpdateRect::Make(7, 7, 13, 13));
    EXPECT_EQ(canvas.store->records[0].state, MetaballErased);
    EXPECT_EQ(canvas.changedIds, Ids{0});
    // The record and its list entries stay.
    EXPECT_EQ(canvas.store->Count(), 2);
    EXPECT_TRUE(enginetest::ListHolds(canvas, 10, 10, 0));

    // Erasing an already erased id returns 0, gives the Empty rectangle and adds nothing to
    // changedIds.
    EXPECT_EQ(canvas.EraseIds({0}, rect), 0);
    EXPECT_EQ(rect, UpdateRect::Empty());
    EXPECT_EQ(canvas.changedIds, Ids{0});
    EXPECT_EQ(canvas.EraseIds({}, rect), 0);

    // Only id 1 is erased here. The ids 99 and -1 are unknown, 0 is already erased, and the
    // repeated 1 is skipped. changedIds gains a single 1.
    EXPECT_EQ(canvas.EraseIds({1, 99, -1, 0, 1}, rect), 1);
    EXPECT_EQ(rect, PaintCanvas::MetaballBounds(canvas.store->records[1]));
    EXPECT_EQ(canvas.changedIds, (Ids{0, 1}));
}

TEST_F(Editing, EraseRectangleIsNotClamped) {
    UpdateRect rect;
    ASSERT_EQ(canvas.AddMetaballs({Ball(0.5f, 0.5f, 0.0f, 1.0f, 2.0f)}, rect), Result::Success);
    EXPECT_EQ(canvas.EraseIds({2}, rect), 1);
    // The new ball at (0.5, 0.5) is id 2. Its erase rectangle keeps the negative bounds -2..3 and
    // is not cut to the canvas.
    EXPECT_EQ(rect, UpdateRect::Make(-2, -2, 3, 3));
}

TEST_F(Editing, EraseInCircleErasesWhatItCollects) {
    UpdateRect rect;
    // Radius 0.5 around A's centre takes in only pixel (10, 10), whose core owner is A. A second
    // call finds A already erased and returns 0.
    EXPECT_EQ(canvas.EraseInCircle(10.5f, 10.5f, 0.5f, rect), 1);
    EXPECT_EQ(canvas.store->records[0].state, MetaballErased);
    EXPECT_EQ(canvas.store->records[1].state, MetaballLive);
    EXPECT_EQ(canvas.EraseInCircle(10.5f, 10.5f, 0.5f, rect), 0);
    EXPECT_EQ(canvas.changedIds, Ids{0});
}

TEST_F(Editing, RecolourRecordsOldAndNewColoursInParallel) {
    // B's red is set above 1 to show that old colours are stored clamped.
    canvas.store->records[1].red = 1.2f;
    PaintColour colour;
    colour.red = 0.2f;
    colour.green = 0.3f;
    colour.blue = 1.5f;
    Ids ids{1, 7, 0};
    UpdateRect rect;
    EXPECT_EQ(canvas.RecolourIds(ids, colour, rect), 1);
    // RecolourIds filters ids in place down to the records it changed, in input order. Unknown id
    // 7 is dropped.
    EXPECT_EQ(ids, (Ids{1, 0}));
    EXPECT_EQ(canvas.changedIds, (Ids{1, 0}));
    ASSERT_EQ(canvas.oldColours.size(), 2u);
    ASSERT_EQ(canvas.newColours.size(), 2u);
    EXPECT_EQ(canvas.oldColours[0].red, 1.0f) << "old colours are clamped";
    EXPECT_EQ(canvas.oldColours[1].blue, 1.0f);
    EXPECT_EQ(canvas.newColours[1].blue, 1.5f);
    EXPECT_EQ(canvas.store->records[0].blue, 1.5f) << "new colours are not";
    EXPECT_EQ(canvas.store->records[1].red, 0.2f);
    UpdateRect both = PaintCanvas::MetaballBounds(canvas.store->records[0]);
    both.Union(PaintCanvas::MetaballBounds(canvas.store->records[1]));
    EXPECT_EQ(rect, both);
}

// A red that differs from 1.0 by 5e-5 counts as the same colour. Nothing changes, ids empties, and
// no colour is recorded.
TEST_F(Editing, RecolouringToTheSameColourChangesNothing) {
    PaintColour colour;
    colour.red = 1.0f - 5e-5f;
    colour.green = 1.0f;
    colour.blue = 1.0f;
    Ids ids{0, 1};
    UpdateRect rect;
    EXPECT_EQ(canvas.RecolourIds(ids, colour, rect), 0);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(rect, UpdateRect::Empty());
    EXPECT_TRUE(canvas.changedIds.empty());
    EXPECT_TRUE(canvas.oldColours.empty());
    EXPECT_EQ(canvas.store->records[0].red, 1.0f);

    canvas.store->records[0].state = MetaballErased;
    colour.red = 0.0f;
    ids = {0};
    EXPECT_EQ(canvas.RecolourIds(ids, colour, rect), 0);
    EXPECT_EQ(canvas.store->records[0].red, 1.0f);
    // RecolourIds skips the erased A. RecolourInCircle at B's pixel centre, with radius 0, still
    // changes B.
    EXPECT_EQ(canvas.RecolourInCircle(12.5f, 10.5f, 0.0f, colour, rect), 1);
    EXPECT_EQ(canvas.store->records[1].red, 0.0f);
}

TEST_F(Editing, MoveLeavesOneEntryInEveryPixelReachedAndNoneElsewhere) {
    PaintCanvas reference;
    ASSERT_EQ(reference.Create(30, 30), Result::Success);
    const struct {
        float x, y, z;
    } moves[] = {{10.8f, 10.2f, 0.5f}, {20.5f, 15.5f, 2.0f}, {29.9f, 0.1f, 0.0f}, {40.0f, 10.0f, 0.0f}};
    std::vector<bool> holdsB;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            holdsB.push_back(enginetest::ListHolds(canvas, x, y, 1));
        }
    }
    Position3 from{10.5f, 10.5f, 0.0f};
    for (const auto& to : moves) {
        SCOPED_TRACE(testing::Message() << to.x << "," << to.y);
        UpdateRect oldRect;
        UpdateRect newRect;
        ASSERT_EQ(canvas.MoveMetaball(0, to.x, to.y, to.z, oldRect, newRect), 1);
        Metaball moved = canvas.store->records[0];
        EXPECT_EQ(moved.x, to.x);
        EXPECT_EQ(moved.z, to.z);
        // The old rectangle is the ball's bounds at its previous place, cut to the canvas. The new
        // one uses the moved record.
        UpdateRect expectedOld = PaintCanvas::MetaballBounds(Ball(from.x, from.y, 0.0f, 1.0f, 2.0f));
        expectedOld.Clamp(30, 30);
        UpdateRect expectedNew = PaintCanvas::MetaballBounds(moved);
        expectedNew.Clamp(30, 30);
        EXPECT_EQ(oldRect, expectedOld);
        EXPECT_EQ(newRect, expectedNew);
        EXPECT_EQ(canvas.oldPositions.back(), from);
        EXPECT_EQ(canvas.newPositions.back(), (Position3{to.x, to.y, to.z}));

        ASSERT_EQ(reference.Create(30, 30), Result::Success);
        // The reference grid stores whatever id the record carries, so it is set to 0 to match A's
        // entries.
        moved.id = 0;
        ASSERT_EQ(reference.InsertIntoGrid(moved), Result::Success);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 30; ++x) {
                ASSERT_EQ(EntriesOf(canvas, x, y, 0), EntriesOf(reference, x, y, 0)) << x << "," << y;
                // B is never disturbed.
                ASSERT_EQ(EntriesOf(canvas, x, y, 1), holdsB[static_cast<std::size_t>(y * 30 + x)] ? 1 : 0);
            }
        }
        from = {to.x, to.y, to.z};
    }
    // Each move appends one id and one old/new position pair, even when the same metaball moves
    // again.
    EXPECT_EQ(canvas.changedIds, (Ids{0, 0, 0, 0}));
    EXPECT_EQ(canvas.oldPositions.size(), 4u);
    EXPECT_EQ(canvas.newPositions.size(), 4u);
}

TEST_F(Editing, AMetaballMovedBackTakesItsPlaceAmongItsEqualsAgain) {
    // Three alike metaballs at one place have equal tops at every pixel; a list holds equals oldest
    // first, as opening the painting deposits them, so moving one away and back leaves every sum of
    // fields in the same order.
    ASSERT_EQ(canvas.Create(30, 30), Result::Success);
    const Metaball alike = Ball(10.5f, 10.5f, 0.0f, 2.0f, 4.0f);
    PaintDab(canvas, {alike, alike, alike});
    canvas.BeginOperation();
    for (const std::int32_t id : {0, 1}) {
        SCOPED_TRACE(id);
        UpdateRect oldRect;
        UpdateRect newRect;
        ASSERT_EQ(canvas.MoveMetaball(id, 20.5f, 20.5f, 0.0f, oldRect, newRect), 1);
        // Moving back re-inserts A among its equal-topped twins.
        ASSERT_EQ(canvas.MoveMetaball(id, 10.5f, 10.5f, 0.0f, oldRect, newRect), 1);
        for (int y = 7; y <= 13; ++y) {
            for (int x = 7; x <= 13; ++x) {
                const PixelList& list = canvas.grid->At(x, y);
                ASSERT_EQ(list.count, 3) << x << "," << y;
                EXPECT_EQ((Ids{list.entries[0].id, list.entries[1].id, list.entries[2].id}), (Ids{0, 1, 2}))
                    << x << "," << y;
            }
        }
    }
}

TEST_F(Editing, MovedPaintIsRenderedAtItsNewPlace) {
    ASSERT_EQ(canvas.Create(60, 60), Result::Success);
    PaintDab(canvas, {Ball(15.5f, 15.5f, 0.0f, 5.0f, 10.0f)});
    ASSERT_EQ(canvas.Surface(15, 15).coverage, 1.0f);
    canvas.BeginOperation();
    UpdateRect oldRect;
    UpdateRect newRect;
    ASSERT_EQ(canvas.MoveMetaball(0, 40.5f, 40.5f, 0.0f, oldRect, newRect), 1);
    // Moving only changes the lists. The surface is rendered again over both rectangles before
    // EndOperation reads it.
    canvas.Render(oldRect);
    canvas.Render(newRect);
    canvas.EndOperation();
    EXPECT_EQ(canvas.Surface(15, 15).coverage, 0.0f);
    EXPECT_EQ(canvas.Surface(40, 40).coverage, 1.0f);
    EXPECT_NEAR(canvas.Surface(40, 40).surfaceZ, 5.0f, 0.02f);
}

TEST_F(Editing, MoveRefusesUnknownAndErasedMetaballs) {
    canvas.store->records[1].state = MetaballErased;
    const std::int32_t ids[] = {1, 2, -1};
    for (const std::int32_t id : ids) {
        SCOPED_TRACE(id);
        UpdateRect oldRect = UpdateRect::Make(1, 2, 3, 4);
        UpdateRect newRect = UpdateRect::Make(5, 6, 7, 8);
        // Unknown, negative and erased ids return 0, and both rectangles keep the values the
        // caller passed.
        EXPECT_EQ(canvas.MoveMetaball(id, 3.5f, 3.5f, 0.0f, oldRect, newRect), 0);
        EXPECT_EQ(oldRect, UpdateRect::Make(1, 2, 3, 4));
        EXPECT_EQ(newRect, UpdateRect::Make(5, 6, 7, 8));
    }
    EXPECT_TRUE(canvas.changedIds.empty());
    EXPECT_EQ(canvas.store->records[1].x, 12.5f);
}

} // namespace
