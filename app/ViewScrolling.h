#pragma once
// The zoom and the scroll position of the view: the geometry between the window and the canvas
// (ViewGeometry) kept in step with the scroll area's scroll bars and client size, the zoom commands,
// and the zoom as the status line shows it.

#include <QPoint>
#include <QString>
#include <functional>

#include "app/ViewGeometry.h"

class PaintCanvas;
class QAbstractScrollArea;

class ViewScrolling {
public:
    struct Listeners {
        std::function<void(const QString&)> zoomTextChanged;
        // The picture moved under the pointer (a zoom step, a new scroll position of the zoom commands).
        std::function<void()> moved;
    };
    ViewScrolling(QAbstractScrollArea& area, const PaintCanvas& canvas, Listeners listeners);

    ViewGeometry& Geometry() { return geometry_; }
    const ViewGeometry& Geometry() const { return geometry_; }
    // The zoom on the status line, for example "150%".
    const QString& ZoomText() const { return zoomText_; }

    // The scroll bars' ranges for a content of this size and the client size.
    void SetContentSize(ScrollSize size);
    // The scroll sizes of the present zoom; every change of the zoom ends here.
    void UpdateScrollSizes();
    // The scroll bars' ranges again after the client size changed.
    void SyncScrollBars();
    // The geometry follows the scroll bars' position.
    void FollowScrollBars();
    // Zoom 1 on the whole canvas, scrolled to its top-left corner.
    void ResetToCanvas();

    QPoint ScrollBarPosition() const;
    // Scrolls to a position (horizontally first), kept inside the scroll range by the scroll bars.
    void ScrollTo(QPoint position);
    // How far one line of the wheel scrolls sideways.
    int SidewaysStep() const;

    void ZoomIn() { ZoomStep(true); }
    void ZoomOut() { ZoomStep(false); }
    void ZoomActual();
    void ZoomFit();
    // One zoom step in or out that keeps the picture point under the client point where it is, as far
    // as the scroll range allows (Ctrl + wheel).
    void ZoomAt(bool in, QPoint client);

private:
    // The client point the zoom commands zoom about.
    QPoint ZoomCentre() const;
    void ZoomStep(bool in);
    // After a zoom step: the scroll sizes of the new zoom and the scroll position nearest `target`.
    void ScrollToZoomed(const ScrollPosition& target);
    void ScrollToOrigin();
    void Moved();

    QAbstractScrollArea& area_;
    const PaintCanvas& canvas_;
    Listeners listeners_;
    ViewGeometry geometry_;
    ScrollSize contentSize_{100, 100};
    QString zoomText_;
};
