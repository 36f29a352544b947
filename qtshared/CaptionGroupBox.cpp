/*
 * Draws a group box in two steps so that its whole caption shows. The style paints the frame with
 * the label part removed, and the title is then drawn into CaptionRect. CaptionRect starts from
 * the style's label rectangle and widens it to the title's full advance width.
 */
#include "qtshared/CaptionGroupBox.h"

#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <algorithm>

QRect CaptionGroupBox::CaptionRect() const {
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    QRect caption = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    // Two pixels past the advance keep the last glyph's edge inside the box. For example, a title
    // 70 pixels wide gets a 72-pixel box unless the style's box is already wider.
    const int whole = fontMetrics().horizontalAdvance(title()) + 2;
    caption.setWidth(std::max(caption.width(), whole));
    // Clipping to the widget keeps a caption longer than the box from being drawn outside it.
    return caption.intersected(rect());
}

void CaptionGroupBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    // The style draws the frame, which keeps the room for the caption; the caption is drawn here.
    QStyleOptionGroupBox frame = option;
    frame.subControls &= ~QStyle::SC_GroupBoxLabel;
    painter.drawComplexControl(QStyle::CC_GroupBox, frame);
    if (!title().isEmpty()) {
        // TextShowMnemonic underlines an "&" shortcut as the style would, and isEnabled picks the
        // palette group.
        painter.drawItemText(CaptionRect(), Qt::TextShowMnemonic | Qt::AlignLeft | Qt::AlignVCenter,
                             palette(), isEnabled(), title(), QPalette::WindowText);
    }
}
