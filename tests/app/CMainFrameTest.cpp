/*
 * Drives the main window through its menus, tool bar, status bar, keys and window-manager events,
 * and checks what the user would see. Most tests share a fixture that builds a frame without tool
 * windows over a temporary folder for the undo steps and settings. That fixture hands the view a
 * FakePrompts whose answers each test scripts, and shows the frame before the test body runs.
 * Tests that need the tool box and the canvas dialog use a second fixture that lets the view
 * create them. The start-up size test builds its own frame, because it shows it maximised, and
 * lock-key reading is checked apart from any window on a folder laid out like the keyboard lights.
 */
#include "app/CMainFrame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QEnterEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <optional>

#include "FakePrompts.h"
#include "QtTestApp.h"
#include "app/CommandIds.h"
#include "app/LockKeys.h"
#include "brushes/StrokeController.h"
#include "dialogs/CDlgBackground.h"
#include "persistence/UndoJournal.h"
#include "qtshared/ViewMessages.h"
#include "toolbox/CDlgToolBox.h"

namespace {

// A click of the left button at (50, 50) of the canvas: a dab of the freehand brush.
void ClickCanvas(COvaneView* view) {
    // The event goes to the viewport, not the view, because a scroll area takes its mouse input on
    // its viewport; the press holds the left button.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 50), QPointF(50, 50), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &press);
    // After the release no button is held any more, so the buttons state is NoButton while the
    // button that changed is still the left one.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(50, 50), QPointF(50, 50), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &release);
}

class MainFrame : public ::testing::Test {
protected:
    // TestApp must come first, as no widget may be built before the QApplication exists. Every
    // path points into the per-test temporary folder, so no test sees another's undo steps or
    // settings. With createDialogs off, the tool box and the canvas dialog are left out.
    void SetUp() override {
        TestApp();
        ViewOptions options;
        options.undoFolder = dir.filePath(QStringLiteral("UNDO"));
        options.settingsPath = dir.filePath(QStringLiteral("nurimoko.ini"));
        options.createDialogs = false;
        frame = std::make_unique<CMainFrame>(options);
        // The view owns the fake once it is handed over; prompts keeps a plain pointer to it,
        // valid as long as the frame lives, so each test can set answers and count questions.
        auto fake = std::make_unique<FakePrompts>();
        prompts = fake.get();
        frame->View()->SetPrompts(std::move(fake));
        frame->resize(1000, 700);
        // The prompts are in place before the initial update, so any question it asks goes to the
        // fake.
        frame->InitialUpdateFrame();
        frame->show();
        // Lets the show and the resize take effect before the test measures or clicks anything.
        QApplication::processEvents();
    }

