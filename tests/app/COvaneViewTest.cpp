/*
 * Tests the canvas view on its own, outside a main window, through the ViewFixture. It covers
 * painting with the mouse and undoing it, the mapping of mouse points through zoom and scroll, the
 * zoom limits and the averaged picture shown when zoomed out. It also covers the progress and busy
 * texts, the banded full redraw, the pixel report, the close question and dropped files. Progress
 * is watched through the statusTextChanged signal, whose handlers run in the middle of long work
 * and so can look at or act on the view while it is busy. The last two tests build views of their
 * own to check where undo steps and recovery copies go when the configured folder cannot be made.
 */
#include "app/COvaneView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include "ViewFixture.h"
#include "app/CommandIds.h"
#include "persistence/RecoveryStore.h"
#include "persistence/UndoJournal.h"

namespace {

class CanvasView : public ViewFixture {};

TEST_F(CanvasView, InitialUpdateMakesAWhiteCanvasAndStartsTheHistory) {
    // The new canvas is 1280 by 720 and shown whole at zoom 1, so the display and source
    // rectangles are equal.
    EXPECT_EQ(view->Canvas().width, 1280);
    EXPECT_EQ(view->Canvas().height, 720);
    EXPECT_EQ(view->Geometry().displayRect, (FloatRect{0, 0, 1280, 720}));
    EXPECT_EQ(view->Geometry().sourceRect, (FloatRect{0, 0, 1280, 720}));
    EXPECT_EQ(view->MouseMode(), 1);
    EXPECT_FALSE(view->Modified());
    ASSERT_NE(view->Journal(), nullptr);
    // The history starts with one entry of the initial kind, stored in the UNDO folder given in
    // the options.
    EXPECT_EQ(view->Journal()->Entries().size(), 1u);
    EXPECT_EQ(view->Journal()->Entries()[0].kind, UndoInitial);
    EXPECT_EQ(QString::fromStdString(view->Journal()->Folder()), dir.filePath(QStringLiteral("UNDO")));
    EXPECT_FALSE(view->IsCommandEnabled(Cmd::EditUndo));
    EXPECT_FALSE(view->IsCommandEnabled(Cmd::EditRedo));
    // The display picture starts as a checkerboard until the canvas is drawn over it.
    EXPECT_EQ(view->DisplayImage().width, 1280);
    // The first byte of the top-left rendered pixel is 255, as the canvas is white.
    EXPECT_EQ(view->Canvas().renderedImage.PixelAt(0, 0)[0], 255);
}

// The view as it is before its start timer has ticked.
class CanvasViewStart : public ViewFixture {
protected:
    // Set in the constructor, which gtest runs before SetUp.
    CanvasViewStart() { startAtOnce = false; }
};

TEST_F(CanvasViewStart, StartTimerSetsTheCaptionOnce) {
    EXPECT_TRUE(view->Caption().isEmpty());
    // 250 ms of events let the start timer fire.
    QEventLoop loop;
    QTimer::singleShot(250, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(view->Caption(), QStringLiteral("ヌリモコ"));
    // The freehand guidance of the first brush is on the status line.
    EXPECT_EQ(view->StatusText(), QStringLiteral("フリーハンド： マウス左クリックしたままドラッグ。"));
}

TEST_F(CanvasView, FreehandDragPaintsRecordsAndCanBeUndoneAndRedone) {
    const QPoint from(100, 100);
    const QPoint to(200, 120);
    // The point between the two ends of the stroke is white before the stroke.
    EXPECT_EQ(RenderedAt(QPoint(150, 110)), QColor(255, 255, 255));
    Drag(from, to);
    EXPECT_GT(view->Canvas().store->Count(), 0);
    EXPECT_NE(RenderedAt(QPoint(150, 110)), QColor(255, 255, 255));
    EXPECT_TRUE(view->Modified());
    EXPECT_FALSE(view->ButtonDown());
    // What was rendered reached the display picture and the screen copy.
    const CanvasPoint p = view->Geometry().ClientToImage(150, 110);
    const std::uint8_t* shown = view->DisplayImage().PixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
    const std::uint8_t* rendered =
        view->Canvas().renderedImage.PixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
    EXPECT_EQ(std::vector<int>(shown, shown + 3), std::vector<int>(rendered, rendered + 3));
    EXPECT_EQ(view->ScreenImage().pixelColor(150, 110), RenderedAt(QPoint(150, 110)));

    ASSERT_TRUE(view->IsCommandEnabled(Cmd::EditUndo));
    EXPECT_FALSE(view->IsCommandEnabled(Cmd::EditRedo));
    // Undoing the only stroke returns to the initial entry, so the painting matches the new canvas
    // again.
    view->OnCommand(Cmd::EditUndo);
    EXPECT_EQ(RenderedAt(QPoint(150, 110)), QColor(255, 255, 255));
    EXPECT_FALSE(view->IsCommandEnabled(Cmd::EditUndo));
    EXPECT_TRUE(view->IsCommandEnabled(Cmd::EditRedo));
    EXPECT_FALSE(view->Modified()) << "undone to the new canvas: nothing left to save";
    EXPECT_TRUE(view->StatusText().startsWith(QStringLiteral("処理時間: ")))
        << view->StatusText().toStdString();

    view->OnCommand(Cmd::EditRedo);
    EXPECT_NE(RenderedAt(QPoint(150, 110)), QColor(255, 255, 255));
    EXPECT_TRUE(view->Modified());
    EXPECT_FALSE(view->IsCommandEnabled(Cmd::EditRedo));
    // A disabled command does nothing.
    const auto entries = view->Journal()->Position();
    view->OnCommand(Cmd::EditRedo);
    EXPECT_EQ(view->Journal()->Position(), entries);
    EXPECT_TRUE(prompts->messages.isEmpty());
}

TEST_F(CanvasView, MouseMapsThroughZoomAndScroll) {
    // Two steps of 1.2 give zoom 1.44, and scrolling 300 to the right moves the picture's left
    // edge to -300.
    view->OnCommand(Cmd::ZoomIn);
    view->OnCommand(Cmd::ZoomIn);
    view->horizontalScrollBar()->setValue(300);
    EXPECT_FLOAT_EQ(view->Geometry().displayRect.x, -300.0f);
    const QPoint at(50, 60);
    // Client x 50 is taken at its pixel centre, 50.5, plus the 300 scrolled, divided by 1.44:
    // about 243.4.
    const CanvasPoint p = view->Geometry().ClientToImage(at.x(), at.y());
    EXPECT_NEAR(p.x, (50.5f + 300.0f) / 1.44f, 1e-3f);
    Drag(at, at + QPoint(1, 0), 1);
    EXPECT_NE(RenderedAt(at), QColor(255, 255, 255));
    // Far from the stroke the canvas is untouched.
    EXPECT_EQ(view->Canvas().renderedImage.PixelAt(1200, 20)[1], 255);
}

// What the screen shows of the view.
QImage Screen(COvaneView& view) {
    // Grabs what the viewport paints, in one 24-bit format, so that whole images can be compared
    // with the zoomed picture below.
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB888);
}

TEST_F(CanvasView, ZoomedOutEveryOnePixelGridLineStaysVisible) {
    // A black one-pixel grid every 10 pixels over the white canvas.
    RasterImage& picture = view->Canvas().renderedImage;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (x % 10 == 0 || y % 10 == 0) {
                std::fill_n(picture.PixelAt(x, y), 3, 0);
            }
        }
    }
    // Pushes the whole changed canvas to the display and screen pictures.
    const UpdateRect whole = UpdateRect::Make(0, 0, picture.width - 1, picture.height - 1);
    view->BlitRect(whole);
    view->Geometry().displayRect.width = 320.0f; // exactly 25 %: a screen pixel covers 4 × 4 pixels
    view->Geometry().displayRect.height = 180.0f;
    // Brings the scroll ranges in line with the changed display size.
    view->UpdateScrollSizes();
    QImage screen = Screen(*view);
    ASSERT_GE(screen.width(), 320);
    ASSERT_GE(screen.height(), 180);

    // Counts the grid lines among four consecutive picture rows or columns, the span of one screen
    // pixel at 25 %. First 8 covers 8 to 11 and holds the line at 10, while first 4 covers 4 to 7
    // and holds none.
    const auto linesIn = [](int first) {
        int n = 0;
        for (int i = first; i < first + 4; ++i) {
            n += i % 10 == 0 ? 1 : 0;
        }
        return n;
    };
    int lineColumns = 0;
    for (int sy = 0; sy < 180; ++sy) {
        // Screen row sy covers the picture rows counted from the bottom 716 - 4 sy .. 719 - 4 sy.
        const bool rowLine = linesIn(716 - 4 * sy) > 0;
        for (int sx = 0; sx < 320; ++sx) {
            const int shown = screen.pixelColor(sx, sy).red();
            const bool columnLine = linesIn(4 * sx) > 0;
            SCOPED_TRACE(testing::Message() << "screen pixel " << sx << "," << sy);
            // Outside grid rows, a column with a line has 4 of its 16 pixels black, giving 255 -
            // 255 / 4 = 192, within 2.
            if (!rowLine && columnLine) {
                // One of four columns is black: a quarter of the contrast.
                ASSERT_NEAR(shown, 255 - 255 / 4, 2);
                ++lineColumns;
            } else if (!rowLine && !columnLine) {
                // A pixel with no line stays white.
                ASSERT_GE(shown, 253);
            } else {
                // In a grid row at least the 4 pixels of that row are black, leaving at most 12 of
                // 16 white, about 191, allowed up to 193.
                ASSERT_LE(shown, 193) << "a horizontal line stays visible too";
            }
        }
    }
    // Screen columns 0, 2, 5, 7 and so on hold lines, two of every five, in three of every five
    // rows: 128 × 108 = 13,824 pixels, well above 5,760.
    EXPECT_GT(lineColumns, 320 * 180 / 10);

    // A small change while zoomed out reaches the screen, re-averaged as a full average would.
    const UpdateRect dab = UpdateRect::Make(402, 302, 405, 305);
    for (int y = dab.y0; y <= dab.y1; ++y) {
        for (int x = dab.x0; x <= dab.x1; ++x) {
            std::fill_n(picture.PixelAt(x, y), 3, 0);
        }
    }
    view->BlitRect(dab);
    ZoomedPicture fresh;
    // A full average of the whole screen picture at 0.25; the view's partly updated zoomed picture
    // must equal it pixel for pixel.
    fresh.Rebuild(view->ScreenImage(), 0.25);
    EXPECT_EQ(view->Zoomed().Image(), fresh.Image());
    screen = Screen(*view);
    // Picture columns 402..405 and rows 302..305 (from the bottom) fall in screen pixels 100..101, 103..104.
    EXPECT_LT(screen.pixelColor(100, 104).red(), 191 - 20);
    // The screen shows the averaged picture itself in its top-left 320 by 180.
    EXPECT_EQ(screen.copy(0, 0, 320, 180), fresh.Image());
}

