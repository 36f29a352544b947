#pragma once
// The user's hand on the view: the mouse, the pen, the wheel, Esc, Space held and files dropped on it.
// Presses, moves and releases on the picture go to the stroke controller (snapped to the grid, with the
// pen's pressure); the middle button, or the left one with Space held, drags the picture; Ctrl + click
// picks a colour; Ctrl + wheel zooms about the pointer and Shift + wheel scrolls sideways. It knows
// where the pointer is, so it shows the brush outline there, and brings back the path kind's guidance
// when the pointer comes over the view.

#include <QPoint>
#include <QString>
#include <Qt>

#include "brushes/StrokeController.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QMouseEvent;
class QTabletEvent;
class QWheelEvent;
class QWidget;
class ViewBusy;
class ViewScrolling;

// What the input asks of the view around it.
class ViewInputHost {
public:
    virtual ~ViewInputHost() = default;
    // The view is set up: strokes may begin.
    virtual bool InputReady() const = 0;
    // A pen's pressure shapes its strokes.
    virtual bool PenPressureEnabled() const = 0;
    // The stroke controller took an event (`ended`: anything but a move).
    virtual void StrokeEventHandled(bool ended) = 0;
    // Shift + right click: the report of the pixel under the client point.
    virtual void ShowPixelInfo(QPoint client) = 0;
    // A file dropped on the view.
    virtual void OpenDroppedFile(const QString& path) = 0;
};

class ViewInput {
public:
    ViewInput(QWidget& viewport, StrokeController& controller, ViewScrolling& scrolling, ViewBusy& busy,
              ViewInputHost& host, int guidanceReturnMillis);

    // The events of the view's viewport; those that return false leave the event to the scroll area.
    void MousePress(QMouseEvent* event);
    void MouseMove(QMouseEvent* event);
    void MouseRelease(QMouseEvent* event);
    void MouseDoubleClick(QMouseEvent* event);
    bool Wheel(QWheelEvent* event);
    bool Key(QKeyEvent* event);
    // The pen's tip reaches the stroke input with its pressure (true); other tablet events are left to
    // the mouse events the platform makes of them (false).
    bool Pen(QTabletEvent* event);
    // The pointer coming and going shows and hides the brush outline.
    void PointerEntered();
    void PointerLeft();
    void DragEnter(QDragEnterEvent* event);
    void DragMove(QDragMoveEvent* event);
    void Drop(QDropEvent* event);

    // Space held: the pointer is a hand over the picture and the left button drags it, as the middle
    // button does; no stroke begins.
    void SetSpacePan(bool held);
    bool SpacePan() const { return spaceHeld_; }
    // The middle button (or the left with Space) is dragging the picture.
    bool Panning() const { return panning_; }
    bool ButtonDown() const { return buttonDown_ != 0; }
    int MouseMode() const { return mouseMode_; }
    // The view starts afresh: no button held, the painting mode.
    void Reset();

    // The brush outline where the pointer is, when it is over the view and no drag or pan is under way.
    void ShowOutlineAtPointer();
    // The brush changed: its outline follows at once.
    void BrushChanged();
    // The pointer is over the view: the status line says again what the path kind expects, once another
    // text has been there long enough to be read.
    void ShowGuidanceAgain();

private:
    void RouteStroke(StrokeEvent type, const QPoint& position, float pressure = 1.0f);
    void EndPan();

    QWidget& viewport_;
    StrokeController& controller_;
    ViewScrolling& scrolling_;
    ViewBusy& busy_;
    ViewInputHost& host_;
    int guidanceReturnMillis_;
    int buttonDown_ = 0;
    int mouseMode_ = 1;
    // Ctrl + wheel turns not yet worth a zoom step, Shift + wheel scrolling not yet a whole pixel.
    int wheelZoomDelta_ = 0;
    double wheelSideways_ = 0.0;
    // The pan: where it started on the client and the scroll position then.
    bool panning_ = false;
    bool penDown_ = false;       // the pen's tip touches the view
    bool pointerInside_ = false; // the pointer is over the view (entered and not left)
    QPoint panStart_;
    QPoint panScroll_;
    Qt::MouseButton panButton_ = Qt::MiddleButton;
    bool spaceHeld_ = false;
};
