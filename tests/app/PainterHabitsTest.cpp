// The habits painters bring from other programs, in the view with its tool windows: Esc from any window,
// the path kind changed mid-path, the guidance coming back, zooming about the middle, Space to pan, [ and ]
// to size the brush, Ctrl + click to pick a colour, Tab for the tool windows, and "*" for unsaved changes.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <functional>

#include "ViewFixture.h"
#include "app/CommandIds.h"
#include "app/ToolWindows.h"
#include "background/HlsColour.h"
#include "brushes/PathRubberBand.h"
#include "dialogs/CDlgBackground.h"
#include "persistence/UndoJournal.h"
#include "toolbox/CDlgToolBox.h"

namespace {

// Fixture for keyboard, focus and pointer habits across the view and its tool windows; its helpers
// deliver events with QApplication::sendEvent, so each event is handled before the helper returns
// and its effects can be checked straight after.
class PainterHabits : public ViewFixture {
protected:
    // Set in the constructor because gtest constructs the fixture before calling SetUp, so the
    // flag is already in place when the fixture builds the view; the tests below all use the tool
    // box and the canvas dialog.
    PainterHabits() { withDialogs = true; }
    // The delay is read when the options are adjusted, so a subclass has to set
    // guidanceReturnMillis before the base SetUp runs; it is 0 unless GuidanceAfterAWhile sets it.
    void AdjustOptions(ViewOptions& options) override { options.guidanceReturnMillis = guidanceReturnMillis; }

    // A press followed by a release of the same key, both sent to `target`; `text` carries the
    // typed character for keys such as "[" and "]", and stays empty for keys that type nothing.
    void Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier,
             const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(target, &release);
    }
    // Press and release at the same point, so the pointer does not move between them; `mods` lets
    // the same helper make a Ctrl + click.
    void Click(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, p, mods);
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, p, mods);
    }
    // Sends press, then the double-click event, then release at one point, with no release between
    // the press and the double-click.
    void DoubleClick(QPoint p) {
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, p);
        Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, p);
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, p);
    }
    // Makes `window` the active window and `widget` (in it) the focus, as a click there would.
    void FocusOn(QWidget* window, QWidget* widget = nullptr) {
        // The offscreen platform keeps a hidden window as its focus window, so that activating it again
        // changes nothing: another window takes the focus first.
        QWidget* other = window == view->window() ? static_cast<QWidget*>(view->ToolBox()) : view->window();
        // A hidden window is skipped as the other window, so with only one window shown the
        // activation below is tried directly.
        if (other->isVisible()) {
            other->activateWindow();
            QApplication::processEvents();
        }
        // Activation goes through the event loop, so events are processed before the active window
        // is checked.
        window->activateWindow();
        QApplication::processEvents();
        // An ASSERT inside a void helper returns only from this helper; the calling test goes on,
        // but the failure is still recorded.
        ASSERT_EQ(QApplication::activeWindow(), window);
        if (widget != nullptr) {
            widget->setFocus();
            QApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), widget);
        }
    }
    // Picks where a real key press would go: the focus widget, else the active window, else the
    // view itself when no window is active.
    QWidget* FocusTarget() const {
        if (QApplication::focusWidget() != nullptr) {
            return QApplication::focusWidget();
        }
        return QApplication::activeWindow() != nullptr ? QApplication::activeWindow() : view.get();
    }
    // True while any rubber-band shape of the stroke controller's preview is on screen.
    bool RubberBandShown() const { return AnyPathShapeShown(view->Controller()->Preview()); }
    // Counts the pixels of the viewport's grabbed rendering that are not pure white. QRect's right
    // and bottom edges are inclusive, hence the <= loops: QRect(290, 140, 120, 120) covers x 290
    // to 409 and y 140 to 259, 14400 pixels. The area has to lie inside the grab.
    int NonWhitePixels(QRect area) const {
        const QImage screen = view->viewport()->grab().toImage();
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                n += screen.pixelColor(x, y) != QColor(255, 255, 255) ? 1 : 0;
            }
        }
        return n;
    }
    // The guidance the status line should show for the path kind the controller is currently
    // using.
    QString Guidance() const {
        return QString::fromUtf8(StrokeController::GuidanceText(view->Controller()->Brush().pathKind));
    }
    // Looks the field up by its object name; the result is null when no such child exists, which
    // KeysTypedInAFieldStayTheFields asserts against.
    QLineEdit* PlaneHeightField() const { return view->CanvasDialog()->findChild<QLineEdit*>("1059"); }

    // Passed to the view options by AdjustOptions.
    int guidanceReturnMillis = 0;
};

