// The view's side of a path under way (Esc, undo and redo in its middle) and of the brush outline (shown
// only while the pointer is over the view, and at once where the pointer is after the view changed).

#include <gtest/gtest.h>

#include <QCursor>
#include <QKeyEvent>
#include <QScrollBar>

#include "ViewFixture.h"
#include "app/CommandIds.h"
#include "brushes/PathRubberBand.h"
#include "persistence/UndoJournal.h"

namespace {

class PathInView : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        // Every stroke of these tests uses the same brush, with no tool box to refresh it.
        view->Controller()->Brush().brushSize = 10.0f;
    }
    void UsePath(PathKind path) { view->OnToolBoxMessage(ToolBoxPathKindChosen, static_cast<int>(path)); }
    void Click(QPoint p) {
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, p);
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, p);
    }
    void Key(Qt::Key key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &release);
    }
    int LiveParticles() const {
        int n = 0;
        for (const Metaball& m : view->Canvas().store->records) {
            n += m.IsLive() ? 1 : 0;
        }
        return n;
    }
    bool RubberBandShown() const { return AnyPathShapeShown(view->Controller()->Preview()); }
    // A polyline of two points under way, its rubber band following the mouse.
    void StartPolyline() {
        UsePath(PathKind::Polyline);
        Click(QPoint(100, 300));
        Click(QPoint(200, 300));
        Move(QPoint(250, 350), false);
        ASSERT_EQ(view->Controller()->Points().size(), 2u);
        ASSERT_TRUE(RubberBandShown());
    }
};

TEST_F(PathInView, EscDropsThePathUnderWayAndPaintsNothing) {
    Drag(QPoint(50, 50), QPoint(150, 50));
    const int painted = LiveParticles();
    ASSERT_GT(painted, 0);
    StartPolyline();

    Key(Qt::Key_Escape);
    EXPECT_TRUE(view->Controller()->Points().empty());
    EXPECT_FALSE(RubberBandShown());
    EXPECT_FALSE(view->Controller()->StrokeActive());
    EXPECT_EQ(LiveParticles(), painted);

    // A new polyline starts from the next click; its double click paints it, and one undo takes back
    // exactly that path.
    Click(QPoint(100, 400));
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(300, 400));
    Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(300, 400));
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(300, 400));
    EXPECT_GT(LiveParticles(), painted);
    EXPECT_NE(RenderedAt(QPoint(200, 400)), QColor(255, 255, 255));
    view->OnCommand(Cmd::EditUndo);
    EXPECT_EQ(LiveParticles(), painted);
}

TEST_F(PathInView, UndoAndRedoInTheMiddleOfAPathDropItFirst) {
    for (const int command : {Cmd::EditUndo, Cmd::EditRedo}) {
        SCOPED_TRACE(command == Cmd::EditUndo ? "undo" : "redo");
        UsePath(PathKind::Freehand);
        Drag(QPoint(50, 50), QPoint(150, 50));
        const int painted = LiveParticles();
        if (command == Cmd::EditRedo) {
            view->OnCommand(Cmd::EditUndo);
        }
        StartPolyline();

        view->OnCommand(command);
        EXPECT_TRUE(view->Controller()->Points().empty());
        EXPECT_FALSE(RubberBandShown());
        EXPECT_FALSE(view->Controller()->StrokeActive());
        EXPECT_EQ(LiveParticles(), command == Cmd::EditUndo ? 0 : painted);

        // The mouse moving on shows no rubber band of the dropped path.
        Move(QPoint(260, 360), false);
        EXPECT_FALSE(RubberBandShown());
        // The history stays one step per stroke: a path painted now is taken back alone.
        const int before = LiveParticles();
        Click(QPoint(100, 200));
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(300, 200));
        Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(300, 200));
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(300, 200));
        EXPECT_GT(LiveParticles(), before);
        view->OnCommand(Cmd::EditUndo);
        EXPECT_EQ(LiveParticles(), before);
    }
}

TEST_F(PathInView, UndoDuringAFreehandDragTakesBackWhatTheDragPainted) {
    Drag(QPoint(50, 50), QPoint(150, 50));
    const int first = LiveParticles();
    const std::size_t entries = view->Journal()->Entries().size();

    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(50, 200));
    Move(QPoint(100, 200), true);
    ASSERT_GT(LiveParticles(), first);
    view->OnCommand(Cmd::EditUndo);
    EXPECT_EQ(LiveParticles(), first) << "the drag so far is one stroke, taken back";
    EXPECT_EQ(view->Journal()->Entries().size(), entries + 1);

    // The button is still held: the rest of the drag paints nothing, and its release records nothing.
    Move(QPoint(150, 200), true);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(150, 200));
    EXPECT_EQ(LiveParticles(), first);
    EXPECT_TRUE(view->IsCommandEnabled(Cmd::EditRedo));
    view->OnCommand(Cmd::EditRedo);
    EXPECT_GT(LiveParticles(), first);
    view->OnCommand(Cmd::EditUndo);
    view->OnCommand(Cmd::EditUndo);
    EXPECT_EQ(LiveParticles(), 0);
}

