#pragma once
// One stroke from the mouse to the canvas. The view's mouse events become the points of a path, by a
// small state machine for each path kind, with rubber-band previews (StrokePreview) and guidance
// texts; the stroke's painter (StrokePainter) puts the path on the canvas, and the stroke is recorded
// for undo when it ends.

#include <cstdint>
#include <string>
#include <vector>

#include "brushes/BrushSettings.h"
#include "brushes/StrokePainter.h"
#include "brushes/StrokePreview.h"
#include "brushes/StrokeServices.h"
#include "engine/ResultCode.h"
#include "engine/UpdateRect.h"

class PaintCanvas;

// The mouse events the view forwards, each with the position in window pixels after SnapToGrid.
enum class StrokeEvent : std::int32_t {
    ButtonDown = 1,  // left button pressed
    Move = 2,        // mouse moved, with or without a button held
    ButtonUp = 3,    // left button released
    DoubleClick = 4, // left double click (in place of the second press)
    RightDown = 5,   // right button pressed without Shift
};

class StrokeController {
public:
    // The brush source, canvas settings, recorder and message sink may be set later (the dialogs are
    // created after the view); while one is absent its part of a stroke is left out.
    StrokeController(PaintCanvas& canvas, ViewServices& view);

    void SetBrushSource(BrushSource* source) {
        brushSource = source;
        painter.SetBrushSource(source);
    }
    void SetCanvasSettingsSource(CanvasSettingsSource* source) { canvasSettings = source; }
    void SetRecorder(StrokeRecorder* target) { painter.SetRecorder(target); }
    void SetMessageSink(MessageSink* sink) {
        messages = sink;
        painter.SetMessageSink(sink);
    }

    // ---- Input ----

    // Handles one mouse event of the painting mode. Returns the failure of a commit or a freehand step.
    ResultCode HandleStrokeEvent(StrokeEvent type, WindowPoint point);
    // The pen's pressure for the events that follow (PenPressure keeps it in (0, 1]); 1, the mouse's,
    // lays every dab as the brush says. Freehand dabs of the kinds that lay paint carry it.
    void SetPenPressure(float reading) { penPressure = PenPressure(reading); }
    float CurrentPenPressure() const { return penPressure; }
    // The position the view passes to HandleStrokeEvent: on the nearest grid line crossing when the
    // grid is shown, snapping is on and the path is not freehand; otherwise unchanged.
    WindowPoint SnapToGrid(WindowPoint point) const;
    // Shows the path kind's guidance text in the status line.
    void ShowGuidance(PathKind path);
    // Esc, undo or redo, and another path kind chosen while a stroke is open. A drawn path under way is
    // dropped as taking back all its points with the right button drops it (its rubber band goes, nothing
    // is painted); a freehand stroke ends where it is, as at the button's release, and paints no more
    // until the next press. Afterwards no stroke is open, so nothing the journal does can fall inside one.
    void CancelStroke();
    // A stroke is open: a drawn path has its first point (or had points taken back), or a freehand drag
    // is under way.
    bool PathUnderWay() const { return strokeActive || !points.empty(); }
    // The eyedropper's pick at a window point, whatever the brush: the colour under it becomes the tool
    // box's colour. Nothing on the canvas changes and no stroke begins or ends.
    void PickColour(WindowPoint point);
    // The brush outline at a window point (after SnapToGrid), as a mouse move there shows it, or gone:
    // the view shows it only while the pointer is over it.
    void ShowBrushOutline(WindowPoint point);
    void HideBrushOutline();
    static const char* GuidanceText(PathKind path);

    // ---- Working brush ----

    // Takes a fresh copy of the tool box's brush (new hue variation) and shows its guidance text. A copy
    // with another path kind drops the path under way first, as SetPathKind does.
    void RefreshBrush();
    // The tool box chose a path kind. Another kind than the current one drops the path under way (as Esc
    // does): its points were placed for the old kind and would make a shape nobody chose.
    void SetPathKind(PathKind path);
    BrushSettings& Brush() { return brush; }
    const BrushSettings& Brush() const { return brush; }

    // ---- Application ----

    void BeginStroke();
    ResultCode FreehandStep(WindowPoint point);
    ResultCode CommitPath();
    void EndStroke();
    ResultCode StampAll() { return painter.StampAll(); }

    // ---- State the view reads ----

    const std::vector<WindowPoint>& Points() const { return points; }
    const StrokePreview& Preview() const { return preview; }
    // The view drew the canvas over the brush outline ("cursorHidden" = 1).
    void WipeCursor() { preview.cursorCircle.onScreen = false; }
    bool ButtonHeld() const { return buttonHeld; }
    bool StrokeActive() const { return strokeActive; }
    std::int32_t ClockwiseMoves() const { return clockwiseMoves; }
    std::int32_t CounterclockwiseMoves() const { return counterclockwiseMoves; }

private:
    // Input, by path kind.
    ResultCode HandleFreehand(StrokeEvent type, WindowPoint point);
    ResultCode HandleStraightLine(StrokeEvent type, WindowPoint point);
    ResultCode HandlePolyline(StrokeEvent type, WindowPoint point, bool curve);
    ResultCode HandleCircumference(StrokeEvent type, WindowPoint point);
    ResultCode HandleArc(StrokeEvent type, WindowPoint point);
    ResultCode HandleRegularPolygon(StrokeEvent type, WindowPoint point);
    // The right button on a path placed around a centre (arc, regular polygon): the last point goes,
    // and with it the shape of the second point; `circleAgain` shows the guide circle at once.
    void TakeBackCentredPoint(PreviewShape& shape, WindowPoint cursor, bool circleAgain);

    void AddPoint(WindowPoint point);
    // Adds the point; with `complete` points the path is committed.
    ResultCode AddPointTowards(WindowPoint point, std::size_t complete);
    ResultCode Commit();
    void CountArcTurn(WindowPoint cursor);
    // Polyline and Curve with "閉じる" ticked: the rubber band runs back to the first point.
    bool ClosedPath() const;
    void FlushPreview();
    void ReadCanvasSettings();

    PaintCanvas& canvas;
    ViewServices& view;
    BrushSource* brushSource = nullptr;
    CanvasSettingsSource* canvasSettings = nullptr;
    MessageSink* messages = nullptr;

    BrushSettings brush;
    StrokePainter painter{canvas, view, brush};
    std::vector<WindowPoint> points;
    StrokePreview preview;
    bool buttonHeld = false;
    bool strokeActive = false;
    std::int32_t clockwiseMoves = 0;
    std::int32_t counterclockwiseMoves = 0;
    WindowPoint previousCursor;
    float penPressure = 1.0f;
    float stepPressure = 1.0f; // the pressure of the stroke's previous freehand step
};
