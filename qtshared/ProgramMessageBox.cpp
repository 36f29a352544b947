#include "qtshared/ProgramMessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

namespace {
const char* const ProgramTitle = "ヌリモコ";
} // namespace

int TitleBarWidth(const QString& title) {
    // The font Qt itself takes for title bars; window managers draw captions in bold.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + TitleBarAllowance;
}

void WidenForTitle(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) {
        return;
    }
    // The box sizes itself from its layout's minimum width each time it is shown.
    grid->addItem(
        new QSpacerItem(TitleBarWidth(box.windowTitle()), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
        grid->rowCount(), 0, 1, grid->columnCount());
}

void PrepareProgramMessageBox(QMessageBox& box, const QString& text) {
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(QString::fromUtf8(ProgramTitle));
    box.setText(text);
    WidenForTitle(box);
}

void ShowProgramMessage(QWidget* owner, const QString& text) {
    QMessageBox box(owner);
    PrepareProgramMessageBox(box, text);
    box.addButton(QMessageBox::Ok);
    box.exec();
}
