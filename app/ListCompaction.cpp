#include "app/ListCompaction.h"

#include <QApplication>
#include <QTimer>
#include <utility>

#include "engine/PaintCanvas.h"

namespace {
// How long a step waits while a dialog or a long operation has the window.
constexpr int kBusyRetryMillis = 200;
} // namespace

ListCompaction::ListCompaction(PaintCanvas& canvas, std::function<bool()> busy, QObject* parent)
    : QObject(parent), canvas_(canvas), busy_(std::move(busy)) {}

void ListCompaction::Schedule() {
    if (timer_ == nullptr) {
        timer_ = new QTimer(this);
        timer_->setSingleShot(true);
        connect(timer_, &QTimer::timeout, this, &ListCompaction::Step);
    }
    if (!timer_->isActive() && canvas_.ListsWorthCompacting()) {
        // A zero timer fires once the events waiting have been handled.
        timer_->start(0);
    }
}

void ListCompaction::Step() {
    if ((busy_ && busy_()) || QApplication::activeModalWidget() != nullptr) {
        timer_->start(kBusyRetryMillis);
        return;
    }
    if (!canvas_.CompactLists(PaintCanvas::kCompactionStep)) {
        timer_->start(0);
    }
}
