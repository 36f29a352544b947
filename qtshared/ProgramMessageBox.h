#pragma once
// The program's message boxes: captioned "ヌリモコ", without an icon, and wide enough that a window
// manager's title bar shows the whole caption beside its icon and buttons (a box as narrow as its short
// text showed only "…" there).

#include <QMessageBox>
#include <QString>

class QWidget;

// Room a title bar takes beside its caption: the window's icon, up to four buttons and the margins.
inline constexpr int TitleBarAllowance = 160;

// A message box of the program with no buttons yet; `WidenForTitle` has been applied.
void PrepareProgramMessageBox(QMessageBox& box, const QString& text);
// Makes the box at least as wide as its caption needs in a title bar.
void WidenForTitle(QMessageBox& box);
// The caption's width in the title bar's (bold) font, plus TitleBarAllowance.
int TitleBarWidth(const QString& title);
// A message box with the text and an OK button, shown until it is closed.
void ShowProgramMessage(QWidget* owner, const QString& text);
