// Mouse events to paths: points, previews, guidance, snapping and the commits of each path kind.

#include "PathRubberBand.h"
#include "StrokeTestFakes.h"

namespace {

class StrokeInput : public StrokeFixture {
protected:
    // A fresh canvas and a path of `kind` with a click at each of `presses`, then the mouse at (40, 44):
    // its rubber band on the screen, nothing painted yet.
    void StartPath(PathKind kind, const std::vector<WindowPoint>& presses) {
        // The canvas is created again so that each case starts with no metaballs. An ASSERT
        // failure here returns only from this helper, not from the test, so callers wrap StartPath
        // in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(canvas.Create(Size, Size), Result::Success);
        // The recorder is emptied so that later record counts see only the commits of the current
        // case.
        recorder.records.clear();
        UseBrush(BrushKind::Simple, kind, 8.0f);
        // Each press is sent with its release, as a whole click. For the drawn path kinds that use
        // this helper, no click paints anything before the commit.
        for (const WindowPoint& p : presses) {
            Send(StrokeEvent::ButtonDown, p.x, p.y);
            Send(StrokeEvent::ButtonUp, p.x, p.y);
        }
        // The move draws the rubber band from the last point to the cursor. The ASSERT makes sure
        // some path shape is on screen, so callers can check later that it has gone.
        Send(StrokeEvent::Move, 40, 44);
        ASSERT_TRUE(AnyPathShapeShown(stroke.Preview()));
    }
};

using E = StrokeEvent;

// Gives the preview coordinates that the tests expect under the fixture's default mapping. For
// example, At(10, 30) is (10.5, 30.5).
PreviewPoint At(std::int32_t windowX, std::int32_t windowY) {
    // Zoom 1 with the picture at the window's top-left: the pixel centre.
    return PreviewPoint{static_cast<float>(windowX) + 0.5f, static_cast<float>(windowY) + 0.5f};
}

} // namespace

// UseBrush and SetPathKind both push guidance onto the status line, so back() is always the text
// of the latest path kind.
TEST_F(StrokeInput, GuidanceFollowsThePathKind) {
    UseBrush(BrushKind::Simple, PathKind::Freehand, 8.0f);
    EXPECT_EQ(view.statusTexts.back(), "フリーハンド： マウス左クリックしたままドラッグ。");
    // SetPathKind updates the stroke's own brush copy as well as the status text. Both are checked
    // right after.
    stroke.SetPathKind(PathKind::Circumference);
    EXPECT_EQ(stroke.Brush().pathKind, PathKind::Circumference);
    EXPECT_EQ(view.statusTexts.back(), "円周：【円の中心】マウス左クリック。【円周上の１点】マウス左クリック"
                                       "。【キャンセル】マウス右クリック。");
    // The curve shares the polyline's text.
    EXPECT_STREQ(StrokeController::GuidanceText(PathKind::Curve),
                 StrokeController::GuidanceText(PathKind::Polyline));
    // The polyline text is pinned word for word, so any change to it fails here and, through the
    // check above, for the curve as well.
    EXPECT_STREQ(
        StrokeController::GuidanceText(PathKind::Polyline),
        "折れ線：【始点】マウス左クリック。【途中の点】マウス左クリック。【終点】マウス左ダブルクリック。"
        "【1点キャンセル】マウス右クリック。");
}

// tools.taken counts how many times the controller has copied a brush out of the tool box.
TEST_F(StrokeInput, EveryStrokeTakesAFreshBrushFromTheToolBox) {
    const int before = tools.taken;
    Send(E::ButtonDown, 30, 30);
    // The copy is taken at the press. The release that follows takes none.
    EXPECT_EQ(tools.taken, before + 1);
    Send(E::ButtonUp, 30, 30);
    // A change made in the tool box between strokes reaches the brush of the next press. The
    // finished stroke kept its own copy.
    tools.brush.brushSize = 30.0f;
    Send(E::ButtonDown, 20, 20);
    EXPECT_FLOAT_EQ(stroke.Brush().brushSize, 30.0f);
}