    // Declared before frame, so it is destroyed after it: the frame is gone before the folder
    // holding its undo files is removed.
    QTemporaryDir dir;
    std::unique_ptr<CMainFrame> frame;
    FakePrompts* prompts = nullptr;
};

TEST_F(MainFrame, MenusCarryTheCaptionsPromptsAndTips) {
    const QList<QAction*> popups = frame->menuBar()->actions();
    // Four pop-up menus: the file menu is the first and help the last.
    ASSERT_EQ(popups.size(), 4);
    EXPECT_EQ(popups[0]->text(), QStringLiteral("ファイル(&F)"));
    EXPECT_EQ(popups[3]->text(), QStringLiteral("ヘルプ(&H)"));
    const QList<QAction*> file = popups[0]->menu()->actions();
    // The eight places of recent paintings and their separator stand before the exit item, hidden while no
    // painting is remembered.
    ASSERT_EQ(file.size(), 13 + 9);
    EXPECT_EQ(file[0]->text(), QStringLiteral("新規作成(&N)...\tCtrl+N"));
    EXPECT_EQ(file[0]->statusTip(), QStringLiteral("新しいドキュメントを作成"));
    EXPECT_EQ(file[0]->toolTip(), QStringLiteral("新規作成"));
    EXPECT_TRUE(file[3]->isSeparator());
    // Indices 12 to 19 are the eight recent slots and 20 is the separator after them, nine hidden
    // items in all; the exit item follows at 21.
    for (int i = 12; i < 21; ++i) {
        EXPECT_FALSE(file[i]->isVisible()) << i;
    }
    EXPECT_TRUE(file[20]->isSeparator());
    EXPECT_EQ(file[21]->text(), QStringLiteral("アプリケーションの終了(&X)"));
    // The third menu: its first item toggles the tool bar and starts checked, as the bar is shown.
    const QList<QAction*> view = popups[2]->menu()->actions();
    EXPECT_EQ(view[0]->text(), QStringLiteral("ツール バー(&T)"));
    EXPECT_TRUE(view[0]->isCheckable());
    EXPECT_TRUE(view[0]->isChecked());
    // Zoom in has no status prompt, while the manual entry has one.
    EXPECT_EQ(frame->Action(Cmd::ZoomIn)->statusTip(), QString());
    EXPECT_EQ(frame->Action(Cmd::Manual)->statusTip(), QStringLiteral("「ヌリモコ」の説明書を開きます。"));
    // The homepage entry is there only when the program knows an address to go to.
    EXPECT_EQ(frame->Action(Cmd::Homepage)->isVisible(), frame->View()->IsCommandEnabled(Cmd::Homepage));
}

TEST_F(MainFrame, AcceleratorsAreBound) {
    // Undo and redo each have two keys, in an order that matters, as the first is the one a menu
    // shows.
    EXPECT_EQ(frame->Action(Cmd::FileNew)->shortcuts(),
              QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+N"))});
    const QList<QKeySequence> undo = frame->Action(Cmd::EditUndo)->shortcuts();
    ASSERT_EQ(undo.size(), 2);
    EXPECT_EQ(undo[0], QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(undo[1], QKeySequence(QStringLiteral("Alt+Backspace")));
    EXPECT_EQ(frame->Action(Cmd::EditRedo)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Y")),
                                   QKeySequence(QStringLiteral("Ctrl+Shift+Z"))}));
    EXPECT_EQ(frame->Action(Cmd::AppExit)->shortcuts(),
              QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Q"))});
    // Keys without program behaviour sit on disabled actions.
    ASSERT_NE(frame->Action(Cmd::EditPaste), nullptr);
    EXPECT_FALSE(frame->Action(Cmd::EditPaste)->isEnabled());
}

TEST_F(MainFrame, ZoomKeysZoomInOutAndToTheActualSize) {
    COvaneView* view = frame->View();
    // Sends a press and a release to the view, as typing does, and reads the zoom the view holds
    // afterwards.
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods) {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods);
        QApplication::sendEvent(view, &release);
        return view->Mapping().Zoom();
    };
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        float zoom; // after the key, from zoom 1
    };
    // The expected zooms are one step of the 1.2 factor from zoom 1: in gives 1.2, out gives
    // 1/1.2, about 0.8333. Both are computed in float and compared within 1e-5 to absorb rounding.
    const float in = 1.2f;
    const float out = 1.0f * static_cast<float>(1.0f / 1.2f);
    // Plus, equals and semicolon with Ctrl all zoom in, and the keypad's plus and minus act as the
    // main ones.
    const Case cases[] = {
        {"Ctrl+plus", Qt::Key_Plus, Qt::ControlModifier, in},
        {"Ctrl+plus on the keypad", Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, in},
        {"Ctrl+=", Qt::Key_Equal, Qt::ControlModifier, in},
        {"Ctrl+;", Qt::Key_Semicolon, Qt::ControlModifier, in},
        {"Ctrl+minus", Qt::Key_Minus, Qt::ControlModifier, out},
        {"Ctrl+minus on the keypad", Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, out},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from zoom 1, so the expected value is a single step.
        view->ZoomActual();
        EXPECT_NEAR(key(c.key, c.mods), c.zoom, 1e-5);
        // Ctrl+0 goes back to the actual size.
        EXPECT_FLOAT_EQ(key(Qt::Key_0, Qt::ControlModifier), 1.0f);
    }
    // The menu items show their first key; the keys bound before stay as they were.
    EXPECT_EQ(frame->Action(Cmd::ZoomIn)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Plus));
    EXPECT_EQ(frame->Action(Cmd::ZoomOut)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    EXPECT_EQ(frame->Action(Cmd::ZoomActual)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
    // Fitting to the window has no key.
    EXPECT_TRUE(frame->Action(Cmd::ZoomFit)->shortcuts().isEmpty());
    EXPECT_EQ(frame->Action(Cmd::ZoomIn)->text(), QStringLiteral("拡大表示"));
}

TEST_F(MainFrame, TheNormalSizeShowsTheCanvasAtItsActualSizeWhereItFits) {
    struct Case {
        const char* screen;
        QRect available;
        bool widthFits;
        bool heightFits;
    };
    // Available areas of typical screens, each marked with whether the 1280 by 720 canvas is
    // expected to fit at its actual size across and down. At 1366 by 728 the width fits but the
    // height does not, as the menu, tool bar and status bar take part of the 728 rows.
    const Case cases[] = {
        {"1920 x 1080 with a panel", QRect(0, 0, 1920, 1040), true, true},
        {"1600 x 1000 beside a side panel", QRect(60, 0, 1540, 1000), true, true},
        {"1366 x 768", QRect(0, 0, 1366, 728), true, false},
        {"1024 x 768", QRect(0, 0, 1024, 740), false, false},
    };
    COvaneView* view = frame->View();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        // NormalGeometry is computed from the given area alone, so screens other than the test's
        // own can be tried.
        const QRect g = frame->NormalGeometry(c.available);
        EXPECT_TRUE(c.available.contains(g)) << "the window with its frame stays on the screen";
        // The window is centred on the area, within 4 pixels across and 20 up and down.
        EXPECT_NEAR(g.center().x(), c.available.center().x(), 4);
        EXPECT_NEAR(g.center().y(), c.available.center().y(), 20);
        frame->setGeometry(g);
        QApplication::processEvents();
        const QSize client = view->viewport()->size();
        // Where the canvas fits, the viewport shows all 1280 columns with at most 40 to spare.
        // Otherwise the window takes at least 80 per cent of the area, for example 819 of the 1024
        // columns.
        if (c.widthFits) {
            EXPECT_GE(client.width(), 1280);
            EXPECT_LE(client.width(), 1280 + 40);
        } else {
            EXPECT_GE(g.width(), c.available.width() * 8 / 10) << "most of the screen";
        }
        if (c.heightFits) {
            EXPECT_GE(client.height(), 720);
            EXPECT_LE(client.height(), 720 + 40);
        } else {
            EXPECT_GE(g.height(), c.available.height() * 8 / 10);
        }
        // The tool bar shows every button, without its overflow arrow.
        const QList<QAction*> buttons = frame->ToolBar()->actions();
        // The last button is the first to go when the bar is too narrow, so its widget being
        // visible means no button overflowed.
        EXPECT_TRUE(frame->ToolBar()->widgetForAction(buttons.back())->isVisible());
    }
}

