// The habits painters bring from other painting programs, as the view meets them: Esc drops the path
// under way, [ and ] size the brush, and Tab hides and shows the tool windows. (Space held and
// Ctrl + click are the input's: ViewInput.)

#include <QApplication>

#include "app/COvaneView.h"
#include "app/ToolWindows.h"
#include "dialogs/CDlgBackground.h"
#include "toolbox/CDlgToolBox.h"

bool COvaneView::OwnsWindow(const QWidget* window) const {
    if (window == nullptr) {
        return false;
    }
    return window == this->window() || (toolBox_ != nullptr && window == toolBox_) ||
           (canvasDialog_ != nullptr && window == canvasDialog_);
}

bool COvaneView::DropPathUnderWay() {
    if (!initialised_ || !controller_->PathUnderWay()) {
        return false;
    }
    controller_->CancelStroke();
    emit commandStateChanged();
    return true;
}

void COvaneView::StepBrushSize(int direction) {
    if (toolBox_ == nullptr || !toolBox_->StepBrushSize(direction)) {
        return;
    }
    // The tool box's message has refreshed the brush; its outline follows at once.
    input_.BrushChanged();
}

void COvaneView::ToggleToolWindows() {
    if (toolBox_ == nullptr && canvasDialog_ == nullptr) {
        return;
    }
    const bool toolBoxShown = toolBox_ != nullptr && ToolWindow::IsShown(toolBox_);
    const bool canvasDialogShown = canvasDialog_ != nullptr && ToolWindow::IsShown(canvasDialog_);
    QWidget* main = window();
    if (toolBoxShown || canvasDialogShown) {
        tabHidToolBox_ = toolBoxShown;
        tabHidCanvasDialog_ = canvasDialogShown;
        const bool toolActive =
            OwnsWindow(QApplication::activeWindow()) && QApplication::activeWindow() != main;
        if (toolBoxShown) {
            ToolWindow::Hide(toolBox_);
        }
        if (canvasDialogShown) {
            ToolWindow::Hide(canvasDialog_);
        }
        // The keys stay with the program: the main window takes them over from a hidden tool window.
        if (toolActive) {
            main->activateWindow();
        }
    } else {
        // The window the key was pressed in keeps the focus.
        const bool both = !tabHidToolBox_ && !tabHidCanvasDialog_;
        if (toolBox_ != nullptr && (both || tabHidToolBox_)) {
            ToolWindow::ShowInactive(toolBox_);
        }
        if (canvasDialog_ != nullptr && (both || tabHidCanvasDialog_)) {
            ToolWindow::ShowInactive(canvasDialog_);
            CopyBackgroundToDialog();
        }
    }
    emit commandStateChanged();
}
