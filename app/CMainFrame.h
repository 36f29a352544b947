#pragma once
// The main window: menu, accelerators, tool bar, status bar and the canvas view, and the close
// protocol that asks the view first.

#include <QMainWindow>
#include <QMap>
#include <memory>

#include "app/COvaneDoc.h"
#include "app/COvaneView.h"
#include "app/LockKeys.h"

class QAction;
class QLabel;
class RecentFilesMenu;
class QToolBar;
class QTimer;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(ViewOptions options = {}, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The view's initial update, run once before the frame is first shown.
    void InitialUpdateFrame();
    // The first showing: maximised, over a normal size and place that leaving the maximised state
    // returns to (NormalGeometry of the screen's free area).
    void ShowAtStart();
    // Where the main window stands when it is not maximised, in the screen's free area `available`:
    // its client size shows the whole canvas at its actual size with the tool bar whole, where that
    // fits; a side that does not fit takes nine tenths of the area. Centred with its frame.
    QRect NormalGeometry(const QRect& available) const;

    COvaneView* View() const { return view_; }
    QAction* Action(int id) const { return actions_.value(id, nullptr); }
    QToolBar* ToolBar() const { return toolBar_; }
    RecentFilesMenu* RecentFiles() const { return recentFiles_; }
    QLabel* MessagePane() const { return messagePane_; }
    QLabel* LockIndicator(int index) const { return lockIndicators_[index]; }
    // The zoom of the view, for example "150%", beside the lock-key lights.
    QLabel* ZoomPane() const { return zoomPane_; }

    // Enables and checks the commands as the view and the bars say.
    void UpdateCommandUI();
    void ShowLockKeys(const LockKeyState& state);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void OnCommand(int id);
    void SetMessageText(const QString& text);

    COvaneDoc document_;
    COvaneView* view_ = nullptr;
    QMap<int, QAction*> actions_;
    QToolBar* toolBar_ = nullptr;
    QLabel* messagePane_ = nullptr;
    QLabel* lockIndicators_[3] = {nullptr, nullptr, nullptr};
    QLabel* zoomPane_ = nullptr;
    QTimer* idleTimer_ = nullptr;
    RecentFilesMenu* recentFiles_ = nullptr;
    QString paneText_; // the last text of pane 0, shown again after a status prompt
};