// A plain test with its own frame, because it shows the frame through ShowAtStart rather than
// show, which opens it maximised.
TEST(MainFrameStart, LeavingTheMaximisedStateAtStartGivesTheNormalSize) {
    TestApp();
    QTemporaryDir dir;
    ViewOptions options;
    options.undoFolder = dir.filePath(QStringLiteral("UNDO"));
    options.settingsPath = dir.filePath(QStringLiteral("nurimoko.ini"));
    options.createDialogs = false;
    CMainFrame frame(options);
    frame.View()->SetPrompts(std::make_unique<FakePrompts>());
    frame.InitialUpdateFrame();
    frame.ShowAtStart();
    QApplication::processEvents();
    EXPECT_TRUE(frame.isMaximized());

    // Leaving the maximised state must give exactly the geometry that NormalGeometry computes for
    // the frame's own screen.
    frame.showNormal();
    QApplication::processEvents();
    const QRect available = frame.screen()->availableGeometry();
    EXPECT_EQ(frame.geometry(), frame.NormalGeometry(available));
    EXPECT_GE(frame.width(), available.width() * 8 / 10);
    EXPECT_GE(frame.height(), available.height() * 7 / 10);
}

TEST_F(MainFrame, ToolBarHasEighteenSlotsWithDrawnIcons) {
    const QList<QAction*> buttons = frame->ToolBar()->actions();
    ASSERT_EQ(buttons.size(), 18);
    // Five separators at these indices leave 13 buttons among the 18 slots.
    const std::vector<int> separators = {3, 6, 8, 13, 16};
    for (int i = 0; i < 18; ++i) {
        SCOPED_TRACE(i);
        const bool separator = std::find(separators.begin(), separators.end(), i) != separators.end();
        EXPECT_EQ(buttons[i]->isSeparator(), separator);
        if (!separator) {
            EXPECT_FALSE(buttons[i]->icon().isNull());
            EXPECT_FALSE(buttons[i]->toolTip().isEmpty());
        }
    }
    EXPECT_EQ(buttons[2], frame->Action(Cmd::FileSaveAs));
    EXPECT_EQ(frame->ToolBar()->iconSize(), QSize(32, 32));
    // The icons are drawn at the 32 by 32 size the bar uses.
    const QImage icon = buttons[0]->icon().pixmap(32, 32).toImage();
    EXPECT_EQ(icon.size(), QSize(32, 32));
}

