// What a stroke does to the canvas, the view and the undo record, by brush kind.

#include <cmath>

#include <memory>

#include "StoppedClocks.h"
#include "StrokeTestFakes.h"
#include "brushes/RandomSource.h"

namespace {

// Adds nothing: the canvas, view, tools, recorder and the Send, Deposit and UseBrush helpers used
// below all come from StrokeFixture.
class StrokeApplication : public StrokeFixture {};

using E = StrokeEvent;

} // namespace

TEST_F(StrokeApplication, ClickOnlyFreehandStrokeStampsOneDab) {
    // With the fixture's brush, one press and release at a single spot lays one dab.
    Send(E::ButtonDown, 30, 30);
    Send(E::ButtonUp, 30, 30);

    ASSERT_EQ(MetaballCount(), 1);
    const Metaball& m = canvas.store->records[0];
    // The centre is the window point plus half a pixel, with y counted up from the bottom of the
    // 64-pixel canvas: 63.5 − 30 = 33.5.
    EXPECT_FLOAT_EQ(m.x, 30.5f);
    EXPECT_FLOAT_EQ(m.y, 33.5f);
    // A freehand dab is shown at once, without busy state or progress.
    EXPECT_EQ(view.busyBegun, 0);
    EXPECT_TRUE(view.progress.empty());
    ASSERT_EQ(view.ValidBlits(), 1);
    // The dab's bounds, with the two pixels around them whose edge test, normal and picture read it.
    const UpdateRect bounds = PaintCanvas::MetaballBounds(m);
    // Two pixels of margin on each side, clamped to the canvas so that a dab by an edge is not
    // shown outside it.
    UpdateRect expected = UpdateRect::Make(bounds.x0 - 2, bounds.y0 - 2, bounds.x1 + 2, bounds.y1 + 2);
    expected.Clamp(Size, Size);
    EXPECT_EQ(view.blits[0], expected);
    EXPECT_EQ(view.modifiedCount, 1);
    EXPECT_TRUE(RenderedDiffersFromBackground());

    // One add record naming the new dab's id, 0.
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].kind, "add");
    EXPECT_EQ(recorder.records[0].ids, (std::vector<std::int32_t>{0}));
    // After the release the point list is empty, no stroke is active and no canvas operation is
    // left open.
    EXPECT_TRUE(stroke.Points().empty());
    EXPECT_FALSE(stroke.StrokeActive());
    EXPECT_EQ(canvas.operationOpen, 0);
}

TEST_F(StrokeApplication, BeginStrokeReadsTheCanvasDialogIntoTheCanvas) {
    // The settings are read into the canvas at the press, before any dab is laid.
    canvasSettings.settings = CanvasDrawingSettings{1, 0, 7.0f};
    Send(E::ButtonDown, 30, 30);
    EXPECT_EQ(canvas.antiAliasing, 1);
    EXPECT_EQ(canvas.drawingArea, 1);
    EXPECT_EQ(canvas.heightMode, 0);
    EXPECT_FLOAT_EQ(canvas.planeHeight, 7.0f);
    Send(E::ButtonUp, 30, 30);

    // Paint only on paint: the bare canvas takes nothing, so nothing changed and nothing is recorded.
    EXPECT_EQ(MetaballCount(), 0);
    EXPECT_EQ(view.ValidBlits(), 0);
    EXPECT_EQ(view.modifiedCount, 0);
    EXPECT_TRUE(recorder.records.empty());
}

TEST_F(StrokeApplication, EraserPathOverEmptyCanvasChangesAndRecordsNothing) {
    // A straight-line path is laid at its second press, so the second ButtonDown runs the whole
    // eraser path.
    UseBrush(BrushKind::Eraser, PathKind::StraightLine, 20.0f);
    Send(E::ButtonDown, 10, 10);
    Send(E::Move, 40, 40);
    Send(E::ButtonDown, 50, 50);

    EXPECT_TRUE(recorder.records.empty());
    EXPECT_EQ(view.modifiedCount, 0);
    EXPECT_EQ(view.ValidBlits(), 0);
    // A drawn path runs in a busy state with progress even when it changes nothing, and its last
    // step reports 80.
    EXPECT_EQ(view.busyTexts, (std::vector<std::string>{"描画中..."}));
    EXPECT_EQ(view.busyEnded, 1);
    ASSERT_FALSE(view.progress.empty());
    EXPECT_EQ(view.progress.back(), (std::pair<std::string, int>{"処理中...", 80}));
    EXPECT_FALSE(stroke.StrokeActive());
}

