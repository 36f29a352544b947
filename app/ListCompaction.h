#pragma once
// Memory of the painting while it is painted: the pixel lists' arrays that lists have grown out of are
// given back by compacting the lists a step at a time, whenever the window has nothing else to do (between
// two mouse events of a stroke, after a stroke), so that no stroke waits for it.

#include <QObject>
#include <functional>

class PaintCanvas;
class QTimer;

class ListCompaction : public QObject {
public:
    // `busy` tells whether a long piece of work holds the window: the steps wait for it.
    ListCompaction(PaintCanvas& canvas, std::function<bool()> busy, QObject* parent);

    // After a stroke or an undo: the steps begin once the events waiting are handled, when the lists are
    // worth compacting.
    void Schedule();

private:
    void Step();

    PaintCanvas& canvas_;
    std::function<bool()> busy_;
    QTimer* timer_ = nullptr;
};