// GridSnapSettings is read here as {shown, spacing, snap}, as the case names of the next test
// confirm. Grid lines lie at canvas 0.5, 10.5, 20.5 and so on.
TEST_F(StrokeInput, SnapToGridTakesTheNearerLineAndTiesGoUp) {
    view.grid = GridSnapSettings{true, 10, true};
    UseBrush(BrushKind::Simple, PathKind::StraightLine, 8.0f);
    struct Case {
        float displayX;
        std::int32_t windowX; // canvas x = windowX + 0.5 - displayX
        std::int32_t snappedX;
    };
    const Case cases[] = {
        {0.3f, 14, 10},  // 14.2 → 10.5
        {-0.1f, 15, 20}, // 15.6 → 20.5
        {0.0f, 15, 20},  // 15.5 lies half way: the upper line
        {0.0f, 3, 0},    // 3.5 → 0.5
    };
    // Only the horizontal offset of the picture changes from case to case. y stays at window 8 and
    // only x is checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowX);
        view.mapping.displayX = c.displayX;
        // The snapped point comes back in window coordinates. The first case maps canvas 10.5 back
        // to window 10.5 - 0.5 + 0.3 = 10.3, and this gives 10.
        EXPECT_EQ(stroke.SnapToGrid(WindowPoint{c.windowX, 8}).x, c.snappedX);
    }
    // Rows: window y 8 is canvas y 55.5 at zoom 1, which lies half way between 50.5 and 60.5.
    view.mapping.displayX = 0.0f;
    // x goes from canvas 26.5 to 30.5, which is window 30. y is a tie at 55.5 and goes up to 60.5.
    // Here canvas y grows as window y falls: five canvas pixels move the window y from 8 to 3.
    const WindowPoint snapped = stroke.SnapToGrid(WindowPoint{26, 8});
    EXPECT_EQ(snapped, (WindowPoint{30, 3}));
    EXPECT_FLOAT_EQ(view.mapping.WindowToCanvas(snapped).x, 30.5f);
    EXPECT_FLOAT_EQ(view.mapping.WindowToCanvas(snapped).y, 60.5f);
}