TEST_F(StrokeApplication, EraserPathErasesWhatItCrossesAndRecordsEachIdOnce) {
    Deposit(40.5f, 32.5f, 4.0f);
    Deposit(20.5f, 32.5f, 4.0f); // erased first: the path runs from left to right
    Deposit(40.5f, 10.5f, 4.0f); // away from the path
    UseBrush(BrushKind::Eraser, PathKind::StraightLine, 20.0f);
    // Window y 31 is canvas y 32.5, so the line passes through the first two dabs and misses the
    // third.
    Send(E::ButtonDown, 10, 31);
    Send(E::ButtonDown, 50, 31);

    EXPECT_EQ(LiveCount(), 1);
    EXPECT_TRUE(canvas.store->records[2].IsLive());
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].kind, "erase");
    // Dab 1 is reached first, yet the ids come out in ascending order, each once.
    EXPECT_EQ(recorder.records[0].ids, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(view.ValidBlits(), 1);
    EXPECT_EQ(view.modifiedCount, 1);
}

TEST_F(StrokeApplication, DrawnPathShowsProgressForEveryPlacement) {
    UseBrush(BrushKind::Simple, PathKind::StraightLine, 8.0f); // spacing 2
    Send(E::ButtonDown, 10, 32);
    Send(E::ButtonDown, 50, 32);

    // A 40-pixel line at spacing 2 gives 40 / 2 + 1 = 21 placements, both ends included.
    const std::size_t n = stroke.Brush().placements.size();
    ASSERT_EQ(n, 21u);
    ASSERT_EQ(view.progress.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(view.progress[i].first, "処理中...");
        // Placement i reports (i + 1) / n of 80, truncated: for n = 21 the first is 3 (80 / 21 =
        // 3.8) and the last is 80.
        EXPECT_EQ(view.progress[i].second, static_cast<int>(static_cast<double>(i + 1) / n * 80.0));
    }
    EXPECT_EQ(view.busyTexts, (std::vector<std::string>{"描画中..."}));
    EXPECT_EQ(view.busyEnded, 1);
    EXPECT_EQ(MetaballCount(), 21);
    // The whole path is shown in one blit at the end.
    EXPECT_EQ(view.ValidBlits(), 1);
}

// Seen from the progress callback, spray must render while it stamps, and stipple only after all
// of its dabs are laid.
TEST_F(StrokeApplication, SprayRendersEveryDabAtOnceStippleRendersOnceAtTheEnd) {
    struct Case {
        BrushKind kind;
        bool rendersWhileStamping;
    };
    for (const Case c : {Case{BrushKind::Spray, true}, Case{BrushKind::Stipple, false}}) {
        SCOPED_TRACE(BrushKindCaption(c.kind));
        // Each case starts on a new canvas with no blits recorded.
        ASSERT_EQ(canvas.Create(Size, Size), Result::Success);
        view.blits.clear();
        bool renderedWhileStamping = false;
        // Progress is reported between placements, so paint seen here was rendered before stamping
        // ended.
        view.onProgress = [&] {
            renderedWhileStamping = renderedWhileStamping || RenderedDiffersFromBackground();
        };
        UseBrush(c.kind, PathKind::StraightLine, 24.0f);
        // Full density, so both brushes lay particles.
        tools.brush.density = 1.0f;
        Send(E::ButtonDown, 10, 32);
        Send(E::ButtonDown, 54, 32);
        view.onProgress = nullptr;

        EXPECT_GT(MetaballCount(), 0);
        EXPECT_EQ(renderedWhileStamping, c.rendersWhileStamping);
        EXPECT_TRUE(RenderedDiffersFromBackground());
        EXPECT_EQ(view.ValidBlits(), 1);
    }
}