class OutlineInView : public PathInView {
protected:
    void TearDown() override {
        QCursor::setPos(-10000, -10000);
        QApplication::processEvents();
        PathInView::TearDown();
    }
    // Puts the pointer over a client point of the view, as the mouse would: it enters and moves there.
    void PointAt(QPoint client) {
        QCursor::setPos(view->viewport()->mapToGlobal(client));
        QApplication::processEvents();
    }
    const PreviewShape& Outline() const { return view->Controller()->Preview().cursorCircle; }
    // The outline's centre in client pixels and its half size.
    QPointF OutlineCentre() const {
        const ViewMapping m = view->Mapping();
        const float z = m.Zoom();
        const float cx = (Outline().left + Outline().right) / 2.0f;
        const float cy = (Outline().top + Outline().bottom) / 2.0f;
        return QPointF((cx - m.sourceX) * z + m.displayX, (cy - m.sourceY) * z + m.displayY);
    }
    float OutlineHalfSize() const {
        return (Outline().right - Outline().left) / 2.0f * view->Mapping().Zoom();
    }
};

TEST_F(OutlineInView, TheOutlineGoesWhenThePointerLeavesTheView) {
    PointAt(QPoint(200, 150));
    ASSERT_FALSE(view->CursorHidden());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view->viewport(), &leave);
    EXPECT_TRUE(view->CursorHidden());

    // Dragged out of the view with the button held, the outline is not drawn outside it either.
    UsePath(PathKind::Freehand);
    Move(QPoint(200, 150), false);
    ASSERT_FALSE(view->CursorHidden());
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(200, 150));
    Move(QPoint(200, -30), true);
    EXPECT_TRUE(view->CursorHidden());
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(200, -30));
}

TEST_F(OutlineInView, TheOutlineComesBackAtThePointerAfterAZoomAScrollOrAClosedDialog) {
    const QPoint pointer(200, 150);
    PointAt(pointer);
    ASSERT_FALSE(view->CursorHidden());
    prompts->newImageOk = true;
    prompts->newWidth = 1600;
    prompts->newHeight = 1200;
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"zoom in", [&] { view->OnCommand(Cmd::ZoomIn); }},
        {"zoom out", [&] { view->OnCommand(Cmd::ZoomOut); }},
        {"actual size", [&] { view->OnCommand(Cmd::ZoomActual); }},
        {"scroll", [&] { view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + 40); }},
        {"redraw", [&] { view->OnCommand(Cmd::Redraw); }},
        {"new canvas from its dialog", [&] { view->OnCommand(Cmd::FileNew); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        ASSERT_FALSE(view->CursorHidden());
        const QPointF centre = OutlineCentre();
        EXPECT_NEAR(centre.x(), pointer.x() + 0.5, 1.0);
        EXPECT_NEAR(centre.y(), pointer.y() + 0.5, 1.0);
        // Its size follows the zoom: half the brush size times the zoom, as a move would draw it.
        EXPECT_NEAR(OutlineHalfSize(), std::trunc(view->Mapping().Zoom() * 5.0f), 1.0);
    }
    // With the pointer elsewhere, the view's redraws leave the outline away.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view->viewport(), &leave);
    view->OnCommand(Cmd::ZoomIn);
    EXPECT_TRUE(view->CursorHidden());
}

TEST_F(OutlineInView, TheOutlineIsNotDrawnOverTheGreyAroundThePicture) {
    // Small enough to leave grey to the right of the picture and below it.
    for (int i = 0; i < 5; ++i) {
        view->OnCommand(Cmd::ZoomOut);
    }
    const ViewMapping m = view->Mapping();
    const int right = static_cast<int>(m.displayX + m.displayWidth);
    ASSERT_LT(right + 20, view->viewport()->width());
    view->Controller()->Brush().brushSize = 60.0f; // an outline of about 17 pixels each side
    PointAt(QPoint(right - 3, 100));
    ASSERT_FALSE(view->CursorHidden());

    const QImage screen = view->viewport()->grab().toImage();
    int invertedOnPicture = 0;
    for (int y = 70; y <= 130; ++y) {
        for (int x = right - 25; x < right; ++x) {
            invertedOnPicture += screen.pixelColor(x, y) != QColor(255, 255, 255) ? 1 : 0;
        }
        for (int x = right + 1; x < right + 25; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            ASSERT_EQ(screen.pixelColor(x, y), QColor(200, 200, 200));
        }
    }
    EXPECT_GT(invertedOnPicture, 20) << "the part over the picture is drawn";
}

} // namespace
