#include "app/ToolWindows.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace ToolWindow {

namespace {

// Some window managers (openbox among them) draw a minimise box on every window, whatever the window
// asks for, and minimise a window together with the window it belongs to and that window's other tool
// windows: one click in a tool window's title bar would take the whole program off the screen. The
// window the user acted on is the active one when the windows go (the click activated it first). When
// that is a tool window, the minimising is undone for the others and that tool window is put away as
// its close box does; when it is the main window, the program is minimised as asked.
class MinimiseGuard : public QObject {
public:
    explicit MinimiseGuard(QWidget* main) : QObject(main), main_(main) { main->installEventFilter(this); }

    static MinimiseGuard* Of(QWidget* main) {
        for (QObject* child : main->children()) {
            if (auto* guard = dynamic_cast<MinimiseGuard*>(child)) {
                return guard;
            }
        }
        return new MinimiseGuard(main);
    }

    void Watch(QWidget* tool) {
        tools_.append(tool);
        tool->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange && !pending_) {
            const auto* window = qobject_cast<QWidget*>(watched);
            if (window != nullptr && window->isMinimized()) {
                QWidget* asked = ActiveTool();
                if (asked != nullptr) {
                    // After the window manager's other changes of this moment have come in.
                    pending_ = true;
                    QPointer<QWidget> tool(asked);
                    QTimer::singleShot(kSettleMillis, this, [this, tool] { PutAway(tool); });
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int kSettleMillis = 50;

    QWidget* ActiveTool() const {
        QWidget* active = QApplication::activeWindow();
        for (const QPointer<QWidget>& tool : tools_) {
            if (tool != nullptr && tool == active) {
                return tool;
            }
        }
        return nullptr;
    }

    static void Unminimise(QWidget* window) {
        if (window->isMinimized()) {
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            window->show();
        }
    }

    void PutAway(const QPointer<QWidget>& asked) {
        pending_ = false;
        if (asked != nullptr) {
            Hide(asked);
        }
        Unminimise(main_);
        for (const QPointer<QWidget>& tool : tools_) {
            if (tool != nullptr && tool != asked && tool->isVisible()) {
                Unminimise(tool);
            }
        }
        main_->activateWindow();
    }

    QWidget* main_;
    QList<QPointer<QWidget>> tools_;
    bool pending_ = false;
};

} // namespace

void Attach(QWidget* dialog) {
    // A tool window stays above the window it belongs to; it has a title and a close box, and neither a
    // minimise nor a maximise box.
    dialog->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    if (QWidget* parent = dialog->parentWidget()) {
        MinimiseGuard::Of(parent->window())->Watch(dialog);
    }
}

bool IsShown(const QWidget* dialog) {
    return dialog->isVisible() && !dialog->isMinimized();
}

void Show(QWidget* dialog) {
    dialog->showNormal();
    dialog->raise();
    dialog->activateWindow();
}

void ShowInactive(QWidget* dialog) {
    dialog->setAttribute(Qt::WA_ShowWithoutActivating, true);
    dialog->showNormal();
    dialog->raise();
    dialog->setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void Hide(QWidget* dialog) {
    dialog->hide();
}

bool Toggle(QWidget* dialog) {
    if (IsShown(dialog)) {
        Hide(dialog);
        return false;
    }
    Show(dialog);
    return true;
}

namespace {
int TitleBarHeight(const QWidget& window) {
    const int known = window.geometry().top() - window.frameGeometry().top();
    return known > 0 ? known : window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
}
} // namespace

QSize ExpectedFrameSize(const QWidget& window) {
    const QSize frame = window.frameGeometry().size();
    if (frame != window.size()) {
        return frame;
    }
    return window.size() + QSize(0, TitleBarHeight(window));
}

QRect FreeAreaBeside(const QWidget& view) {
    const QScreen* screen = view.screen() ? view.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return QRect();
    }
    const QRect available = screen->availableGeometry();
    QWidget* main = view.window();
    int top = available.top();
    if (main != &view) {
        // Before the main window is first shown its layout has not run yet; running it places the menu and
        // tool bars, so the view's offset below them is known.
        if (!main->isVisible() && main->layout() != nullptr) {
            main->layout()->activate();
        }
        top += view.mapTo(main, QPoint(0, 0)).y();
    }
    top += TitleBarHeight(*main);
    top = std::min(top, available.bottom());
    return QRect(available.left(), top, available.width(), available.bottom() - top + 1);
}

} // namespace ToolWindow
