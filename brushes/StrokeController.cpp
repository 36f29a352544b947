/*
 * StrokeController turns window mouse events into brush strokes on a PaintCanvas.
 * HandleStrokeEvent sends each event to a handler chosen by the brush's path kind. That handler
 * gathers window points in `points`, draws rubber-band shapes through `preview`, and commits
 * through `painter` once the kind's last point arrives. Freehand paints segment by segment while
 * the button is held, whereas drawn paths paint only at Commit. BeginStroke opens a canvas
 * operation and builds the dab pattern before any painting, and EndStroke closes and records it
 * only while strokeActive is set. Changing the path kind while a path is under way cancels that
 * path first.
 */
#include "brushes/StrokeController.h"

#include <cmath>
#include <utility>

#include "engine/PaintCanvas.h"

StrokeController::StrokeController(PaintCanvas& canvasRef, ViewServices& viewRef)
    : canvas(canvasRef), view(viewRef) {}

// ---- Working brush ----

void StrokeController::RefreshBrush() {
    // With no brush source the current brush is kept and only the status text is refreshed.
    if (brushSource != nullptr) {
        BrushSettings next = brushSource->CurrentBrush();
        // Dropped with the old brush, so that a freehand stroke is recorded by the kind that painted it.
        if (next.pathKind != brush.pathKind && PathUnderWay()) {
            CancelStroke();
        }
        brush = std::move(next);
        // The tool box's copy carries no built pattern; a stroke under way must still paint with it.
        if (strokeActive) {
            brush.BuildDabPattern();
        }
    }
    ShowGuidance(brush.pathKind);
}

void StrokeController::SetPathKind(PathKind path) {
    // Same rule as RefreshBrush: a different kind first cancels the path under way.
    if (path != brush.pathKind && PathUnderWay()) {
        CancelStroke();
    }
    brush.pathKind = path;
    ShowGuidance(path);
}

// ---- Guidance and snapping ----

const char* StrokeController::GuidanceText(PathKind path) {
    // Polyline and Curve share one text; a value outside the cases falls through to the empty
    // string below.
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
    return "";
}

void StrokeController::ShowGuidance(PathKind path) {
    view.SetStatusText(GuidanceText(path));
}

WindowPoint StrokeController::SnapToGrid(WindowPoint point) const {
    // Freehand points are never snapped, whatever the grid settings.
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
    const float g = static_cast<float>(grid.spacing);
    // Grid points sit at pixel centres k·g + 0.5, and a tie goes to the higher one. For example, g
    // = 10 and v = 23 give lo = 20.5 and hi = 30.5; 23 is 2.5 from lo and 7.5 from hi, so it snaps
    // to 20.5.
    const auto snap = [g](float v) {
        const float lo = g * std::trunc(v / g) + 0.5f;
        const float hi = lo + g;
        return std::fabs(v - hi) <= std::fabs(v - lo) ? hi : lo;
    };
    // Snapping is done in canvas coordinates, so the grid follows zoom and scroll, and the result
    // is mapped back to the window.
    return mapping.CanvasToWindow(CanvasPoint{snap(at.x), snap(at.y)});
}

// ---- The stroke on the canvas ----

void StrokeController::ReadCanvasSettings() {
    // Without a settings source the canvas keeps whatever area and height settings it already had.
    if (canvasSettings == nullptr) {
        return;
    }
    const CanvasDrawingSettings settings = canvasSettings->DrawingSettings();
    canvas.drawingArea = settings.drawingArea;
    canvas.heightMode = settings.heightMode;
    canvas.planeHeight = settings.planeHeight;
}

void StrokeController::BeginStroke() {
    // Set before the canvas settings are read, so those settings cannot override it.
    canvas.antiAliasing = 1;
    ReadCanvasSettings();
    strokeActive = false; // the pattern is built once, below
    RefreshBrush();
    brush.BuildDabPattern();
    // Opens the operation that EndStroke closes with EndOperation; painting between the two
    // belongs to one stroke.
    canvas.BeginOperation();
    points.clear();
    preview.SetPenWidths(brush.pathKind);
    strokeActive = true;
}

ResultCode StrokeController::FreehandStep(WindowPoint point) {
    const ViewMapping mapping = view.Mapping();
    // On the first step `from` and `to` are the same press point, so the stroke starts with a dab
    // there.
    const CanvasPoint from = mapping.WindowToCanvas(points.empty() ? point : points.back());
    // The first segment starts and ends at the current pen pressure; each later one starts at the
    // pressure stored by the previous step, so pressure is interpolated along every segment.
    const float startPressure = points.empty() ? penPressure : stepPressure;
    stepPressure = penPressure;
    points.push_back(point);
    return painter.FreehandStep(from, mapping.WindowToCanvas(point), points, startPressure, penPressure);
}

ResultCode StrokeController::CommitPath() {
    // An arc runs the way the mouse mostly went round its centre.
    const ArcSweep sweep =
        counterclockwiseMoves > clockwiseMoves ? ArcSweep::Counterclockwise : ArcSweep::Clockwise;
    return painter.CommitPath(points, sweep);
}

