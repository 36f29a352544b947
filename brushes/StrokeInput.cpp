// The input half of StrokeController: mouse events to path points, previews, guidance and snapping.

#include <cmath>

#include "brushes/StrokeController.h"
#include "engine/PaintCanvas.h"

namespace {

// The squares are summed in double and only the root is narrowed back to float, so large offsets
// lose no precision before the root is taken.
float Distance(float dx, float dy) {
    return static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
}

// Window position moved to the pixel centre, in a float frame that keeps y downwards.
CanvasPoint CentreOf(WindowPoint p) {
    // For example, window pixel (3, 7) becomes (3.5, 7.5), the same half-pixel offset that
    // ToDrawing adds for a WindowPoint.
    return CanvasPoint{static_cast<float>(p.x) + 0.5f, static_cast<float>(p.y) + 0.5f};
}

} // namespace

// Each path kind has its own text, except Polyline and Curve, which share one.
const char* StrokeController::GuidanceText(PathKind path) {
    switch (path) {
    case PathKind::Freehand:
        return "フリーハンド： マウス左クリックしたままドラッグ。";
    case PathKind::StraightLine:
        return "直線：【始点】マウス左クリック。【終点】マウス左クリック。【キャンセル】マウス右クリック。";
    case PathKind::Polyline:
    case PathKind::Curve:
        return "折れ線：【始点】マウス左クリック。【途中の点】マウス左クリック。【終点】マウス左ダブルクリッ"
               "ク。"
               "【1点キャンセル】マウス右クリック。";
    case PathKind::Circumference:
        return "円周：【円の中心】マウス左クリック。【円周上の１点】マウス左クリック。【キャンセル】マウス右"
               "クリック。";
    case PathKind::Arc:
        return "円弧：【円の中心】マウス左クリック。【円弧上の始点】マウス左クリック。【円弧上の終点】"
               "マウス左クリック。【キャンセル】マウス右クリック。";
    case PathKind::RegularPolygon:
        return "正多角形：【正多角形の中心】マウス左クリック。【正多角形の頂点】マウス左クリック。"
               "【正多角形の隣の頂点】マウス左クリック。【キャンセル】マウス右クリック。";
    }
    // Reached only by a value outside the listed path kinds, since every listed kind returns
    // inside the switch.
    return "";
}

void StrokeController::ShowGuidance(PathKind path) {
    view.SetStatusText(GuidanceText(path));
}

WindowPoint StrokeController::SnapToGrid(WindowPoint point) const {
    // The freehand check comes first, so a freehand stroke is returned unchanged without asking
    // the view for its grid settings.
    if (brush.pathKind == PathKind::Freehand) {
        return point;
    }
    const GridSnapSettings grid = view.GridSnap();
    // A spacing below one pixel has no grid lines to snap to.
    if (!grid.shown || !grid.snap || grid.spacing < 1) {
        return point;
    }
    const ViewMapping mapping = view.Mapping();
    const CanvasPoint at = mapping.WindowToCanvas(point);
    // Snapping is done in canvas coordinates, so the grid spacing is in canvas pixels whatever the
    // zoom.
    const float g = static_cast<float>(grid.spacing);
    // The grid lines sit at pixel centres, at multiples of g plus 0.5. For example, with g = 10
    // and v = 23.2, trunc(2.32) = 2 gives lo = 20.5 and hi = 30.5. The distances are 2.7 and 7.3,
    // so v snaps to 20.5. A tie goes to hi.
    const auto snap = [g](float v) {
        const float lo = g * std::trunc(v / g) + 0.5f;
        const float hi = lo + g;
        return std::fabs(v - hi) <= std::fabs(v - lo) ? hi : lo;
    };
    // The result goes back to window pixels, because every handler keeps its points in window
    // space.
    return mapping.CanvasToWindow(CanvasPoint{snap(at.x), snap(at.y)});
}

// ---- Preview shapes ----