TEST_F(MainFrame, StatusBarHasTheMessagePaneTheZoomAndThreeIndicators) {
    // The message pane starts with the ready text and the zoom pane with 100%.
    EXPECT_EQ(frame->MessagePane()->text(), QStringLiteral("準備完了"));
    EXPECT_EQ(frame->ZoomPane()->text(), QStringLiteral("100%"));
    frame->Action(Cmd::ZoomIn)->trigger();
    // One zoom-in step of 1.2 shows as 120%.
    EXPECT_EQ(frame->ZoomPane()->text(), QStringLiteral("120%"));
    frame->Action(Cmd::ZoomActual)->trigger();
    EXPECT_EQ(frame->ZoomPane()->text(), QStringLiteral("100%"));
    // The lock indicators are numbered 0 to 2 in caps, num and scroll order, the same order as the
    // fields of LockKeyState.
    EXPECT_EQ(frame->LockIndicator(0)->text(), QStringLiteral("CAP"));
    EXPECT_EQ(frame->LockIndicator(1)->text(), QStringLiteral("NUM"));
    EXPECT_EQ(frame->LockIndicator(2)->text(), QStringLiteral("SCRL"));
    // EndBusy alone reports an elapsed time; the view's text ends with a line break, which the
    // pane does not show.
    frame->View()->EndBusy();
    EXPECT_TRUE(frame->MessagePane()->text().startsWith(QStringLiteral("処理時間: ")));
    EXPECT_FALSE(frame->MessagePane()->text().endsWith(QLatin1Char('\n')));
    // An indicator is enabled while its key is on and disabled while it is off.
    frame->ShowLockKeys(LockKeyState{true, false, true});
    EXPECT_TRUE(frame->LockIndicator(0)->isEnabled());
    EXPECT_FALSE(frame->LockIndicator(1)->isEnabled());
}

TEST_F(MainFrame, APathsGuidanceComesBackOnceAToolBarPromptIsGone) {
    COvaneView* view = frame->View();
    // Choosing the straight-line path puts that path's guidance on the message pane.
    view->OnToolBoxMessage(ToolBoxPathKindChosen, static_cast<int>(PathKind::StraightLine));
    const QString guidance = QString::fromUtf8(StrokeController::GuidanceText(PathKind::StraightLine));
    ASSERT_EQ(frame->MessagePane()->text(), guidance);

    // The pointer passes over the tool bar's 新規作成 button: its prompt covers the pane, then goes.
    QWidget* button = frame->ToolBar()->widgetForAction(frame->Action(Cmd::FileNew));
    ASSERT_NE(button, nullptr);
    // Entering the button shows its status tip as the status bar's temporary message.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(frame->statusBar()->currentMessage(), QStringLiteral("新しいドキュメントを作成"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    // Leaving clears the temporary message, and the pane comes back with the guidance it had,
    // neither empty nor hidden.
    EXPECT_TRUE(frame->statusBar()->currentMessage().isEmpty());
    EXPECT_EQ(frame->MessagePane()->text(), guidance);
    EXPECT_FALSE(frame->MessagePane()->isHidden());

    // A text the painting sets while a prompt covers the pane is the one shown afterwards.
    QApplication::sendEvent(button, &enter);
    // EndBusy changes the text while the tip still covers the pane.
    view->EndBusy();
    QApplication::sendEvent(button, &leave);
    EXPECT_TRUE(frame->MessagePane()->text().startsWith(QStringLiteral("処理時間: ")));
    EXPECT_FALSE(frame->MessagePane()->isHidden());
}

TEST_F(MainFrame, UndoAvailabilityFollowsTheJournal) {
    // The history holds only its initial entry, so nothing can be undone or redone yet.
    EXPECT_FALSE(frame->Action(Cmd::EditUndo)->isEnabled());
    EXPECT_FALSE(frame->Action(Cmd::EditRedo)->isEnabled());
    COvaneView* view = frame->View();
    ClickCanvas(view);
    // The dab adds an entry and enables undo; undoing it returns to the initial entry and enables
    // redo.
    EXPECT_TRUE(frame->Action(Cmd::EditUndo)->isEnabled());
    frame->Action(Cmd::EditUndo)->trigger();
    EXPECT_FALSE(frame->Action(Cmd::EditUndo)->isEnabled());
    EXPECT_TRUE(frame->Action(Cmd::EditRedo)->isEnabled());
}

