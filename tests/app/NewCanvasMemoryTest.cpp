// New canvases and memory: a canvas that cannot be had leaves everything as it was, a canvas that needs
// much of the machine's memory is asked about first, and clicks made while the program was busy with a
// long piece of work are not painted afterwards.

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <functional>

#include "ViewFixture.h"
#include "app/CommandIds.h"
#include "engine/AllocationFailure.h"
#include "engine/MemoryLimit.h"
#include "persistence/PictureFile.h"
#include "persistence/UndoJournal.h"
#include "qtshared/ShellTexts.h"

namespace {

constexpr std::int32_t kWidth = 400;
constexpr std::int32_t kHeight = 300;

class NewCanvasMemory : public ViewFixture {
protected:
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // A 400 × 300 picture as a BMP and a PNG file, on the clipboard, and as the background of a paint
    // document.
    void MakeSources() {
        ASSERT_EQ(picture.CreateRgb(kWidth, kHeight), Result::Success);
        picture.Fill(40, 90, 200);
        ASSERT_EQ(SavePictureFile(picture, Path("big.bmp").toStdString()), Result::Success);
        ASSERT_EQ(SavePictureFile(picture, Path("big.png").toStdString()), Result::Success);
        prompts->clipboardCode = Result::Success;
        prompts->clipboardPicture = picture;
        PaintCanvas document;
        ASSERT_EQ(document.Create(kWidth, kHeight), Result::Success);
        ASSERT_EQ(document.SavePaintFile(Path("big.mb").toStdString()), Result::Success);
    }

    struct Command {
        const char* name;
        std::function<void()> run;
    };
    // Every way to a new canvas of 400 × 300; `open` adds 開く of a document of that size.
    std::vector<Command> NewCanvasCommands(bool open) {
        std::vector<Command> commands = {
            {"新規作成",
             [this] {
                 prompts->newSizes.push_back({kWidth, kHeight});
                 view->OnCommand(Cmd::FileNew);
             }},
            {"画像ファイルから新規作成",
             [this] {
                 prompts->openPaths.push_back(Path("big.bmp"));
                 view->OnCommand(Cmd::FileNewFromImage);
             }},
            {"クリップボード画像から新規作成", [this] { view->OnCommand(Cmd::FileNewFromClipboard); }},
            {"file named on the command line", [this] { view->OpenStartFile(Path("big.png")); }},
        };
        if (open) {
            commands.push_back({"開く", [this] {
                                    prompts->openPaths.push_back(Path("big.mb"));
                                    view->OnCommand(Cmd::FileOpen);
                                }});
        }
        return commands;
    }

    RasterImage picture;
};

// Everything of the painting and the view that a failed new canvas must leave as it was.
struct PaintingState {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t metaballs = 0;
    std::vector<std::uint8_t> rendered;
    std::vector<std::uint8_t> display;
    QImage screen;
    std::size_t undoEntries = 0;
    std::int32_t undoPosition = 0;
    FloatRect displayRect;
    bool modified = false;
    QString path;
    QString caption;

