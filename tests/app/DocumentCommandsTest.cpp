/*
 * Drives the document commands through the view's OnCommand, with the fixture's fake prompts
 * answering every dialog and recording every message. Each test first sets the fake's answers,
 * such as the path to return, a new size, or whether a dialog is accepted. It then issues commands
 * and checks what the fake was asked along with the view's canvas, journal, caption, path and
 * modified flag. The view starts with a 1280 × 720 canvas, so several tests check that width to
 * show a failed command left the canvas alone. Expected failure texts are built with
 * FailureMessage from the same text, path and reason, which ties wording, file and cause together.
 * Files are kept in the fixture's folder dir.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <cmath>
#include <optional>

#include "FailureMessages.h"
#include "ViewFixture.h"
#include "app/CommandIds.h"
#include "engine/MemoryLimit.h"
#include "persistence/Bmp.h"
#include "persistence/PictureFile.h"
#include "persistence/UndoJournal.h"
#include "qtshared/ShellTexts.h"

namespace {

// File helpers layered on ViewFixture for tests that write, read and open documents and pictures.
class DocumentCommands : public ViewFixture {
protected:
    // Resolves a name inside the fixture's folder. A name may carry a subfolder, as
    // "no-such-folder/x.mb" does, to make writes fail.
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // A drag from (100,100) to (160,110) leaves the painting modified and gives one undoable
    // stroke. Its midpoint (130,105) is where tests sample RenderedAt.
    void PaintSomething() { Drag(QPoint(100, 100), QPoint(160, 110)); }
    // A file that cannot be opened reads as empty, so a missing file and an empty one compare
    // alike. Callers that must tell them apart check isFile first.
    static QByteArray ReadFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The ASSERT returns only from this helper; the calling test goes on after it.
    void WriteFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(DocumentCommands, NewAsksForTheSizeStartingFromTheCurrentOne) {
    prompts->newImageOk = true;
    prompts->newWidth = 1024;
    prompts->newHeight = 768;
    // The fake's answer of 1024 × 768 applies, but the dialog must have been offered the current
    // 1280 × 720.
    view->OnCommand(Cmd::FileNew);
    EXPECT_EQ(prompts->askedWidth, 1280);
    EXPECT_EQ(prompts->askedHeight, 720);
    EXPECT_EQ(view->Canvas().width, 1024);
    EXPECT_EQ(view->Canvas().height, 768);
    EXPECT_EQ(view->Geometry().displayRect, (FloatRect{0, 0, 1024, 768}));
    // A new canvas restarts the undo journal at a single entry.
    EXPECT_EQ(view->Journal()->Entries().size(), 1u);
    EXPECT_TRUE(view->StatusText().startsWith(QStringLiteral("処理時間: ")));
    // The new canvas is drawn: white, not the checkerboard.
    EXPECT_EQ(view->DisplayImage().PixelAt(30, 10)[0], 255);
    EXPECT_EQ(view->DisplayImage().PixelAt(0, 0)[0], 255);
}

TEST_F(DocumentCommands, EveryNewCanvasTakesAFreshCaption) {
    RasterImage picture;
    ASSERT_EQ(picture.CreateRgb(16, 8), Result::Success);
    ASSERT_EQ(SaveBmpFile(picture, Path("small.bmp").toStdString()), Result::Success);
    prompts->openPath = Path("small.bmp");
    prompts->clipboardCode = Result::Success;
    // A 16 × 8 clipboard picture and a 16 × 8 BMP file let all three creating commands succeed in
    // the loop below.
    prompts->clipboardPicture = picture;
    prompts->newImageOk = true;
    prompts->newWidth = 100;
    prompts->newHeight = 50;
    // Before each command, Save As names the document, so resetting the caption to the program
    // name and clearing the path is visible afterwards.
    for (const int command : {Cmd::FileNew, Cmd::FileNewFromImage, Cmd::FileNewFromClipboard}) {
        SCOPED_TRACE(command);
        prompts->savePath = Path("named.mb");
        view->OnCommand(Cmd::FileSaveAs);
        ASSERT_EQ(view->Caption(), Path("named.mb"));
        view->OnCommand(command);
        EXPECT_EQ(view->Caption(), QStringLiteral("ヌリモコ"));
        EXPECT_TRUE(view->CurrentPath().isEmpty());
    }
}

// The painting is modified, so new first asks about saving. Cancelling the size dialog must then
// leave the metaball count and the modified flag as they were.
TEST_F(DocumentCommands, NewCancelledChangesNothing) {
    PaintSomething();
    prompts->newImageOk = false;
    const int count = view->Canvas().store->Count();
    view->OnCommand(Cmd::FileNew);
    EXPECT_EQ(prompts->saveQuestions, 1); // the painting was modified
    EXPECT_EQ(view->Canvas().store->Count(), count);
    EXPECT_TRUE(view->Modified());
}

// A new canvas may have any size whose buffers fit in memory and whose background a document can hold,
// so that it can be saved and opened again; no side has a limit of its own.
TEST_F(DocumentCommands, NewRefusesSizesTheCanvasCannotTake) {
    // 2^40 bytes, an allowance large enough that the last case below is refused by something other
    // than memory.
    const std::uint64_t terabyte = std::uint64_t{1} << 40;
    // Non-positive sides are below the minimum. Both huge squares exceed the machine's memory. 640
    // × 480 with a limit one byte below BytesNeeded shows that the memory check compares against
    // exactly that figure.
    const struct {
        int width;
        int height;
        std::uint64_t memory; // 0: the machine's
        const char* message;
    } cases[] = {{0, 100, 0, "最小値未満です。"},
                 {100, -3, 0, "最小値未満です。"},
                 {200000, 200000, 0, "ﾒﾓﾘｰ不足です。"},
                 {2147483647, 2147483647, 0, "ﾒﾓﾘｰ不足です。"},
                 {640, 480, PaintCanvas::BytesNeeded(640, 480) - 1, "ﾒﾓﾘｰ不足です。"},
                 {50000, 50000, terabyte, "最大値を超えています。"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // The limit is set only for cases that give one. The optional ends with each iteration, so
        // the next case runs against the machine's memory again.
        std::optional<ScopedMemoryLimit> memory;
        if (c.memory != 0) {
            memory.emplace(c.memory);
        }
        prompts->messages.clear();
        prompts->newImageOk = true;
        prompts->newWidth = c.width;
        prompts->newHeight = c.height;
        view->OnCommand(Cmd::FileNew);
        ASSERT_EQ(prompts->messages.size(), 1);
        EXPECT_EQ(prompts->messages[0], QString::fromUtf8(c.message));
        // Every refusal keeps the starting 1280-wide canvas, and the view must not stay busy.
        EXPECT_EQ(view->Canvas().width, 1280);
        EXPECT_FALSE(view->Busy());
    }
    // These are accepted sizes: one very long side, and a one-pixel width. newImageOk is still
    // true from the loop above.
    for (const QSize size : {QSize(30720, 3), QSize(1, 40)}) {
        SCOPED_TRACE(size.width());
        prompts->messages.clear();
        prompts->newWidth = size.width();
        prompts->newHeight = size.height();
        view->OnCommand(Cmd::FileNew);
        EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(u' ').toStdString();
        EXPECT_EQ(view->Canvas().width, size.width());
        EXPECT_EQ(view->Canvas().height, size.height());
    }
}

TEST_F(DocumentCommands, SaveWithoutPathAsksWithTheLocalTimeAndSetsCaption) {
    PaintSomething();
    prompts->savePath = Path("painting.mb");
    view->OnCommand(Cmd::FileSave);
    ASSERT_EQ(prompts->saveDialogs.size(), 1u);
    // The suggested name must be exactly eight digits, a dash and six digits, anchored at both
    // ends.
    EXPECT_TRUE(
        prompts->saveDialogs[0].defaultName.contains(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}$"))))
        << prompts->saveDialogs[0].defaultName.toStdString();
    EXPECT_EQ(prompts->saveDialogs[0].extension, QStringLiteral("mb"));
    EXPECT_EQ(prompts->saveDialogs[0].filter, QStringLiteral("MBファイル (*.mb);;すべてのファイル (*.*)"));
    EXPECT_TRUE(QFile::exists(Path("painting.mb")));
    EXPECT_FALSE(view->Modified());
    EXPECT_EQ(view->CurrentPath(), Path("painting.mb"));
    EXPECT_EQ(view->Caption(), Path("painting.mb"));
    // A second save goes to the same file without a dialog; save as always asks.
    view->OnCommand(Cmd::FileSave);
    EXPECT_EQ(prompts->saveDialogs.size(), 1u);
    // An empty savePath makes this Save As dialog cancel, so the saved path must remain the one
    // from before.
    prompts->savePath.clear();
    view->OnCommand(Cmd::FileSaveAs);
    EXPECT_EQ(prompts->saveDialogs.size(), 2u);
    EXPECT_EQ(view->CurrentPath(), Path("painting.mb"));
}

// Each file dialog is titled with its command (Windows' own dialog shows no title when given none).
TEST_F(DocumentCommands, EveryFileDialogCarriesItsCommandsTitle) {
    PaintSomething(); // 上書き保存 without a file asks for a name too; the save questions are answered いいえ
    // FileSave expects the Save As title because every dialog is cancelled, so the painting never
    // gets a file of its own.
    const struct {
        int command;
        const char* title;
        bool save;
    } cases[] = {
        {Cmd::FileOpen, "開く", false},
        {Cmd::FileNewFromImage, "画像ファイルから新規作成", false},
        {Cmd::FileSaveAs, "名前を付けて保存", true},
        {Cmd::FileSave, "名前を付けて保存", true},
        {Cmd::SavePicture, "画像を保存", true},
    };
    prompts->savePath.clear(); // every dialog is cancelled
    prompts->openPath.clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Both records are cleared for each case, so each command is shown to open exactly one
        // dialog of one kind.
        prompts->openTitles.clear();
        prompts->saveDialogs.clear();
        view->OnCommand(c.command);
        if (c.save) {
            ASSERT_EQ(prompts->saveDialogs.size(), 1u);
            EXPECT_EQ(prompts->saveDialogs[0].title, QString::fromUtf8(c.title));
            EXPECT_TRUE(prompts->openTitles.isEmpty());
        } else {
            EXPECT_EQ(prompts->openTitles, QStringList{QString::fromUtf8(c.title)});
            EXPECT_TRUE(prompts->saveDialogs.empty());
        }
    }
}

TEST_F(DocumentCommands, FailedSaveKeepsFlagAndPath) {
    PaintSomething();
    // The folder does not exist, so the file cannot be opened for writing.
    prompts->savePath = Path("no-such-folder/x.mb");
    view->OnCommand(Cmd::FileSaveAs);
    ASSERT_EQ(prompts->messages.size(), 1);
    // The text of the failure, then which file and why.
    EXPECT_EQ(prompts->messages[0],
              FailureMessage("ﾌｧｲﾙを開けませんでした。", Path("no-such-folder/x.mb"), NoSuchFolder()));
    // Guards the comparison above: with an empty reason, it would pass with no cause in the
    // message at all.
    EXPECT_FALSE(NoSuchFolder().isEmpty());
    EXPECT_TRUE(view->Modified());
    // A failed Save As must not take on the refused path.
    EXPECT_TRUE(view->CurrentPath().isEmpty());
    EXPECT_FALSE(view->Busy());
}

TEST_F(DocumentCommands, OpenReadsThePaintingBackAndRestartsTheHistory) {
    PaintSomething();
    prompts->savePath = Path("round.mb");
    view->OnCommand(Cmd::FileSaveAs);
    // The count is taken after saving, so it is what the file holds.
    const int count = view->Canvas().store->Count();
    const QColor painted = RenderedAt(QPoint(130, 105));
    prompts->newImageOk = true;
    prompts->newWidth = 200;
    prompts->newHeight = 100;
    // A 200 × 100 canvas in between makes sure that the width, count and colour checked after
    // opening come from the file.
    view->OnCommand(Cmd::FileNew);

    prompts->openPath = Path("round.mb");
    view->OnCommand(Cmd::FileOpen);
    EXPECT_EQ(prompts->openFilters.last(), QStringLiteral("MBファイル (*.mb);;すべてのﾌｧｲﾙ (*.*)"));
    EXPECT_EQ(view->Canvas().width, 1280);
    EXPECT_EQ(view->Canvas().store->Count(), count);
    EXPECT_EQ(RenderedAt(QPoint(130, 105)), painted);
    EXPECT_EQ(view->Geometry().displayRect, (FloatRect{0, 0, 1280, 720}));
    EXPECT_FALSE(view->Modified());
    EXPECT_EQ(view->Caption(), Path("round.mb"));
    // Opening restarts the journal at one entry, which leaves nothing to undo.
    EXPECT_EQ(view->Journal()->Entries().size(), 1u);
    EXPECT_FALSE(view->IsCommandEnabled(Cmd::EditUndo));
}

// A document that cannot be opened leaves the painting on screen as it was, and its history with it:
// the strokes just made can still be undone and redone.
TEST_F(DocumentCommands, OpenErrorsAreShownAndKeepThePaintingWithItsHistory) {
    WriteFile(Path("text.mb"), QByteArray("this is not a painting at all, just text"));
    QByteArray otherVersion(64, '\0');
    // Both crafted headers share the text at offset 0 and carry a version text at offset 20; only
    // that version differs from huge.mb.
    otherVersion.replace(0, 15, "<Gloppo-Canvas>");
    otherVersion.replace(20, 7, "<9.999>");
    WriteFile(Path("version.mb"), otherVersion);
    WriteFile(Path("short.mb"), QByteArray("<Glo"));
    // A canvas of 200,000 × 200,000 needs terabytes.
    QByteArray huge(72, '\0');
    huge.replace(0, 15, "<Gloppo-Canvas>");
    huge.replace(20, 7, "<1.001>");
    huge.replace(40, 8, QByteArray::fromHex("400d0300400d0300"));
    WriteFile(Path("huge.mb"), huge);
    WriteFile(Path("empty.mb"), QByteArray());
    // A directory with a document's name, which must be refused as a folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.mb")));
    // Every message names the file; where the file or the system says why, the reason follows.
    const struct {
        const char* file;
        const char* message;
        QString reason;
    } cases[] = {
        {"text.mb", "【ヌリモコ】のファイルではありません。", QString()},
        {"version.mb", "【ヌリモコ】ファイルのバージョンが異なります。", QString()},
        {"short.mb", "【ヌリモコ】ファイルを読めませんでした。", ReasonOf(FileFailure::Kind::EndsEarly)},
        {"empty.mb", "【ヌリモコ】ファイルを読めませんでした。", ReasonOf(FileFailure::Kind::Empty)},
        {"missing.mb", "【ヌリモコ】ファイルを読めませんでした。", NoSuchFile()},
        {"folder.mb", "【ヌリモコ】ファイルを読めませんでした。", ReasonOf(FileFailure::Kind::Folder)},
        {"huge.mb", "ﾒﾓﾘｰ不足です。", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh stroke is painted for every case, so the snapshots below are taken inside the
        // loop rather than once.
        PaintSomething();
        ASSERT_TRUE(view->IsCommandEnabled(Cmd::EditUndo));
        const std::size_t entries = view->Journal()->Entries().size();
        const int count = view->Canvas().store->Count();
        const QColor painted = RenderedAt(QPoint(130, 105));
        // The file's bytes, or empty when the path is not a regular file, so the check after
        // opening proves that nothing was written back.
        const QByteArray before = QFileInfo(Path(c.file)).isFile() ? ReadFile(Path(c.file)) : QByteArray();
        prompts->messages.clear();
        prompts->openPath = Path(c.file);
        QElapsedTimer timer;
        timer.start();
        view->OnCommand(Cmd::FileOpen);
        // Each refusal, the huge document included, must return within a second.
        EXPECT_LT(timer.elapsed(), 1000);
        ASSERT_FALSE(prompts->messages.isEmpty());
        const QString said = FailureMessage(c.message, Path(c.file), c.reason);
        EXPECT_EQ(prompts->messages.last(), said);
        EXPECT_FALSE(view->Busy());
        EXPECT_EQ(view->Canvas().width, 1280);
        EXPECT_EQ(view->Canvas().store->Count(), count);
        EXPECT_EQ(RenderedAt(QPoint(130, 105)), painted);
        EXPECT_EQ(view->Journal()->Entries().size(), entries);
        EXPECT_EQ(QFileInfo(Path(c.file)).isFile() ? ReadFile(Path(c.file)) : QByteArray(), before);

        // The last stroke goes and comes back.
        ASSERT_TRUE(view->IsCommandEnabled(Cmd::EditUndo));
        view->OnCommand(Cmd::EditUndo);
        EXPECT_EQ(prompts->messages.last(), said) << "undo works without a message";
        // Undo keeps the last metaball record and marks it erased; redo marks it live again, which
        // must restore the same colour.
        EXPECT_EQ(view->Canvas().store->records.back().state, MetaballErased);
        ASSERT_TRUE(view->IsCommandEnabled(Cmd::EditRedo));
        view->OnCommand(Cmd::EditRedo);
        EXPECT_EQ(view->Canvas().store->records.back().state, MetaballLive);
        EXPECT_EQ(RenderedAt(QPoint(130, 105)), painted);
    }
}

// Paintings the program makes open again in it, whatever their size or the height of their paint, show
// as a canvas loaded on its own does, and save back to the very same bytes.
TEST_F(DocumentCommands, PaintingsOfAnySizeAndHeightOpenAndSaveBackUnchanged) {
    // Two paint heights, an empty 1 × 40 strip with no paint, and a 30720 × 3 banner.
    const struct {
        const char* name;
        int width;
        int height;
        float z; // of the paint; NaN for none
    } cases[] = {
        {"paint at 1,500,000", 300, 200, 1500000.0f},
        {"paint at 4,000,000", 300, 200, 4000000.0f},
        {"an empty strip", 1, 40, std::nanf("")},
        {"a banner", 30720, 3, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString document = Path("made.mb");
        {
            PaintCanvas canvas;
            ASSERT_EQ(canvas.Create(c.width, c.height), Result::Success);
            canvas.backgroundImage.Fill(20, 90, 160);
            if (!std::isnan(c.z)) {
                MaterialBlock material;
                material.innerRadius = 1.5f;
                material.outerRadius = 3.0f;
                std::vector<Metaball> metaballs(2);
                // One ball sits near the left end at height z and one near the right end at height
                // 0, so the paint reaches both ends of the width.
                PaintCanvas::MetaballFromTemplate(metaballs[0], 1.5f, 1.5f, c.z, material);
                PaintCanvas::MetaballFromTemplate(metaballs[1], c.width - 4.5f, 1.5f, 0.0f, material);
                UpdateRect changed;
                ASSERT_EQ(canvas.AddMetaballs(metaballs, changed), Result::Success);
            }
            ASSERT_EQ(canvas.SavePaintFile(document.toStdString()), Result::Success);
        }
        prompts->messages.clear();
        prompts->openPath = document;
        view->OnCommand(Cmd::FileOpen);
        EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(u' ').toStdString();
        ASSERT_EQ(view->Canvas().width, c.width);
        ASSERT_EQ(view->Canvas().height, c.height);

        // A canvas loaded straight from the file and rendered in full is the reference. It takes
        // the view's antiAliasing so that both renders use the same setting.
        PaintCanvas alone;
        ASSERT_EQ(alone.LoadPaintFile(document.toStdString()), Result::Success);
        alone.antiAliasing = view->Canvas().antiAliasing;
        // For the first case, the corners are (0,0) and (299,199).
        UpdateRect all = UpdateRect::Make(0, 0, c.width - 1, c.height - 1);
        alone.BeginOperation();
        ASSERT_EQ(alone.Render(all), Result::Success);
        alone.EndOperation();
        EXPECT_EQ(view->Canvas().renderedImage.data, alone.renderedImage.data);
        // Paint must change the rendered image from the plain background; without paint, the two
        // must be equal.
        EXPECT_EQ(view->Canvas().renderedImage.data != view->Canvas().backgroundImage.data, !std::isnan(c.z));

        prompts->savePath = Path("saved.mb");
        view->OnCommand(Cmd::FileSaveAs);
        // Save As from the view must reproduce the file byte for byte.
        EXPECT_EQ(ReadFile(Path("saved.mb")), ReadFile(document));
    }
}

TEST_F(DocumentCommands, CancelledOpenKeepsThePaintingAndItsHistory) {
    PaintSomething();
    ASSERT_TRUE(view->IsCommandEnabled(Cmd::EditUndo));
    const std::size_t entries = view->Journal()->Entries().size();
    const std::int32_t metaballs = view->Canvas().store->Count();
    // An empty openPath makes the open dialog cancel.
    prompts->openPath.clear();
    view->OnCommand(Cmd::FileOpen);
    EXPECT_TRUE(view->IsCommandEnabled(Cmd::EditUndo));
    EXPECT_EQ(view->Journal()->Entries().size(), entries);
    EXPECT_EQ(view->Canvas().store->Count(), metaballs);
    view->OnCommand(Cmd::EditUndo);
    EXPECT_TRUE(view->IsCommandEnabled(Cmd::EditRedo));
}

TEST_F(DocumentCommands, NewFromABmpOrPngFileTakesItsSizeAndPixels) {
    struct Case {
        const char* name;
        std::int32_t width;
        std::uint8_t red;
    };
    // Each case has its own width and red value, so a mix-up between the BMP and the PNG shows.
    for (const Case c : {Case{"pic.bmp", 64, 10}, Case{"pic.png", 48, 90}}) {
        SCOPED_TRACE(c.name);
        RasterImage picture;
        ASSERT_EQ(picture.CreateRgb(c.width, 32), Result::Success);
        picture.Fill(c.red, 200, 30); // red, green 200, blue 30
        ASSERT_EQ(SavePictureFile(picture, Path(c.name).toStdString()), Result::Success);
        prompts->openPath = Path(c.name);
        view->OnCommand(Cmd::FileNewFromImage);
        EXPECT_EQ(prompts->openFilters.last(),
                  QStringLiteral("Bitmapﾌｧｲﾙ (*.bmp);;PNGﾌｧｲﾙ (*.png);;すべてのﾌｧｲﾙ (*.*)"));
        EXPECT_EQ(view->Canvas().width, c.width);
        EXPECT_EQ(view->Canvas().height, 32);
        // Bytes run blue, green, red: for pic.bmp, px[2] is 10, px[1] is 200 and px[0] is 30.
        const std::uint8_t* px = view->Canvas().renderedImage.PixelAt(5, 5);
        EXPECT_EQ(px[2], c.red);
        EXPECT_EQ(px[1], 200);
        EXPECT_EQ(px[0], 30);
        EXPECT_EQ(view->Journal()->Entries().size(), 1u);
    }

    // A banner wider than 30,000 pixels is a picture like any other.
    RasterImage banner;
    ASSERT_EQ(banner.CreateRgb(30720, 3), Result::Success);
    banner.Fill(200, 100, 50);
    // A distinct byte in the very last pixel proves that the far end of the row is read too.
    banner.PixelAt(30719, 2)[0] = 7;
    ASSERT_EQ(SaveBmpFile(banner, Path("banner.bmp").toStdString()), Result::Success);
    prompts->openPath = Path("banner.bmp");
    view->OnCommand(Cmd::FileNewFromImage);
    EXPECT_EQ(view->Canvas().width, 30720);
    EXPECT_EQ(view->Canvas().height, 3);
    EXPECT_EQ(view->Canvas().renderedImage.data, banner.data);

    // A file of another extension is refused by the reader.
    prompts->openPath = Path("pic.jpg");
    // The content is a valid PNG, so only the .jpg name can cause the refusal.
    QFile::copy(Path("pic.png"), Path("pic.jpg"));
    view->OnCommand(Cmd::FileNewFromImage);
    EXPECT_EQ(prompts->messages.last(), FailureMessage("未対応のﾃﾞｰﾀ形式です。", Path("pic.jpg")));
    EXPECT_EQ(view->Canvas().width, 30720);

    // A picture that cannot be read names the file and says why.
    WriteFile(Path("cut.png"), ReadFile(Path("pic.png")).left(40));
    WriteFile(Path("empty.bmp"), QByteArray());
    const struct {
        const char* name;
        const char* message;
        QString reason;
    } unreadable[] = {
        {"cut.png", "ﾌｧｲﾙからﾃﾞｰﾀを読み込めませんでした。", ReasonOf(FileFailure::Kind::EndsEarly)},
        {"empty.bmp", "ﾌｧｲﾙからﾃﾞｰﾀを読み込めませんでした。", ReasonOf(FileFailure::Kind::Empty)},
        {"gone.png", "ﾌｧｲﾙを開けませんでした。", NoSuchFile()},
    };
    for (const auto& c : unreadable) {
        SCOPED_TRACE(c.name);
        prompts->openPath = Path(c.name);
        view->OnCommand(Cmd::FileNewFromImage);
        EXPECT_EQ(prompts->messages.last(), FailureMessage(c.message, Path(c.name), c.reason));
        // Each failure keeps the 30720-wide banner canvas from before.
        EXPECT_EQ(view->Canvas().width, 30720);
    }
}

TEST_F(DocumentCommands, NewFromClipboardExpandsPalettePicturesAndRefusesEmptyOnes) {
    // With the fake's clipboard left as it starts, the command reports no data and creates no
    // canvas.
    view->OnCommand(Cmd::FileNewFromClipboard);
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_EQ(prompts->messages[0], QStringLiteral("ﾃﾞｰﾀがありません。"));

    // A picture without pixels (a device bitmap the reader did not convert) makes no canvas.
    prompts->clipboardCode = Result::Success;
    prompts->clipboardPicture = RasterImage();
    view->OnCommand(Cmd::FileNewFromClipboard);
    EXPECT_EQ(prompts->messages.last(), QStringLiteral("ﾃﾞｰﾀがありません。"));
    EXPECT_EQ(view->Canvas().width, 1280);

    RasterImage palette;
    ASSERT_EQ(palette.Create(8, 4, 1, 2), Result::Success);
    // Two three-byte entries. Pixels alternate 0 and 1 by (x + y) % 2, so (1,0) takes entry 1:
    // 250, 100, 20.
    palette.palette = {0, 0, 0, 250, 100, 20};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            palette.PixelAt(x, y)[0] = static_cast<std::uint8_t>((x + y) % 2);
        }
    }
    prompts->clipboardPicture = palette;
    view->OnCommand(Cmd::FileNewFromClipboard);
    EXPECT_EQ(view->Canvas().width, 8);
    // The expanded background is three bytes per pixel, with entry 1 in blue-first order: px[2] is
    // 250 and px[0] is 20.
    EXPECT_EQ(view->Canvas().backgroundImage.bytesPerPixel, 3);
    const std::uint8_t* px = view->Canvas().backgroundImage.PixelAt(1, 0);
    EXPECT_EQ(px[2], 250);
    EXPECT_EQ(px[1], 100);
    EXPECT_EQ(px[0], 20);
}

TEST_F(DocumentCommands, PicturesAreTheRenderedCanvasAndCopyFailureIsReported) {
    PaintSomething();
    for (const char* name : {"out.bmp", "out.png"}) {
        SCOPED_TRACE(name);
        prompts->saveDialogs.clear();
        prompts->savePath = Path(name);
        view->OnCommand(Cmd::SavePicture);
        ASSERT_EQ(prompts->saveDialogs.size(), 1u);
        // The dialog suggests bmp for both names; the name that comes back decides the format.
        EXPECT_EQ(prompts->saveDialogs[0].extension, QStringLiteral("bmp"));
        EXPECT_EQ(prompts->saveDialogs[0].filter,
                  QStringLiteral("Bitmapﾌｧｲﾙ (*.bmp);;PNGﾌｧｲﾙ (*.png);;すべてのﾌｧｲﾙ (*.*)"));
        RasterImage back;
        ASSERT_EQ(LoadPictureFile(back, Path(name).toStdString()), Result::Success);
        // The saved picture must be the rendered canvas, not the background.
        EXPECT_EQ(back.data, view->Canvas().renderedImage.data);
    }
    QFile png(Path("out.png"));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    EXPECT_EQ(png.read(4), QByteArray("\x89PNG")) << "the chosen type decides the file's format";

    view->OnCommand(Cmd::CopyPicture);
    EXPECT_EQ(prompts->copiedPicture.data, view->Canvas().renderedImage.data);
    // An unwritable clipboard makes the copy fail and report it.
    prompts->clipboardWritable = false;
    view->OnCommand(Cmd::CopyPicture);
    EXPECT_EQ(prompts->messages.last(), QStringLiteral("画像をクリップボードにコピーできません。"));

    // A name in another case of a written type is written in that type; a save that writes nothing
    // says why.
    const struct {
        const char* name;
        const char* magic;
        const char* message;
    } saves[] = {
        {"case.Bmp", "BM", nullptr},
        {"case.pNg", "\x89PNG", nullptr},
        {"out.jpg", nullptr, "未対応のﾃﾞｰﾀ形式です。"},
        {"no-such-folder/out.bmp", nullptr, "ﾌｧｲﾙを開けませんでした。"},
        {"no-such-folder/out.png", nullptr, "ﾌｧｲﾙを開けませんでした。"},
        {"a-folder.bmp", nullptr, "ﾌｧｲﾙにﾃﾞｰﾀを書き込めませんでした。"},
    };
    // A directory named like a picture, which a save must refuse as a folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a-folder.bmp")));
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        prompts->messages.clear();
        prompts->savePath = Path(save.name);
        view->OnCommand(Cmd::SavePicture);
        if (save.magic != nullptr) {
            EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(u'\n').toStdString();
            EXPECT_TRUE(ReadFile(Path(save.name)).startsWith(save.magic));
        } else {
            // A refused save leaves no regular file at that name.
            EXPECT_FALSE(QFileInfo(Path(save.name)).isFile());
            const QString name = QString::fromUtf8(save.name);
            // The reason follows the name: a missing folder gives NoSuchFolder, the directory
            // gives the Folder reason, and the .jpg gives none.
            const QString reason = name.startsWith(QStringLiteral("no-such-folder")) ? NoSuchFolder()
                                   : name.startsWith(QStringLiteral("a-folder"))
                                       ? ReasonOf(FileFailure::Kind::Folder)
                                       : QString();
            EXPECT_EQ(prompts->messages, QStringList{FailureMessage(save.message, Path(save.name), reason)});
        }
        EXPECT_FALSE(view->Busy());
    }
}

TEST_F(DocumentCommands, TheManualOpensOrAMessageNamesItsFile) {
    struct Case {
        const char* name;
        bool fileExists;
        bool shellOpens;
        bool opened;
    };
    // The manual sits in the fixture's folder for these cases, given to each view through
    // options.manualPath.
    const QString manual = Path("「ヌリモコ」説明書.pdf");
    for (const Case& c : {Case{"there", true, true, true}, Case{"missing", false, true, false},
                          Case{"nothing opens it", true, false, false}}) {
        SCOPED_TRACE(c.name);
        // Removed before every case, so whether it exists depends only on fileExists.
        QFile::remove(manual);
        if (c.fileExists) {
            WriteFile(manual, QByteArray("%PDF-1.4\n"));
        }
        ViewOptions options;
        options.undoFolder = Path("UNDO2");
        options.createDialogs = false;
        options.manualPath = manual;
        // A second view with its own undo folder UNDO2 and its own fake prompts, which SetPrompts
        // takes over; asked keeps a pointer for the checks.
        COvaneView other(nullptr, options);
        auto fake = std::make_unique<FakePrompts>();
        FakePrompts* asked = fake.get();
        other.SetPrompts(std::move(fake));
        asked->shellOpens = c.shellOpens;
        other.OnCommand(Cmd::Manual);
        // The shell is asked only when the file exists. A missing file, or a shell that cannot
        // open it, gives one message naming the manual.
        EXPECT_EQ(asked->shellOpened.size(), c.fileExists ? 1 : 0);
        if (c.opened) {
            EXPECT_TRUE(asked->messages.isEmpty());
        } else {
            ASSERT_EQ(asked->messages.size(), 1);
            EXPECT_TRUE(asked->messages[0].startsWith(QStringLiteral("説明書を開けませんでした。")));
            EXPECT_TRUE(asked->messages[0].contains(manual));
        }
    }
    // The manual's place by default: beside the program.
    view->OnCommand(Cmd::Manual);
    ASSERT_FALSE(prompts->messages.isEmpty());
    // Only the end of the path is checked, since the program's folder differs between machines.
    EXPECT_TRUE(prompts->messages.last().endsWith(QStringLiteral("/「ヌリモコ」説明書.pdf")));
}

TEST_F(DocumentCommands, TheHomepageCommandExistsOnlyWithAnAddress) {
    // The fixture's view must follow ShellText::HomepageUrl, enabled exactly when that text is
    // non-empty.
    EXPECT_EQ(view->IsCommandEnabled(Cmd::Homepage), !QString::fromUtf8(ShellText::HomepageUrl).isEmpty());
    for (const char* address : {"", "https://example.com/nurimoko/"}) {
        SCOPED_TRACE(address);
        ViewOptions options;
        options.undoFolder = Path("UNDO2");
        options.createDialogs = false;
        options.homepageUrl = QString::fromUtf8(address);
        COvaneView other(nullptr, options);
        auto fake = std::make_unique<FakePrompts>();
        FakePrompts* asked = fake.get();
        other.SetPrompts(std::move(fake));
        other.OnCommand(Cmd::Homepage);
        // With an empty address the command is disabled and opens nothing; with one, the shell is
        // asked to open exactly that address.
        const bool has = address[0] != '\0';
        EXPECT_EQ(other.IsCommandEnabled(Cmd::Homepage), has);
        EXPECT_EQ(asked->shellOpened, has ? QStringList{QString::fromUtf8(address)} : QStringList{});
    }
}

TEST_F(DocumentCommands, InformationAndAboutShowTheirDialogs) {
    view->OnCommand(Cmd::Information);
    view->OnCommand(Cmd::About);
    // Each command shows its own dialog once, and neither shows the other's.
    EXPECT_EQ(prompts->informationShown, 1);
    EXPECT_EQ(prompts->aboutShown, 1);
}

} // namespace
