#pragma once
// The 32 × 32 faces of the tool bar's buttons, drawn at start-up.

#include <QPixmap>

inline constexpr int ToolBarIconSize = 32;

// The button face of a tool bar command; a null pixmap for commands without a button.
QPixmap ToolBarPixmap(int commandId);
