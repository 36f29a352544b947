#include "app/ViewInput.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QWheelEvent>
#include <QWidget>

#include "app/ViewBusy.h"
#include "app/ViewScrolling.h"

ViewInput::ViewInput(QWidget& viewport, StrokeController& controller, ViewScrolling& scrolling,
                     ViewBusy& busy, ViewInputHost& host, int guidanceReturnMillis)
    : viewport_(viewport), controller_(controller), scrolling_(scrolling), busy_(busy), host_(host),
      guidanceReturnMillis_(guidanceReturnMillis) {}

void ViewInput::Reset() {
    buttonDown_ = 0;
    mouseMode_ = 1;
}

void ViewInput::RouteStroke(StrokeEvent type, const QPoint& position, float pressure) {
    if (mouseMode_ != 1 || !host_.InputReady()) {
        return;
    }
    const WindowPoint snapped = controller_.SnapToGrid(WindowPoint{position.x(), position.y()});
    controller_.SetPenPressure(pressure);
    controller_.HandleStrokeEvent(type, snapped);
    controller_.SetPenPressure(1.0f);
    // A path that took long to paint: clicks made meanwhile start no new one.
    busy_.DiscardInputMadeWhileBusy();
    const bool ended = type != StrokeEvent::Move;
    // A path that ended without a word (a commit that failed quietly) leaves the line to its guidance.
    if (ended && busy_.StatusText().isEmpty() && !controller_.PathUnderWay()) {
        controller_.ShowGuidance(controller_.Brush().pathKind);
    }
    host_.StrokeEventHandled(ended);
}

void ViewInput::PointerEntered() {
    pointerInside_ = true;
    ShowOutlineAtPointer();
    ShowGuidanceAgain();
}

void ViewInput::PointerLeft() {
    // For any window, a dialog that opens over the view included: the outline would stay behind.
    pointerInside_ = false;
    controller_.HideBrushOutline();
}

bool ViewInput::Pen(QTabletEvent* event) {
    // Only the tip paints through here; the pen's side buttons and a pen moving with one of them held
    // come back as mouse events (the right button, the middle-button pan).
    const bool tip = event->type() == QEvent::TabletMove
                         ? (event->buttons() & ~Qt::MouseButtons(Qt::LeftButton)) == Qt::NoButton
                         : event->button() == Qt::LeftButton;
    // Space held, or Ctrl with the press, makes the pen's touch the mouse's: a pan or a colour pick.
    const bool picks =
        event->type() == QEvent::TabletPress && event->modifiers().testFlag(Qt::ControlModifier);
    if (!tip || panning_ || (spaceHeld_ && !penDown_) || picks) {
        event->ignore();
        return false;
    }
    event->accept();
    const QPoint p = event->position().toPoint();
    const float pressure = host_.PenPressureEnabled() ? static_cast<float>(event->pressure()) : 1.0f;
    switch (event->type()) {
    case QEvent::TabletPress:
        penDown_ = true;
        buttonDown_ = 1;
        RouteStroke(StrokeEvent::ButtonDown, p, pressure);
        break;
    case QEvent::TabletMove:
        if (penDown_ && !(event->buttons() & Qt::LeftButton)) {
            // The tip is up again though its release never came (lifted outside the window): the stroke
            // ends here, as it would have at the release.
            penDown_ = false;
            if (buttonDown_) {
                RouteStroke(StrokeEvent::ButtonUp, p, pressure);
                buttonDown_ = 0;
            }
        }
        RouteStroke(StrokeEvent::Move, p, pressure);
        break;
    default:
        penDown_ = false;
        if (buttonDown_) {
            RouteStroke(StrokeEvent::ButtonUp, p, pressure);
            buttonDown_ = 0;
        }
        break;
    }
    return true;
}

void ViewInput::MousePress(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // While the pen touches, mouse copies of its events would paint a second time.
    if (penDown_ && event->button() == Qt::LeftButton) {
        return;
    }
    if (panning_) {
        return; // one pan at a time; the other button waits for it to end
    }
    // The middle button pans, and so does the left one while Space is held, unless a freehand drag is
    // under way (Space came in the middle of it).
    const bool spacePan = event->button() == Qt::LeftButton && spaceHeld_ && !buttonDown_;
    if (event->button() == Qt::MiddleButton || spacePan) {
        panning_ = true;
        panButton_ = event->button();
        panStart_ = p;
        panScroll_ = scrolling_.ScrollBarPosition();
        viewport_.setCursor(Qt::ClosedHandCursor);
        controller_.HideBrushOutline();
    } else if (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ControlModifier) &&
               !buttonDown_) {
        // Ctrl + click picks the colour under the pointer and stays with the current brush.
        controller_.PickColour(WindowPoint{p.x(), p.y()});
    } else if (event->button() == Qt::LeftButton) {
        buttonDown_ = 1;
        RouteStroke(StrokeEvent::ButtonDown, p);
    } else if (event->button() == Qt::RightButton) {
        if (event->modifiers() & Qt::ShiftModifier) {
            host_.ShowPixelInfo(p);
        } else {
            RouteStroke(StrokeEvent::RightDown, p);
        }
    }
}

