/*
 * Makes the menu's recent-file actions and the separator once, placed before the given action.
 * Each time the view's list changes, the same actions are relabelled, shown or hidden rather than
 * made anew.
 */
#include "app/RecentFilesMenu.h"

#include <QAction>
#include <QDir>
#include <QMenu>

#include "app/COvaneView.h"
#include "app/RecentFiles.h"

RecentFilesMenu::RecentFilesMenu(QMenu* menu, QAction* before, COvaneView* view)
    : QObject(menu), view_(view) {
    for (int i = 0; i < RecentFiles::MaxCount; ++i) {
        auto* action = new QAction(menu);
        action->setObjectName(QStringLiteral("recent%1").arg(i + 1));
        // The path is looked up by index when the action fires, so the action opens whatever entry
        // i is at that moment.
        connect(action, &QAction::triggered, this, [this, i] {
            const QString path = view_->RecentFiles().value(i);
            if (!path.isEmpty()) {
                view_->OpenRecentFile(path);
            }
        });
        menu->insertAction(before, action);
        entries_ << action;
    }
    separator_ = menu->insertSeparator(before);
    connect(view_, &COvaneView::recentFilesChanged, this, &RecentFilesMenu::Rebuild);
    Rebuild();
}

void RecentFilesMenu::Rebuild() {
    const QStringList& paths = view_->RecentFiles();
    for (int i = 0; i < entries_.size(); ++i) {
        QAction* action = entries_[i];
        // Actions past the end of the list are hidden; their old text stays but cannot be seen.
        const bool shown = i < paths.size();
        action->setVisible(shown);
        if (shown) {
            action->setText(RecentFiles::MenuText(paths, i));
            action->setStatusTip(QDir::toNativeSeparators(paths[i]));
        }
    }
    separator_->setVisible(!paths.isEmpty());
}
