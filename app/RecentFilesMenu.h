#pragma once
// The recent paintings in the ファイル menu: one entry per painting the view remembers, numbered 1 to 8,
// between a separator of their own and the menu's exit item. With no painting remembered nothing shows.

#include <QList>
#include <QObject>

class COvaneView;
class QAction;
class QMenu;

class RecentFilesMenu : public QObject {
    Q_OBJECT
public:
    // Puts the entries into `menu` before `before`.
    RecentFilesMenu(QMenu* menu, QAction* before, COvaneView* view);

    // The entry actions in menu order, shown ones first.
    const QList<QAction*>& Entries() const { return entries_; }

private:
    void Rebuild();

    COvaneView* view_;
    QAction* separator_ = nullptr;
    QList<QAction*> entries_;
};
