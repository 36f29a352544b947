// The habits painters bring from other painting programs, as the view meets them: Esc drops the path
// under way, Space held pans, [ and ] size the brush, Tab hides and shows the tool windows, Ctrl + click
// picks a colour, and the status line comes back to what the path kind expects.

#include <QApplication>
#include <QCursor>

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

void COvaneView::SetSpacePan(bool held) {
    if (held == spaceHeld_) {
        return;
    }
    spaceHeld_ = held;
    if (panning_) {
        return; // the drag under way keeps its closed hand until its button comes up
    }
    if (held) {
        viewport()->setCursor(Qt::OpenHandCursor);
        controller_->HideBrushOutline();
    } else {
        viewport()->unsetCursor();
        ShowOutlineAtPointer();
    }
}

void COvaneView::EndPan() {
    panning_ = false;
    if (spaceHeld_) {
        viewport()->setCursor(Qt::OpenHandCursor);
    } else {
        viewport()->unsetCursor();
        ShowOutlineAtPointer();
    }
}

void COvaneView::StepBrushSize(int direction) {
    if (toolBox_ == nullptr || !toolBox_->StepBrushSize(direction)) {
        return;
    }
    // The tool box's message has refreshed the brush; its outline follows at once.
    if (!spaceHeld_ && !panning_) {
        controller_->HideBrushOutline();
        ShowOutlineAtPointer();
    }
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

void COvaneView::PickColourAt(const QPoint& client) {
    controller_->PickColour(WindowPoint{client.x(), client.y()});
}

void COvaneView::ShowGuidanceAgain() {
    if (!initialised_ || busyCursor_ || buttonDown_ || panning_) {
        return;
    }
    const PathKind path = controller_->Brush().pathKind;
    if (statusText_ == QString::fromUtf8(StrokeController::GuidanceText(path))) {
        return;
    }
    // A time or a message is left to be read for a moment; an empty line is filled at once.
    if (!statusText_.isEmpty() && statusSince_.isValid() &&
        statusSince_.elapsed() < options_.guidanceReturnMillis) {
        return;
    }
    controller_->ShowGuidance(path);
}