void StrokeController::EndStroke() {
    // Points are cleared even without an active stroke, so the next press always starts an empty
    // path.
    points.clear();
    // Without a stroke of its own the change lists still hold the previous stroke's ids.
    if (!strokeActive) {
        return;
    }
    strokeActive = false;
    canvas.EndOperation();
    painter.RecordStroke();
}

void StrokeController::PickColour(WindowPoint point) {
    const CanvasPoint at = view.Mapping().WindowToCanvas(point);
    painter.PickColourAt(at.x, at.y);
}

// ---- Events ----

bool StrokeController::ClosedPath() const {
    // The brush's closed flag matters only for the two point-list kinds.
    return brush.closed == 1 && (brush.pathKind == PathKind::Polyline || brush.pathKind == PathKind::Curve);
}

void StrokeController::FlushPreview() {
    // The view is told only when some preview shape actually changed.
    if (preview.TakeChanged()) {
        view.PreviewChanged();
    }
}

void StrokeController::CancelStroke() {
    preview.HidePathShapes();
    // A drawn path has painted nothing before its commit, so ending its operation records nothing; what
    // a freehand stroke painted stays and is recorded as one stroke.
    EndStroke();
    // Cleared so that the ButtonUp of the cancelled press is ignored by HandleStrokeEvent.
    buttonHeld = false;
    FlushPreview();
}

void StrokeController::ShowBrushOutline(WindowPoint point) {
    preview.Hide(preview.cursorCircle);
    preview.ShowCursorCircle(view.Mapping(), point, brush.brushSize);
    FlushPreview();
}

void StrokeController::HideBrushOutline() {
    preview.Hide(preview.cursorCircle);
    FlushPreview();
}

void StrokeController::AddPoint(WindowPoint point) {
    // For drawn paths the stroke begins at the first click, not when the path is committed.
    if (points.empty()) {
        BeginStroke();
    }
    points.push_back(point);
}

ResultCode StrokeController::AddPointTowards(WindowPoint point, std::size_t complete) {
    AddPoint(point);
    // `complete` is the point count that finishes the kind. For a straight line (2), the first
    // press stores the start and the second reaches 2 and commits.
    return points.size() >= complete ? Commit() : Result::Success;
}

ResultCode StrokeController::Commit() {
    // No rubber band outlives its path, whichever shapes the path kind showed.
    preview.HidePathShapes();
    view.SetStatusText("");
    // EndStroke runs even when the commit fails, so the canvas operation is always closed, and the
    // commit's result is still returned.
    const ResultCode result = CommitPath();
    EndStroke();
    return result;
}

ResultCode StrokeController::HandleStrokeEvent(StrokeEvent type, WindowPoint point) {
    // A release with no press of its own, for example one after CancelStroke, does nothing.
    if (type == StrokeEvent::ButtonUp && !buttonHeld) {
        return Result::Success;
    }
    if (type == StrokeEvent::ButtonDown) {
        buttonHeld = true;
    }
    if (type == StrokeEvent::ButtonDown || type == StrokeEvent::Move) {
        // The outline is hidden on press and move. Below, it comes back only after a successful
        // move, so it stays hidden while the button goes down.
        preview.Hide(preview.cursorCircle);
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
        preview.ShowCursorCircle(view.Mapping(), point, brush.brushSize);
    }
    if (type == StrokeEvent::ButtonUp) {
        buttonHeld = false;
    }
    FlushPreview();
    return result;
}