TEST_F(MainFrame, BarsToggleWithTheirCheckMarks) {
    // Each trigger flips both the bar and the check mark of its item.
    frame->Action(Cmd::ViewToolBar)->trigger();
    EXPECT_FALSE(frame->ToolBar()->isVisible());
    EXPECT_FALSE(frame->Action(Cmd::ViewToolBar)->isChecked());
    frame->Action(Cmd::ViewStatusBar)->trigger();
    EXPECT_FALSE(frame->statusBar()->isVisible());
    EXPECT_FALSE(frame->Action(Cmd::ViewStatusBar)->isChecked());
    frame->Action(Cmd::ViewToolBar)->trigger();
    EXPECT_TRUE(frame->ToolBar()->isVisible());
    EXPECT_TRUE(frame->Action(Cmd::ViewToolBar)->isChecked());
}

TEST_F(MainFrame, CaptionAfterStartUp) {
    // Runs events for 250 ms, so that the view's start timer fires and sets the caption; before
    // that the caption is empty.
    QEventLoop loop;
    QTimer::singleShot(250, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("ヌリモコ"));
}

TEST_F(MainFrame, CaptionNamesTheSavedPaintingAsTheSystemWritesPaths) {
    const QString path = dir.filePath(QStringLiteral("絵.mb"));
    // Saving names the painting by its path: the view keeps the path with forward slashes, while
    // the title shows it with the system's separators.
    ASSERT_TRUE(frame->View()->SaveFlow(path));
    EXPECT_EQ(frame->View()->Caption(), path);
#ifdef _WIN32
    EXPECT_TRUE(frame->windowTitle().contains(QLatin1Char('\\')));
#endif
    EXPECT_EQ(frame->windowTitle(), QDir::toNativeSeparators(path));
}

TEST_F(MainFrame, TheCaptionMarksUnsavedChangesWithAStar) {
    // Waits for the start timer, so the title starts as the bare program name without a star.
    QEventLoop loop;
    QTimer::singleShot(250, &loop, &QEventLoop::quit);
    loop.exec();
    COvaneView* view = frame->View();
    ClickCanvas(view);
    // A star follows the name as soon as the painting differs from the one saved or made new.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("ヌリモコ*"));
    const QString path = dir.filePath(QStringLiteral("絵.mb"));
    ASSERT_TRUE(view->SaveFlow(path));
    EXPECT_EQ(frame->windowTitle(), QDir::toNativeSeparators(path));
    // Undoing after the save makes the painting differ from the saved file again, so the star
    // comes back.
    frame->Action(Cmd::EditUndo)->trigger();
    EXPECT_EQ(frame->windowTitle(), QDir::toNativeSeparators(path) + QLatin1Char('*'));
    // Ctrl+Shift+Z redoes as Ctrl+Y does, back to the saved painting.
    QKeyEvent redo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(view, &redo);
    EXPECT_EQ(frame->windowTitle(), QDir::toNativeSeparators(path));
}

TEST_F(MainFrame, CtrlQQuitsThroughTheSaveQuestion) {
    // Marks the painting changed, so that quitting has to ask whether to save.
    frame->View()->SetModifiedFlag(true);
    auto ctrlQ = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier);
        QApplication::sendEvent(frame->View(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Q, Qt::ControlModifier);
        QApplication::sendEvent(frame->View(), &release);
    };
    // Each question takes the next answer from saveAnswers: Cancel keeps the window, and No closes
    // it without saving.
    prompts->saveAnswers = {PromptAnswer::Cancel};
    ctrlQ();
    EXPECT_EQ(prompts->saveQuestions, 1);
    EXPECT_TRUE(frame->isVisible());
    prompts->saveAnswers = {PromptAnswer::No};
    ctrlQ();
    EXPECT_EQ(prompts->saveQuestions, 2);
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(MainFrame, CloseAsksTheViewAndCancelKeepsTheFrameOpen) {
    frame->View()->SetModifiedFlag(true);
    prompts->saveAnswers = {PromptAnswer::Cancel};
    // close returns false when the view refuses, and Cancel keeps both the window and the unsaved
    // state.
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->View()->Modified());
    prompts->saveAnswers = {PromptAnswer::No};
    // The exit item goes through the same question.
    frame->Action(Cmd::AppExit)->trigger();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(prompts->saveQuestions, 2);
}