// ---- The path kind changed in the middle of a path ----

TEST_F(PainterHabits, AnotherPathKindDropsThePathAndNoRubberBandStaysOnThePicture) {
    // 円弧, two clicks and the arc drawn, then 正多角形: the arc goes at once, and a polygon of its own
    // three clicks is painted with nothing of the arc left after it, nor after 再描画.
    view->ToolBox()->OnPathButton(static_cast<int>(PathKind::Arc));
    // The first two clicks fix the arc's ends; the move without a button then draws the arc
    // preview through the third point.
    Click(QPoint(300, 250));
    Click(QPoint(400, 250));
    Move(QPoint(300, 150), false);
    ASSERT_TRUE(view->Controller()->Preview().arc.onScreen);
    // The box around the arc proves the preview reached the screen, so the later count of 0 in the
    // same box means it was erased.
    ASSERT_GT(NonWhitePixels(QRect(290, 140, 120, 120)), 0);

    // Changing the path kind while the arc is under way must drop that arc at once.
    view->ToolBox()->OnPathButton(static_cast<int>(PathKind::RegularPolygon));
    EXPECT_FALSE(view->Controller()->PathUnderWay());
    EXPECT_FALSE(RubberBandShown());
    EXPECT_EQ(view->StatusText(), Guidance());
    Click(QPoint(150, 350));
    // The first click of the new polygon must not finish the old arc with it.
    EXPECT_EQ(view->Canvas().store->Count(), 0) << "one click of a polygon paints nothing";
    Click(QPoint(190, 350));
    Click(QPoint(150, 310));
    EXPECT_GT(view->Canvas().store->Count(), 0);
    EXPECT_FALSE(RubberBandShown());
    // Redrawing repaints from the stored particles, so any leftover rubber band would show up
    // here.
    view->OnCommand(Cmd::Redraw);
    EXPECT_FALSE(RubberBandShown());
    EXPECT_EQ(NonWhitePixels(QRect(290, 140, 120, 120)), 0) << "nothing of the arc on the picture";

    // 折れ線, two clicks, then 直線 and one click: no two-segment polyline.
    const std::int32_t before = view->Canvas().store->Count();
    // Two clicks of a polyline leave it open; the kind changes before it is finished.
    view->ToolBox()->OnPathButton(static_cast<int>(PathKind::Polyline));
    Click(QPoint(300, 100));
    Click(QPoint(450, 100));
    view->ToolBox()->OnPathButton(static_cast<int>(PathKind::StraightLine));
    Click(QPoint(450, 50));
    EXPECT_EQ(view->Canvas().store->Count(), before);
    // Exactly one point means the click started a fresh straight line instead of adding a third
    // point to the dropped polyline.
    EXPECT_EQ(view->Controller()->Points().size(), 1u) << "the click began a straight line";
}

// ---- Esc anywhere ----

