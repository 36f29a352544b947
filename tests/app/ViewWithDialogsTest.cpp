/*
 * Drives the main view with its two tool windows, the tool box and the canvas dialog, which
 * ViewFixture builds when withDialogs is set. The tests check how the dialogs are shown, hidden
 * and restored, and how the canvas dialog's controls feed the grid, the background and the paint
 * plane. They also check how drawn paths preview and paint, and what closing writes to the
 * settings file. Controls are reached by object name through Control. The fixture's prompts object
 * supplies the paths that file dialogs return and records what they were asked, along with
 * messages and copied pictures.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QWindow>
#include <functional>

#include "ViewFixture.h"
#include "app/CommandIds.h"
#include "dialogs/CDlgBackground.h"
#include "persistence/Bmp.h"
#include "persistence/UndoJournal.h"
#include "toolbox/CDlgToolBox.h"

namespace {

// Fixture whose view is built with both dialogs, plus lookups for dialog controls and for
// displayed pixels.
class ViewWithDialogs : public ViewFixture {
protected:
    // Constructors run before gtest calls SetUp, so the flag is already set when the base
    // fixture's setup runs.
    ViewWithDialogs() { withDialogs = true; }
    // Finds a descendant of the dialog by object name, the dialogs' control ids; the result is
    // nullptr when no child of type T has that name.
    template <typename T> T* Control(QWidget* dialog, const char* id) {
        return dialog->findChild<T*>(QString::fromLatin1(id));
    }
    // Reads from the display image, which can carry what the rendered canvas does not, such as the
    // grid; byte 0 is the pixel's first channel.
    const std::uint8_t* Shown(int x, int y) { return view->DisplayImage().PixelAt(x, y); }
};

// Both dialogs must be visible, unminimised tool windows owned by the main window, and their menu
// commands checked.
TEST_F(ViewWithDialogs, OnAFirstStartBothDialogsOpenAsToolWindowsOfTheMainWindow) {
    // Each dialog is cast to QWidget so one initializer list can hold both types.
    for (QWidget* dialog :
         {static_cast<QWidget*>(view->ToolBox()), static_cast<QWidget*>(view->CanvasDialog())}) {
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->isMinimized());
        EXPECT_EQ(dialog->windowType(), Qt::Tool);
        ASSERT_NE(dialog->windowHandle(), nullptr);
        // The native window's transient parent must be the main window's, which ties the tool
        // window to it.
        EXPECT_EQ(dialog->windowHandle()->transientParent(), view->window()->windowHandle());
    }
    EXPECT_TRUE(view->IsCommandChecked(Cmd::ShowToolBox));
    EXPECT_TRUE(view->IsCommandChecked(Cmd::ShowCanvasDialog));
}

// The canvas dialog's picture file is chosen in the file dialog of the program, where the others start, and
// a picture that cannot be read is named with the reason.
TEST_F(ViewWithDialogs, TheCanvasDialogsPictureIsChosenWhereTheOtherFileDialogsStart) {
    // A file that does not exist, so the open started by the click must fail and report why.
    const QString gone = dir.filePath(QStringLiteral("gone.png"));
    prompts->openPath = gone;
    // Routes the dialog's message text into the recorded messages so the failure can be read back.
    view->CanvasDialog()->showMessage = [this](const QString& text) { prompts->messages << text; };
    Control<QPushButton>(view->CanvasDialog(), "1036")->click();
    // The click is expected to raise exactly one file dialog.
    ASSERT_EQ(prompts->dialogFolders.size(), 1);
    // The expected start folder is the Pictures location when that folder exists, otherwise the
    // home folder.
    EXPECT_EQ(prompts->dialogFolders[0],
              QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)).exists()
                  ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                  : QDir::homePath());
    EXPECT_EQ(prompts->openFilters.last(),
              QStringLiteral("Bitmapﾌｧｲﾙ (*.bmp);;PNGﾌｧｲﾙ (*.png);;すべてのﾌｧｲﾙ (*.*)"));
    EXPECT_EQ(prompts->openTitles.last(), QStringLiteral("開く"));
    ASSERT_EQ(prompts->messages.size(), 1);
    // Only the prefix is compared, since the reason after it comes from the failed read; the path
    // appears with native separators.
    EXPECT_TRUE(prompts->messages[0].startsWith(QStringLiteral("ﾌｧｲﾙを開けませんでした。\nファイル: ") +
                                                QDir::toNativeSeparators(gone) + QStringLiteral("\n理由: ")));
    // The folder chosen there is where the next dialog starts.
    prompts->openPath.clear();
    // With openPath cleared the dialog returns nothing, and only its start folder is checked: the
    // folder of the failed picture.
    view->OnCommand(Cmd::FileOpen);
    EXPECT_EQ(prompts->dialogFolders.last(), dir.path());
}

TEST_F(ViewWithDialogs, HidingAToolWindowHidesItAloneAndTheMenuBringsItBack) {
    // Pairs a trace name with an action that hides a given dialog.
    struct Way {
        const char* name;
        std::function<void(QWidget*)> hide;
    };
    const Way ways[] = {
        {"menu",
         [this](QWidget* d) {
             // The command toggles, so sending it while the dialog is shown hides it.
             view->OnCommand(d == view->ToolBox() ? Cmd::ShowToolBox : Cmd::ShowCanvasDialog);
         }},
        {"Esc",
         [](QWidget* d) {
             // Escape is sent straight to the dialog as a key press.
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(d, &esc);
         }},
        {"close box", [](QWidget* d) { d->close(); }},
    };
    // Each pass ends with the dialog shown again, so every pass starts from the checked state
    // asserted below.
    for (const Way& way : ways) {
        for (QWidget* dialog :
             {static_cast<QWidget*>(view->ToolBox()), static_cast<QWidget*>(view->CanvasDialog())}) {
            SCOPED_TRACE(std::string(way.name) + " / " + dialog->windowTitle().toStdString());
            // The other dialog must stay visible while this one is hidden.
            QWidget* other = dialog == view->ToolBox() ? static_cast<QWidget*>(view->CanvasDialog())
                                                       : static_cast<QWidget*>(view->ToolBox());
            const int command = dialog == view->ToolBox() ? Cmd::ShowToolBox : Cmd::ShowCanvasDialog;
            ASSERT_TRUE(view->IsCommandChecked(command));
            way.hide(dialog);
            EXPECT_FALSE(dialog->isVisible());
            // Hidden, never minimised: a window manager minimises the main window with it.
            EXPECT_FALSE(dialog->windowState().testFlag(Qt::WindowMinimized));
            // Nor may the main window be minimised along with it.
            EXPECT_FALSE(view->window()->windowState().testFlag(Qt::WindowMinimized));
            EXPECT_TRUE(view->isVisible());
            EXPECT_TRUE(other->isVisible());
            EXPECT_FALSE(view->IsCommandChecked(command));
            // The same command shows the dialog again and re-checks its menu entry.
            view->OnCommand(command);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(view->IsCommandChecked(command));
        }
    }
    // Showing the canvas dialog again gives it a fresh copy of the canvas's background.
    view->OnCommand(Cmd::ShowCanvasDialog);
    // The dialog was shown by the loop, so the command above hides it; its working image is then
    // overwritten so that a stale copy would show.
    view->CanvasDialog()->WorkingImage().Fill(1, 2, 3);
    // Showing it again must replace the working image with the canvas's background.
    view->OnCommand(Cmd::ShowCanvasDialog);
    EXPECT_EQ(view->CanvasDialog()->WorkingImage().data, view->Canvas().backgroundImage.data);
}

// A spacing of 10 and a click turn the grid on; the grid must appear in the display image only,
// not in the rendered canvas, the saved bitmap or the copied picture, and must go away when turned
// off.
TEST_F(ViewWithDialogs, GridIsDrawnIntoTheDisplayOnlyAndGoesAway) {
    Control<QLineEdit>(view->CanvasDialog(), "1060")->setText(QStringLiteral("10"));
    Control<QPushButton>(view->CanvasDialog(), "1041")->click();
    EXPECT_EQ(view->Grid().shown, 1);
    EXPECT_EQ(view->Grid().spacing, 10);
    // The cursor is expected hidden while the grid shows.
    EXPECT_TRUE(view->CursorHidden());
    // Column 0 is a grid line; column 5 is not.
    EXPECT_NE(Shown(0, 3)[0], 255);
    EXPECT_EQ(Shown(5, 3)[0], 255);
    // At the same pixel the rendered canvas stays white, so the grid lives in the display alone.
    EXPECT_EQ(view->Canvas().renderedImage.PixelAt(0, 3)[0], 255);
    // The saved and the copied picture never carry the grid.
    prompts->savePath = dir.filePath(QStringLiteral("grid.bmp"));
    view->OnCommand(Cmd::SavePicture);
    RasterImage saved;
    // The saved bitmap is read back to check that the grid left no trace in it.
    ASSERT_EQ(LoadBmpFile(saved, prompts->savePath.toStdString()), Result::Success);
    EXPECT_EQ(saved.PixelAt(0, 3)[0], 255);
    view->OnCommand(Cmd::CopyPicture);
    EXPECT_EQ(prompts->copiedPicture.PixelAt(0, 3)[0], 255);

    Control<QCheckBox>(view->CanvasDialog(), "1089")->click();
    // Snap must follow the checkbox's state after the click, whichever state it started in.
    EXPECT_EQ(view->Grid().snap, Control<QCheckBox>(view->CanvasDialog(), "1089")->isChecked() ? 1 : 0);

    // This click turns the grid off, resets the spacing to 0 and returns the display to white.
    Control<QPushButton>(view->CanvasDialog(), "1061")->click();
    EXPECT_EQ(view->Grid().shown, 0);
    EXPECT_EQ(view->Grid().spacing, 0);
    EXPECT_EQ(Shown(0, 3)[0], 255);
}

// A gradient generated in the canvas dialog must become the canvas background, render, add one
// undo entry and mark the document modified; undo brings back white and resyncs the dialog.
TEST_F(ViewWithDialogs, BackgroundChangeIsComposedRecordedAndUndone) {
    view->CanvasDialog()->GenerateGradient();
    EXPECT_EQ(view->StatusText(), QStringLiteral("背景画像を変更"));
    EXPECT_EQ(view->Canvas().backgroundImage.data, view->CanvasDialog()->WorkingImage().data);
    // The sampled rendered pixel must no longer be white after the change.
    const std::uint8_t* top = view->Canvas().renderedImage.PixelAt(10, 719);
    EXPECT_FALSE(top[0] == 255 && top[1] == 255 && top[2] == 255);
    // With no grid shown, the display and the rendered image agree at that pixel.
    EXPECT_EQ(std::vector<int>(Shown(10, 719), Shown(10, 719) + 3), std::vector<int>(top, top + 3));
    // The background change is the second of the journal's two entries.
    ASSERT_EQ(view->Journal()->Entries().size(), 2u);
    EXPECT_EQ(view->Journal()->Entries()[1].kind, UndoBackground);
    EXPECT_TRUE(view->Modified()) << "the document keeps its background: a change to save";

    view->OnCommand(Cmd::EditUndo);
    EXPECT_FALSE(view->Modified()) << "undone to the new canvas";
    const std::uint8_t* back = view->Canvas().renderedImage.PixelAt(10, 719);
    EXPECT_EQ(back[0], 255);
    EXPECT_EQ(back[1], 255);
    // Undo also copies the restored background back into the dialog's working image.
    EXPECT_EQ(view->CanvasDialog()->WorkingImage().data, view->Canvas().backgroundImage.data);
}

// Paint laid on the plane at the greatest height the field takes shows, and opens again as it was.
TEST_F(ViewWithDialogs, PaintOnTheHighestPlaneSavesAndOpensAgainAsItWas) {
    CDlgBackground* dialog = view->CanvasDialog();
    Control<QAbstractButton>(dialog, "1058")->click();
    // The largest height the dialog allows is typed in as the plane height.
    Control<QLineEdit>(dialog, "1059")->setText(QString::number(CDlgBackground::PlaneHeightLimit));
    ASSERT_EQ(dialog->HeightMode(), 0);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(200, 150));
    // Eight moves of 20 by 5 pixels carry the drag from (200, 150) to (360, 190), where the
    // release happens.
    for (int i = 1; i <= 8; ++i) {
        Move(QPoint(200 + 20 * i, 150 + 5 * i), true);
    }
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(360, 190));
    const PaintCanvas& canvas = view->Canvas();
    ASSERT_GT(canvas.store->Count(), 0);
    // The z of the first record is compared exactly with the limit converted to float.
    EXPECT_EQ(canvas.store->records[0].z, static_cast<float>(CDlgBackground::PlaneHeightLimit));
    EXPECT_NE(RenderedAt(QPoint(280, 170)), QColor(255, 255, 255)) << "the paint shows";
    // Rendered bytes copied before the file round trip, to compare after reopening.
    const std::vector<std::uint8_t> painted = canvas.renderedImage.data;

    prompts->savePath = dir.filePath(QStringLiteral("high.mb"));
    view->OnCommand(Cmd::FileSaveAs);
    view->OnCommand(Cmd::FileNew); // cancelled: nothing changes
    prompts->openPath = prompts->savePath;
    view->OnCommand(Cmd::FileOpen);
    // Any message means the save or the open failed; the messages are joined into the failure
    // text.
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(u' ').toStdString();
    EXPECT_EQ(view->Canvas().renderedImage.data, painted);
}

// Path button 1 picks the straight line: the first click only fixes the start, moving shows an
// inverting band, and the second click paints and removes the band.
TEST_F(ViewWithDialogs, StraightLineShowsAnInvertingRubberBandAndPaintsAtTheSecondPress) {
    view->ToolBox()->OnPathButton(1);
    EXPECT_EQ(view->Controller()->Brush().pathKind, PathKind::StraightLine);
    EXPECT_TRUE(view->StatusText().startsWith(QStringLiteral("直線：")));

    const QPoint a(100, 200);
    const QPoint b(300, 200);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, a);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, a);
    // The first click lays nothing.
    EXPECT_EQ(view->Canvas().store->Count(), 0);
    Move(b, false);
    // The viewport is grabbed because the band is drawn on screen only.
    const QImage screen = view->viewport()->grab().toImage();
    const PreviewShape& band = view->Controller()->Preview().pathLine;
    ASSERT_TRUE(band.onScreen);
    ASSERT_EQ(band.points.size(), 2u);
    // The white canvas under the band is inverted to black; away from it it stays white.
    EXPECT_EQ(QColor(screen.pixel(200, 200)).lightness(), 0);
    // Sixty pixels below the line the screen is still the white canvas.
    EXPECT_EQ(QColor(screen.pixel(200, 260)), QColor(255, 255, 255));

    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, b);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, b);
    EXPECT_GT(view->Canvas().store->Count(), 0);
    EXPECT_NE(RenderedAt(QPoint(200, 200)), QColor(255, 255, 255));
    // Once the line is painted, its band is off the screen.
    EXPECT_FALSE(view->Controller()->Preview().pathLine.onScreen);
    EXPECT_TRUE(view->Modified());
    EXPECT_TRUE(view->IsCommandEnabled(Cmd::EditUndo));
}

// Path button 2 picks the polyline: single clicks only collect corners, and a double click at the
// last corner paints both legs.
TEST_F(ViewWithDialogs, PolylineCollectsClicksAndPaintsAtTheDoubleClick) {
    view->ToolBox()->OnPathButton(2);
    EXPECT_EQ(view->Controller()->Brush().pathKind, PathKind::Polyline);
    const QPoint corners[] = {QPoint(100, 300), QPoint(250, 150), QPoint(400, 300)};
    for (const QPoint& p : corners) {
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, p);
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, p);
    }
    // Clicks only collect corners; nothing is painted yet.
    EXPECT_EQ(view->Canvas().store->Count(), 0);
    EXPECT_FALSE(view->Modified());
    // The double click comes after an ordinary press and release at the same corner, as Qt
    // delivers them.
    Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, corners[2]);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, corners[2]);
    EXPECT_GT(view->Canvas().store->Count(), 0);
    // Both legs are painted: a point on each, halfway between its corners.
    EXPECT_NE(RenderedAt(QPoint(175, 225)), QColor(255, 255, 255));
    EXPECT_NE(RenderedAt(QPoint(325, 225)), QColor(255, 255, 255));
    // (250, 290) lies under the apex between the two legs and must stay white.
    EXPECT_EQ(RenderedAt(QPoint(250, 290)), QColor(255, 255, 255));
    EXPECT_TRUE(view->Modified());
    EXPECT_TRUE(view->IsCommandEnabled(Cmd::EditUndo));
}

// With the canvas dialog hidden, the close query must return 0, destroy both dialogs and write
// both sections to nurimoko.ini in the test folder.
TEST_F(ViewWithDialogs, CloseWritesTheSettingsAndDestroysTheDialogs) {
    // The canvas dialog starts shown, so this hides it and the two Display values must differ.
    view->OnCommand(Cmd::ShowCanvasDialog);
    EXPECT_EQ(view->OnCloseQuery(), 0);
    EXPECT_EQ(view->ToolBox(), nullptr);
    EXPECT_EQ(view->CanvasDialog(), nullptr);
    QFile ini(dir.filePath(QStringLiteral("nurimoko.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ini.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("[Dialog_toolbox]")));
    EXPECT_TRUE(text.contains(QStringLiteral("[Dialog_background]")));
    EXPECT_TRUE(text.contains(QStringLiteral("ColorButton23-flag")));
    // The tool box was shown and the canvas dialog hidden.
    const qsizetype toolbox = text.indexOf(QStringLiteral("[Dialog_toolbox]"));
    const qsizetype background = text.indexOf(QStringLiteral("[Dialog_background]"));
    // The order of the sections is not fixed, so each section runs from its header to the other
    // header or to the end of the text.
    const QString toolboxPart =
        toolbox < background ? text.mid(toolbox, background - toolbox) : text.mid(toolbox);
    const QString backgroundPart =
        toolbox < background ? text.mid(background) : text.mid(background, toolbox - background);
    // Each Display value is looked up within its own section, so one dialog's value cannot match
    // the other's.
    EXPECT_TRUE(toolboxPart.contains(QStringLiteral("Display=1")));
    EXPECT_TRUE(backgroundPart.contains(QStringLiteral("Display=0")));
}

} // namespace