// Each case switches off snapping in one way: freehand paths, a hidden grid, snapping turned off,
// or a spacing of 0. In every case the point is returned unchanged.
TEST_F(StrokeInput, SnapLeavesThePointAloneWhenItDoesNotApply) {
    const WindowPoint p{14, 8};
    struct Case {
        const char* name;
        PathKind path;
        GridSnapSettings grid;
    };
    const Case cases[] = {
        {"freehand", PathKind::Freehand, {true, 10, true}},
        {"grid hidden", PathKind::Polyline, {false, 10, true}},
        {"snap off", PathKind::Polyline, {true, 10, false}},
        {"spacing 0", PathKind::Polyline, {true, 0, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // UseBrush runs before the grid is set, so the settings of one case cannot leak into the
        // next.
        UseBrush(BrushKind::Simple, c.path, 8.0f);
        view.grid = c.grid;
        EXPECT_EQ(stroke.SnapToGrid(p), p);
    }
}

// The member pointer names the single preview shape that must carry pen width 3. Freehand has no
// such shape.
TEST_F(StrokeInput, PenWidthsMarkTheMainShapeOfThePathKind) {
    struct Case {
        PathKind path;
        PreviewShape StrokePreview::*thick; // nullptr: none
    };
    const Case cases[] = {
        {PathKind::Freehand, nullptr},
        {PathKind::StraightLine, &StrokePreview::pathLine},
        {PathKind::Polyline, &StrokePreview::pathLine},
        {PathKind::Curve, &StrokePreview::curve},
        {PathKind::Circumference, &StrokePreview::circle},
        {PathKind::Arc, &StrokePreview::arc},
        {PathKind::RegularPolygon, &StrokePreview::polygon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PathKindCaption(c.path));
        UseBrush(BrushKind::Simple, c.path, 8.0f);
        // BeginStroke alone, with no clicks, already sets the pen widths. They are fixed when the
        // stroke starts, not when a shape is first drawn.
        stroke.BeginStroke();
        int thick = 0;
        // ForEach visits every preview shape. Exactly one may have width 3, so a second thick
        // shape would fail this test.
        stroke.Preview().ForEach([&](const PreviewShape& s) { thick += s.penWidth == 3 ? 1 : 0; });
        EXPECT_EQ(thick, c.thick == nullptr ? 0 : 1);
        if (c.thick != nullptr) {
            EXPECT_EQ((stroke.Preview().*c.thick).penWidth, 3);
        }
        // EndStroke clears the stroke so that the next path kind starts from nothing.
        stroke.EndStroke();
    }
}

TEST_F(StrokeInput, CursorCircleFollowsTheMouseAndHidesOnPress) {
    // The display extent is twice the canvas size, which gives zoom 2 with the picture at the
    // window's top-left.
    view.mapping = ViewMapping{0.0f, 0.0f, 2.0f * Size, 2.0f * Size, 0.0f, 0.0f, Size, Size}; // zoom 2
    UseBrush(BrushKind::Simple, PathKind::Freehand, 15.7f); // trunc 15, halved 7, zoomed 14
    Send(E::Move, 40, 50);
    const PreviewShape& cursor = stroke.Preview().cursorCircle;
    ASSERT_TRUE(cursor.onScreen);
    EXPECT_EQ(cursor.kind, PreviewKind::Circle);
    // The bounds are (window ± 14 + 0.5) / 2. The left edge, for example, is (40 - 14 + 0.5) / 2 =
    // 13.25.
    EXPECT_FLOAT_EQ(cursor.left, (40 - 14 + 0.5f) / 2.0f);
    EXPECT_FLOAT_EQ(cursor.right, (40 + 14 + 0.5f) / 2.0f);
    EXPECT_FLOAT_EQ(cursor.top, (50 - 14 + 0.5f) / 2.0f);
    EXPECT_FLOAT_EQ(cursor.bottom, (50 + 14 + 0.5f) / 2.0f);
    // The number of preview changes is kept to show that drawing the cursor told the view to
    // repaint.
    const int changes = view.previewChanges;
    EXPECT_GT(changes, 0);

    Send(E::ButtonDown, 40, 50);
    // A press hides the cursor circle, but a move with the button held shows it again. Only
    // WipeCursor hides it whenever it is called.
    EXPECT_FALSE(stroke.Preview().cursorCircle.onScreen);
    Send(E::Move, 42, 50);
    EXPECT_TRUE(stroke.Preview().cursorCircle.onScreen);
    stroke.WipeCursor();
    EXPECT_FALSE(stroke.Preview().cursorCircle.onScreen);
}

TEST_F(StrokeInput, StraightLinePaintsAtTheSecondPressAndDropsTheRubberBand) {
    UseBrush(BrushKind::Simple, PathKind::StraightLine, 8.0f);
    Send(E::ButtonDown, 10, 30);
    // The first press of a straight line only records the start point.
    EXPECT_EQ(stroke.Points().size(), 1u);
    Send(E::Move, 30, 30);
    const PreviewShape& line = stroke.Preview().pathLine;
    ASSERT_TRUE(line.onScreen);
    // The band runs from the start to the cursor, through pixel centres, and uses the thick pen
    // width.
    EXPECT_EQ(line.points, (std::vector<PreviewPoint>{At(10, 30), At(30, 30)}));
    EXPECT_EQ(line.penWidth, 3);
    EXPECT_EQ(MetaballCount(), 0); // nothing reaches the canvas before the commit

    // The second press commits. The line from 10 to 50 is 40 pixels long, and at spacing 2 that
    // gives 40 / 2 + 1 = 21 dabs.
    Send(E::ButtonDown, 50, 30);
    EXPECT_FALSE(stroke.Preview().pathLine.onScreen);
    EXPECT_EQ(MetaballCount(), 21);
    EXPECT_TRUE(stroke.Points().empty());
    EXPECT_EQ(recorder.records.size(), 1u);
    // An empty text shows up somewhere in the status history during this stroke. The test does not
    // check where.
    EXPECT_NE(std::find(view.statusTexts.begin(), view.statusTexts.end(), ""), view.statusTexts.end());
}

TEST_F(StrokeInput, AFreehandStrokeEndsWithTheGuidanceOnTheStatusLine) {
    // Both brush kinds end a freehand drag with the freehand guidance back on the status line.
    for (const BrushKind kind : {BrushKind::Simple, BrushKind::Eyedropper}) {
        SCOPED_TRACE(static_cast<int>(kind));
        UseBrush(kind, PathKind::Freehand, 8.0f);
        Send(E::ButtonDown, 20, 20);
        Send(E::Move, 24, 20);
        Send(E::ButtonUp, 24, 20);
        EXPECT_EQ(view.statusTexts.back(), StrokeController::GuidanceText(PathKind::Freehand));
    }
}

TEST_F(StrokeInput, StraightLineRightClickCancelsTheStartPoint) {
    UseBrush(BrushKind::Simple, PathKind::StraightLine, 8.0f);
    Send(E::ButtonDown, 10, 30);
    Send(E::Move, 30, 30);
    // A right click while the start point is the only point drops it and removes the band.
    Send(E::RightDown, 30, 30);
    EXPECT_TRUE(stroke.Points().empty());
    EXPECT_FALSE(stroke.Preview().pathLine.onScreen);
    // With no points left, a move draws no band.
    Send(E::Move, 35, 30);
    EXPECT_FALSE(stroke.Preview().pathLine.onScreen);
    // The next press starts again from the beginning.
    Send(E::ButtonDown, 20, 20);
    // The press after the cancel is a new start point and does not end the line, so nothing is
    // painted.
    EXPECT_EQ(stroke.Points().size(), 1u);
    EXPECT_EQ(MetaballCount(), 0);
}

TEST_F(StrokeInput, RightClickTakesBackPolylinePointsAndTheRubberBandFollows) {
    UseBrush(BrushKind::Simple, PathKind::Polyline, 8.0f);
    Send(E::ButtonDown, 10, 10);
    // Presses with no releases in between still add polyline points, one for each press.
    Send(E::ButtonDown, 30, 10);
    Send(E::ButtonDown, 30, 30);
    ASSERT_EQ(stroke.Points().size(), 3u);

    // Each right click removes the newest point. The band is then drawn from the remaining points
    // to the position of the right click.
    Send(E::RightDown, 40, 40);
    EXPECT_EQ(stroke.Points(), (std::vector<WindowPoint>{{10, 10}, {30, 10}}));
    EXPECT_TRUE(stroke.Preview().pathLine.onScreen);
    EXPECT_EQ(stroke.Preview().pathLine.points,
              (std::vector<PreviewPoint>{At(10, 10), At(30, 10), At(40, 40)}));

    Send(E::RightDown, 41, 40);
    EXPECT_EQ(stroke.Points(), (std::vector<WindowPoint>{{10, 10}}));
    EXPECT_EQ(stroke.Preview().pathLine.points, (std::vector<PreviewPoint>{At(10, 10), At(41, 40)}));
    EXPECT_EQ(MetaballCount(), 0);
    // With one point left, the stroke is still under way.
    EXPECT_TRUE(stroke.StrokeActive());
}

TEST_F(StrokeInput, PolylineDoubleClickCommitsThePointsGiven) {
    UseBrush(BrushKind::Simple, PathKind::Polyline, 8.0f);
    Send(E::ButtonDown, 10, 10);
    Send(E::ButtonUp, 10, 10);
    Send(E::ButtonDown, 30, 10);
    Send(E::ButtonUp, 30, 10);
    // The double click at the last press adds no point of its own. The path is 10 to 30, which is
    // 20 pixels, so spacing 2 gives 11 dabs.
    Send(E::DoubleClick, 30, 10);

    EXPECT_FALSE(stroke.Preview().pathLine.onScreen);
    EXPECT_EQ(MetaballCount(), 11); // 20 pixels at spacing 2
    EXPECT_EQ(recorder.records.size(), 1u);
    // A normal commit shows no message box.
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(stroke.StrokeActive());
}

TEST_F(StrokeInput, PolylineFinishedRightAfterTheFirstPressPaintsNothing) {
    UseBrush(BrushKind::Simple, PathKind::Polyline, 8.0f);
    Send(E::ButtonDown, 10, 10);
    Send(E::ButtonUp, 10, 10);
    // A double click with only one point ends the stroke. It still returns Success but paints,
    // records and marks nothing.
    EXPECT_EQ(Send(E::DoubleClick, 10, 10), Result::Success);
    EXPECT_EQ(MetaballCount(), 0);
    EXPECT_TRUE(recorder.records.empty());
    EXPECT_EQ(view.modifiedCount, 0);
    EXPECT_FALSE(stroke.StrokeActive());
    EXPECT_TRUE(stroke.Points().empty());

    // A stray double click with no stroke commits nothing.
    EXPECT_EQ(Send(E::DoubleClick, 10, 10), Result::Success);
    // Across both double clicks there is only one busy span, so the stray double click with no
    // stroke starts none.
    EXPECT_EQ(view.busyBegun, 1);
}

TEST_F(StrokeInput, CurvePreviewsTheControlPolygonAndTheCurve) {
    UseBrush(BrushKind::Simple, PathKind::Curve, 8.0f);
    Send(E::ButtonDown, 10, 40);
    Send(E::ButtonDown, 30, 10);
    Send(E::Move, 50, 40);
    // p is a reference, so the checks after the commit see the preview as it is then.
    const StrokePreview& p = stroke.Preview();
    ASSERT_TRUE(p.pathLine.onScreen);
    ASSERT_TRUE(p.curve.onScreen);
    // The control polygon is thin and the sampled curve is thick. Two presses plus the cursor give
    // three polygon points.
    EXPECT_EQ(p.pathLine.penWidth, 1);
    EXPECT_EQ(p.curve.penWidth, 3);
    EXPECT_EQ(p.pathLine.points.size(), 3u);
    // Sampled every 5 pixels along roughly 75 pixels, from the first point to the cursor.
    ASSERT_GT(p.curve.points.size(), 10u);
    // The curve starts exactly at the first point and ends at the cursor, with float error allowed
    // only at the end.
    EXPECT_EQ(p.curve.points.front(), At(10, 40));
    EXPECT_NEAR(p.curve.points.back().x, At(50, 40).x, 1e-3);
    EXPECT_NEAR(p.curve.points.back().y, At(50, 40).y, 1e-3);

    Send(E::ButtonDown, 50, 40);
    // The third press adds the end point. The double click then commits and clears both shapes.
    Send(E::DoubleClick, 50, 40);
    EXPECT_FALSE(p.pathLine.onScreen);
    EXPECT_FALSE(p.curve.onScreen);
    EXPECT_GT(MetaballCount(), 0);
}

TEST_F(StrokeInput, CircumferenceWithTheSecondPressOnTheCentrePaintsTwoDabsThere) {
    UseBrush(BrushKind::Simple, PathKind::Circumference, 8.0f);
    Send(E::ButtonDown, 30, 30);
    Send(E::Move, 40, 30);
    EXPECT_TRUE(stroke.Preview().radiusLine.onScreen);
    const PreviewShape& circle = stroke.Preview().circle;
    ASSERT_TRUE(circle.onScreen);
    // The radius is the distance from the centre (30, 30) to the cursor (40, 30), which is 10. So
    // the circle spans 30.5 ± 10 on both axes.
    EXPECT_FLOAT_EQ(circle.left, 20.5f);
    EXPECT_FLOAT_EQ(circle.right, 40.5f);
    EXPECT_FLOAT_EQ(circle.top, 20.5f);
    EXPECT_FLOAT_EQ(circle.bottom, 40.5f);

    // A second press on the centre gives a radius of 0. This still paints two dabs, and both are
    // at the one position pinned below.
    Send(E::ButtonDown, 30, 30);
    EXPECT_FALSE(stroke.Preview().circle.onScreen);
    EXPECT_FALSE(stroke.Preview().radiusLine.onScreen);
    ASSERT_EQ(MetaballCount(), 2);
    for (const Metaball& m : canvas.store->records) {
        EXPECT_FLOAT_EQ(m.x, 30.5f);
        EXPECT_FLOAT_EQ(m.y, 33.5f);
    }
}

TEST_F(StrokeInput, ArcRunsTheWayTheMouseWentRoundTheCentre) {
    // Centre (32, 32), start 20 pixels to the right, end a little above the start on the screen.
    struct Case {
        const char* name;
        std::vector<WindowPoint> moves;
        bool longWay;
    };
    // The clockwise case goes round through below, left and above before it reaches (52, 27). The
    // counterclockwise case reaches it directly, going up from the start.
    const Case cases[] = {
        {"clockwise on the screen", {{32, 52}, {12, 32}, {32, 12}, {52, 27}}, true},
        {"counterclockwise on the screen", {{52, 30}, {52, 27}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(canvas.Create(Size, Size), Result::Success);
        UseBrush(BrushKind::Simple, PathKind::Arc, 8.0f); // spacing 2 along a radius of 20
        // The first press is the centre and the second is the start. Their distance, 20, becomes
        // the arc's radius.
        Send(E::ButtonDown, 32, 32);
        Send(E::ButtonDown, 52, 32);
        for (const WindowPoint& m : c.moves) {
            Send(E::Move, m.x, m.y);
        }
        const PreviewShape& arc = stroke.Preview().arc;
        ASSERT_TRUE(arc.onScreen);
        EXPECT_FLOAT_EQ(arc.radius, 20.0f);
        EXPECT_EQ(arc.centre, At(32, 32));
        // On the screen the arc always runs counterclockwise, so a clockwise sweep starts at the cursor.
        const float cursorAngle = DirectionAngle(20.0f, -5.0f);
        EXPECT_FLOAT_EQ(arc.startAngle, c.longWay ? cursorAngle : 0.0f);
        EXPECT_FLOAT_EQ(arc.endAngle, c.longWay ? 0.0f : cursorAngle);
        // The controller counts the moves that turn each way round the centre. The larger count
        // decides between the long way and the short way.
        EXPECT_EQ(stroke.ClockwiseMoves() > stroke.CounterclockwiseMoves(), c.longWay);

        // The third press commits the arc.
        Send(E::ButtonDown, 52, 27);
        EXPECT_FALSE(stroke.Preview().arc.onScreen);
        // About 346 degrees of a circle of radius 20 the long way, 14 degrees the short way.
        if (c.longWay) {
            EXPECT_GT(MetaballCount(), 55);
        } else {
            EXPECT_LT(MetaballCount(), 5);
            EXPECT_GE(MetaballCount(), 2);
        }
    }
}

TEST_F(StrokeInput, ArcRightClickReturnsToTheCentreStage) {
    UseBrush(BrushKind::Simple, PathKind::Arc, 8.0f);
    Send(E::ButtonDown, 32, 32);
    Send(E::ButtonDown, 52, 32);
    Send(E::Move, 32, 52);
    ASSERT_TRUE(stroke.Preview().secondLine.onScreen);
    // The first right click drops the start point. The preview goes back to a circle and a radius
    // line from the centre to the cursor.
    Send(E::RightDown, 40, 32);
    EXPECT_EQ(stroke.Points().size(), 1u);
    EXPECT_FALSE(stroke.Preview().arc.onScreen);
    EXPECT_FALSE(stroke.Preview().secondLine.onScreen);
    EXPECT_TRUE(stroke.Preview().circle.onScreen);
    EXPECT_TRUE(stroke.Preview().radiusLine.onScreen);
    EXPECT_EQ(stroke.Preview().radiusLine.points, (std::vector<PreviewPoint>{At(32, 32), At(40, 32)}));
    // The second right click drops the centre, and no shape is left on screen.
    Send(E::RightDown, 40, 32);
    EXPECT_TRUE(stroke.Points().empty());
    EXPECT_FALSE(stroke.Preview().circle.onScreen);
    EXPECT_FALSE(stroke.Preview().radiusLine.onScreen);
}

TEST_F(StrokeInput, RegularPolygonShowsNoPolygonWhileTheCursorIsOnTheFirstVertex) {
    UseBrush(BrushKind::Simple, PathKind::RegularPolygon, 8.0f);
    Send(E::ButtonDown, 32, 32);
    Send(E::Move, 42, 32);
    EXPECT_TRUE(stroke.Preview().circle.onScreen);
    Send(E::ButtonDown, 42, 32);
    // With the cursor on the first vertex, the angle is zero. Neither the polygon nor the circle
    // is shown, only the second line.
    Send(E::Move, 42, 32);
    EXPECT_FALSE(stroke.Preview().polygon.onScreen);
    EXPECT_FALSE(stroke.Preview().circle.onScreen);
    EXPECT_TRUE(stroke.Preview().secondLine.onScreen);

    // The vertex is 10 pixels to the right of the centre and the cursor is 10 pixels above it.
    // This quarter turn gives four sides, and the first point is repeated to close the outline.
    Send(E::Move, 32, 22); // a quarter turn: a square
    const PreviewShape& polygon = stroke.Preview().polygon;
    ASSERT_TRUE(polygon.onScreen);
    ASSERT_EQ(polygon.points.size(), 5u);
    EXPECT_EQ(polygon.points.front(), polygon.points.back());
    // The first vertex is the second press, (42, 32), at its pixel centre.
    EXPECT_NEAR(polygon.points[0].x, 42.5f, 1e-4);
    EXPECT_NEAR(polygon.points[0].y, 32.5f, 1e-4);

    // The third press commits the polygon as one record.
    Send(E::ButtonDown, 32, 22);
    EXPECT_FALSE(stroke.Preview().polygon.onScreen);
    EXPECT_FALSE(stroke.Preview().radiusLine.onScreen);
    EXPECT_GT(MetaballCount(), 0);
    EXPECT_EQ(recorder.records.size(), 1u);
}

TEST_F(StrokeInput, FreehandBellowsWaitsForADirection) {
    UseBrush(BrushKind::Bellows, PathKind::Freehand, 20.0f);
    Send(E::ButtonDown, 10, 30);
    // The moves at 2, 4 and 6 pixels from the press paint nothing. The move to 8 pixels paints.
    for (int i = 1; i <= 3; ++i) {
        Send(E::Move, 10 + 2 * i, 30);
        EXPECT_EQ(MetaballCount(), 0) << "move " << i;
    }
    Send(E::Move, 18, 30);
    EXPECT_GT(MetaballCount(), 0);
    Send(E::ButtonUp, 18, 30);
    EXPECT_EQ(recorder.records.size(), 1u);
}

TEST_F(StrokeInput, FreehandMovesPaintOnlyWhileTheButtonIsHeld) {
    Send(E::Move, 10, 10);
    Send(E::Move, 12, 10);
    EXPECT_EQ(MetaballCount(), 0);
    Send(E::ButtonDown, 20, 20);
    Send(E::Move, 22, 20);
    Send(E::Move, 24, 20);
    // The press and two 2-pixel moves give three dabs at spacing 2.
    EXPECT_EQ(MetaballCount(), 3);
    // The press stands in the point list twice.
    EXPECT_EQ(stroke.Points(), (std::vector<WindowPoint>{{20, 20}, {20, 20}, {22, 20}, {24, 20}}));
    Send(E::ButtonUp, 24, 20);
    Send(E::Move, 26, 20);
    // After the release, moves paint nothing.
    EXPECT_EQ(MetaballCount(), 3);
    // A release without a press is ignored.
    Send(E::ButtonUp, 26, 20);
    // The stray release commits no second record.
    EXPECT_EQ(recorder.records.size(), 1u);
}

TEST_F(StrokeInput, ToolBoxChangeWhileCollectingAPathStillPaintsTheNewBrush) {
    UseBrush(BrushKind::Simple, PathKind::Polyline, 8.0f);
    Send(E::ButtonDown, 10, 10);
    Send(E::ButtonUp, 10, 10);
    // The size bar moves between two clicks; the tool box's record carries no dab pattern.
    tools.brush.brushSize = 16.0f;
    // The dab pattern is emptied so that the test shows the commit still works from the refreshed
    // brush without one.
    tools.brush.dabPattern.clear();
    // RefreshBrush takes the tool box's new size into the path that is under way, without dropping
    // its first point.
    stroke.RefreshBrush();
    Send(E::ButtonDown, 30, 10);
    Send(E::ButtonUp, 30, 10);
    Send(E::DoubleClick, 30, 10);

    // 20 pixels at the new spacing of 4.
    EXPECT_EQ(MetaballCount(), 6);
    ASSERT_GT(MetaballCount(), 0);
    // The first dab's inner radius of 4 shows that the committed dabs use the refreshed brush, not
    // the size-8 brush of the first click.
    EXPECT_FLOAT_EQ(canvas.store->records[0].innerRadius, 4.0f);
}

TEST_F(StrokeInput, AnotherPathKindChosenMidPathDropsThePathAndItsRubberBand) {
    struct Case {
        const char* name;
        PathKind from;
        std::vector<WindowPoint> presses; // then a move to (40, 44)
        PathKind to;
        bool throughRefresh; // the kind comes with a fresh brush (a brush-kind button) instead
    };
    const Case cases[] = {
        // Two polyline clicks and one straight-line click painted a two-segment polyline.
        {"polyline to straight line",
         PathKind::Polyline,
         {{10, 10}, {30, 10}},
         PathKind::StraightLine,
         false},
        // A pentagon was painted from the arc's points and the arc stayed on the picture.
        {"arc to polygon", PathKind::Arc, {{32, 32}, {52, 32}}, PathKind::RegularPolygon, false},
        // The polyline's first segment stayed drawn.
        {"polyline to freehand", PathKind::Polyline, {{10, 10}, {30, 10}}, PathKind::Freehand, false},
        {"curve to circumference", PathKind::Curve, {{10, 10}, {30, 10}}, PathKind::Circumference, false},
        {"circumference to arc", PathKind::Circumference, {{32, 32}}, PathKind::Arc, false},
        {"straight line with a fresh brush of freehand",
         PathKind::StraightLine,
         {{10, 10}},
         PathKind::Freehand,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // StartPath asserts inside a void helper, so a failure there is caught and stops the test
        // here.
        ASSERT_NO_FATAL_FAILURE(StartPath(c.from, c.presses));
        const int changes = view.previewChanges;

        // The tool box takes the new kind first, then tells the stroke.
        tools.brush.pathKind = c.to;
        if (c.throughRefresh) {
            // A brush-kind button brings the new kind through RefreshBrush. The other cases call
            // SetPathKind.
            stroke.RefreshBrush();
        } else {
            stroke.SetPathKind(c.to);
        }
        EXPECT_EQ(stroke.Brush().pathKind, c.to);
        // A change of kind drops the points that were collected, with no commit. It also takes
        // every path shape off the screen and shows the new kind's guidance.
        EXPECT_FALSE(stroke.PathUnderWay());
        EXPECT_FALSE(AnyPathShapeShown(stroke.Preview()));
        EXPECT_GT(view.previewChanges, changes) << "the view is told to take the rubber band away";
        EXPECT_EQ(view.statusTexts.back(), StrokeController::GuidanceText(c.to));

        // The next click is the first point of a path of the new kind: nothing is painted by it.
        Send(E::ButtonDown, 20, 50);
        if (c.to == PathKind::Freehand) {
            Send(E::ButtonUp, 20, 50);
            // A freehand press followed by a release commits a stroke of one dab.
            EXPECT_EQ(recorder.records.size(), 1u) << "one dab of its own";
        } else {
            EXPECT_EQ(stroke.Points(), (std::vector<WindowPoint>{{20, 50}}));
            EXPECT_EQ(MetaballCount(), 0);
            EXPECT_TRUE(recorder.records.empty());
            // The one-point path is cancelled so that the next case starts with no stroke.
            stroke.CancelStroke();
        }
        EXPECT_FALSE(AnyPathShapeShown(stroke.Preview()));
    }
}

TEST_F(StrokeInput, TheSamePathKindChosenAgainKeepsThePath) {
    UseBrush(BrushKind::Simple, PathKind::Polyline, 8.0f);
    Send(E::ButtonDown, 10, 10);
    Send(E::ButtonDown, 30, 10);
    // Choosing the same kind again and refreshing the brush both keep the two points collected so
    // far.
    stroke.SetPathKind(PathKind::Polyline);
    stroke.RefreshBrush(); // a size bar moved: a fresh copy of the same kind
    EXPECT_EQ(stroke.Points().size(), 2u);
    Send(E::ButtonDown, 50, 10);
    // The third point and the double click then commit all three points as one record.
    Send(E::DoubleClick, 50, 10);
    EXPECT_GT(MetaballCount(), 0);
    EXPECT_EQ(recorder.records.size(), 1u);
}

TEST_F(StrokeInput, CancelDropsADrawnPathUnderWayAndTheNextClickStartsAfresh) {
    struct Case {
        PathKind path;
        std::vector<WindowPoint> presses; // then a move to (40, 44)
    };
    const Case cases[] = {
        {PathKind::StraightLine, {{10, 10}}},
        {PathKind::Polyline, {{10, 10}, {30, 10}}},
        {PathKind::Curve, {{10, 10}, {30, 10}, {30, 30}}},
        {PathKind::Circumference, {{32, 32}}},
        {PathKind::Arc, {{32, 32}, {52, 32}}},
        {PathKind::RegularPolygon, {{32, 32}, {42, 32}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.path));
        ASSERT_NO_FATAL_FAILURE(StartPath(c.path, c.presses));
        const int changes = view.previewChanges;

        // CancelStroke drops the points and the band. It paints and records nothing.
        stroke.CancelStroke();
        EXPECT_TRUE(stroke.Points().empty());
        EXPECT_FALSE(AnyPathShapeShown(stroke.Preview()));
        EXPECT_GT(view.previewChanges, changes) << "the view is told to take the rubber band away";
        EXPECT_FALSE(stroke.StrokeActive());
        EXPECT_EQ(MetaballCount(), 0);
        EXPECT_TRUE(recorder.records.empty());
        // The guidance stays: the painter starts over.
        EXPECT_EQ(view.statusTexts.back(), StrokeController::GuidanceText(c.path));

        // The next press is the first point of a new path, not the next point of the old one.
        Send(E::ButtonDown, 12, 50);
        EXPECT_EQ(stroke.Points(), (std::vector<WindowPoint>{{12, 50}}));
        EXPECT_TRUE(stroke.StrokeActive());
        // The stroke is cancelled again so that the next case starts clean.
        stroke.CancelStroke();
    }
}

TEST_F(StrokeInput, CancelEndsAFreehandDragWhereItIsAndTheHeldButtonPaintsNoMore) {
    Send(E::ButtonDown, 20, 20);
    Send(E::Move, 24, 20);
    const std::int32_t painted = MetaballCount();
    ASSERT_GT(painted, 0);

    // Cancelling a freehand drag commits what has been painted so far, as one record holding
    // exactly those dabs.
    stroke.CancelStroke();
    EXPECT_FALSE(stroke.StrokeActive());
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(static_cast<std::int32_t>(recorder.records[0].ids.size()), painted);

    // The button is still down on the mouse: its moves and its release change nothing.
    Send(E::Move, 30, 20);
    Send(E::Move, 36, 20);
    Send(E::ButtonUp, 36, 20);
    EXPECT_EQ(MetaballCount(), painted);
    EXPECT_EQ(recorder.records.size(), 1u);
    // A new press paints a new stroke.
    Send(E::ButtonDown, 40, 40);
    Send(E::ButtonUp, 40, 40);
    EXPECT_GT(MetaballCount(), painted);
    EXPECT_EQ(recorder.records.size(), 2u);
}

TEST_F(StrokeInput, ClosedPolylineAndCurvePreviewTheirClosingSide) {
    for (const PathKind path : {PathKind::Polyline, PathKind::Curve}) {
        // The sample count of the open curve is taken in the closed = 0 pass. The closed = 1 pass
        // compares against it, so the order {0, 1} matters.
        std::size_t openCurveSamples = 0;
        for (const std::int32_t closed : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "path " << static_cast<int>(path) << " closed " << closed);
            UseBrush(BrushKind::Simple, path, 8.0f);
            tools.brush.closed = closed; // the tool box's "閉じる", taken at the path's first point
            Send(E::ButtonDown, 10, 10);
            Send(E::ButtonDown, 40, 10);
            Send(E::Move, 40, 40);
            const StrokePreview& p = stroke.Preview();
            // When the path is closed, the band goes back to the first point.
            std::vector<PreviewPoint> band = {At(10, 10), At(40, 10), At(40, 40)};
            if (closed == 1) {
                band.push_back(At(10, 10));
            }
            EXPECT_EQ(p.pathLine.points, band);
            if (path == PathKind::Curve) {
                ASSERT_GT(p.curve.points.size(), 3u);
                const PreviewPoint last = p.curve.points.back();
                // A closed curve ends back at its first point, and an open one ends at the cursor.
                const PreviewPoint target = closed == 1 ? At(10, 10) : At(40, 40);
                EXPECT_NEAR(last.x, target.x, 1e-3);
                EXPECT_NEAR(last.y, target.y, 1e-3);
                if (closed == 0) {
                    openCurveSamples = p.curve.points.size();
                } else {
                    // The closing side of about 42 pixels, sampled every 5.
                    EXPECT_GE(p.curve.points.size(), openCurveSamples + 8);
                }
            }
            // Each pass cancels its path, so the next pass starts from an empty stroke.
            stroke.CancelStroke();
        }
    }
}
