#pragma once
// The rubber-band shapes of the stroke input and the brush outline, kept as state that the canvas view
// paints over the picture, with the operations that show and hide them. Geometry is in drawing coordinates:
// image pixels with y growing downwards from the top of the picture, so the view maps a drawing point d to
// the window with (d.x - sourceX) * zoom + displayX, (d.y - sourceY) * zoom + displayY. Every shape is
// painted with a solid pen by inverting the pixels under it.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "brushes/BrushKind.h"
#include "brushes/StrokeServices.h"

struct PreviewPoint {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const PreviewPoint&) const = default;
};

enum class PreviewKind : std::int32_t {
    None = 0,
    Polyline = 1, // `points`, joined in order
    Circle = 2,   // the ellipse inside `left`, `top`, `right`, `bottom`
    Arc = 3,      // `centre`, `radius`, from `startAngle` to `endAngle`
};

struct PreviewShape {
    PreviewKind kind = PreviewKind::None;
    std::int32_t penWidth = 1; // pixels on the screen
    bool onScreen = false;     // painted only while true

    std::vector<PreviewPoint> points;
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    PreviewPoint centre;
    float radius = 0.0f;
    // Degrees measured with y downwards (so growing clockwise on the screen). The arc runs
    // counterclockwise on the screen from the start to the end; equal angles give a full circle.
    float startAngle = 0.0f;
    float endAngle = 0.0f;

    // The arc in the usual painter convention: 0 at three o'clock, counterclockwise positive.
    float ScreenStartAngle() const { return -startAngle; }
    // Counterclockwise extent in degrees, in (0, 360].
    float ScreenSweep() const {
        float sweep = startAngle - endAngle;
        while (sweep <= 0.0f) {
            sweep += 360.0f;
        }
        while (sweep > 360.0f) {
            sweep -= 360.0f;
        }
        return sweep;
    }
};

// One shape per role.
struct StrokePreview {
    PreviewShape cursorCircle; // brush outline at the mouse; the view hides it whenever it redraws the canvas
    PreviewShape pathLine;     // straight line and polyline rubber band, the control polygon of a curve
    PreviewShape curve;
    PreviewShape circle;
    PreviewShape arc;
    PreviewShape polygon;
    PreviewShape radiusLine; // centre to the first point or the cursor
    PreviewShape secondLine; // centre to the cursor once two points exist

    template <typename F> void ForEach(F&& f) {
        for (PreviewShape* s :
             {&cursorCircle, &pathLine, &curve, &circle, &arc, &polygon, &radiusLine, &secondLine}) {
            f(*s);
        }
    }
    template <typename F> void ForEach(F&& f) const {
        for (const PreviewShape* s :
             {&cursorCircle, &pathLine, &curve, &circle, &arc, &polygon, &radiusLine, &secondLine}) {
            f(*s);
        }
    }

    // To show a shape: set its new geometry and mark it on screen; to hide it: mark it hidden. The
    // geometry comes from window points through the view's mapping.
    void Show(PreviewShape& shape);
    void Hide(PreviewShape& shape);
    // Hides every rubber band of the drawn paths (not the brush outline).
    void HidePathShapes();
    // True once after any shape was shown or hidden: the view then paints the shapes again.
    bool TakeChanged();
    // The pen widths of a stroke's start: 1 for every shape, 3 for the main shape of the path kind.
    void SetPenWidths(PathKind path);

    // The brush outline around a window point: half-size trunc(zoom × (trunc(brushSize) / 2)) pixels.
    void ShowCursorCircle(const ViewMapping& m, WindowPoint point, float brushSize);
    void ShowLine(const ViewMapping& m, PreviewShape& shape, WindowPoint from, WindowPoint to);
    // The path line through the points and the cursor; closed: back to the first point.
    void ShowPathLine(const ViewMapping& m, const std::vector<WindowPoint>& points, WindowPoint cursor,
                      bool closed);
    // The curve through the points and the cursor, sampled every 5 pixels.
    void ShowCurve(const ViewMapping& m, const std::vector<WindowPoint>& points, WindowPoint cursor,
                   bool closed);
    // The circle around `centre` through `cursor`.
    void ShowRadiusCircle(const ViewMapping& m, WindowPoint centre, WindowPoint cursor);
    // The radius from the centre to the cursor and the circle it draws.
    void ShowRadiusPreview(const ViewMapping& m, WindowPoint centre, WindowPoint cursor);
    // With the second point placed: its radius stays, a second line follows the cursor and the circle
    // goes.
    void ShowSecondPointPreview(const ViewMapping& m, WindowPoint centre, WindowPoint second,
                                WindowPoint cursor);
    // The arc around `centre` from `start` to the cursor; `backwards` when the mouse went mostly
    // clockwise, so that it runs from the cursor back to the start.
    void ShowArc(const ViewMapping& m, WindowPoint centre, WindowPoint start, WindowPoint cursor,
                 bool backwards);
    // The regular polygon around `centre` with the vertex `first` and its neighbour at the cursor.
    void ShowPolygon(const ViewMapping& m, WindowPoint centre, WindowPoint first, WindowPoint cursor);

private:
    bool changed_ = false;
};
