#include "app/ViewScrolling.h"

#include <QAbstractScrollArea>
#include <QRectF>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/PaintCanvas.h"

ViewScrolling::ViewScrolling(QAbstractScrollArea& area, const PaintCanvas& canvas, Listeners listeners)
    : area_(area), canvas_(canvas), listeners_(std::move(listeners)) {}

void ViewScrolling::Moved() {
    if (listeners_.moved) {
        listeners_.moved();
    }
}

void ViewScrolling::SetContentSize(ScrollSize size) {
    contentSize_ = size;
    SyncScrollBars();
}

void ViewScrolling::UpdateScrollSizes() {
    SetContentSize(geometry_.ScrollSizes(canvas_.width, canvas_.height));
    // Every change of the zoom ends here.
    const QString zoom = QString::fromStdString(ZoomPercentText(geometry_.Zoom()));
    if (zoom != zoomText_) {
        zoomText_ = zoom;
        if (listeners_.zoomTextChanged) {
            listeners_.zoomTextChanged(zoomText_);
        }
    }
}

void ViewScrolling::SyncScrollBars() {
    const QSize client = area_.viewport()->size();
    auto setBar = [](QScrollBar* bar, int content, int visible) {
        bar->setRange(0, std::max(0, content - visible));
        bar->setPageStep(std::max(1, content / 10));
        bar->setSingleStep(std::max(1, content / 100));
    };
    setBar(area_.horizontalScrollBar(), contentSize_.width, client.width());
    setBar(area_.verticalScrollBar(), contentSize_.height, client.height());
    FollowScrollBars();
}

void ViewScrolling::FollowScrollBars() {
    geometry_.SetScrollPosition(area_.horizontalScrollBar()->value(), area_.verticalScrollBar()->value());
}

void ViewScrolling::ScrollToOrigin() {
    area_.horizontalScrollBar()->setValue(0);
    area_.verticalScrollBar()->setValue(0);
    geometry_.SetScrollPosition(0, 0);
}

void ViewScrolling::ResetToCanvas() {
    geometry_.ResetToCanvas(canvas_.width, canvas_.height);
    UpdateScrollSizes();
    ScrollToOrigin();
    geometry_.ZeroOrigins();
}

QPoint ViewScrolling::ScrollBarPosition() const {
    return QPoint(area_.horizontalScrollBar()->value(), area_.verticalScrollBar()->value());
}

void ViewScrolling::ScrollTo(QPoint position) {
    area_.horizontalScrollBar()->setValue(position.x());
    area_.verticalScrollBar()->setValue(position.y());
}

int ViewScrolling::SidewaysStep() const {
    return area_.horizontalScrollBar()->singleStep();
}

// The zoom commands (menu, tool bar and keys) zoom about the middle of what the view shows of the
// picture and bring that point to the middle of the view, as far as the scroll range allows: while the
// picture fills the view its middle stays where it is; a picture smaller than the view stays at the
// top-left, and once it outgrows the view its middle comes to the middle.
QPoint ViewScrolling::ZoomCentre() const {
    const FloatRect& d = geometry_.displayRect;
    const QRectF client(area_.viewport()->rect());
    const QRectF shown = client.intersected(QRectF(d.x, d.y, d.width, d.height));
    const QPointF centre = shown.isEmpty() ? client.center() : shown.center();
    return QPoint(static_cast<int>(centre.x()), static_cast<int>(centre.y()));
}

void ViewScrolling::ZoomStep(bool in) {
    const QPoint from = ZoomCentre();
    const QPoint to(area_.viewport()->width() / 2, area_.viewport()->height() / 2);
    ScrollToZoomed(geometry_.ZoomMoving(in, from.x(), from.y(), to.x(), to.y()));
}

void ViewScrolling::ZoomActual() {
    geometry_.ZoomActual();
    UpdateScrollSizes();
    ScrollToOrigin();
    geometry_.ZeroOrigins();
    Moved();
}

void ViewScrolling::ZoomFit() {
    const QSize client = area_.viewport()->size();
    if (!geometry_.ZoomFit(client.width(), client.height(), canvas_.width, canvas_.height)) {
        return;
    }
    UpdateScrollSizes();
    ScrollToOrigin();
    geometry_.ZeroOrigins();
    Moved();
}

void ViewScrolling::ZoomAt(bool in, QPoint client) {
    ScrollToZoomed(geometry_.ZoomAbout(in, client.x(), client.y()));
}

void ViewScrolling::ScrollToZoomed(const ScrollPosition& target) {
    UpdateScrollSizes();
    // The scroll bars keep the position inside the range; where the picture is smaller than the window it
    // stays at the top-left, as after the zoom commands.
    area_.horizontalScrollBar()->setValue(static_cast<int>(std::lround(target.x)));
    area_.verticalScrollBar()->setValue(static_cast<int>(std::lround(target.y)));
    FollowScrollBars();
    Moved();
}