PreviewPoint StrokeController::ToDrawing(float windowX, float windowY) const {
    // Undoes the view mapping: the display offset is subtracted, the result is divided by the
    // zoom, and the source offset is added. For example, with displayX 10, zoom 2 and sourceX 100,
    // windowX 30.5 becomes (30.5 − 10) / 2 + 100 = 110.25.
    const ViewMapping m = view.Mapping();
    const float z = m.Zoom();
    return PreviewPoint{(windowX - m.displayX) / z + m.sourceX, (windowY - m.displayY) / z + m.sourceY};
}

PreviewPoint StrokeController::ToDrawing(WindowPoint p) const {
    // The half pixel puts the point at the centre of its window pixel.
    return ToDrawing(static_cast<float>(p.x) + 0.5f, static_cast<float>(p.y) + 0.5f);
}

void StrokeController::Show(PreviewShape& shape) {
    // Show flags a change even when the shape was already on screen, because its geometry has
    // usually just been rewritten.
    shape.onScreen = true;
    previewChanged = true;
}

void StrokeController::Hide(PreviewShape& shape) {
    // Only a shape that was on screen flags a change, so hiding shapes that are already gone costs
    // no redraw.
    if (shape.onScreen) {
        shape.onScreen = false;
        previewChanged = true;
    }
}

void StrokeController::SetPenWidths() {
    // Every shape is reset to width 1 first, so only the current path kind's main shape ends up at
    // width 3. StraightLine and Polyline share pathLine, and Freehand thickens nothing.
    preview.ForEach([](PreviewShape& s) { s.penWidth = 1; });
    switch (brush.pathKind) {
    case PathKind::StraightLine:
    case PathKind::Polyline:
        preview.pathLine.penWidth = 3;
        break;
    case PathKind::Curve:
        preview.curve.penWidth = 3;
        break;
    case PathKind::Circumference:
        preview.circle.penWidth = 3;
        break;
    case PathKind::Arc:
        preview.arc.penWidth = 3;
        break;
    case PathKind::RegularPolygon:
        preview.polygon.penWidth = 3;
        break;
    case PathKind::Freehand:
        break;
    }
    previewChanged = true;
}

void StrokeController::ShowCursorCircle(WindowPoint point) {
    const float zoom = view.Mapping().Zoom();
    // The brush size is truncated to an integer and halved before the zoom is applied. For
    // example, size 7 at zoom 1.5 gives 7 / 2 = 3, and 3 × 1.5 = 4.5 truncates to 4 window pixels.
    const std::int32_t half =
        static_cast<std::int32_t>(zoom * static_cast<float>(static_cast<std::int32_t>(brush.brushSize) / 2));
    PreviewShape& shape = preview.cursorCircle;
    shape.kind = PreviewKind::Circle;
    // The square around the pointer becomes the bounds of the Circle shape, converted corner by
    // corner to drawing coordinates.
    const PreviewPoint topLeft = ToDrawing(WindowPoint{point.x - half, point.y - half});
    const PreviewPoint bottomRight = ToDrawing(WindowPoint{point.x + half, point.y + half});
    shape.left = topLeft.x;
    shape.top = topLeft.y;
    shape.right = bottomRight.x;
    shape.bottom = bottomRight.y;
    Show(shape);
}

void StrokeController::ShowLine(PreviewShape& shape, WindowPoint from, WindowPoint to) {
    shape.kind = PreviewKind::Polyline;
    shape.points = {ToDrawing(from), ToDrawing(to)};
    Show(shape);
}

bool StrokeController::ClosedPath() const {
    // Only the value 1 counts as ticked, and other path kinds ignore the setting.
    return brush.closed == 1 && (brush.pathKind == PathKind::Polyline || brush.pathKind == PathKind::Curve);
}

// The band runs through every placed point and ends at the cursor, which is its free end.
void StrokeController::ShowPathLine(WindowPoint cursor) {
    PreviewShape& shape = preview.pathLine;
    shape.kind = PreviewKind::Polyline;
    shape.points.clear();
    for (const WindowPoint& p : points) {
        shape.points.push_back(ToDrawing(p));
    }
    shape.points.push_back(ToDrawing(cursor));
    // The closing side that the commit will paint.
    if (ClosedPath() && !points.empty()) {
        shape.points.push_back(ToDrawing(points.front()));
    }
    Show(shape);
}