void ViewInput::MouseMove(QMouseEvent* event) {
    if (panning_) {
        // The picture follows the hand: dragging left shows more of the right.
        const QPoint moved = event->position().toPoint() - panStart_;
        scrolling_.ScrollTo(panScroll_ - moved);
        return;
    }
    if (penDown_) {
        return;
    }
    const QPoint p = event->position().toPoint();
    pointerInside_ = viewport_.rect().contains(p);
    // Space held: the hand is over the picture, not the brush (a freehand drag under way goes on).
    if (spaceHeld_ && !buttonDown_) {
        return;
    }
    RouteStroke(StrokeEvent::Move, p);
    // While a held button drags outside the view the moves still come; the outline is not drawn there.
    if (!pointerInside_) {
        controller_.HideBrushOutline();
    } else {
        ShowGuidanceAgain();
    }
}

void ViewInput::MouseRelease(QMouseEvent* event) {
    if (panning_ && event->button() == panButton_) {
        EndPan();
        return;
    }
    if (event->button() == Qt::MiddleButton) {
        return;
    }
    if (event->button() != Qt::LeftButton || !buttonDown_ || penDown_) {
        return;
    }
    RouteStroke(StrokeEvent::ButtonUp, event->position().toPoint());
    buttonDown_ = 0;
}

void ViewInput::MouseDoubleClick(QMouseEvent* event) {
    // The second click of a pan or of a colour pick ends no path.
    if (panning_ || spaceHeld_ || event->modifiers().testFlag(Qt::ControlModifier)) {
        return;
    }
    if (event->button() == Qt::LeftButton) {
        RouteStroke(StrokeEvent::DoubleClick, event->position().toPoint());
    }
}

bool ViewInput::Wheel(QWheelEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    // A wheel that only turns sideways (some mice, touchpads) counts as the same turn.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (mods & Qt::ControlModifier) {
        // A notch of 120 is one zoom step; finer wheels add up to it.
        wheelZoomDelta_ += delta;
        const QPoint at = event->position().toPoint();
        while (wheelZoomDelta_ >= 120) {
            wheelZoomDelta_ -= 120;
            scrolling_.ZoomAt(true, at);
        }
        while (wheelZoomDelta_ <= -120) {
            wheelZoomDelta_ += 120;
            scrolling_.ZoomAt(false, at);
        }
        event->accept();
        return true;
    }
    if (mods & Qt::ShiftModifier) {
        // Sideways by as many lines as the plain wheel scrolls upright; turning away scrolls right.
        wheelSideways_ +=
            static_cast<double>(delta) / 120.0 * QApplication::wheelScrollLines() * scrolling_.SidewaysStep();
        const int move = static_cast<int>(wheelSideways_);
        wheelSideways_ -= move;
        const QPoint position = scrolling_.ScrollBarPosition();
        scrolling_.ScrollTo(QPoint(position.x() - move, position.y()));
        event->accept();
        return true;
    }
    return false;
}

bool ViewInput::Key(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        controller_.CancelStroke();
        event->accept();
        return true;
    }
    return false;
}

void ViewInput::DragEnter(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void ViewInput::DragMove(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void ViewInput::Drop(QDropEvent* event) {
    // A file dropped while a long operation shows itself (a redraw lets the window paint) waits for none.
    if (busy_.Busy()) {
        event->ignore();
        return;
    }
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            host_.OpenDroppedFile(url.toLocalFile());
            busy_.DiscardInputMadeWhileBusy();
            return;
        }
    }
}

void ViewInput::SetSpacePan(bool held) {
    if (held == spaceHeld_) {
        return;
    }
    spaceHeld_ = held;
    if (panning_) {
        return; // the drag under way keeps its closed hand until its button comes up
    }
    if (held) {
        viewport_.setCursor(Qt::OpenHandCursor);
        controller_.HideBrushOutline();
    } else {
        viewport_.unsetCursor();
        ShowOutlineAtPointer();
    }
}

void ViewInput::EndPan() {
    panning_ = false;
    if (spaceHeld_) {
        viewport_.setCursor(Qt::OpenHandCursor);
    } else {
        viewport_.unsetCursor();
        ShowOutlineAtPointer();
    }
}

void ViewInput::ShowOutlineAtPointer() {
    if (!host_.InputReady() || !pointerInside_ || mouseMode_ != 1 || panning_ || spaceHeld_ || penDown_) {
        return;
    }
    const QPoint p = viewport_.mapFromGlobal(QCursor::pos(viewport_.screen()));
    if (!viewport_.rect().contains(p)) {
        return;
    }
    controller_.ShowBrushOutline(controller_.SnapToGrid(WindowPoint{p.x(), p.y()}));
}

void ViewInput::BrushChanged() {
    if (!spaceHeld_ && !panning_) {
        controller_.HideBrushOutline();
        ShowOutlineAtPointer();
    }
}

void ViewInput::ShowGuidanceAgain() {
    if (!host_.InputReady() || busy_.Busy() || buttonDown_ || panning_) {
        return;
    }
    const PathKind path = controller_.Brush().pathKind;
    if (busy_.StatusText() == QString::fromUtf8(StrokeController::GuidanceText(path))) {
        return;
    }
    // A time or a message is left to be read for a moment; an empty line is filled at once.
    if (!busy_.StatusText().isEmpty() && busy_.StatusNewerThan(guidanceReturnMillis_)) {
        return;
    }
    controller_.ShowGuidance(path);
}