TEST_F(CanvasView, ZoomCommandsKeepTheirLimitsAndScrollSizes) {
    // Sixty zoom-out steps reach the floor, where the picture is shown 1 by 1 pixel; one step in
    // from there gives 1.2.
    for (int i = 0; i < 60; ++i) {
        view->OnCommand(Cmd::ZoomOut);
    }
    EXPECT_FLOAT_EQ(view->Geometry().displayRect.width, 1.0f);
    EXPECT_FLOAT_EQ(view->Geometry().displayRect.height, 1.0f);
    view->OnCommand(Cmd::ZoomIn);
    EXPECT_FLOAT_EQ(view->Geometry().displayRect.width, 1.2f);

    view->OnCommand(Cmd::ZoomActual);
    EXPECT_EQ(view->Geometry().displayRect, (FloatRect{0, 0, 1280, 720}));
    // At actual size, the horizontal range is the canvas width less the viewport width.
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 1280 - view->viewport()->width());

    view->OnCommand(Cmd::ZoomFit);
    const QSize client = view->viewport()->size();
    // Fitting takes the smaller of the two ratios, so the whole canvas fits: a viewport of 960 by
    // 480 gives min(480/720, 960/1280) = 0.6667.
    const float expected =
        std::min(static_cast<float>(client.height()) / 720.0f, static_cast<float>(client.width()) / 1280.0f);
    EXPECT_FLOAT_EQ(view->Geometry().Zoom(), expected);
    EXPECT_LE(view->Geometry().displayRect.width, static_cast<float>(client.width()) + 0.01f);
    // The fitted picture starts at the left edge, with nothing scrolled.
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
}