void StrokeController::ShowCurve(WindowPoint cursor) {
    // The curve passes through the pixel centres of the placed points and then the cursor. These
    // points are sampled by SampleCurvePoints, and the samples are mapped to drawing coordinates.
    std::vector<CanvasPoint> through;
    for (const WindowPoint& p : points) {
        through.push_back(CentreOf(p));
    }
    through.push_back(CentreOf(cursor));
    // A closed curve is previewed as it will be painted, through the first point again.
    const bool closed = ClosedPath();
    PreviewShape& shape = preview.curve;
    shape.kind = PreviewKind::Polyline;
    shape.points.clear();
    for (const CanvasPoint& s : SampleCurvePoints(through, closed, 5.0f)) {
        shape.points.push_back(ToDrawing(s.x, s.y));
    }
    // Repeating the first sample joins the closed outline's last segment back to its start.
    if (closed && !shape.points.empty()) {
        shape.points.push_back(shape.points.front());
    }
    Show(shape);
}

void StrokeController::ShowRadiusCircle(WindowPoint centre, WindowPoint cursor) {
    const CanvasPoint c = CentreOf(centre);
    const CanvasPoint q = CentreOf(cursor);
    // The radius is measured between pixel centres. For example, centre (10, 10) and cursor (13,
    // 14) give r = 5 and a box from (5.5, 5.5) to (15.5, 15.5).
    const float r = Distance(q.x - c.x, q.y - c.y);
    PreviewShape& shape = preview.circle;
    shape.kind = PreviewKind::Circle;
    const PreviewPoint topLeft = ToDrawing(c.x - r, c.y - r);
    const PreviewPoint bottomRight = ToDrawing(c.x + r, c.y + r);
    shape.left = topLeft.x;
    shape.top = topLeft.y;
    shape.right = bottomRight.x;
    shape.bottom = bottomRight.y;
    Show(shape);
}

// The radius from the centre to the cursor and the circle it draws.
void StrokeController::ShowRadiusPreview(WindowPoint cursor) {
    // Needs points[0], the centre, so callers use it only once the first point is placed.
    Hide(preview.radiusLine);
    Hide(preview.circle);
    ShowLine(preview.radiusLine, points[0], cursor);
    ShowRadiusCircle(points[0], cursor);
}

// With the second point placed: its radius stays, a second line follows the cursor and the circle goes.
void StrokeController::ShowSecondPointPreview(WindowPoint cursor) {
    Hide(preview.radiusLine);
    // The fixed radius runs to the second point, and the circle is dropped because the radius is
    // now set.
    ShowLine(preview.radiusLine, points[0], points[1]);
    Hide(preview.secondLine);
    ShowLine(preview.secondLine, points[0], cursor);
    Hide(preview.circle);
}

// The sign of the cross product of (previous cursor − centre) and (cursor − centre) gives the
// turn. With y pointing down, a positive sign is clockwise on screen. For example, centre (0, 0),
// previous (10, 0) and cursor (10, 5) give 50, which counts clockwise. A zero, such as no movement
// or movement along the radius, also counts clockwise.
void StrokeController::CountArcTurn(WindowPoint cursor) {
    const WindowPoint c = points[0];
    const double cross = static_cast<double>(previousCursor.x - c.x) * (cursor.y - c.y) -
                         static_cast<double>(previousCursor.y - c.y) * (cursor.x - c.x);
    if (cross >= 0.0) {
        ++clockwiseMoves;
    } else {
        ++counterclockwiseMoves;
    }
}