TEST_F(StrokeApplication, EachBrushKindLeavesItsOwnUndoRecord) {
    struct Case {
        BrushKind kind;
        const char* record; // nullptr: nothing recorded
        std::vector<std::int32_t> ids;
    };
    // Simple adds id 2 after the two deposits, the tools that work on paint name both deposits,
    // the eyedropper records nothing, and an empty list marks a pattern of many particles that is
    // checked apart.
    const Case cases[] = {
        {BrushKind::Simple, "add", {2}},      {BrushKind::Circle, "add", {}},
        {BrushKind::Eraser, "erase", {0, 1}}, {BrushKind::Recolour, "recolour", {0, 1}},
        {BrushKind::Stir, "move", {0, 1}},    {BrushKind::Eyedropper, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(BrushKindCaption(c.kind));
        // Each case starts on a new canvas, so the two deposits are ids 0 and 1 every time.
        ASSERT_EQ(canvas.Create(Size, Size), Result::Success);
        recorder.records.clear();
        Deposit(32.5f, 32.5f, 4.0f);
        Deposit(36.5f, 32.5f, 4.0f);
        UseBrush(c.kind, PathKind::Freehand, 20.0f);
        Send(E::ButtonDown, 32, 31); // canvas (32.5, 32.5)
        Send(E::ButtonUp, 32, 31);

        if (c.record == nullptr) {
            EXPECT_TRUE(recorder.records.empty());
            continue;
        }
        ASSERT_EQ(recorder.records.size(), 1u);
        EXPECT_EQ(recorder.records[0].kind, c.record);
        if (c.ids.empty()) {
            // A pattern of many particles: every new id, in order.
            const std::int32_t added = MetaballCount() - 2;
            ASSERT_GT(added, 1);
            ASSERT_EQ(recorder.records[0].ids.size(), static_cast<std::size_t>(added));
            for (std::int32_t i = 0; i < added; ++i) {
                EXPECT_EQ(recorder.records[0].ids[static_cast<std::size_t>(i)], i + 2);
            }
        } else {
            EXPECT_EQ(recorder.records[0].ids, c.ids);
        }
    }
}

TEST_F(StrokeApplication, RecolourRecordsOldAndNewColours) {
    Deposit(32.5f, 32.5f, 4.0f);
    UseBrush(BrushKind::Recolour, PathKind::Freehand, 20.0f);
    tools.brush.particle.red = 1.5f; // clamped before it is painted
    tools.brush.particle.green = 0.25f;
    tools.brush.particle.blue = 0.0f;
    Send(E::ButtonDown, 32, 31);
    Send(E::ButtonUp, 32, 31);

    const Metaball& m = canvas.store->records[0];
    EXPECT_FLOAT_EQ(m.red, 1.0f);
    EXPECT_FLOAT_EQ(m.green, 0.25f);
    ASSERT_EQ(recorder.records.size(), 1u);
    const RecordedStroke& r = recorder.records[0];
    ASSERT_EQ(r.oldColours.size(), 1u);
    ASSERT_EQ(r.newColours.size(), 1u);
    // The old colour is the one Deposit gives: 0.2, 0.4, 0.6.
    EXPECT_FLOAT_EQ(r.oldColours[0].red, 0.2f);
    EXPECT_FLOAT_EQ(r.oldColours[0].green, 0.4f);
    EXPECT_FLOAT_EQ(r.oldColours[0].blue, 0.6f);
    EXPECT_FLOAT_EQ(r.newColours[0].red, 1.0f);
    EXPECT_FLOAT_EQ(r.newColours[0].green, 0.25f);
    EXPECT_EQ(view.modifiedCount, 1);
}

TEST_F(StrokeApplication, StirTurnsClockwiseByDistanceAndLeavesTheRimAlone) {
    Deposit(32.5f, 32.5f, 3.0f); // centre
    Deposit(37.5f, 32.5f, 3.0f); // half way out
    Deposit(42.5f, 32.5f, 3.0f); // on the rim
    UseBrush(BrushKind::Stir, PathKind::Freehand, 20.0f);
    Send(E::ButtonDown, 32, 31);
    Send(E::ButtonUp, 32, 31);

    const auto& r = canvas.store->records;
    EXPECT_FLOAT_EQ(r[0].x, 32.5f);
    EXPECT_FLOAT_EQ(r[0].y, 32.5f);
    EXPECT_FLOAT_EQ(r[2].x, 42.5f);
    EXPECT_FLOAT_EQ(r[2].y, 32.5f);
    // The middle dab, 5 pixels out of the 10 to the rim of a size-20 stir, turns by 3.6 degrees
    // clockwise, while the centre and the rim stay put.
    const double turn = -3.6 * 3.14159265358979 / 180.0;
    EXPECT_NEAR(r[1].x, 32.5 + 5.0 * std::cos(turn), 1e-4);
    EXPECT_NEAR(r[1].y, 32.5 + 5.0 * std::sin(turn), 1e-4);
    // Clockwise here means the dab ends below the centre's y.
    EXPECT_LT(r[1].y, 32.5f);

    ASSERT_EQ(recorder.records.size(), 1u);
    const RecordedStroke& rec = recorder.records[0];
    EXPECT_EQ(rec.kind, "move");
    // All three dabs lie within reach, so all three ids are recorded, including the two that did
    // not move.
    ASSERT_EQ(rec.ids, (std::vector<std::int32_t>{0, 1, 2}));
    ASSERT_EQ(rec.oldPositions.size(), 3u);
    ASSERT_EQ(rec.newPositions.size(), 3u);
    // Only x and y change; z is kept as it was.
    EXPECT_EQ(rec.oldPositions[1], (Position3{37.5f, 32.5f, r[1].z}));
    EXPECT_EQ(rec.newPositions[1], (Position3{r[1].x, r[1].y, r[1].z}));
    EXPECT_EQ(view.modifiedCount, 1);
}

TEST_F(StrokeApplication, StirKeepsPaintWhoseCentreWouldLeaveTheCanvas) {
    // Up and to the right of the stir's centre, half a pixel from the right edge: the clockwise turn
    // would carry it past x = 64, and a document keeps no paint centred off the canvas.
    Deposit(63.5f, 60.5f, 2.0f);
    Deposit(50.5f, 40.5f, 2.0f);
    // Size 80 reaches both dabs from (40.5, 40.5); the far one is about 30.5 pixels away.
    UseBrush(BrushKind::Stir, PathKind::Freehand, 80.0f);
    Send(E::ButtonDown, 40, 23); // canvas (40.5, 40.5)
    Send(E::ButtonUp, 40, 23);

    const auto& r = canvas.store->records;
    EXPECT_EQ(r[0].x, 63.5f);
    EXPECT_EQ(r[0].y, 60.5f);
    EXPECT_LT(r[1].y, 40.5f) << "paint well inside the canvas turns";
    ASSERT_EQ(recorder.records.size(), 1u);
    // Only the dab that turned is recorded.
    EXPECT_EQ(recorder.records[0].ids, (std::vector<std::int32_t>{1}));
}

TEST_F(StrokeApplication, EyedropperOnWhiteTakesLightnessOneAndChangesNothing) {
    UseBrush(BrushKind::Eyedropper, PathKind::Freehand, 0.0f);
    Send(E::ButtonDown, 30, 30);
    Send(E::ButtonUp, 30, 30);

    // One colour is pushed to the tools: white has lightness 1 and saturation 0.
    ASSERT_EQ(tools.colours.size(), 1u);
    EXPECT_FLOAT_EQ(tools.colours[0].lightness, 1.0f);
    EXPECT_FLOAT_EQ(tools.colours[0].saturation, 0.0f);
    // The pick also reports this exact text on the status line.
    EXPECT_NE(std::find(view.statusTexts.begin(), view.statusTexts.end(), "DEBUG: SetImageColorOnPoint 02"),
              view.statusTexts.end());
    EXPECT_EQ(MetaballCount(), 0);
    EXPECT_TRUE(recorder.records.empty());
    EXPECT_EQ(view.modifiedCount, 0);

    // Outside the picture nothing is picked.
    Send(E::ButtonDown, 100, 10);
    Send(E::ButtonUp, 100, 10);
    EXPECT_EQ(tools.colours.size(), 1u);
}

TEST_F(StrokeApplication, EyedropperTakesThePaintedColour) {
    Deposit(32.5f, 32.5f, 6.0f);
    UseBrush(BrushKind::Eyedropper, PathKind::Freehand, 0.0f);
    Send(E::ButtonDown, 32, 31);
    ASSERT_EQ(tools.colours.size(), 1u);
    // The painted colour has some saturation, is darker than white, and its hue lies between 0 and
    // 1.
    EXPECT_GT(tools.colours[0].saturation, 0.0f);
    EXPECT_LT(tools.colours[0].lightness, 1.0f);
    EXPECT_GE(tools.colours[0].hue, 0.0f);
    EXPECT_LE(tools.colours[0].hue, 1.0f);
}

// A journal that fails to write shows its result message once, and the dab already laid stays.
TEST_F(StrokeApplication, JournalFailureIsShownAndTheStrokeStays) {
    recorder.failWith = Result::FileWriteFailed;
    Send(E::ButtonDown, 30, 30);
    Send(E::ButtonUp, 30, 30);
    EXPECT_EQ(MetaballCount(), 1);
    EXPECT_EQ(messages.shown, (std::vector<std::string>{ResultMessage(Result::FileWriteFailed)}));
}

TEST_F(StrokeApplication, FailedStampingStillEndsTheBusyState) {
    PaintCanvas never; // no store, no grid
    StrokeController broken{never, view};
    broken.Brush() = BrushSettings::ForKind(BrushKind::Simple);
    broken.Brush().pathKind = PathKind::StraightLine;
    broken.Brush().BuildDabPattern();
    // One placement is given directly, so StampAll runs without any mouse events.
    broken.Brush().placements = {DabPlacement{5.0f, 5.0f, 0.0f, 0.0f, 1.0f}};

    // Stamping on a canvas with no store fails with NoData, and the busy state begun for it is
    // still ended, once.
    EXPECT_EQ(broken.StampAll(), Result::NoData);
    EXPECT_EQ(view.busyBegun, 1);
    EXPECT_EQ(view.busyEnded, 1);
    EXPECT_EQ(view.ValidBlits(), 0);
    EXPECT_EQ(view.modifiedCount, 0);
}

TEST_F(StrokeApplication, EndStrokeWithoutAStrokeRecordsNothingAgain) {
    Send(E::ButtonDown, 30, 30);
    Send(E::ButtonUp, 30, 30);
    ASSERT_EQ(recorder.records.size(), 1u);
    // The canvas's change lists still hold the finished stroke's ids.
    stroke.EndStroke();
    EXPECT_EQ(recorder.records.size(), 1u);
}

TEST_F(StrokeApplication, RecolourPathRecoloursWhatItCrossesOnce) {
    Deposit(20.5f, 32.5f, 4.0f);
    Deposit(40.5f, 10.5f, 4.0f); // away from the path
    UseBrush(BrushKind::Recolour, PathKind::StraightLine, 20.0f);
    tools.brush.particle.red = 0.0f;
    tools.brush.particle.green = 1.0f;
    tools.brush.particle.blue = 0.0f;
    Send(E::ButtonDown, 10, 31);
    Send(E::ButtonDown, 50, 31);

    // The crossed dab turns green; the one away from the path keeps its green of 0.4.
    EXPECT_FLOAT_EQ(canvas.store->records[0].green, 1.0f);
    EXPECT_FLOAT_EQ(canvas.store->records[1].green, 0.4f);
    ASSERT_EQ(recorder.records.size(), 1u);
    const RecordedStroke& r = recorder.records[0];
    EXPECT_EQ(r.kind, "recolour");
    // Later dabs find the colour already there and change nothing.
    EXPECT_EQ(r.ids, (std::vector<std::int32_t>{0}));
    ASSERT_EQ(r.oldColours.size(), 1u);
    EXPECT_FLOAT_EQ(r.oldColours[0].green, 0.4f);
    EXPECT_EQ(view.busyTexts, (std::vector<std::string>{"描画中..."}));
    EXPECT_EQ(view.busyEnded, 1);
    EXPECT_EQ(view.ValidBlits(), 1);
}

// With size 0 the stir reaches nothing, so nothing moves and nothing is recorded.
TEST_F(StrokeApplication, StirWithoutASizeMovesNothing) {
    Deposit(32.5f, 32.5f, 3.0f);
    UseBrush(BrushKind::Stir, PathKind::Freehand, 0.0f);
    Send(E::ButtonDown, 32, 31);
    Send(E::ButtonUp, 32, 31);
    EXPECT_FLOAT_EQ(canvas.store->records[0].x, 32.5f);
    EXPECT_FLOAT_EQ(canvas.store->records[0].y, 32.5f);
    EXPECT_TRUE(recorder.records.empty());
}

// Readings below the lightest pressure become MinimumPenPressure, readings above 1 become 1, and
// NaN counts as 1.
TEST_F(StrokeApplication, FreehandDabsCarryThePenPressureOfTheirStep) {
    struct Case {
        float reading;
        float thickness; // of every particle, for a particle thickness of 1
    };
    // Nothing below the lightest pressure, and a reading that is not a number counts as full.
    const Case cases[] = {
        {0.25f, 0.25f}, {1.0f, 1.0f},         {0.0f, MinimumPenPressure}, {-3.0f, MinimumPenPressure},
        {7.0f, 1.0f},   {std::nanf(""), 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reading);
        const std::int32_t before = MetaballCount();
        stroke.SetPenPressure(c.reading);
        // A 4-pixel move lays at least two dabs, each expected to carry the pressure set before
        // the press.
        Send(E::ButtonDown, 20, 30);
        Send(E::Move, 24, 30);
        Send(E::ButtonUp, 24, 30);
        ASSERT_GE(MetaballCount(), before + 2);
        for (std::int32_t id = before; id < MetaballCount(); ++id) {
            EXPECT_FLOAT_EQ(canvas.store->records[static_cast<std::size_t>(id)].thickness, c.thickness);
        }
    }
    // Drawn paths are laid as the brush says whatever the pen reports.
    UseBrush(BrushKind::Simple, PathKind::StraightLine, 8.0f);
    stroke.SetPenPressure(0.25f);
    const std::int32_t before = MetaballCount();
    Send(E::ButtonDown, 10, 10);
    Send(E::ButtonDown, 40, 10);
    ASSERT_GT(MetaballCount(), before);
    for (std::int32_t id = before; id < MetaballCount(); ++id) {
        EXPECT_FLOAT_EQ(canvas.store->records[static_cast<std::size_t>(id)].thickness, 1.0f);
    }
}

TEST_F(StrokeApplication, DabsBetweenTwoPenStepsTakeThePressureAlongTheWay) {
    // Brush 8: a dab every 2 pixels, so the 40-pixel step lays nineteen dabs between its ends.
    stroke.SetPenPressure(0.2f);
    Send(E::ButtonDown, 10, 30);
    stroke.SetPenPressure(1.0f);
    // The pressure is raised to 1 before the move, so the dabs along the step go from 0.2 at the
    // press to 1.0 at the end.
    Send(E::Move, 50, 30);
    Send(E::ButtonUp, 50, 30);
    ASSERT_EQ(MetaballCount(), 21);
    const Metaball& first = canvas.store->records.front();
    EXPECT_FLOAT_EQ(first.thickness, 0.2f);
    float previous = 0.0f;
    for (const Metaball& m : canvas.store->records) {
        SCOPED_TRACE(m.x);
        // Expected thickness is 0.2 + 0.8 × distance from the first dab / 40: halfway, 20 pixels
        // in, it is 0.6.
        EXPECT_NEAR(m.thickness, 0.2f + 0.8f * (m.x - first.x) / 40.0f, 1e-5f);
        // Thickness never falls along the step.
        EXPECT_GE(m.thickness, previous);
        previous = m.thickness;
    }
    EXPECT_FLOAT_EQ(canvas.store->records.back().thickness, 1.0f);
}

TEST_F(StrokeApplication, PenPressureLeavesTheToolsThatWorkOnPaintAlone) {
    // The eraser and the stir tool reach as far at a light touch as at a firm one.
    for (const BrushKind kind : {BrushKind::Eraser, BrushKind::Stir}) {
        SCOPED_TRACE(BrushKindCaption(kind));
        std::vector<Metaball> untouched;
        std::vector<std::vector<Metaball>> results;
        // Each reading starts on a new canvas with the same three deposits, so the results compare
        // record for record.
        for (const float reading : {1.0f, 0.1f}) {
            ASSERT_EQ(canvas.Create(Size, Size), Result::Success);
            Deposit(30.5f, 30.5f, 3.0f);
            Deposit(38.5f, 30.5f, 3.0f);
            // The press lands on the first dab; the second is 8 pixels away and this one 28, so
            // the reach decides which of them change.
            Deposit(58.5f, 30.5f, 3.0f);
            untouched = canvas.store->records;
            UseBrush(kind, PathKind::Freehand, 24.0f);
            stroke.SetPenPressure(reading);
            Send(E::ButtonDown, 30, 33);
            Send(E::ButtonUp, 30, 33);
            results.push_back(canvas.store->records);
        }
        ASSERT_EQ(results[0].size(), untouched.size());
        ASSERT_EQ(results[1].size(), untouched.size());
        int changed = 0;
        for (std::size_t i = 0; i < untouched.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(results[1][i].state, results[0][i].state);
            EXPECT_EQ(results[1][i].x, results[0][i].x);
            EXPECT_EQ(results[1][i].y, results[0][i].y);
            // A dab counts as changed when the full-pressure stroke altered its state or its x.
            changed += results[0][i].state != untouched[i].state || results[0][i].x != untouched[i].x;
        }
        // The tool reached some of the paint but not all of it, so a changed reach would show.
        EXPECT_GT(changed, 0);
        EXPECT_LT(changed, 3);
    }
}

TEST_F(StrokeApplication, QuickClicksOfARandomBrushLayTheirOwnDabs) {
    // Two ざらざら clicks on one spot within the same second, from the same tool-box record.
    struct Case {
        const char* what;
        bool calendarSeeding;
    };
    const Case cases[] = {{"fresh seeds", false}, {"calendar seconds", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ScopedRandomClock> pinned;
        std::unique_ptr<StoppedClocks> stopped;
        // Both cases fix time at the same second: one pins the random clock, the other stops the
        // clocks.
        if (c.calendarSeeding) {
            pinned = std::make_unique<ScopedRandomClock>(1800000000);
        } else {
            stopped = std::make_unique<StoppedClocks>(1800000000);
        }
        ASSERT_EQ(canvas.Create(Size, Size), Result::Success);
        UseBrush(BrushKind::Rough, PathKind::Freehand, 20.0f);
        std::vector<std::vector<Metaball>> clicks;
        for (int click = 0; click < 2; ++click) {
            const std::int32_t before = MetaballCount();
            Send(E::ButtonDown, 30, 30);
            Send(E::ButtonUp, 30, 30);
            ASSERT_GT(MetaballCount(), before);
            // The dabs of each click are copied out by id range, from the count before it to the
            // end.
            clicks.emplace_back(canvas.store->records.begin() + before, canvas.store->records.end());
        }
        bool same = clicks[0].size() == clicks[1].size();
        // Two clicks count as the same only when every dab matches in position and inner radius.
        for (std::size_t i = 0; same && i < clicks[0].size(); ++i) {
            same = clicks[0][i].x == clicks[1][i].x && clicks[0][i].y == clicks[1][i].y &&
                   clicks[0][i].innerRadius == clicks[1][i].innerRadius;
        }
        // The calendar seeding repeats the stamp exactly; fresh seeds never do.
        EXPECT_EQ(same, c.calendarSeeding);
    }
}