ResultCode StrokeController::HandleFreehand(StrokeEvent type, WindowPoint point) {
    ResultCode result = Result::Success;
    switch (type) {
    case StrokeEvent::ButtonDown:
        // A press while points already exist does not begin a second stroke.
        if (points.empty()) {
            BeginStroke();
            result = FreehandStep(point);
        }
        // The press position stands in the list twice.
        points.push_back(point);
        break;
    case StrokeEvent::Move:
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

// Every commit hides all rubber bands of the path first (Commit).

ResultCode StrokeController::HandleStraightLine(StrokeEvent type, WindowPoint point) {
    switch (type) {
    case StrokeEvent::ButtonDown:
        return AddPointTowards(point, 2);
    case StrokeEvent::Move:
        if (!points.empty()) {
            // The rubber band runs from the fixed point to the cursor and is redrawn on every
            // move.
            preview.Hide(preview.pathLine);
            preview.ShowPathLine(view.Mapping(), points, point, ClosedPath());
        }
        break;
    case StrokeEvent::RightDown:
        if (!points.empty()) {
            points.pop_back();
            preview.Hide(preview.pathLine);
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
        // A polyline takes any number of points; only a double click commits it.
        AddPoint(point);
        break;
    case StrokeEvent::Move:
    case StrokeEvent::RightDown:
        if (points.empty()) {
            break;
        }
        if (type == StrokeEvent::RightDown) {
            // A right click drops the last point, and the rubber band is redrawn from the
            // remaining points to the cursor.
            points.pop_back();
        }
        preview.Hide(preview.pathLine);
        preview.ShowPathLine(view.Mapping(), points, point, ClosedPath());
        if (curve) {
            preview.Hide(preview.curve);
            preview.ShowCurve(view.Mapping(), points, point, ClosedPath());
        }
        break;
    case StrokeEvent::DoubleClick: {
        // A double click always follows a press that began the stroke; without points there is none.
        if (points.empty()) {
            break;
        }
        const ResultCode result = Commit();
        if (result != Result::Success) {
            // Failures are reported here, in addition to being returned.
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
        // The first press gives the centre and the second gives a point on the circumference,
        // which commits.
        return AddPointTowards(point, 2);
    case StrokeEvent::Move:
        if (!points.empty()) {
            preview.ShowRadiusPreview(view.Mapping(), points[0], point);
        }
        break;
    case StrokeEvent::RightDown:
        if (!points.empty()) {
            points.pop_back();
            preview.Hide(preview.radiusLine);
            preview.Hide(preview.circle);
        }
        break;
    default:
        break;
    }
    return Result::Success;
}

void StrokeController::CountArcTurn(WindowPoint cursor) {
    // This is the z component of the cross product of previous and current cursor offsets from the
    // centre. With window y growing downward, centre (0,0), previous (10,0) and cursor (10,1) give
    // 10·1 − 0·10 = 10 ≥ 0, a clockwise move on screen. A zero cross product also counts as
    // clockwise.
    const WindowPoint c = points[0];
    const double cross = static_cast<double>(previousCursor.x - c.x) * (cursor.y - c.y) -
                         static_cast<double>(previousCursor.y - c.y) * (cursor.x - c.x);
    if (cross >= 0.0) {
        ++clockwiseMoves;
    } else {
        ++counterclockwiseMoves;
    }
}

void StrokeController::TakeBackCentredPoint(PreviewShape& shape, WindowPoint cursor, bool circleAgain) {
    if (points.empty()) {
        return;
    }
    points.pop_back();
    // Back to the centre alone: the shape and both lines are cleared, and the radius line (with
    // the circle when asked) is drawn again towards the cursor.
    if (points.size() == 1) {
        preview.Hide(shape);
        preview.Hide(preview.secondLine);
        preview.Hide(preview.radiusLine);
        if (circleAgain) {
            preview.ShowRadiusCircle(view.Mapping(), points[0], cursor);
        }
        preview.ShowLine(view.Mapping(), preview.radiusLine, points[0], cursor);
    } else if (points.empty()) {
        preview.Hide(preview.circle);
        preview.Hide(preview.radiusLine);
    }
}

ResultCode StrokeController::HandleArc(StrokeEvent type, WindowPoint point) {
    switch (type) {
    case StrokeEvent::ButtonDown:
        AddPoint(point);
        // The second point, the arc's start, restarts the turn counts from that position; the
        // third press commits.
        if (points.size() == 2) {
            clockwiseMoves = 0;
            counterclockwiseMoves = 0;
            previousCursor = point;
        } else if (points.size() >= 3) {
            return Commit();
        }
        break;
    case StrokeEvent::Move:
        if (points.size() == 1) {
            preview.ShowRadiusPreview(view.Mapping(), points[0], point);
        } else if (points.size() == 2) {
            preview.ShowSecondPointPreview(view.Mapping(), points[0], points[1], point);
            preview.Hide(preview.arc);
            // The move is counted before the arc is drawn, so the preview's direction includes it.
            CountArcTurn(point);
            preview.ShowArc(view.Mapping(), points[0], points[1], point,
                            clockwiseMoves > counterclockwiseMoves);
            previousCursor = point;
        }
        break;
    case StrokeEvent::RightDown:
        TakeBackCentredPoint(preview.arc, point, true);
        break;
    default:
        break;
    }
    return Result::Success;
}

ResultCode StrokeController::HandleRegularPolygon(StrokeEvent type, WindowPoint point) {
    switch (type) {
    case StrokeEvent::ButtonDown:
        // Three points: centre, a vertex, and the adjacent vertex, which commits.
        return AddPointTowards(point, 3);
    case StrokeEvent::Move:
        if (points.size() == 1) {
            preview.ShowRadiusPreview(view.Mapping(), points[0], point);
        } else if (points.size() == 2) {
            preview.ShowSecondPointPreview(view.Mapping(), points[0], points[1], point);
            preview.Hide(preview.polygon);
            // While the cursor sits on the first vertex no polygon is drawn.
            if (!(point == points[1])) {
                preview.ShowPolygon(view.Mapping(), points[0], points[1], point);
            }
        }
        break;
    case StrokeEvent::RightDown:
        // No circle is redrawn when a polygon's vertex is taken back, only the radius line.
        TakeBackCentredPoint(preview.polygon, point, false);
        break;
    default:
        break;
    }
    return Result::Success;
}