void StrokeController::ShowArc(WindowPoint cursor) {
    const WindowPoint c = points[0];
    const WindowPoint a = points[1];
    const float ax = static_cast<float>(a.x - c.x);
    const float ay = static_cast<float>(a.y - c.y);
    // Angles are taken from integer window offsets about the centre pixel, without the half-pixel
    // offset used elsewhere.
    const float startAngle = DirectionAngle(ax, ay);
    const float cursorAngle =
        DirectionAngle(static_cast<float>(cursor.x - c.x), static_cast<float>(cursor.y - c.y));
    PreviewShape& shape = preview.arc;
    shape.kind = PreviewKind::Arc;
    shape.centre = ToDrawing(c);
    // The radius is the window distance from the centre to the second point, divided by the zoom
    // to put it in drawing units.
    shape.radius = Distance(ax, ay) / view.Mapping().Zoom();
    // Counterclockwise on the screen from the cursor back to the start when the mouse went clockwise.
    if (clockwiseMoves > counterclockwiseMoves) {
        shape.startAngle = cursorAngle;
        shape.endAngle = startAngle;
    } else {
        shape.startAngle = startAngle;
        shape.endAngle = cursorAngle;
    }
    Show(shape);
}

void StrokeController::ShowPolygon(WindowPoint cursor) {
    std::vector<CanvasPoint> vertices =
        RegularPolygonVertices(CentreOf(points[0]), CentreOf(points[1]), CentreOf(cursor));
    // With no vertices there is nothing to preview, and the polygon stays hidden as the caller
    // left it.
    if (vertices.empty()) {
        return;
    }
    // Repeating the first vertex closes the outline.
    vertices.push_back(vertices.front());
    PreviewShape& shape = preview.polygon;
    shape.kind = PreviewKind::Polyline;
    shape.points.clear();
    for (const CanvasPoint& v : vertices) {
        shape.points.push_back(ToDrawing(v.x, v.y));
    }
    Show(shape);
}

// ---- Events ----

void StrokeController::FlushPreview() {
    // However many shapes an event changed, the view is told once.
    if (previewChanged) {
        previewChanged = false;
        view.PreviewChanged();
    }
}

// Every rubber-band shape is hidden, but the brush outline is left as it is.
void StrokeController::HidePathShapes() {
    for (PreviewShape* shape : {&preview.pathLine, &preview.curve, &preview.circle, &preview.arc,
                                &preview.polygon, &preview.radiusLine, &preview.secondLine}) {
        Hide(*shape);
    }
}

void StrokeController::CancelStroke() {
    HidePathShapes();
    // A drawn path has painted nothing before its commit, so ending its operation records nothing; what
    // a freehand stroke painted stays and is recorded as one stroke.
    EndStroke();
    // With the flag cleared, the release that ends a cancelled drag is dropped by
    // HandleStrokeEvent's first check.
    buttonHeld = false;
    FlushPreview();
}

void StrokeController::ShowBrushOutline(WindowPoint point) {
    Hide(preview.cursorCircle);
    ShowCursorCircle(point);
    FlushPreview();
}

void StrokeController::HideBrushOutline() {
    Hide(preview.cursorCircle);
    FlushPreview();
}

void StrokeController::AddPoint(WindowPoint point) {
    // The first point of a drawn path opens the stroke, so the stroke opens on the first click and
    // not on any later one.
    if (points.empty()) {
        BeginStroke();
    }
    points.push_back(point);
}

ResultCode StrokeController::Commit() {
    // No rubber band outlives its path, whichever shapes the path kind showed.
    HidePathShapes();
    // The shapes and the status text are cleared before painting. EndStroke follows whatever
    // CommitPath returns, so a failed commit still closes the stroke.
    view.SetStatusText("");
    const ResultCode result = CommitPath();
    EndStroke();
    return result;
}

