/*
 * Keeps the view's status text and its busy state. Begin sets the wait cursor and starts the
 * clock. WaitForUser pauses both while dialogs are open, counting nested dialogs by depth. End
 * reports the working time and restores the cursor. The override cursor is on the stack exactly
 * while busyCursor_ is set and busyWaiting_ is clear, so each restore matches one set.
 */
#include "app/ViewBusy.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <utility>

#include "app/QueuedInput.h"
#include "qtshared/ShellTexts.h"

ViewBusy::ViewBusy(QWidget& window, std::function<void(const QString&)> statusChanged)
    : window_(window), statusChanged_(std::move(statusChanged)) {}

// Takes off a wait cursor that is still set because End never ran.
ViewBusy::~ViewBusy() {
    if (busyCursor_ && !busyWaiting_) {
        QGuiApplication::restoreOverrideCursor();
    }
}

void ViewBusy::SetText(const QString& text) {
    statusText_ = text;
    statusSince_.start();
    if (statusChanged_) {
        statusChanged_(statusText_);
    }
}

void ViewBusy::SetStatusText(const std::string& text) {
    SetText(QString::fromStdString(text));
}

void ViewBusy::ShowProgress(const std::string& text, int percent) {
    SetText(ProgressText(QString::fromStdString(text), percent));
}

void ViewBusy::ReportProgress(int phase, int percent) {
    // Documents report every record, but the pane changes only ten times and each change repaints at
    // once: repainting an unchanged text for every record made saving large paintings crawl.
    if (ProgressText(ProgressKindText(phase), percent) == statusText_) {
        return;
    }
    ShowProgress(ProgressKindText(phase).toStdString(), percent);
}

void ViewBusy::Begin(const char* text) {
    busyStart_.start();
    busyWorked_ = 0;
    busySinceInput_ = true;
    if (text != nullptr) {
        SetStatusText(text);
    }
    // A Begin without an End before it removes the earlier wait cursor first, so only one override
    // stays stacked.
    if (busyCursor_ && !busyWaiting_) {
        QGuiApplication::restoreOverrideCursor();
    }
    busyWaiting_ = false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    busyCursor_ = true;
}

void ViewBusy::End() {
    // Time from before waits is already in busyWorked_: 300 ms before a dialog plus 200 ms after
    // it reports 500 ms, and the dialog's own time is left out.
    const std::int64_t running = busyStart_.isValid() && !busyWaiting_ ? busyStart_.elapsed() : 0;
    SetText(BusyTimeText(busyWorked_ + running));
    if (busyCursor_ && !busyWaiting_) {
        QGuiApplication::restoreOverrideCursor();
    }
    busyCursor_ = false;
    busyWaiting_ = false;
    busyWorked_ = 0;
}

void ViewBusy::WaitForUser(bool waiting) {
    if (waiting) {
        // The time the user takes to answer is not the work's; the box gets the ordinary pointer.
        if (busyCursor_ && !busyWaiting_) {
            busyWaiting_ = true;
            busyWorked_ += busyStart_.elapsed();
            QGuiApplication::restoreOverrideCursor();
        }
        ++waitDepth_;
        return;
    }
    // Only the outermost dialog's close restarts the clock and the cursor; a close at depth 0 is
    // ignored.
    if (waitDepth_ > 0 && --waitDepth_ == 0 && busyWaiting_) {
        busyWaiting_ = false;
        busyStart_.start();
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

void ViewBusy::ShowNow() {
    // Pending non-input events are handled before and after the repaint, so that what is queued
    // reaches the screen.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    window_.window()->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ViewBusy::DiscardInputMadeWhileBusy() {
    if (std::exchange(busySinceInput_, false)) {
        DiscardQueuedInput();
    }
}