    static PaintingState Of(COvaneView& view) {
        PaintingState s;
        s.width = view.Canvas().width;
        s.height = view.Canvas().height;
        s.metaballs = view.Canvas().store ? view.Canvas().store->Count() : -1;
        s.rendered = view.Canvas().renderedImage.data;
        s.display = view.DisplayImage().data;
        s.screen = view.ScreenImage();
        s.undoEntries = view.Journal()->Entries().size();
        s.undoPosition = view.Journal()->Position();
        s.displayRect = view.Geometry().displayRect;
        s.modified = view.Modified();
        s.path = view.CurrentPath();
        s.caption = view.Caption();
        return s;
    }
    void ExpectSame(const PaintingState& o) const {
        EXPECT_EQ(width, o.width);
        EXPECT_EQ(height, o.height);
        EXPECT_EQ(metaballs, o.metaballs);
        EXPECT_TRUE(rendered == o.rendered) << "the rendered picture changed";
        EXPECT_TRUE(display == o.display) << "the display picture changed";
        EXPECT_TRUE(screen == o.screen) << "the picture on the screen changed";
        EXPECT_EQ(undoEntries, o.undoEntries);
        EXPECT_EQ(undoPosition, o.undoPosition);
        EXPECT_EQ(displayRect, o.displayRect);
        EXPECT_EQ(modified, o.modified);
        EXPECT_EQ(path, o.path);
        EXPECT_EQ(caption, o.caption);
    }
};

// With the memory running out for the large buffers of the new canvas (an address space capped below
// what the machine holds), every command that creates a canvas says so and leaves the painting, its
// history and the view as they were; painting, undo and saving go on.
TEST_F(NewCanvasMemory, ACanvasThatCannotBeHadLeavesThePaintingItsHistoryAndTheView) {
    MakeSources();
    view->OnStartTimer();
    prompts->savePath = Path("painting.mb");
    view->OnCommand(Cmd::FileSaveAs);
    ASSERT_EQ(view->CurrentPath(), Path("painting.mb"));
    Drag(QPoint(100, 100), QPoint(160, 110));
    Drag(QPoint(100, 200), QPoint(160, 210));
    Drag(QPoint(300, 100), QPoint(260, 210));
    ASSERT_EQ(view->Journal()->Position(), 3);
    ASSERT_TRUE(view->Modified());

    for (const Command& command : NewCanvasCommands(true)) {
        SCOPED_TRACE(command.name);
        const PaintingState before = PaintingState::Of(*view);
        const qsizetype messages = prompts->messages.size();
        {
            // The pictures of 400 × 300 (360 kB) are had; the canvas's pixel lists (1.9 MB) and surface
            // are not.
            allocationfailure::LargeScope failing(1u << 20);
            command.run();
        }
        QApplication::processEvents();
        ASSERT_GT(prompts->messages.size(), messages) << "the failure is said";
        if (std::string(command.name) != "開く") {
            EXPECT_EQ(prompts->messages.last(), QStringLiteral("ﾒﾓﾘｰ不足です。"));
        }
        PaintingState::Of(*view).ExpectSame(before);
    }

    // The painting lives on: a new stroke is painted and recorded, undo takes it back, saving writes.
    ASSERT_TRUE(view->Canvas().HasBuffers());
    const std::int32_t count = view->Canvas().store->Count();
    Drag(QPoint(400, 300), QPoint(450, 320));
    EXPECT_GT(view->Canvas().store->Count(), count);
    EXPECT_EQ(view->Journal()->Position(), 4);
    const qsizetype messages = prompts->messages.size();
    view->OnCommand(Cmd::EditUndo);
    EXPECT_EQ(view->Journal()->Position(), 3);
    view->OnCommand(Cmd::EditUndo);
    EXPECT_EQ(view->Journal()->Position(), 2);
    EXPECT_EQ(prompts->messages.size(), messages) << prompts->messages.join(QLatin1Char('|')).toStdString();
    QFile::remove(Path("painting.mb"));
    view->OnCommand(Cmd::FileSave);
    EXPECT_EQ(prompts->messages.size(), messages);
    PaintCanvas saved;
    ASSERT_EQ(saved.LoadPaintFile(Path("painting.mb").toStdString()), Result::Success);
    // The document keeps the live particles: the strokes that were not taken back.
    const auto& records = view->Canvas().store->records;
    EXPECT_EQ(saved.store->Count(),
              std::count_if(records.begin(), records.end(), [](const Metaball& m) { return m.state == 1; }));
}

// A canvas needing more than a quarter of the memory is asked about, with its size and what it needs;
// はい creates it, いいえ goes back to the dialog that chose it (the new-image dialog with the size that
// was typed, the file dialog) or, where there is none, leaves everything as it was.
TEST_F(NewCanvasMemory, ACanvasNeedingMoreThanAQuarterOfTheMemoryIsAskedAboutFirst) {
    MakeSources();
    view->OnStartTimer();
    // A painting smaller than the canvases asked about.
    prompts->newSizes.push_back({kWidth / 2, kHeight / 2});
    view->OnCommand(Cmd::FileNew);
    ASSERT_EQ(view->Canvas().width, kWidth / 2);
    Drag(QPoint(20, 20), QPoint(60, 30));
    const std::uint64_t needed = NewCanvasBytes(kWidth, kHeight);
    ASSERT_GT(needed, PaintCanvas::BytesNeeded(kWidth, kHeight));
    // The machine holds four times what the canvas needs, less one byte.
    ScopedMemoryLimit memory(needed * 4 - 1);
    ASSERT_TRUE(NewCanvasIsLarge(kWidth, kHeight));
    ASSERT_FALSE(NewCanvasIsLarge(kWidth, kHeight / 2));
    const QString question = LargeCanvasQuestion(kWidth, kHeight, needed, needed * 4 - 1);
    EXPECT_TRUE(question.startsWith(QStringLiteral("横 400 x 縦 300 のキャンバスには約 ")));
    EXPECT_TRUE(question.endsWith(QStringLiteral("作成しますか？")));

    struct Case {
        const char* command;
        std::deque<PromptAnswer> answers;
        bool created;
        int dialogs; // new-image or file dialogs shown
    };
    const std::vector<Case> cases = {
        {"新規作成", {PromptAnswer::No, PromptAnswer::Yes}, true, 2},
        {"新規作成", {PromptAnswer::No}, false, 2},
        {"画像ファイルから新規作成", {PromptAnswer::No, PromptAnswer::Yes}, true, 2},
        {"画像ファイルから新規作成", {PromptAnswer::No}, false, 2},
        {"クリップボード画像から新規作成", {PromptAnswer::Yes}, true, 0},
        {"クリップボード画像から新規作成", {PromptAnswer::No}, false, 0},
        {"file named on the command line", {PromptAnswer::Yes}, true, 0},
        {"file named on the command line", {PromptAnswer::No}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.created ? " はい" : " いいえ"));
        if (view->Canvas().width != kWidth / 2) {
            // Back to the smaller painting, which asks nothing.
            prompts->newSizes.push_back({kWidth / 2, kHeight / 2});
            view->OnCommand(Cmd::FileNew);
            Drag(QPoint(20, 20), QPoint(60, 30));
        }
        ASSERT_TRUE(prompts->largeCanvasQuestions.isEmpty());
        const PaintingState before = PaintingState::Of(*view);
        prompts->largeCanvasAnswers = c.answers;
        prompts->newImageDialogs = 0;
        prompts->openFilters.clear();
        prompts->newImageOk = false;
        prompts->openPath.clear();
        const std::string name = c.command;
        if (name == "新規作成") {
            prompts->newSizes = {{kWidth, kHeight}, {kWidth, kHeight}};
            if (!c.created) {
                prompts->newSizes.pop_back(); // the second dialog is cancelled
            }
            view->OnCommand(Cmd::FileNew);
            EXPECT_EQ(prompts->newImageDialogs, c.dialogs);
            EXPECT_EQ(prompts->askedWidth, kWidth) << "the dialog comes back with the size typed";
            EXPECT_EQ(prompts->askedHeight, kHeight);
        } else if (name == "画像ファイルから新規作成") {
            prompts->openPaths = {Path("big.bmp")};
            if (c.created) {
                prompts->openPaths.push_back(Path("big.bmp"));
            }
            view->OnCommand(Cmd::FileNewFromImage);
            EXPECT_EQ(prompts->openFilters.size(), c.dialogs);
        } else if (name == "クリップボード画像から新規作成") {
            view->OnCommand(Cmd::FileNewFromClipboard);
        } else {
            view->OpenStartFile(Path("big.png"));
        }
        EXPECT_EQ(prompts->largeCanvasQuestions.size(), static_cast<qsizetype>(c.answers.size()));
        for (const QString& asked : prompts->largeCanvasQuestions) {
            EXPECT_EQ(asked, LargeCanvasQuestion(kWidth, kHeight, needed, MemoryLimitBytes()));
        }
        if (c.created) {
            EXPECT_EQ(view->Canvas().width, kWidth);
            EXPECT_EQ(view->Canvas().height, kHeight);
            EXPECT_EQ(view->Canvas().store->Count(), 0);
        } else {
            PaintingState::Of(*view).ExpectSame(before);
        }
        prompts->largeCanvasQuestions.clear();
        prompts->largeCanvasAnswers.clear();
    }

