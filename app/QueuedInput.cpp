/*
 * An event filter set on the whole application swallows presses, double clicks, wheel turns, keys,
 * shortcuts and context menus, and refuses closes that come from the window system.
 * DiscardQueuedInput sets one up on its stack for a few rounds of event processing and then
 * removes it. InputDropScope keeps one installed for its own lifetime, so that every ShowWork call
 * in that time delivers events through it.
 */
#include "app/QueuedInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace {

class InputDiscarder : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::TabletPress:
        case QEvent::TouchBegin:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
            // Accepted, so that nothing is made of it in its place (a mouse press of a tablet press).
            event->accept();
            return true;
        // Only a spontaneous close, one the window system sends, is refused; a close the program
        // sends itself passes on.
        case QEvent::Close:
            if (event->spontaneous()) {
                event->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }
};

} // namespace

InputDropScope::InputDropScope() {
    // With no application instance no filter is made, and the destructor then finds nothing to
    // remove.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        filter_ = std::make_unique<InputDiscarder>();
        app->installEventFilter(filter_.get());
    }
}

InputDropScope::~InputDropScope() {
    if (QCoreApplication* app = QCoreApplication::instance(); app != nullptr && filter_) {
        app->removeEventFilter(filter_.get());
    }
}

void InputDropScope::ShowWork() {
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
}

void DiscardQueuedInput() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        return;
    }
    // The filter lives on this stack frame, so it has to be removed again before the function
    // returns.
    InputDiscarder discarder;
    app->installEventFilter(&discarder);
    // The window system may hand its queue over in parts.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
    }
    app->removeEventFilter(&discarder);
}
