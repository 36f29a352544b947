/*
 * Updates the preview shapes from window input. Each Show function turns window points into
 * drawing coordinates through the current view mapping, writes the shape's geometry and then calls
 * Show. Show marks the shape on screen and raises the changed flag. Hide clears onScreen, and
 * raises the flag only when the shape was showing, so hiding a hidden shape asks for no repaint.
 * The view polls TakeChanged, which returns the flag and clears it.
 */
#include "brushes/StrokePreview.h"

#include <cmath>

namespace {

float Distance(float dx, float dy) {
    return static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
}

// Window position moved to the pixel centre, in a float frame that keeps y downwards.
CanvasPoint CentreOf(WindowPoint p) {
    return CanvasPoint{static_cast<float>(p.x) + 0.5f, static_cast<float>(p.y) + 0.5f};
}

PreviewPoint ToDrawing(const ViewMapping& m, float windowX, float windowY) {
    const float z = m.Zoom();
    // This inverts the view's mapping. With display offset 10, zoom 2 and source offset 100,
    // window x 30.5 gives (30.5 - 10) / 2 + 100 = 110.25.
    return PreviewPoint{(windowX - m.displayX) / z + m.sourceX, (windowY - m.displayY) / z + m.sourceY};
}

PreviewPoint ToDrawing(const ViewMapping& m, WindowPoint p) {
    // Integer window points are taken at their pixel centre.
    return ToDrawing(m, static_cast<float>(p.x) + 0.5f, static_cast<float>(p.y) + 0.5f);
}

void SetBox(PreviewShape& shape, PreviewPoint topLeft, PreviewPoint bottomRight) {
    shape.left = topLeft.x;
    shape.top = topLeft.y;
    shape.right = bottomRight.x;
    shape.bottom = bottomRight.y;
}

} // namespace

void StrokePreview::Show(PreviewShape& shape) {
    shape.onScreen = true;
    changed_ = true;
}

void StrokePreview::Hide(PreviewShape& shape) {
    if (shape.onScreen) {
        shape.onScreen = false;
        changed_ = true;
    }
}

void StrokePreview::HidePathShapes() {
    // The brush outline is left out.
    for (PreviewShape* shape : {&pathLine, &curve, &circle, &arc, &polygon, &radiusLine, &secondLine}) {
        Hide(*shape);
    }
}

bool StrokePreview::TakeChanged() {
    const bool was = changed_;
    changed_ = false;
    return was;
}

void StrokePreview::SetPenWidths(PathKind path) {
    // Every width is reset before one is raised, so the previous path kind's main shape goes back
    // to 1. StraightLine and Polyline share the path line, and Freehand raises none.
    ForEach([](PreviewShape& s) { s.penWidth = 1; });
    switch (path) {
    case PathKind::StraightLine:
    case PathKind::Polyline:
        pathLine.penWidth = 3;
        break;
    case PathKind::Curve:
        curve.penWidth = 3;
        break;
    case PathKind::Circumference:
        circle.penWidth = 3;
        break;
    case PathKind::Arc:
        arc.penWidth = 3;
        break;
    case PathKind::RegularPolygon:
        polygon.penWidth = 3;
        break;
    case PathKind::Freehand:
        break;
    }
    changed_ = true;
}

void StrokePreview::ShowCursorCircle(const ViewMapping& m, WindowPoint point, float brushSize) {
    // Both truncations happen: size 15.8 becomes 15, integer division halves it to 7, and at zoom
    // 1.5 the 10.5 becomes 10 pixels.
    const std::int32_t half =
        static_cast<std::int32_t>(m.Zoom() * static_cast<float>(static_cast<std::int32_t>(brushSize) / 2));
    cursorCircle.kind = PreviewKind::Circle;
    // The box corners are taken in window pixels around the mouse and then mapped, so the outline
    // keeps its on-screen size at any zoom.
    SetBox(cursorCircle, ToDrawing(m, WindowPoint{point.x - half, point.y - half}),
           ToDrawing(m, WindowPoint{point.x + half, point.y + half}));
    Show(cursorCircle);
}

void StrokePreview::ShowLine(const ViewMapping& m, PreviewShape& shape, WindowPoint from, WindowPoint to) {
    shape.kind = PreviewKind::Polyline;
    shape.points = {ToDrawing(m, from), ToDrawing(m, to)};
    Show(shape);
}