    // A canvas of half the size needs no question.
    prompts->newSizes = {{kWidth, kHeight / 2}};
    view->OnCommand(Cmd::FileNew);
    EXPECT_TRUE(prompts->largeCanvasQuestions.isEmpty());
    EXPECT_EQ(view->Canvas().width, kWidth);
    EXPECT_EQ(view->Canvas().height, kHeight / 2);
}

// Posts a left click on the picture at the moment the busy state ends: input the user gave while the
// program was busy, which the window system hands over only afterwards.
class ClickWhileBusy {
public:
    ClickWhileBusy(COvaneView& view, QPoint at) {
        connection_ = QObject::connect(
            &view, &COvaneView::statusTextChanged, &view, [this, &view, at](const QString& text) {
                if (posted_ || !text.startsWith(QStringLiteral("処理時間: "))) {
                    return;
                }
                posted_ = true;
                QWidget* viewport = view.viewport();
                const QPointF global = viewport->mapToGlobal(QPointF(at));
                QCoreApplication::postEvent(viewport,
                                            new QMouseEvent(QEvent::MouseButtonPress, QPointF(at), global,
                                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
                QCoreApplication::postEvent(viewport,
                                            new QMouseEvent(QEvent::MouseButtonRelease, QPointF(at), global,
                                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
            });
    }
    ~ClickWhileBusy() { QObject::disconnect(connection_); }
    bool Posted() const { return posted_; }

private:
    QMetaObject::Connection connection_;
    bool posted_ = false;
};

TEST_F(NewCanvasMemory, ClicksMadeWhileTheProgramWasBusyAreNotPaintedAfterwards) {
    MakeSources();
    view->OnStartTimer();
    std::vector<Command> commands = NewCanvasCommands(true);
    commands.push_back({"再描画", [this] { view->OnCommand(Cmd::Redraw); }});
    commands.push_back({"名前を付けて保存", [this] {
                            prompts->savePath = Path("saved.mb");
                            view->OnCommand(Cmd::FileSaveAs);
                        }});
    commands.push_back({"戻る (UNDO)", [this] {
                            Drag(QPoint(20, 20), QPoint(60, 30));
                            view->OnCommand(Cmd::EditUndo);
                        }});
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        std::int32_t before = -1;
        {
            ClickWhileBusy click(*view, QPoint(200, 150));
            command.run();
            ASSERT_TRUE(click.Posted());
            before = view->Canvas().store->Count();
        }
        // Whatever is still waiting arrives now.
        QApplication::processEvents();
        EXPECT_EQ(view->Canvas().store->Count(), before) << "the click was painted";
        EXPECT_FALSE(view->ButtonDown());
        // A click given now is painted as ever.
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(210, 160));
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(210, 160));
        EXPECT_GT(view->Canvas().store->Count(), before);
    }
}

// A path that takes long to paint: a click made meanwhile starts no new path.
TEST_F(NewCanvasMemory, AClickMadeWhileAPathWasPaintedStartsNoNewPath) {
    view->OnStartTimer();
    view->OnToolBoxMessage(ToolBoxPathKindChosen, static_cast<int>(PathKind::Polyline));
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(50, 50));
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(50, 50));
    Move(QPoint(150, 80), false);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(150, 80));
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(150, 80));
    {
        ClickWhileBusy click(*view, QPoint(300, 300));
        Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(150, 80));
        ASSERT_TRUE(click.Posted());
    }
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(150, 80));
    ASSERT_GT(view->Canvas().store->Count(), 0) << "the path was painted";
    QApplication::processEvents();
    EXPECT_TRUE(view->Controller()->Points().empty()) << "the click made meanwhile began a path";
}

} // namespace
