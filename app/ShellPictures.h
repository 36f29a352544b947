#pragma once
// The program's own pictures, drawn at start-up: the 32 × 32 tool bar buttons, the application icon
// and the About picture.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainterPath>
#include <QPixmap>

inline constexpr int ToolBarIconSize = 32;
inline constexpr int AboutPictureWidth = 692;
inline constexpr int AboutPictureHeight = 116;

// The button face of a tool bar command; a null pixmap for commands without a button.
QPixmap ToolBarPixmap(int commandId);
QIcon ApplicationIcon();
// The icon's picture drawn at a size (square, premultiplied alpha).
QImage ApplicationIconPicture(int size);
QImage AboutPicture();
// The name "ヌリモコ" on the About picture: white letters with a rim of this colour around them.
QPainterPath AboutTitlePath();
inline const QColor AboutTitleRim{40, 32, 64};