TEST_F(CanvasView, WheelScrollMovesThePicture) {
    const int before = view->verticalScrollBar()->value();
    // One notch down, a delta of -120, sent to the viewport, where the scroll area takes wheel
    // input.
    QWheelEvent wheel(QPointF(100, 100), view->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    const int after = view->verticalScrollBar()->value();
    EXPECT_GT(after, before);
    // The picture moves up by exactly the new scroll value.
    EXPECT_FLOAT_EQ(view->Geometry().displayRect.y, static_cast<float>(-after));
}

TEST_F(CanvasView, ProgressAndBusyTexts) {
    // Filled circles number percent / 10 + 1, capped at ten: 50 gives 6, 0 gives 1, 95 gives 10,
    // and 100 would give 11, shown as 10. Kind 2 reads, kind 3 writes, and the unlisted kind 9 has
    // no prefix.
    view->ReportProgress(2, 50);
    EXPECT_EQ(view->StatusText(), QStringLiteral("読み込み中... ●●●●●●〇〇〇〇"));
    view->ReportProgress(3, 0);
    EXPECT_EQ(view->StatusText(), QStringLiteral("書き込み中... ●〇〇〇〇〇〇〇〇〇"));
    view->ReportProgress(3, 95);
    EXPECT_EQ(view->StatusText(), QStringLiteral("書き込み中... ●●●●●●●●●●"));
    view->ReportProgress(9, 100);
    EXPECT_EQ(view->StatusText(), QStringLiteral(" ●●●●●●●●●●"));
    // BeginBusy shows its own text; EndBusy replaces it with the elapsed seconds, with six
    // decimals and a closing line break.
    view->BeginBusy("新規作成中...");
    EXPECT_TRUE(view->Busy());
    EXPECT_EQ(view->StatusText(), QStringLiteral("新規作成中..."));
    view->EndBusy();
    EXPECT_FALSE(view->Busy());
    EXPECT_TRUE(
        view->StatusText().contains(QRegularExpression(QStringLiteral("^処理時間: \\d+\\.\\d{6} 秒\n$"))));
}

TEST_F(CanvasView, DocumentProgressChangesThePaneOnlyWhenItsTextChanges) {
    int changes = 0;
    // Counts every change of the status text.
    QObject::connect(view.get(), &COvaneView::statusTextChanged, view.get(),
                     [&](const QString&) { ++changes; });
    // A document of 10,000 records reports 10,000 percentages.
    for (int i = 1; i <= 10000; ++i) {
        // Percentages run from 0 to 100, so the first call changes the text to one circle. After
        // that the text changes only at 10, 20 and so on up to 90, nine more times, which makes 10
        // in all out of 10,000 calls.
        view->ReportProgress(3, static_cast<int>(static_cast<float>(i) / 10000.0f * 100.0f));
    }
    EXPECT_EQ(changes, 10);
    EXPECT_EQ(view->StatusText(), QStringLiteral("書き込み中... ●●●●●●●●●●"));
}

TEST_F(CanvasView, RedrawAllGoesThroughEveryBand) {
    Drag(QPoint(10, 10), QPoint(60, 10));
    std::vector<int> seen;
    // Records the number of filled circles in each redraw report.
    QObject::connect(view.get(), &COvaneView::statusTextChanged, view.get(), [&](const QString& text) {
        if (text.startsWith(QStringLiteral("描画中... "))) {
            seen.push_back(static_cast<int>(text.count(QStringLiteral("●"))));
        }
    });
    const QColor before = RenderedAt(QPoint(30, 10));
    view->OnCommand(Cmd::Redraw);
    EXPECT_EQ(seen.size(), 144u); // 720 rows in bands of five
    EXPECT_EQ(seen.front(), 1);
    EXPECT_EQ(seen.back(), 10);
    // The redraw rebuilds the same colour from the stored paint.
    EXPECT_EQ(RenderedAt(QPoint(30, 10)), before);
    EXPECT_TRUE(view->StatusText().startsWith(QStringLiteral("処理時間: ")))
        << view->StatusText().toStdString();
}

// The rows in view go on the screen first, while the rest of the canvas is still being redrawn.
TEST_F(CanvasView, RedrawAllShowsTheRowsInViewFirst) {
    PaintCanvas& canvas = view->Canvas();
    // A black picture on the screen, so that every row the redraw has put there shows.
    std::fill(canvas.renderedImage.data.begin(), canvas.renderedImage.data.end(), std::uint8_t{0});
    view->BlitRect(UpdateRect::Make(0, 0, canvas.width - 1, canvas.height - 1));
    view->OnCommand(Cmd::ZoomActual);
    ASSERT_EQ(view->Geometry().Zoom(), 1.0f);
    // The lowest picture row in view, scrolled to the top (picture rows count from the top).
    const int lastInView = view->viewport()->height() - 1;
    ASSERT_LT(lastInView + 50, canvas.height) << "the view must show only a part of the canvas";
    const QColor black(0, 0, 0);
    bool checked = false;
    QObject::connect(view.get(), &COvaneView::statusTextChanged, view.get(), [&](const QString& text) {
        // A tenth of the rows done: the lowest rows in view are on the screen, those below the view not.
        if (!checked && text.count(QStringLiteral("●")) == 2) {
            checked = true;
            // Row lastInView is in view and already redrawn, while the bottom canvas row lies
            // below the view and is not redrawn yet.
            EXPECT_NE(view->ScreenImage().pixelColor(30, lastInView), black);
            EXPECT_EQ(view->ScreenImage().pixelColor(30, canvas.height - 1), black);
            // Input given meanwhile is dropped: the busy cursor says so.
            EXPECT_TRUE(view->Busy());
            ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
    });
    // The handler runs synchronously inside this call, while the redraw is busy.
    view->OnCommand(Cmd::Redraw);
    EXPECT_TRUE(checked);
    // Afterwards every row is redrawn, at the top, in view and at the bottom alike, and the
    // override cursor is gone.
    EXPECT_NE(view->ScreenImage().pixelColor(30, lastInView), black);
    EXPECT_NE(view->ScreenImage().pixelColor(30, canvas.height - 1), black);
    EXPECT_NE(view->ScreenImage().pixelColor(30, 0), black);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A stroke begun while a redraw shows its bands is dropped, not painted when the redraw is over (nor in
// the middle of it).
TEST_F(CanvasView, AStrokeBegunDuringARedrawIsDropped) {
    // The paint count before the redraw.
    const std::int32_t before = view->Canvas().store->Count();
    bool stroked = false;
    QObject::connect(view.get(), &COvaneView::statusTextChanged, view.get(), [&](const QString& text) {
        // At three circles the redraw is under way; a drag is sent and events are processed from
        // inside it.
        if (!stroked && text.count(QStringLiteral("●")) == 3) {
            stroked = true;
            Drag(QPoint(100, 100), QPoint(200, 120));
            QApplication::processEvents();
        }
    });
    view->OnCommand(Cmd::Redraw);
    QApplication::processEvents();
    ASSERT_TRUE(stroked);
    // Neither the count nor the canvas has changed, so the drag was neither painted nor kept for
    // later.
    EXPECT_EQ(view->Canvas().store->Count(), before);
    EXPECT_EQ(RenderedAt(QPoint(150, 110)), QColor(255, 255, 255));
    // Afterwards painting works as before.
    Drag(QPoint(100, 100), QPoint(200, 120));
    EXPECT_GT(view->Canvas().store->Count(), before);
}

TEST_F(CanvasView, PixelInfoReportsThePixelOrThatThereIsNoPaint) {
    // A one-pixel drag at (100, 100) puts paint under the pixel reported.
    Drag(QPoint(100, 100), QPoint(101, 100), 1);
    const QString text = view->PixelInfoText(100, 100);
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 6);
    // Row 100 from the top of a 720-row canvas is 719 - 100 = 619, as iy counts from the bottom.
    EXPECT_EQ(lines[0], QStringLiteral("ix; 100, iy; 619"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("ピクセル色 (")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("ピクセルのメタボール数: ")));
    // The report ends with the count of all stored paint, the same number the store gives.
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("全メタボール数: %1").arg(view->Canvas().store->Count())));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("ピクセル占有率: ")));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("表面のZ値: ")));
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("基本Z値: ")));

    view->OnCommand(Cmd::ZoomFit);
    // In the grey margin below the fitted picture the report names the point and says there is no paint.
    const int belowPicture = static_cast<int>(view->Geometry().displayRect.height) + 2;
    ASSERT_LT(belowPicture, view->viewport()->height());
    const QStringList outside = view->PixelInfoText(10, belowPicture).split(QLatin1Char('\n'));
    ASSERT_EQ(outside.size(), 2);
    EXPECT_TRUE(outside[0].startsWith(QStringLiteral("ix; ")));
    // Below the picture iy is negative, as rows count up from the bottom.
    EXPECT_TRUE(outside[0].contains(QStringLiteral("iy; -")));
    EXPECT_EQ(outside[1], QStringLiteral("キャンバスの外です。絵の具はありません。"));
    // A point left of the picture gives the same no-paint ending.
    EXPECT_TRUE(view->PixelInfoText(-5, 10).endsWith(QStringLiteral("絵の具はありません。")));

    // A right press with Shift shows the report as a message.
    Mouse(QEvent::MouseButtonPress, Qt::RightButton, QPoint(10, 10), Qt::ShiftModifier);
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(prompts->messages[0].startsWith(QStringLiteral("ix; ")));
}

