// Memory of the painting while it is painted: the pixel lists' arrays that lists have grown out of are
// given back by compacting the lists a step at a time, whenever the window has nothing else to do (between
// two mouse events of a stroke, after a stroke), so that no stroke waits for it.

#include <QApplication>
#include <QTimer>

#include "app/COvaneView.h"

namespace {
// How long a step waits while a dialog or a long operation has the window.
constexpr int kBusyRetryMillis = 200;
} // namespace

void COvaneView::ScheduleListCompaction() {
    if (compactionTimer_ == nullptr) {
        compactionTimer_ = new QTimer(this);
        compactionTimer_->setSingleShot(true);
        connect(compactionTimer_, &QTimer::timeout, this, &COvaneView::OnCompactionTimer);
    }
    if (!compactionTimer_->isActive() && canvas_.ListsWorthCompacting()) {
        // A zero timer fires once the events waiting have been handled.
        compactionTimer_->start(0);
    }
}

void COvaneView::OnCompactionTimer() {
    if (busyCursor_ || QApplication::activeModalWidget() != nullptr) {
        compactionTimer_->start(kBusyRetryMillis);
        return;
    }
    if (!canvas_.CompactLists(PaintCanvas::kCompactionStep)) {
        compactionTimer_->start(0);
    }
}