ResultCode StrokeController::HandleStrokeEvent(StrokeEvent type, WindowPoint point) {
    // A release with no press seen, for example after CancelStroke during a drag, reaches no
    // handler.
    if (type == StrokeEvent::ButtonUp && !buttonHeld) {
        return Result::Success;
    }
    if (type == StrokeEvent::ButtonDown) {
        // Set before dispatch, so a freehand handler already sees the button as held while
        // handling the press.
        buttonHeld = true;
    }
    if (type == StrokeEvent::ButtonDown || type == StrokeEvent::Move) {
        // The outline is hidden while the handler works. Only a move that succeeded shows it again
        // at the new position.
        Hide(preview.cursorCircle);
    }
    ResultCode result = Result::Success;
    switch (brush.pathKind) {
    case PathKind::Freehand:
        result = HandleFreehand(type, point);
        break;
    case PathKind::StraightLine:
        result = HandleStraightLine(type, point);
        break;
    case PathKind::Polyline:
        result = HandlePolyline(type, point, false);
        break;
    case PathKind::Curve:
        result = HandlePolyline(type, point, true);
        break;
    case PathKind::Circumference:
        result = HandleCircumference(type, point);
        break;
    case PathKind::Arc:
        result = HandleArc(type, point);
        break;
    case PathKind::RegularPolygon:
        result = HandleRegularPolygon(type, point);
        break;
    }
    if (type == StrokeEvent::Move && result == Result::Success) {
        ShowCursorCircle(point);
    }
    if (type == StrokeEvent::ButtonUp) {
        // Cleared after dispatch, so the handler still sees the button as held while handling the
        // release.
        buttonHeld = false;
    }
    FlushPreview();
    return result;
}

ResultCode StrokeController::HandleFreehand(StrokeEvent type, WindowPoint point) {
    ResultCode result = Result::Success;
    switch (type) {
    case StrokeEvent::ButtonDown:
        // Only the first press opens the stroke and lays a dab. A press while points remain only
        // appends.
        if (points.empty()) {
            BeginStroke();
            result = FreehandStep(point);
        }
        // The press position stands in the list twice.
        points.push_back(point);
        break;
    case StrokeEvent::Move:
        // Moving with no button held paints nothing.
        if (buttonHeld) {
            result = FreehandStep(point);
        }
        break;
    case StrokeEvent::ButtonUp:
        // The line says again what the path expects (the eyedropper's text goes with its stroke).
        ShowGuidance(brush.pathKind);
        EndStroke();
        break;
    case StrokeEvent::DoubleClick:
    case StrokeEvent::RightDown:
        break;
    }
    return result;
}

ResultCode StrokeController::HandleStraightLine(StrokeEvent type, WindowPoint point) {
    switch (type) {
    case StrokeEvent::ButtonDown:
        AddPoint(point);
        // The second press commits: the first point is the start and the second is the end.
        if (points.size() >= 2) {
            Hide(preview.pathLine);
            return Commit();
        }
        break;
    case StrokeEvent::Move:
        if (!points.empty()) {
            Hide(preview.pathLine);
            ShowPathLine(point);
        }
        break;
    case StrokeEvent::RightDown:
        if (!points.empty()) {
            // Drops the most recent point and its rubber band.
            points.pop_back();
            Hide(preview.pathLine);
        }
        break;
    default:
        break;
    }
    return Result::Success;
}

ResultCode StrokeController::HandlePolyline(StrokeEvent type, WindowPoint point, bool curve) {
    switch (type) {
    case StrokeEvent::ButtonDown:
        // Every press adds a point. The press that starts a double click has already added the
        // final point, so the double click only commits.
        AddPoint(point);
        break;
    case StrokeEvent::Move:
    case StrokeEvent::RightDown:
        if (points.empty()) {
            break;
        }
        if (type == StrokeEvent::RightDown) {
            // After the last point goes, the band is redrawn from the points that remain to the
            // cursor.
            points.pop_back();
        }
        Hide(preview.pathLine);
        ShowPathLine(point);
        if (curve) {
            Hide(preview.curve);
            ShowCurve(point);
        }
        break;
    case StrokeEvent::DoubleClick: {
        // A double click always follows a press that began the stroke; without points there is none.
        if (points.empty()) {
            break;
        }
        Hide(preview.pathLine);
        if (curve) {
            Hide(preview.curve);
        }
        const ResultCode result = Commit();
        if (result != Result::Success) {
            // Only this path kind reports its own commit failure here. The other kinds pass the
            // result back to their caller.
            ShowResultMessage(messages, result);
        }
        return result;
    }
    case StrokeEvent::ButtonUp:
        break;
    }
    return Result::Success;
}

