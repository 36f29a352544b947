#include "app/PainterKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/COvaneView.h"

namespace {

// No modifier that makes the key another command. Shift, the keypad and the group switch are how some
// keyboards type [ and ]; Ctrl and Alt together are AltGr on Windows.
bool Plain(const QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods & Qt::MetaModifier) {
        return false;
    }
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool alt = mods.testFlag(Qt::AltModifier);
    return ctrl == alt;
}

} // namespace

PainterKeys::PainterKeys(COvaneView* view) : QObject(view), view_(view) {
    qApp->installEventFilter(this);
}

PainterKeys::~PainterKeys() {
    qApp->removeEventFilter(this);
}

bool PainterKeys::TakesText(const QWidget* widget) {
    if (widget == nullptr) {
        return false;
    }
    if (qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QAbstractSpinBox*>(widget) ||
        qobject_cast<const QTextEdit*>(widget) != nullptr || qobject_cast<const QPlainTextEdit*>(widget)) {
        return true;
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        return combo->isEditable();
    }
    return widget->testAttribute(Qt::WA_InputMethodEnabled);
}

bool PainterKeys::ForThePainting(const QWidget* receiver) const {
    // A modal dialog or a menu keeps its keys to itself.
    if (QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr) {
        return false;
    }
    return view_->OwnsWindow(receiver->window());
}

bool PainterKeys::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        break;
    case QEvent::ApplicationDeactivate:
        // Space let go in another program never comes back as a release.
        view_->SetSpacePan(false);
        return false;
    default:
        return false;
    }
    // Key events come to the window first and then to its widgets; the widget is where they count.
    auto* receiver = qobject_cast<QWidget*>(watched);
    if (receiver == nullptr) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    return event->type() == QEvent::KeyPress ? KeyPress(receiver, key) : KeyRelease(receiver, key);
}

bool PainterKeys::KeyPress(QWidget* receiver, QKeyEvent* event) {
    if (!ForThePainting(receiver)) {
        return false;
    }
    const bool typing = TakesText(QApplication::focusWidget());
    switch (event->key()) {
    case Qt::Key_Escape:
        // Also from a text field: Esc there would hide its tool window with the path still running.
        return event->modifiers() == Qt::NoModifier && view_->DropPathUnderWay();
    case Qt::Key_Space:
        if (typing || event->modifiers() != Qt::NoModifier) {
            return false;
        }
        if (!event->isAutoRepeat()) {
            view_->SetSpacePan(true);
        }
        return true;
    case Qt::Key_BracketLeft:
    case Qt::Key_BracketRight:
        if (typing || !Plain(event)) {
            return false;
        }
        view_->StepBrushSize(event->key() == Qt::Key_BracketRight ? 1 : -1);
        return true;
    case Qt::Key_Tab:
        if (typing || event->modifiers() != Qt::NoModifier) {
            return false;
        }
        if (!event->isAutoRepeat()) {
            view_->ToggleToolWindows();
        }
        return true;
    default:
        return false;
    }
}

bool PainterKeys::KeyRelease(QWidget* receiver, QKeyEvent* event) {
    if (event->key() != Qt::Key_Space || event->isAutoRepeat()) {
        return false;
    }
    // The hand goes wherever Space is let go, also over a text field or a dialog that opened meanwhile.
    const bool panned = view_->SpacePan();
    view_->SetSpacePan(false);
    return panned && ForThePainting(receiver) && !TakesText(QApplication::focusWidget());
}