TEST_F(CanvasView, CloseQueryWithCancelKeepsEverything) {
    // The drag marks the painting changed, so the close question is asked.
    Drag(QPoint(100, 100), QPoint(140, 100));
    prompts->saveAnswers = {PromptAnswer::Cancel};
    // 1 refuses the close. The question asked is the save one, and after Cancel the painting stays
    // changed and no settings file is written.
    EXPECT_EQ(view->OnCloseQuery(), 1);
    EXPECT_EQ(prompts->messages.last(), QStringLiteral("変更内容をMBファイルに保存しますか？"));
    EXPECT_TRUE(view->Modified());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("nurimoko.ini"))));
}

TEST_F(CanvasView, UnmodifiedCloseDoesNotAsk) {
    // 0 lets the close go ahead, here without any question, as nothing changed.
    EXPECT_EQ(view->OnCloseQuery(), 0);
    EXPECT_EQ(prompts->saveQuestions, 0);
}

TEST_F(CanvasView, DroppedFilesOpenOnlyTheFirst) {
    // Save As writes to a.mb, the path the fake hands back.
    prompts->savePath = dir.filePath(QStringLiteral("a.mb"));
    Drag(QPoint(100, 100), QPoint(140, 100));
    view->OnCommand(Cmd::FileSaveAs);
    const int saved = view->Canvas().store->Count();
    view->OnCommand(Cmd::FileNew); // asks nothing: unmodified; the dialog is cancelled
    // The second FileNew is answered with 320 by 200, so the width shows whether the drop loaded
    // a.mb back.
    prompts->newImageOk = true;
    prompts->newWidth = 320;
    prompts->newHeight = 200;
    view->OnCommand(Cmd::FileNew);
    ASSERT_EQ(view->Canvas().width, 320);

    QMimeData mime;
    // Two files, the second of them missing: only the first is opened, and no message about the
    // second appears.
    mime.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("a.mb"))),
                  QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.mb")))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
    // The enter must be accepted, or the drop is never delivered.
    QApplication::sendEvent(view->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    // The canvas is back to 1280 columns, with the saved paint count and a.mb as its path and
    // caption.
    EXPECT_EQ(view->Canvas().width, 1280);
    EXPECT_EQ(view->Canvas().store->Count(), saved);
    EXPECT_EQ(view->CurrentPath(), dir.filePath(QStringLiteral("a.mb")));
    EXPECT_EQ(view->Caption(), dir.filePath(QStringLiteral("a.mb")));
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(QLatin1Char('|')).toStdString();
}

} // namespace