ResultCode StrokeController::HandleCircumference(StrokeEvent type, WindowPoint point) {
    switch (type) {
    case StrokeEvent::ButtonDown:
        AddPoint(point);
        // The first point is the centre, and the second press, on the circumference, commits.
        if (points.size() >= 2) {
            Hide(preview.radiusLine);
            Hide(preview.circle);
            return Commit();
        }
        break;
    case StrokeEvent::Move:
        if (!points.empty()) {
            ShowRadiusPreview(point);
        }
        break;
    case StrokeEvent::RightDown:
        if (!points.empty()) {
            points.pop_back();
            Hide(preview.radiusLine);
            Hide(preview.circle);
        }
        break;
    default:
        break;
    }
    return Result::Success;
}

ResultCode StrokeController::HandleArc(StrokeEvent type, WindowPoint point) {
    switch (type) {
    case StrokeEvent::ButtonDown:
        AddPoint(point);
        // At the second point the turn counts and the previous cursor start again, so the
        // direction vote runs from the arc's start point.
        if (points.size() == 2) {
            clockwiseMoves = 0;
            counterclockwiseMoves = 0;
            previousCursor = point;
        } else if (points.size() >= 3) {
            Hide(preview.radiusLine);
            Hide(preview.secondLine);
            Hide(preview.arc);
            return Commit();
        }
        break;
    case StrokeEvent::Move:
        if (points.size() == 1) {
            ShowRadiusPreview(point);
        } else if (points.size() == 2) {
            ShowSecondPointPreview(point);
            Hide(preview.arc);
            // The turn is counted against the previous cursor before that cursor is updated.
            CountArcTurn(point);
            ShowArc(point);
            previousCursor = point;
        }
        break;
    case StrokeEvent::RightDown:
        if (points.empty()) {
            break;
        }
        points.pop_back();
        // Back to the centre only: the radius line and guide circle come back at once at the
        // cursor, without waiting for a move.
        if (points.size() == 1) {
            Hide(preview.arc);
            Hide(preview.secondLine);
            Hide(preview.radiusLine);
            ShowRadiusCircle(points[0], point);
            ShowLine(preview.radiusLine, points[0], point);
        } else if (points.empty()) {
            Hide(preview.circle);
            Hide(preview.radiusLine);
        }
        break;
    default:
        break;
    }
    return Result::Success;
}

ResultCode StrokeController::HandleRegularPolygon(StrokeEvent type, WindowPoint point) {
    switch (type) {
    case StrokeEvent::ButtonDown:
        AddPoint(point);
        // The centre, a vertex and the neighbouring vertex fix the polygon, so the third press
        // commits.
        if (points.size() >= 3) {
            Hide(preview.circle);
            Hide(preview.radiusLine);
            Hide(preview.secondLine);
            Hide(preview.polygon);
            return Commit();
        }
        break;
    case StrokeEvent::Move:
        if (points.size() == 1) {
            ShowRadiusPreview(point);
        } else if (points.size() == 2) {
            ShowSecondPointPreview(point);
            Hide(preview.polygon);
            // With the cursor on the first vertex there is no neighbouring vertex to build from,
            // so the polygon stays hidden.
            if (!(point == points[1])) {
                ShowPolygon(point);
            }
        }
        break;
    case StrokeEvent::RightDown:
        if (points.empty()) {
            break;
        }
        points.pop_back();
        if (points.size() == 1) {
            Hide(preview.polygon);
            Hide(preview.secondLine);
            Hide(preview.radiusLine);
            // Only the radius line comes back here. The guide circle returns with the next move,
            // through ShowRadiusPreview.
            ShowLine(preview.radiusLine, points[0], point);
        } else if (points.empty()) {
            Hide(preview.circle);
            Hide(preview.radiusLine);
        }
        break;
    default:
        break;
    }
    return Result::Success;
}