TEST_F(PainterHabits, EscInAToolWindowDropsThePathFirstAndHidesTheWindowNext) {
    // `focus` is a widget inside `window` to hold the focus; nullptr leaves the focus on the
    // window itself.
    struct Case {
        const char* name;
        QWidget* window;
        QWidget* focus;
    };
    const Case cases[] = {
        {"tool box", view->ToolBox(), nullptr},
        {"canvas dialog", view->CanvasDialog(), nullptr},
        {"a field of the canvas dialog", view->CanvasDialog(), PlaneHeightField()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shown again for each case because the second Esc of the previous case hid it.
        ToolWindow::Show(c.window);
        view->ToolBox()->OnPathButton(static_cast<int>(PathKind::Polyline));
        Click(QPoint(100, 300));
        Click(QPoint(200, 300));
        // A move without a button after two clicks makes the rubber band for the next segment.
        Move(QPoint(250, 350), false);
        ASSERT_TRUE(RubberBandShown());
        // A brush chosen in the middle of the path puts the focus in the tool box.
        FocusOn(c.window, c.focus);

        // The key goes wherever a real key press would go, which differs between the cases.
        Key(FocusTarget(), Qt::Key_Escape);
        EXPECT_FALSE(view->Controller()->PathUnderWay());
        EXPECT_FALSE(RubberBandShown());
        EXPECT_TRUE(c.window->isVisible()) << "the first Esc is the path's";

        Key(FocusTarget(), Qt::Key_Escape);
        EXPECT_FALSE(c.window->isVisible()) << "the next one hides the window";
        // The dropped polyline never painted anything: an open path leaves no particles.
        EXPECT_EQ(view->Canvas().store->Count(), 0);
    }
}

// ---- The guidance comes back ----

TEST_F(PainterHabits, TheStatusLineSaysAgainWhatThePathKindExpects) {
    // The freehand guidance is taken directly from the path kind, since no other kind has been
    // chosen yet.
    const QString freehand = QString::fromUtf8(StrokeController::GuidanceText(PathKind::Freehand));
    Drag(QPoint(100, 100), QPoint(200, 100));
    EXPECT_EQ(view->StatusText(), freehand) << "after a freehand stroke";

    struct Step {
        const char* name;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"a second freehand stroke", [&] { Drag(QPoint(100, 150), QPoint(200, 150)); }},
        {"a polyline",
         [&] {
             view->ToolBox()->OnPathButton(static_cast<int>(PathKind::Polyline));
             Click(QPoint(100, 200));
             DoubleClick(QPoint(300, 200));
         }},
        {"an undo", [&] { view->OnCommand(Cmd::EditUndo); }},
        {"a redo", [&] { view->OnCommand(Cmd::EditRedo); }},
        {"a background from the canvas dialog", [&] { view->CanvasDialog()->GenerateGradient(); }},
        {"a cancelled new-canvas dialog", [&] { view->OnCommand(Cmd::FileNew); }},
    };
    // Each step runs after the previous one on the same view, so the undo and redo steps act on
    // the polyline drawn just before them.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        // The pointer over the picture, or coming back to it.
        Move(QPoint(320, 260), false);
        EXPECT_EQ(view->StatusText(), Guidance());
        // The status line is overwritten so that only leaving and re-entering the viewport can
        // bring the guidance back.
        view->SetStatusText("other");
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(view->viewport(), &leave);
        // Local and scene positions are the same viewport point; the global one is mapped so that
        // all three agree.
        QEnterEvent enter(QPointF(320, 260), QPointF(320, 260),
                          view->viewport()->mapToGlobal(QPointF(320, 260)));
        QApplication::sendEvent(view->viewport(), &enter);
        EXPECT_EQ(view->StatusText(), Guidance());
    }
}

// Sets a delay of 60000 ms before the base SetUp, so AdjustOptions hands it to the view while it
// is being built.
class GuidanceAfterAWhile : public PainterHabits {
protected:
    void SetUp() override {
        guidanceReturnMillis = 60000;
        PainterHabits::SetUp();
    }
};

// With that delay, a processing-time report is still readable after a pointer move, whereas an
// empty status line gets the guidance straight away.
TEST_F(GuidanceAfterAWhile, ATimeStaysToBeReadWhileAnEmptyLineIsFilledAtOnce) {
    Drag(QPoint(100, 100), QPoint(200, 100));
    view->OnCommand(Cmd::EditUndo);
    ASSERT_TRUE(view->StatusText().startsWith(QStringLiteral("処理時間: ")));
    Move(QPoint(320, 260), false);
    EXPECT_TRUE(view->StatusText().startsWith(QStringLiteral("処理時間: ")));
    view->SetStatusText("");
    Move(QPoint(330, 260), false);
    EXPECT_EQ(view->StatusText(), Guidance());
}

// ---- Zoom keys about the middle ----

