/*
 * A mouse-transparent widget whose painting is its owner's callback. Without a callback it paints
 * nothing.
 */
#include "qtshared/PaintedFrame.h"

#include <QPainter>

PaintedFrame::PaintedFrame(const QString& id, QWidget* parent) : QWidget(parent) {
    setObjectName(id);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PaintedFrame::paintEvent(QPaintEvent*) {
    if (painter_) {
        QPainter painter(this);
        painter_(painter);
    }
}