// A long piece of work lets the screen catch up now and then; a close asked for meanwhile (the close box
// clicked on the frozen window) would end the painting under the work's feet, so it is refused.
TEST_F(MainFrame, ACloseAskedForWhileTheProgramIsBusyIsRefused) {
    // Holds whether a close was tried while busy and, if so, its result; it stays empty if the
    // status never changed while busy.
    std::optional<bool> closedWhileBusy;
    const QMetaObject::Connection watch = QObject::connect(
        frame->View(), &COvaneView::statusTextChanged, frame.get(), [this, &closedWhileBusy] {
            if (!closedWhileBusy && frame->View()->Busy()) {
                closedWhileBusy = frame->close();
            }
        });
    // Answers the new-painting size question with 320 by 200, so that FileNew runs through to the
    // end.
    prompts->newSizes.push_back({320, 200});
    frame->Action(Cmd::FileNew)->trigger();
    // Disconnected once the work is over, so the handler takes no part in the final close.
    QObject::disconnect(watch);
    ASSERT_TRUE(closedWhileBusy.has_value());
    EXPECT_FALSE(*closedWhileBusy);
    EXPECT_TRUE(frame->isVisible());
    // The work finished despite the refused close: the canvas has the new width.
    EXPECT_EQ(frame->View()->Canvas().width, 320);
    EXPECT_TRUE(frame->close()) << "once the work is done the program closes as ever";
}

class MainFrameWithToolWindows : public ::testing::Test {
protected:
    // Like the fixture above, but createDialogs keeps its default, so the tool box and the canvas
    // dialog are created; the test expects them to be shown.
    void SetUp() override {
        TestApp();
        ViewOptions options;
        options.undoFolder = dir.filePath(QStringLiteral("UNDO"));
        options.settingsPath = dir.filePath(QStringLiteral("nurimoko.ini"));
        frame = std::make_unique<CMainFrame>(options);
        auto fake = std::make_unique<FakePrompts>();
        prompts = fake.get();
        frame->View()->SetPrompts(std::move(fake));
        frame->resize(1000, 700);
        frame->InitialUpdateFrame();
        frame->show();
        QApplication::processEvents();
    }
    // Sends the key to the widget with focus in the given window, or to the window itself, where a
    // key typed there would go.
    void Key(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* target = window->focusWidget() ? window->focusWidget() : window;
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(target, &release);
    }

    QTemporaryDir dir;
    std::unique_ptr<CMainFrame> frame;
    FakePrompts* prompts = nullptr;
};

TEST_F(MainFrameWithToolWindows, TheMainWindowsKeysWorkWhileAToolWindowHasTheFocus) {
    COvaneView* view = frame->View();
    QWidget* toolWindows[] = {view->ToolBox(), view->CanvasDialog()};
    for (QWidget* window : toolWindows) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        ASSERT_TRUE(window->isVisible());
        // Makes the tool window the active one, so that typed keys go to it rather than to the
        // main window.
        window->activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), window);

        ClickCanvas(view);
        // The initial entry plus at least this stroke; later rounds add more.
        const std::size_t strokes = view->Journal()->Entries().size();
        ASSERT_GE(strokes, 2u);
        const int position = view->Journal()->Position();
        // Refreshes the enabled state of the actions, so that undo is enabled before its key is
        // pressed.
        frame->UpdateCommandUI();

        // Ctrl+Z and Alt+Backspace each undo one step and Ctrl+Y redoes it, so the round ends at
        // the position it started from.
        Key(window, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(view->Journal()->Position(), position - 1);
        Key(window, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(view->Journal()->Position(), position);
        Key(window, Qt::Key_Backspace, Qt::AltModifier);
        EXPECT_EQ(view->Journal()->Position(), position - 1);
        Key(window, Qt::Key_Y, Qt::ControlModifier);

        const std::size_t dialogs = prompts->saveDialogs.size();
        // Clears the path the fake returns; the only check is that Ctrl+S showed one more save
        // dialog.
        prompts->savePath.clear();
        Key(window, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(prompts->saveDialogs.size(), dialogs + 1);
        const qsizetype opened = prompts->openFilters.size();
        Key(window, Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(prompts->openFilters.size(), opened + 1);
        // -1 marks that no size has been asked yet. Clearing the modified flag first keeps Ctrl+N
        // from stopping at the save question.
        prompts->askedWidth = -1;
        view->SetModifiedFlag(false);
        Key(window, Qt::Key_N, Qt::ControlModifier);
        EXPECT_NE(prompts->askedWidth, -1);
    }
}

// What window managers such as openbox do when a minimise box is clicked: the window clicked is activated,
// then the main window and all its tool windows are minimised together.
void MinimiseAsTheWindowManagerDoes(QWidget* clicked, const std::vector<QWidget*>& group) {
    // The clicked window is made active first, as the manager does before minimising.
    clicked->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), clicked);
    // Every window of the group is minimised, the clicked one included.
    for (QWidget* w : group) {
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
    }
    // 200 ms of events let the state changes, and whatever the windows do in answer, take effect
    // before the checks.
    QEventLoop settle;
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();
}