TEST_F(PainterHabits, ZoomCommandsKeepThePictureInTheMiddleOfTheView) {
    // The viewport's middle in viewport coordinates; zooming is expected to keep the image point
    // under it.
    const QPoint middle(view->viewport()->width() / 2, view->viewport()->height() / 2);
    // Scrolled first so that the middle lies away from the picture's origin and a zoom about the
    // corner would show.
    view->horizontalScrollBar()->setValue(200);
    view->verticalScrollBar()->setValue(100);
    const CanvasPoint before = view->Geometry().ClientToImage(middle.x(), middle.y());
    EXPECT_EQ(view->ZoomText(), QStringLiteral("100%"));
    for (int i = 0; i < 12; ++i) {
        view->OnCommand(Cmd::ZoomIn);
    }
    // Scroll positions are whole pixels: each step may move the middle by half a pixel of its zoom.
    CanvasPoint after = view->Geometry().ClientToImage(middle.x(), middle.y());
    EXPECT_NEAR(after.x, before.x, 3.0f);
    EXPECT_NEAR(after.y, before.y, 3.0f);
    EXPECT_EQ(view->ZoomText(), QStringLiteral("892%"));
    for (int i = 0; i < 12; ++i) {
        view->OnCommand(Cmd::ZoomOut);
    }
    after = view->Geometry().ClientToImage(middle.x(), middle.y());
    // Zooming back out, the whole-pixel rounding of each step counts for more image pixels at the
    // lower zooms, so the bound is wider than the 3 used on the way in.
    EXPECT_NEAR(after.x, before.x, 6.0f);
    EXPECT_NEAR(after.y, before.y, 6.0f);
    EXPECT_EQ(view->ZoomText(), QStringLiteral("100%"));
    view->OnCommand(Cmd::ZoomFit);
    // After fitting, the zoom text has to agree with the zoom actually set, whatever value that
    // is.
    EXPECT_EQ(view->ZoomText(), QString::fromStdString(ZoomPercentText(view->Geometry().Zoom())));
    EXPECT_NE(view->ZoomText(), QStringLiteral("100%"));

    // A picture smaller than the view is zoomed about its own middle: once it fills the view, the middle
    // of the picture is in the middle of the view.
    prompts->newSizes.push_back({400, 300});
    view->OnCommand(Cmd::FileNew);
    ASSERT_EQ(view->Canvas().width, 400);
    for (int i = 0; i < 6; ++i) {
        view->OnCommand(Cmd::ZoomIn);
    }
    const CanvasPoint centre = view->Geometry().ClientToImage(middle.x(), middle.y());
    // The 400 × 300 picture's own middle is (200, 150), so once it fills the view that image point
    // sits under the viewport's middle.
    EXPECT_NEAR(centre.x, 200.0f, 3.0f);
    EXPECT_NEAR(centre.y, 150.0f, 3.0f);
}

// ---- Space held pans ----

TEST_F(PainterHabits, SpaceHeldMakesTheLeftButtonPanAndNeverPaint) {
    // Zooming in twice gives the scroll bars enough range for the values of 100 set below and the
    // pan on top of them.
    view->OnCommand(Cmd::ZoomIn);
    view->OnCommand(Cmd::ZoomIn);
    view->horizontalScrollBar()->setValue(100);
    view->verticalScrollBar()->setValue(100);
    struct Case {
        const char* name;
        QWidget* window; // where the keys go
    };
    const Case cases[] = {{"main window", view.get()}, {"tool box", view->ToolBox()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The key goes to the top-level window that holds the case's widget, as it would on the
        // desktop.
        FocusOn(c.window->window());
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(FocusTarget(), &press);
        EXPECT_TRUE(view->SpacePan());
        EXPECT_EQ(view->viewport()->cursor().shape(), Qt::OpenHandCursor);
        // Held keys repeat; the repeats change nothing.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QApplication::sendEvent(FocusTarget(), &repeat);

        const std::int32_t particles = view->Canvas().store->Count();
        const QPoint scroll(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(300, 300));
        EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ClosedHandCursor);
        Move(QPoint(260, 280), true);
        Move(QPoint(250, 270), true);
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(250, 270));
        // The pointer moved from (300, 300) to (250, 270), that is by −50 and −30, so the scroll
        // values grow by 50 and 30 and the picture follows the hand.
        EXPECT_EQ(view->horizontalScrollBar()->value(), scroll.x() + 50);
        EXPECT_EQ(view->verticalScrollBar()->value(), scroll.y() + 30);
        EXPECT_EQ(view->Canvas().store->Count(), particles) << "no stroke";
        EXPECT_FALSE(view->Controller()->PathUnderWay());
        EXPECT_EQ(view->viewport()->cursor().shape(), Qt::OpenHandCursor);

        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(FocusTarget(), &release);
        EXPECT_FALSE(view->SpacePan());
        // Without WA_SetCursor the viewport no longer has its own cursor, so the pointer falls
        // back to the usual one.
        EXPECT_FALSE(view->viewport()->testAttribute(Qt::WA_SetCursor)) << "the pointer is the usual one";
        Drag(QPoint(100, 100), QPoint(150, 100));
        EXPECT_GT(view->Canvas().store->Count(), particles) << "the left button paints again";
    }
}