namespace {

// Builds its own view without the fixture, so that the undo folder can point where it cannot be
// made.
TEST(CanvasViewFolders, UndoFolderFallsBackWhenItCannotBeCreated) {
    TestApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A regular file where the folder's parent should be: the folder can never be created there.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    // An empty regular file named blocker, where blocker/UNDO would need a folder.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ViewOptions options;
    options.undoFolder = dir.filePath(QStringLiteral("blocker/UNDO"));
    options.undoFallbackFolder = dir.filePath(QStringLiteral("data/UNDO"));
    options.settingsPath = dir.filePath(QStringLiteral("nurimoko.ini"));
    options.createDialogs = false;
    COvaneView view(nullptr, options);
    view.SetPrompts(std::make_unique<FakePrompts>());
    // The initial update falls back to the second folder and writes the first history entry there,
    // leaving files in it.
    view.InitialUpdate();
    ASSERT_NE(view.Journal(), nullptr);
    EXPECT_EQ(QString::fromStdString(view.Journal()->Folder()), dir.filePath(QStringLiteral("data/UNDO")));
    EXPECT_EQ(view.Journal()->Entries().size(), 1u);
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("data/UNDO"))).isEmpty(QDir::Files));
}

// Undo steps and recovery copies are large working files of this machine: on Windows they go to the
// local application data folder, never to the roaming profile that Windows copies at every sign-in.
TEST(CanvasViewFolders, WorkingFilesGoToTheMachineLocalDataFolder) {
    TestApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
#ifdef _WIN32
    // The folder must lie under the local application data folder and not the roaming one; the
    // trailing slash keeps a sibling folder whose name merely begins the same from matching.
    const QString local = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
    const QString roaming = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
    ASSERT_FALSE(local.isEmpty());
    ASSERT_FALSE(roaming.isEmpty());
    EXPECT_TRUE(MachineDataFolder().startsWith(local + QLatin1Char('/'), Qt::CaseInsensitive))
        << MachineDataFolder().toStdString() << " is not in " << local.toStdString();
    EXPECT_FALSE(MachineDataFolder().startsWith(roaming + QLatin1Char('/'), Qt::CaseInsensitive));
#else
    // Keeps the current value, null if unset, so it can be restored at the end, then points the
    // data home into the temporary folder.
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
#endif
    const QString data = MachineDataFolder();
    ASSERT_FALSE(data.isEmpty());
#ifndef _WIN32
    // Outside Windows the machine folder is the data home with the application name appended.
    EXPECT_EQ(data, dir.filePath(QStringLiteral("data/")) + QCoreApplication::applicationName());
#endif
    {
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ViewOptions options;
        options.undoFolder = dir.filePath(QStringLiteral("blocker/UNDO")); // can never be created
        options.settingsPath = dir.filePath(QStringLiteral("nurimoko.ini"));
        options.createDialogs = false;
        // With no fallback folder in the options, the undo steps go under the machine data folder
        // and the recovery copies into its recovery subfolder.
        COvaneView view(nullptr, options);
        view.SetPrompts(std::make_unique<FakePrompts>());
        view.InitialUpdate();
        ASSERT_NE(view.Journal(), nullptr);
        // Another test program may hold "UNDO" there: then it takes "UNDO-2", and so on.
        const QFileInfo undo(QString::fromStdString(view.Journal()->Folder()));
        EXPECT_EQ(undo.absolutePath(), data);
        EXPECT_TRUE(undo.fileName().startsWith(QStringLiteral("UNDO"))) << undo.fileName().toStdString();
        ASSERT_NE(view.Recovery(), nullptr);
        EXPECT_EQ(QString::fromStdString(view.Recovery()->Folder()), data + QStringLiteral("/recovery"));
    }
#ifndef _WIN32
    // A null value means the variable was unset before, so it is removed rather than left set to
    // an empty string.
    if (before.isNull()) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", before);
    }
#endif
}

} // namespace