TEST_F(MainFrameWithToolWindows, AToolWindowAskedToMinimiseHidesAloneAndTheMainWindowStays) {
    COvaneView* view = frame->View();
    QWidget* tools[] = {view->ToolBox(), view->CanvasDialog()};
    // Each tool window in turn is the one clicked, while the other one and the main window are
    // minimised in the same group.
    for (int i = 0; i < 2; ++i) {
        QWidget* asked = tools[i];
        QWidget* other = tools[1 - i];
        SCOPED_TRACE(asked->windowTitle().toStdString());
        MinimiseAsTheWindowManagerDoes(asked, {frame.get(), other, asked});

        EXPECT_FALSE(asked->isVisible()) << "put away as its close box does";
        EXPECT_FALSE(frame->isMinimized());
        EXPECT_TRUE(frame->isVisible());
        EXPECT_TRUE(other->isVisible());
        EXPECT_FALSE(other->isMinimized());
        // Refreshes the check marks, which follow whether each tool window is shown.
        frame->UpdateCommandUI();
        EXPECT_FALSE(frame->Action(i == 0 ? Cmd::ShowToolBox : Cmd::ShowCanvasDialog)->isChecked());

        // The menu brings it back in its normal state.
        frame->Action(i == 0 ? Cmd::ShowToolBox : Cmd::ShowCanvasDialog)->trigger();
        EXPECT_TRUE(asked->isVisible());
        EXPECT_FALSE(asked->isMinimized());
    }
}

TEST_F(MainFrameWithToolWindows, TheMainWindowAskedToMinimiseTakesTheProgramDown) {
    COvaneView* view = frame->View();
    MinimiseAsTheWindowManagerDoes(frame.get(), {frame.get(), view->ToolBox(), view->CanvasDialog()});
    EXPECT_TRUE(frame->isMinimized());
    EXPECT_TRUE(view->ToolBox()->isMinimized());
    EXPECT_TRUE(view->CanvasDialog()->isMinimized());
    // Brings the frame back from the minimised state before the fixture is torn down.
    frame->showNormal();
}

TEST(LockKeys, ReadFromTheKeyboardLights) {
    QTemporaryDir leds;
    ASSERT_TRUE(leds.isValid());
    // Writes a brightness file under a folder named like a keyboard light, in the layout of the
    // system's LED folders.
    auto light = [&](const char* name, const char* value) {
        QDir(leds.path()).mkpath(QString::fromLatin1(name));
        QFile f(leds.filePath(QString::fromLatin1(name) + QStringLiteral("/brightness")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(value);
    };
    // Caps is lit on one device, num is off on both devices that have it, and scroll has no light
    // yet.
    light("input3::capslock", "1\n");
    light("input3::numlock", "0\n");
    light("input7::numlock", "0\n");
    EXPECT_EQ(ReadLockKeys(leds.path()), (LockKeyState{true, false, false}));
    // A lit scroll-lock light on another device turns scroll on too.
    light("input7::scrolllock", "1\n");
    EXPECT_EQ(ReadLockKeys(leds.path()), (LockKeyState{true, false, true}));
    // A folder that does not exist gives all three keys off.
    EXPECT_EQ(ReadLockKeys(leds.filePath(QStringLiteral("none"))), LockKeyState{});
}

} // namespace