// ---- [ and ] ----

TEST_F(PainterHabits, BracketsStepTheBrushSizeWithinTheBarFromAnyWindow) {
    CDlgToolBox* tools = view->ToolBox();
    QScrollBar* bar = tools->Bar(CDlgToolBox::BrushSizeBar);
    struct Case {
        const char* name;
        QWidget* window;
        Qt::Key key;
        int from;
        int expected;
    };
    // The cases fix the steps: by 5 at 40 (to 45 or 35), to 10 from both 9 and 12, to 60 from 53,
    // and held at the bar's limits of 5 and 100.
    const Case cases[] = {
        {"] in the main window", view.get(), Qt::Key_BracketRight, 40, 45},
        {"[ in the main window", view.get(), Qt::Key_BracketLeft, 40, 35},
        {"] in the tool box", tools, Qt::Key_BracketRight, 9, 10},
        {"] above 50", tools, Qt::Key_BracketRight, 53, 60},
        {"[ from 12", view->CanvasDialog(), Qt::Key_BracketLeft, 12, 10},
        {"[ at the bottom of the range", view.get(), Qt::Key_BracketLeft, 5, 5},
        {"] near the top", view.get(), Qt::Key_BracketRight, 95, 100},
        {"] at the top", view.get(), Qt::Key_BracketRight, 100, 100},
    };
    // The Simple brush is chosen so that the bar has the 5 to 100 range the cases assume; both
    // ends are asserted.
    tools->OnBrushButton(static_cast<int>(BrushKind::Simple));
    ASSERT_EQ(bar->minimum(), 5);
    ASSERT_EQ(bar->maximum(), 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bar is set before the focus moves, so only the key itself can change the value
        // afterwards.
        bar->setValue(c.from);
        FocusOn(c.window->window());
        Key(FocusTarget(), c.key, Qt::NoModifier, c.key == Qt::Key_BracketRight ? "]" : "[");
        EXPECT_EQ(bar->value(), c.expected) << "the tool box's bar follows";
        EXPECT_FLOAT_EQ(tools->Brush(static_cast<int>(BrushKind::Simple)).brushSize,
                        static_cast<float>(c.expected));
        EXPECT_FLOAT_EQ(view->Controller()->Brush().brushSize, static_cast<float>(c.expected))
            << "the working brush follows";
    }

    // The eyedropper has no size.
    tools->OnBrushButton(static_cast<int>(BrushKind::Eyedropper));
    FocusOn(view->window());
    Key(view.get(), Qt::Key_BracketRight, Qt::NoModifier, "]");
    // With the eyedropper chosen, "]" leaves the working brush at the eyedropper's own size.
    EXPECT_FLOAT_EQ(view->Controller()->Brush().brushSize,
                    tools->Brush(static_cast<int>(BrushKind::Eyedropper)).brushSize);
}

TEST_F(PainterHabits, KeysTypedInAFieldStayTheFields) {
    CDlgToolBox* tools = view->ToolBox();
    QScrollBar* bar = tools->Bar(CDlgToolBox::BrushSizeBar);
    bar->setValue(40);
    QLineEdit* field = PlaneHeightField();
    ASSERT_NE(field, nullptr);
    FocusOn(view->CanvasDialog(), field);
    for (const auto& [key, text] : {std::pair{Qt::Key_BracketRight, "]"}, std::pair{Qt::Key_BracketLeft, "["},
                                    std::pair{Qt::Key_Space, " "}, std::pair{Qt::Key_Tab, ""}}) {
        SCOPED_TRACE(text);
        Key(field, key, Qt::NoModifier, QString::fromLatin1(text));
        EXPECT_EQ(bar->value(), 40);
        EXPECT_FALSE(view->SpacePan());
        EXPECT_TRUE(tools->isVisible());
        EXPECT_TRUE(view->CanvasDialog()->isVisible());
        // Focus is restored after every key because Tab in a line edit moves the focus on to the
        // next widget.
        FocusOn(view->CanvasDialog(), field);
    }
}

