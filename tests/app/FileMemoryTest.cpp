// What the view remembers of files between commands and runs: the recent paintings of the ファイル menu
// and the folder the file dialogs start in, both kept in the settings file. And the busy clock, which
// counts the work of a command, not the time a message waits for the user.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QThread>

#include "FailureMessages.h"
#include "ViewFixture.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "app/RecentFiles.h"
#include "app/RecentFilesMenu.h"
#include "app/SettingsFile.h"

namespace {

class FileMemory : public ViewFixture {
protected:
    void AdjustOptions(ViewOptions& options) override {
        options.picturesFolder = dir.filePath(QStringLiteral("Pictures"));
    }
    void SetUp() override {
        // The user's Pictures folder exists before the view starts.
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Pictures"))));
        ViewFixture::SetUp();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    QString Path(const char* name) const { return Path(QString::fromUtf8(name)); }
    void Paint() { Drag(QPoint(100, 100), QPoint(160, 110)); }
    void SaveAs(const QString& path) {
        prompts->savePath = path;
        view->OnCommand(Cmd::FileSaveAs);
        ASSERT_EQ(view->CurrentPath(), path);
    }
    QString SettingsText() const {
        QFile file(dir.filePath(QStringLiteral("nurimoko.ini")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // A second view on the same settings file, as at the next start.
    std::unique_ptr<COvaneView> NextRun() {
        ViewOptions options;
        options.undoFolder = dir.filePath(QStringLiteral("UNDO2"));
        options.undoFallbackFolder = dir.filePath(QStringLiteral("UNDO2-fallback"));
        options.settingsPath = dir.filePath(QStringLiteral("nurimoko.ini"));
        options.recoveryFolder = dir.filePath(QStringLiteral("recovery2"));
        options.createDialogs = false;
        options.picturesFolder = dir.filePath(QStringLiteral("Pictures"));
        auto next = std::make_unique<COvaneView>(nullptr, options);
        next->InitialUpdate();
        return next;
    }
};

// The last eight paintings opened or saved, newest first, each once; they survive into the next run, with
// Japanese names as they were.
TEST_F(FileMemory, RecentPaintingsAreTheLastEightOpenedOrSavedNewestFirst) {
    EXPECT_TRUE(view->RecentFiles().isEmpty());
    // Small paintings save fast.
    prompts->newSizes.push_back({240, 160});
    view->OnCommand(Cmd::FileNew);
    ASSERT_EQ(view->Canvas().width, 240);
    ASSERT_TRUE(QDir().mkpath(Path("絵の具")));
    QStringList saved;
    for (int i = 1; i <= 10; ++i) {
        Paint();
        const QString path = Path(QStringLiteral("絵の具/作品%1.mb").arg(i));
        SaveAs(path);
        saved.prepend(path);
    }
    ASSERT_EQ(view->RecentFiles().size(), RecentFiles::MaxCount);
    EXPECT_EQ(view->RecentFiles(), saved.mid(0, 8));

    // Opening one brings it to the top without a second entry; a failed open leaves the list as it was.
    prompts->openPath = saved[5];
    view->OnCommand(Cmd::FileOpen);
    ASSERT_EQ(view->CurrentPath(), saved[5]);
    QStringList expected = saved.mid(0, 8);
    expected.move(5, 0);
    EXPECT_EQ(view->RecentFiles(), expected);
    prompts->openPath = Path("nowhere.mb");
    view->OnCommand(Cmd::FileOpen);
    EXPECT_EQ(view->RecentFiles(), expected);

    // Kept in a section of its own, as UTF-8, beside the keys that were there.
    const QString text = SettingsText();
    EXPECT_TRUE(text.contains(QStringLiteral("[Recent_files]\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("File1=") + saved[5] + QStringLiteral("\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("File9=")));
    const std::unique_ptr<COvaneView> next = NextRun();
    EXPECT_EQ(next->RecentFiles(), expected);
}

// A painting that is no longer there is said so, names the file and leaves the list; the painting on
// screen stays.
TEST_F(FileMemory, AMissingRecentPaintingIsSaidAndLeavesTheList) {
    Paint();
    SaveAs(Path("first.mb"));
    Paint();
    SaveAs(Path("second.mb"));
    ASSERT_TRUE(QFile::rename(Path("first.mb"), Path("moved.mb")));
    const int painted = view->Canvas().store->Count();
    prompts->messages.clear();
    view->OpenRecentFile(Path("first.mb"));
    EXPECT_EQ(prompts->messages, QStringList{QStringLiteral("ファイルが見つかりません。\nファイル: ") +
                                             QDir::toNativeSeparators(Path("first.mb")) +
                                             QStringLiteral("\n最近使ったファイルの一覧から外しました。")});
    EXPECT_EQ(view->RecentFiles(), QStringList{Path("second.mb")});
    EXPECT_FALSE(SettingsText().contains(QStringLiteral("first.mb")));
    EXPECT_EQ(view->Canvas().store->Count(), painted);
    EXPECT_EQ(view->CurrentPath(), Path("second.mb"));

    // One that is there opens as 開く does, asking first about unsaved paint.
    Paint();
    prompts->saveAnswers = {PromptAnswer::No};
    view->OpenRecentFile(Path("second.mb"));
    EXPECT_EQ(prompts->saveQuestions, 1);
    EXPECT_EQ(view->CurrentPath(), Path("second.mb"));
    EXPECT_FALSE(view->Modified());
}

TEST(RecentFilesList, EntriesAreNumberedAndTellSameNamesApart) {
    QStringList paths;
    for (const char* p : {"/a/sky.mb", "/b/sky.mb", "/c/R&D.mb", "/d/海.mb"}) {
        paths << QString::fromUtf8(p);
    }
    EXPECT_EQ(RecentFiles::MenuText(paths, 0),
              QStringLiteral("&1 sky.mb  (") +
                  // The folder as the system writes it ("Z:\\a" under Wine, where "/a" lies on drive Z:).
                  QDir::toNativeSeparators(QFileInfo(QStringLiteral("/a/sky.mb")).absolutePath()) +
                  QStringLiteral(")"));
    EXPECT_EQ(RecentFiles::MenuText(paths, 2), QStringLiteral("&3 R&&D.mb"));
    EXPECT_EQ(RecentFiles::MenuText(paths, 3), QStringLiteral("&4 海.mb"));

    // A path that cannot stand in one line of the file is not kept; the numbering has no holes.
    ProfileFile profile;
    RecentFiles::Store(
        profile, {QStringLiteral("/x/one.mb"), QStringLiteral("/x/two\n.mb"), QStringLiteral("/x/three.mb")});
    EXPECT_EQ(RecentFiles::Load(profile),
              (QStringList{QStringLiteral("/x/one.mb"), QStringLiteral("/x/three.mb")}));
    EXPECT_EQ(profile.GetString(RecentFiles::Section, "File2").value_or(""), "/x/three.mb");
    EXPECT_FALSE(profile.GetString(RecentFiles::Section, "File3").has_value());
    EXPECT_EQ(RecentFiles::Added({QStringLiteral("/x/a.mb"), QStringLiteral("/x/b.mb")},
                                 QStringLiteral("/x/./b.mb")),
              (QStringList{QStringLiteral("/x/./b.mb"), QStringLiteral("/x/a.mb")}));
}

// The file dialogs start in the user's Pictures folder, then in the folder last used, which the next run
// remembers; never in the program's own folder.
TEST_F(FileMemory, FileDialogsStartInPicturesThenInTheFolderLastUsed) {
    const QString pictures = Path("Pictures");
    EXPECT_EQ(view->DialogFolder(), pictures);
    view->OnCommand(Cmd::FileOpen); // cancelled
    prompts->savePath.clear();
    view->OnCommand(Cmd::SavePicture); // cancelled
    EXPECT_EQ(prompts->dialogFolders, (QStringList{pictures, pictures}));

    ASSERT_TRUE(QDir().mkpath(Path("作品")));
    Paint();
    SaveAs(Path("作品/海.mb"));
    EXPECT_EQ(prompts->dialogFolders.last(), pictures);
    prompts->dialogFolders.clear();
    view->OnCommand(Cmd::FileOpen);
    view->OnCommand(Cmd::FileNewFromImage);
    EXPECT_EQ(prompts->dialogFolders, (QStringList{Path("作品"), Path("作品")}));

    // A save the folder refuses does not make it the start of the next dialog.
    prompts->savePath = Path("no-such-folder/x.bmp");
    view->OnCommand(Cmd::SavePicture);
    EXPECT_EQ(view->DialogFolder(), Path("作品"));

    // The next run starts where this one left off; a folder that has gone gives the Pictures folder again.
    EXPECT_TRUE(SettingsText().contains(QStringLiteral("Folder=") + Path("作品") + QStringLiteral("\r\n")));
    EXPECT_EQ(NextRun()->DialogFolder(), Path("作品"));
    ASSERT_TRUE(QDir(Path("作品")).removeRecursively());
    EXPECT_EQ(NextRun()->DialogFolder(), pictures);
    EXPECT_NE(view->DialogFolder(), QCoreApplication::applicationDirPath());
}

// "処理時間" counts the work: a message the user reads in the middle of a command is not part of it.
TEST_F(FileMemory, TheBusyTimeLeavesOutTheTimeAMessageWaitsForTheUser) {
    prompts->whileMessageShown = [] { QThread::msleep(700); };
    const auto seconds = [this] {
        static const QRegularExpression number(QStringLiteral("処理時間: ([0-9.]+) 秒"));
        const QRegularExpressionMatch m = number.match(view->StatusText());
        EXPECT_TRUE(m.hasMatch()) << view->StatusText().toStdString();
        return m.captured(1).toDouble();
    };
    // A refused new canvas, a refused open, a refused save.
    prompts->newSizes.push_back({0, 0});
    view->OnCommand(Cmd::FileNew);
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_LT(seconds(), 0.5);
    prompts->openPath = Path("nowhere.mb");
    view->OnCommand(Cmd::FileOpen);
    ASSERT_EQ(prompts->messages.size(), 2);
    EXPECT_LT(seconds(), 0.5);
    prompts->savePath = Path("no-such-folder/x.mb");
    view->OnCommand(Cmd::FileSaveAs);
    ASSERT_EQ(prompts->messages.size(), 3);
    EXPECT_LT(seconds(), 0.5);
    EXPECT_FALSE(view->Busy());
}

// The recent paintings in the ファイル menu: numbered entries before the exit item, which open the painting.
TEST(RecentFilesMenuOfTheFrame, EntriesFollowTheViewsListAndOpenThePainting) {
    TestApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ViewOptions options;
    options.undoFolder = dir.filePath(QStringLiteral("UNDO"));
    options.settingsPath = dir.filePath(QStringLiteral("nurimoko.ini"));
    options.recoveryFolder = dir.filePath(QStringLiteral("recovery"));
    options.createDialogs = false;
    CMainFrame frame(options);
    auto fake = std::make_unique<FakePrompts>();
    FakePrompts* prompts = fake.get();
    frame.View()->SetPrompts(std::move(fake));
    frame.InitialUpdateFrame();
    const QString first = dir.filePath(QStringLiteral("一枚目.mb"));
    const QString second = dir.filePath(QStringLiteral("R&D.mb"));
    for (const QString& path : {first, second}) {
        prompts->savePath = path;
        frame.View()->OnCommand(Cmd::FileSaveAs);
    }
    const QList<QAction*>& entries = frame.RecentFiles()->Entries();
    ASSERT_EQ(entries.size(), 8);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("&1 R&&D.mb"));
    EXPECT_EQ(entries[1]->text(), QStringLiteral("&2 一枚目.mb"));
    EXPECT_EQ(entries[1]->statusTip(), QDir::toNativeSeparators(first));
    EXPECT_TRUE(entries[1]->isVisible());
    EXPECT_FALSE(entries[2]->isVisible());
    const QList<QAction*> file = frame.menuBar()->actions().value(0)->menu()->actions();
    EXPECT_EQ(file.indexOf(entries[0]), file.indexOf(frame.Action(Cmd::AppExit)) - 9);

    entries[1]->trigger();
    EXPECT_EQ(frame.View()->CurrentPath(), first);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("&1 一枚目.mb"));
}

} // namespace