void StrokePreview::ShowPathLine(const ViewMapping& m, const std::vector<WindowPoint>& points,
                                 WindowPoint cursor, bool closed) {
    pathLine.kind = PreviewKind::Polyline;
    pathLine.points.clear();
    for (const WindowPoint& p : points) {
        pathLine.points.push_back(ToDrawing(m, p));
    }
    pathLine.points.push_back(ToDrawing(m, cursor));
    // The closing side that the commit will paint.
    if (closed && !points.empty()) {
        pathLine.points.push_back(ToDrawing(m, points.front()));
    }
    Show(pathLine);
}

void StrokePreview::ShowCurve(const ViewMapping& m, const std::vector<WindowPoint>& points,
                              WindowPoint cursor, bool closed) {
    std::vector<CanvasPoint> through;
    for (const WindowPoint& p : points) {
        // The curve is sampled in window space at pixel centres, so its 5-pixel step holds on the
        // screen at every zoom. The samples, already centred, then go through the float overload
        // of ToDrawing.
        through.push_back(CentreOf(p));
    }
    through.push_back(CentreOf(cursor));
    // A closed curve is previewed as it will be painted, through the first point again.
    curve.kind = PreviewKind::Polyline;
    curve.points.clear();
    for (const CanvasPoint& s : SampleCurvePoints(through, closed, 5.0f)) {
        curve.points.push_back(ToDrawing(m, s.x, s.y));
    }
    if (closed && !curve.points.empty()) {
        curve.points.push_back(curve.points.front());
    }
    Show(curve);
}

void StrokePreview::ShowRadiusCircle(const ViewMapping& m, WindowPoint centre, WindowPoint cursor) {
    const CanvasPoint c = CentreOf(centre);
    const CanvasPoint q = CentreOf(cursor);
    // The radius is measured in window pixels between pixel centres: centre (10,10) and cursor
    // (13,14) give 5.
    const float r = Distance(q.x - c.x, q.y - c.y);
    circle.kind = PreviewKind::Circle;
    SetBox(circle, ToDrawing(m, c.x - r, c.y - r), ToDrawing(m, c.x + r, c.y + r));
    Show(circle);
}

void StrokePreview::ShowRadiusPreview(const ViewMapping& m, WindowPoint centre, WindowPoint cursor) {
    Hide(radiusLine);
    Hide(circle);
    ShowLine(m, radiusLine, centre, cursor);
    ShowRadiusCircle(m, centre, cursor);
}

void StrokePreview::ShowSecondPointPreview(const ViewMapping& m, WindowPoint centre, WindowPoint second,
                                           WindowPoint cursor) {
    Hide(radiusLine);
    ShowLine(m, radiusLine, centre, second);
    Hide(secondLine);
    ShowLine(m, secondLine, centre, cursor);
    Hide(circle);
}

void StrokePreview::ShowArc(const ViewMapping& m, WindowPoint centre, WindowPoint start, WindowPoint cursor,
                            bool backwards) {
    const float ax = static_cast<float>(start.x - centre.x);
    const float ay = static_cast<float>(start.y - centre.y);
    // Angles come from window offsets, whose y already grows downwards like the shape's angles.
    const float startAngle = DirectionAngle(ax, ay);
    const float cursorAngle =
        DirectionAngle(static_cast<float>(cursor.x - centre.x), static_cast<float>(cursor.y - centre.y));
    arc.kind = PreviewKind::Arc;
    arc.centre = ToDrawing(m, centre);
    // The window radius is divided by the zoom to get drawing units: an offset of (30, 40) at zoom
    // 2 gives 25.
    arc.radius = Distance(ax, ay) / m.Zoom();
    // Counterclockwise on the screen from the cursor back to the start when the mouse went clockwise.
    if (backwards) {
        arc.startAngle = cursorAngle;
        arc.endAngle = startAngle;
    } else {
        arc.startAngle = startAngle;
        arc.endAngle = cursorAngle;
    }
    Show(arc);
}

void StrokePreview::ShowPolygon(const ViewMapping& m, WindowPoint centre, WindowPoint first,
                                WindowPoint cursor) {
    std::vector<CanvasPoint> vertices =
        RegularPolygonVertices(CentreOf(centre), CentreOf(first), CentreOf(cursor));
    // When no vertices come back, the polygon keeps its previous geometry and visibility.
    if (vertices.empty()) {
        return;
    }
    // Repeating the first vertex closes the outline.
    vertices.push_back(vertices.front());
    polygon.kind = PreviewKind::Polyline;
    polygon.points.clear();
    for (const CanvasPoint& v : vertices) {
        polygon.points.push_back(ToDrawing(m, v.x, v.y));
    }
    Show(polygon);
}