// ---- Ctrl + click picks a colour ----

TEST_F(PainterHabits, CtrlClickPicksTheColourUnderThePointerAndKeepsTheBrush) {
    CDlgToolBox* tools = view->ToolBox();
    tools->OnBrushButton(static_cast<int>(BrushKind::Simple));
    // The fields are hue, lightness and saturation, each from 0 to 1; a hue of 0.6 gives blue.
    tools->SetCurrentColor(ToolColour{0.6f, 0.5f, 1.0f}); // blue
    Drag(QPoint(100, 100), QPoint(300, 100), 20);
    const QColor painted = RenderedAt(QPoint(200, 100));
    ASSERT_NE(painted, QColor(255, 255, 255));
    const std::int32_t particles = view->Canvas().store->Count();
    const std::size_t steps = view->Journal()->Entries().size();

    // Switching to red first means a picked blue can only come from the picture, not from the
    // colour last chosen.
    tools->SetCurrentColor(ToolColour{0.0f, 0.5f, 1.0f}); // red
    Click(QPoint(200, 100), Qt::ControlModifier);
    // The rendered pixel, as the eyedropper reads it.
    const CanvasPoint at = view->Geometry().ClientToImage(200, 100);
    FloatColour rendered;
    ASSERT_EQ(
        view->Canvas().renderedImage.GetPixelColor(static_cast<int>(at.x), static_cast<int>(at.y), rendered),
        Result::Success);
    PaintColour colour;
    colour.red = rendered.red;
    colour.green = rendered.green;
    colour.blue = rendered.blue;
    const HlsColour expected = RgbToHls(colour);
    const ToolColour picked = tools->CurrentColor();
    // RgbToHls gives the hue in degrees, while the tool box keeps it from 0 to 1, hence the
    // division by 360.
    EXPECT_NEAR(picked.hue, expected.hue / 360.0f, 1e-5f);
    EXPECT_NEAR(picked.lightness, expected.lightness, 1e-5f);
    EXPECT_NEAR(picked.saturation, expected.saturation, 1e-5f);
    // The red chosen has a hue of 0, so anything above 0.3 shows the stroke's blue was picked.
    EXPECT_GT(picked.hue, 0.3f) << "the blue of the stroke, not the red chosen since";
    EXPECT_EQ(tools->SelectedBrushKind(), static_cast<int>(BrushKind::Simple)) << "the brush stays";
    EXPECT_EQ(view->Canvas().store->Count(), particles) << "nothing painted";
    EXPECT_EQ(view->Journal()->Entries().size(), steps);

    // On white the colour becomes white; the next plain click paints with the brush.
    Click(QPoint(200, 400), Qt::ControlModifier);
    EXPECT_FLOAT_EQ(tools->CurrentColor().lightness, 1.0f);
    Click(QPoint(200, 400));
    EXPECT_GT(view->Canvas().store->Count(), particles);
}

// ---- Tab hides and shows the tool windows ----

TEST_F(PainterHabits, TabHidesBothToolWindowsAndBringsBackThoseItHid) {
    CDlgToolBox* tools = view->ToolBox();
    CDlgBackground* canvasDialog = view->CanvasDialog();
    ASSERT_TRUE(tools->isVisible());
    ASSERT_TRUE(canvasDialog->isVisible());
    FocusOn(tools);
    // Tab hides both tool windows even when the focus is in one of them.
    Key(FocusTarget(), Qt::Key_Tab);
    EXPECT_FALSE(tools->isVisible());
    EXPECT_FALSE(canvasDialog->isVisible());
    FocusOn(view->window());
    Key(FocusTarget(), Qt::Key_Tab);
    EXPECT_TRUE(tools->isVisible());
    EXPECT_TRUE(canvasDialog->isVisible());

    // Only the tool box shown: Tab hides it and brings back only it.
    view->OnCommand(Cmd::ShowCanvasDialog);
    ASSERT_FALSE(canvasDialog->isVisible());
    Key(FocusTarget(), Qt::Key_Tab);
    EXPECT_FALSE(tools->isVisible());
    Key(FocusTarget(), Qt::Key_Tab);
    EXPECT_TRUE(tools->isVisible());
    EXPECT_FALSE(canvasDialog->isVisible());
    // Hiding by Tab does not uncheck the tool box command, since the window it hid has come back.
    EXPECT_TRUE(view->IsCommandChecked(Cmd::ShowToolBox));
}

// ---- "*" in the caption ----

TEST_F(PainterHabits, TheCaptionMarksUnsavedChangesUntilSavedOrUndoneToTheSavedState) {
    const QString title = QStringLiteral("ヌリモコ");
    EXPECT_EQ(view->Caption(), title);
    Drag(QPoint(100, 100), QPoint(200, 100));
    EXPECT_EQ(view->Caption(), title + "*");
    view->OnCommand(Cmd::EditUndo);
    EXPECT_EQ(view->Caption(), title) << "back to the new canvas";
    EXPECT_FALSE(view->Modified());
    view->OnCommand(Cmd::EditRedo);
    EXPECT_EQ(view->Caption(), title + "*");

    const QString path = dir.filePath(QStringLiteral("star.mb"));
    // After saving, the caption becomes the file path with no "*".
    ASSERT_TRUE(view->SaveFlow(path));
    EXPECT_EQ(view->Caption(), path);
    Drag(QPoint(100, 150), QPoint(200, 150));
    EXPECT_EQ(view->Caption(), path + "*");
    view->OnCommand(Cmd::EditUndo);
    EXPECT_EQ(view->Caption(), path) << "undone to the saved state";
    view->OnCommand(Cmd::EditUndo);
    // Undoing one step below the saved state counts as a change as well.
    EXPECT_EQ(view->Caption(), path + "*") << "undone past it";
    view->OnCommand(Cmd::EditRedo);
    EXPECT_EQ(view->Caption(), path);
    view->OnCommand(Cmd::EditRedo);
    EXPECT_EQ(view->Caption(), path + "*") << "redone";
    view->OnCommand(Cmd::EditUndo);

    // Closing at the saved state asks nothing.
    EXPECT_TRUE(view->MaybeSave());
    // At the saved state MaybeSave returns true without asking whether to save.
    EXPECT_EQ(prompts->saveQuestions, 0);

    // A stroke made after undoing below the saved state takes its step: the saved state is gone for good.
    view->OnCommand(Cmd::EditUndo);
    // A new stroke after undoing below the saved state drops the redo steps, so the saved state
    // can never be reached again and both undo and redo keep the "*".
    Drag(QPoint(100, 250), QPoint(200, 250));
    view->OnCommand(Cmd::EditUndo);
    EXPECT_EQ(view->Caption(), path + "*");
    view->OnCommand(Cmd::EditRedo);
    EXPECT_EQ(view->Caption(), path + "*");

    // A new background is a change too; opening the document starts clean.
    ASSERT_TRUE(view->SaveFlow(path));
    // A generated background marks the document as modified just as a stroke does.
    view->CanvasDialog()->GenerateGradient();
    EXPECT_EQ(view->Caption(), path + "*");
    EXPECT_TRUE(view->Modified());
    prompts->openPath = path;
    // Opening the saved file gives a clean caption even though the document was modified before.
    view->OnCommand(Cmd::FileOpen);
    EXPECT_EQ(view->Caption(), path);
    Drag(QPoint(100, 300), QPoint(200, 300));
    // The new-image prompt is answered with OK and a size of 320 × 200, and the new canvas then
    // starts with the bare title.
    prompts->newImageOk = true;
    prompts->newWidth = 320;
    prompts->newHeight = 200;
    view->OnCommand(Cmd::FileNew);
    EXPECT_EQ(view->Caption(), title) << "a new canvas starts clean";
}

} // namespace
