// Recovery copies as the view writes, deletes and offers them; the clock is the test's.

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <chrono>
#include <deque>
#include <filesystem>

#include "ViewFixture.h"
#include "app/SettingsFile.h"
#include "dialogs/CDlgBackground.h"
#include "persistence/RecoveryStore.h"
#include "persistence/UndoJournal.h"
#include "qtshared/ShellTexts.h"
#include "toolbox/CDlgToolBox.h"

namespace {

// Recovery is switched on with a 120-second interval, and its clock reads the fixture's clock
// field, so only TickAt moves time forward.
class RecoveryView : public ViewFixture {
protected:
    void AdjustOptions(ViewOptions& options) override {
        options.recoverySeconds = 120;
        options.recoveryClock = [this] { return clock; };
    }

    QString Folder() const { return dir.filePath(QStringLiteral("recovery")); }
    // File names in the recovery folder matching the pattern, sorted by name.
    QStringList Files(const QString& pattern) const {
        return QDir(Folder()).entryList({pattern}, QDir::Files, QDir::Name);
    }
    // The view's own copy once its write has finished, or empty.
    QString OwnCopy() {
        // The write is finished before the path is checked, so a copy begun by the last tick is on
        // disk when its existence is tested.
        view->Recovery()->FinishWrite();
        const QString path = QString::fromStdString(view->Recovery()->OwnCopyPath());
        return QFile::exists(path) ? path : QString();
    }
    // Sets the clock first and then calls the timer handler, the order in which the real timer
    // would see the time.
    void TickAt(qint64 millis) {
        clock = millis;
        view->OnRecoveryTimer();
    }
    // Metaballs in a paint document, read back through the loader.
    static std::int32_t MetaballsIn(const QString& path) {
        PaintCanvas canvas;
        // Returns -1 for a file that does not load, which keeps an unreadable copy apart from an
        // empty painting (0).
        if (canvas.LoadPaintFile(QFile::encodeName(path).toStdString()) != Result::Success) {
            return -1;
        }
        return canvas.store->Count();
    }
    // A copy left by a program that did not end properly: a painting of `dabs` metaballs, written at
    // `age` seconds before now.
    QString LeaveCopy(std::int64_t pid, int dabs, const std::string& origin, int ageSeconds) {
        PaintCanvas canvas;
        EXPECT_EQ(canvas.Create(200, 150), Result::Success);
        std::vector<Metaball> list;
        for (int i = 0; i < dabs; ++i) {
            Metaball m;
            // Dabs step 15 pixels across and 7 down, and their red cycles from 0 to 0.9, so each
            // one is distinct.
            PaintCanvas::MetaballFromTemplate(m, 20.0f + 15.0f * i, 40.0f + 7.0f * i, 0.0f, MaterialBlock{});
            m.red = 0.1f * static_cast<float>(i % 10);
            list.push_back(m);
        }
        UpdateRect changed;
        EXPECT_EQ(canvas.AddMetaballs(list, changed), Result::Success);
        std::vector<std::uint8_t> bytes;
        EXPECT_EQ(canvas.EncodePaintFile(bytes), Result::Success);
        RecoveryStore store(QFile::encodeName(Folder()).toStdString(), pid, 10 * pid);
        EXPECT_TRUE(store.BeginWrite(bytes, origin));
        EXPECT_EQ(store.FinishWrite(), Result::Success);
        const std::string path = store.OwnCopyPath();
        // The file's time is set back by the given age, which is how the offer tests order the
        // copies from newest to oldest.
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                                   std::chrono::seconds(ageSeconds));
        return QString::fromStdString(path);
    }
    void Paint() { Drag(QPoint(100, 100), QPoint(220, 130)); }

    // Milliseconds; 120000 is exactly one recovery interval after the start.
    qint64 clock = 0;
};

// ---- When a copy is written ----

enum class Before { Nothing, Stroke, StrokeUnderWay, PathUnderWay, Saved };

// tickAt is the clock, in milliseconds, at the single tick; copied says whether the view's own
// copy should exist afterwards.
struct TriggerCase {
    const char* name;
    Before before;
    qint64 tickAt;
    bool copied;
};

class RecoveryTrigger : public RecoveryView, public ::testing::WithParamInterface<TriggerCase> {
protected:
    // Every case except Nothing paints one finished stroke first and then leaves something more: a
    // held button after a move, a polyline with one point, or the painting saved.
    void Prepare(Before before) {
        if (before == Before::Nothing) {
            return;
        }
        Paint();
        switch (before) {
        case Before::StrokeUnderWay:
            Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(300, 300));
            Move(QPoint(320, 310), true);
            break;
        case Before::PathUnderWay:
            view->Controller()->SetPathKind(PathKind::Polyline);
            Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(300, 300));
            Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(300, 300));
            break;
        case Before::Saved:
            prompts->savePath = dir.filePath(QStringLiteral("saved.mb"));
            view->SaveAsCommand();
            break;
        default:
            break;
        }
    }
};

TEST_P(RecoveryTrigger, CopyOnlyOfUnsavedChangesAtIdleMomentsAfterTheInterval) {
    Prepare(GetParam().before);
    const std::int32_t painted = view->Canvas().store->Count();
    TickAt(GetParam().tickAt);
    const QString copy = OwnCopy();
    // The copy is compared against the metaballs counted before the tick, so a copy of the whole
    // painting matches that count exactly.
    EXPECT_EQ(!copy.isEmpty(), GetParam().copied);
    if (!copy.isEmpty()) {
        EXPECT_GT(painted, 0);
        EXPECT_EQ(MetaballsIn(copy), painted);
        EXPECT_GE(view->LastRecoveryCopyMillis(), 0);
    }
}

// The first two cases place the interval boundary at exactly 120000 ms from a clock of 0; the
// other four tick at 500000, well past it, so only the state of the view can stop the copy.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveryTrigger,
    ::testing::Values(TriggerCase{"stroke_after_interval", Before::Stroke, 120000, true},
                      TriggerCase{"stroke_before_interval", Before::Stroke, 119999, false},
                      TriggerCase{"nothing_painted", Before::Nothing, 500000, false},
                      TriggerCase{"stroke_under_way", Before::StrokeUnderWay, 500000, false},
                      TriggerCase{"path_under_way", Before::PathUnderWay, 500000, false},
                      TriggerCase{"saved_painting", Before::Saved, 500000, false}),
    [](const ::testing::TestParamInfo<TriggerCase>& info) { return std::string(info.param.name); });

TEST_F(RecoveryView, NoCopyWhileADialogIsOpen) {
    Paint();
    QDialog dialog(view.get());
    dialog.setModal(true);
    // A modal dialog shown on the view counts as a busy moment.
    dialog.show();
    TickAt(500000);
    EXPECT_TRUE(OwnCopy().isEmpty());
    dialog.hide();
    // The next tick after the dialog closes copies at once.
    TickAt(500001);
    EXPECT_FALSE(OwnCopy().isEmpty());
}

TEST_F(RecoveryView, LaterChangesAreCopiedAtMostOncePerInterval) {
    Paint();
    TickAt(120000);
    const QString copy = OwnCopy();
    ASSERT_FALSE(copy.isEmpty());
    const std::int32_t first = MetaballsIn(copy);
    Drag(QPoint(100, 300), QPoint(300, 320));
    const std::int32_t second = view->Canvas().store->Count();
    ASSERT_GT(second, first);
    // The interval runs from the last copy: the second change is held back at 239999 and copied at
    // 240000 = 120000 + 120000.
    TickAt(239999);
    EXPECT_EQ(MetaballsIn(OwnCopy()), first);
    TickAt(240000);
    EXPECT_EQ(MetaballsIn(OwnCopy()), second);
    // An undo changes the painting too.
    view->UndoCommand();
    // Another full interval later, the copy matches the painting the undo brought back.
    TickAt(360000);
    EXPECT_EQ(MetaballsIn(OwnCopy()), first);
}

// ---- When the copy goes ----

enum class Action {
    Save,
    FailedSave,
    NewCanvas,
    NewCancelled,
    Open,
    OpenCancelled,
    Close,
    CloseRefused,
    Destroyed
};

struct CleanUpCase {
    const char* name;
    Action action;
    bool copyKept;
};

class RecoveryCleanUp : public RecoveryView, public ::testing::WithParamInterface<CleanUpCase> {
protected:
    void Run(Action action) {
        switch (action) {
        case Action::Save:
            prompts->savePath = dir.filePath(QStringLiteral("saved.mb"));
            view->SaveAsCommand();
            break;
        case Action::FailedSave:
            // A folder that does not exist makes the save fail, and the copy must then stay.
            prompts->savePath = dir.filePath(QStringLiteral("no-such-folder/saved.mb"));
            view->SaveAsCommand();
            break;
        case Action::NewCanvas:
            prompts->newImageOk = true;
            prompts->newWidth = 320;
            prompts->newHeight = 200;
            view->NewCanvasCommand();
            break;
        case Action::NewCancelled:
            // Without newImageOk set, the new-canvas prompt is turned down.
            view->NewCanvasCommand();
            break;
        case Action::Open: {
            PaintCanvas other;
            ASSERT_EQ(other.Create(100, 80), Result::Success);
            const QString path = dir.filePath(QStringLiteral("other.mb"));
            ASSERT_EQ(other.SavePaintFile(QFile::encodeName(path).toStdString()), Result::Success);
            view->OpenCommand(path);
            break;
        }
        case Action::OpenCancelled:
            // With no path given, the open prompt supplies none, so nothing is opened.
            view->OpenCommand();
            break;
        case Action::Close:
            // Zero lets the view close; the painting is given up after the prompts' default
            // answer.
            EXPECT_EQ(view->OnCloseQuery(), 0);
            break;
        case Action::CloseRefused:
            prompts->saveAnswers = {PromptAnswer::Cancel};
            // A Cancel answer to the save question refuses the close, and the query returns 1.
            EXPECT_EQ(view->OnCloseQuery(), 1);
            break;
        case Action::Destroyed:
            // Ending without the close query (the session ends) keeps the unsaved painting.
            view.reset();
            break;
        }
    }
};

TEST_P(RecoveryCleanUp, CopyGoesWhenTheChangesAreSavedOrGivenUp) {
    Paint();
    TickAt(120000);
    const QString copy = OwnCopy();
    ASSERT_FALSE(copy.isEmpty());
    Run(GetParam().action);
    // After the Destroyed case there is no view left, so only a live view has its write finished
    // before the files are checked.
    if (view) {
        view->Recovery()->FinishWrite();
    }
    EXPECT_EQ(QFile::exists(copy), GetParam().copyKept);
    if (!GetParam().copyKept) {
        // When the copy goes, nothing at all is left in the recovery folder.
        EXPECT_TRUE(Files(QStringLiteral("*")).isEmpty())
            << Files(QStringLiteral("*")).join(' ').toStdString();
    }
}

// The copy is kept exactly in the cases where the action failed, was cancelled or refused, or the
// view ended without its close query.
INSTANTIATE_TEST_SUITE_P(Cases, RecoveryCleanUp,
                         ::testing::Values(CleanUpCase{"save", Action::Save, false},
                                           CleanUpCase{"failed_save", Action::FailedSave, true},
                                           CleanUpCase{"new_canvas", Action::NewCanvas, false},
                                           CleanUpCase{"new_cancelled", Action::NewCancelled, true},
                                           CleanUpCase{"open", Action::Open, false},
                                           CleanUpCase{"open_cancelled", Action::OpenCancelled, true},
                                           CleanUpCase{"close", Action::Close, false},
                                           CleanUpCase{"close_refused", Action::CloseRefused, true},
                                           CleanUpCase{"destroyed_unsaved", Action::Destroyed, true}),
                         [](const ::testing::TestParamInfo<CleanUpCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- The offer at start-up ----

TEST_F(RecoveryView, AcceptedCopyIsRestoredUntitledAndModifiedNamingItsFile) {
    // A twelve-dab painting from process 11, five seconds old, whose origin path holds non-ASCII
    // characters.
    const QString left = LeaveCopy(11, 12, "/home/painter/港.mb", 5);
    PaintCanvas expected;
    ASSERT_EQ(expected.LoadPaintFile(QFile::encodeName(left).toStdString()), Result::Success);
    // Drawn as it was while being painted: strokes render with anti-aliasing.
    expected.antiAliasing = 1;
    UpdateRect all = UpdateRect::Make(0, 0, expected.width - 1, expected.height - 1);
    expected.BeginOperation();
    ASSERT_EQ(expected.Render(all), Result::Success);
    expected.EndOperation();

    // The prompts' default answer to the restore question accepts the copy.
    view->OfferRecoveryCopies();
    EXPECT_EQ(prompts->restoreQuestions, QStringList{QString::fromUtf8(ShellText::RecoveryOffer)});
    // 200 is the width of the canvas that LeaveCopy created, not the view's new one.
    EXPECT_EQ(view->Canvas().width, 200);
    EXPECT_EQ(view->Canvas().store->Count(), 12);
    EXPECT_EQ(view->Canvas().renderedImage.data, expected.renderedImage.data);
    EXPECT_TRUE(view->Modified());
    EXPECT_TRUE(view->CurrentPath().isEmpty());
    EXPECT_EQ(view->RecoveredFrom(), QStringLiteral("/home/painter/港.mb"));
    EXPECT_TRUE(view->StatusText().contains(QStringLiteral("/home/painter/港.mb")))
        << view->StatusText().toStdString();
    // A restored painting starts with an empty history, so nothing can be undone back to the blank
    // canvas.
    EXPECT_FALSE(view->Journal()->CanUndo());
    // The copy is now this program's own, so it is not offered again while this program runs.
    EXPECT_FALSE(QFile::exists(left));
    EXPECT_EQ(MetaballsIn(OwnCopy()), 12);
    // A store under a different process id finds nothing left to claim.
    RecoveryStore another(QFile::encodeName(Folder()).toStdString(), 99, 99);
    EXPECT_TRUE(another.ClaimLeftCopies().empty());

    // Saving asks for a name.
    prompts->savePath = dir.filePath(QStringLiteral("named.mb"));
    // The restored painting has no current path, so a plain save opens the save dialog, and the
    // saved painting's copy leaves the folder empty.
    view->SaveCommand();
    EXPECT_EQ(prompts->saveDialogs.size(), 1u);
    EXPECT_EQ(view->CurrentPath(), prompts->savePath);
    EXPECT_TRUE(Files(QStringLiteral("*")).isEmpty());
}

TEST_F(RecoveryView, DeclinedCopyIsDeletedAndTheCanvasStaysNew) {
    LeaveCopy(11, 5, "", 5);
    prompts->restoreAnswers = {PromptAnswer::No};
    view->OfferRecoveryCopies();
    EXPECT_EQ(prompts->restoreQuestions.size(), 1);
    // The view keeps its new canvas, 1280 pixels wide, with nothing on it.
    EXPECT_EQ(view->Canvas().width, 1280);
    EXPECT_EQ(view->Canvas().store->Count(), 0);
    EXPECT_FALSE(view->Modified());
    // Declining deletes the copy rather than leaving it for the next start.
    EXPECT_TRUE(Files(QStringLiteral("*")).isEmpty());
}

TEST_F(RecoveryView, WithTwoCopiesTheNewestIsOfferedFirst) {
    struct Case {
        const char* name;
        std::deque<PromptAnswer> answers;
        int questions;
        // With 3- and 7-dab copies, 7 means the newer copy was restored and 3 the older.
        std::int32_t restored; // metaballs of the painting restored, 0 for none
        int leftAfter;         // copies still waiting for the next start
    };
    const Case cases[] = {
        {"yes_to_the_newest", {PromptAnswer::Yes}, 1, 7, 1},
        {"no_then_yes", {PromptAnswer::No, PromptAnswer::Yes}, 2, 3, 0},
        {"no_to_both", {PromptAnswer::No, PromptAnswer::No}, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restarts the fixture on an emptied recovery folder, so no copy of an earlier
        // case is left to be offered.
        TearDown();
        QDir(Folder()).removeRecursively();
        SetUp();
        // The 3-dab copy is 300 seconds old and the 7-dab copy 30, so the 7-dab copy is the
        // newest.
        LeaveCopy(21, 3, "", 300);
        LeaveCopy(22, 7, "", 30);
        prompts->restoreAnswers = c.answers;
        view->OfferRecoveryCopies();
        EXPECT_EQ(prompts->restoreQuestions.size(), c.questions);
        EXPECT_EQ(view->Canvas().store->Count(), c.restored);
        EXPECT_EQ(view->Modified(), c.restored > 0);
        // A store under another process id stands for the next start and counts the copies still
        // to claim; a declined copy is deleted, while a copy not yet asked about stays.
        RecoveryStore next(QFile::encodeName(Folder()).toStdString(), 98, 98);
        EXPECT_EQ(static_cast<int>(next.ClaimLeftCopies().size()), c.leftAfter);
    }
}

TEST_F(RecoveryView, DamagedCopyGetsTheOpenMessageIsKeptAsideAndTheNextIsOffered) {
    LeaveCopy(31, 4, "", 300);
    const QString damaged = LeaveCopy(32, 4, "", 30);
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("this is not a painting");
    file.close();

    view->OfferRecoveryCopies();
    // The damaged newest copy is asked about first, and after its error the older copy is asked
    // about as well.
    EXPECT_EQ(prompts->restoreQuestions.size(), 2);
    ASSERT_FALSE(prompts->messages.isEmpty());
    EXPECT_TRUE(prompts->messages.first().startsWith(OpenErrorText(Result::UnsupportedFormat) + u'\n'));
    // The older, intact copy with its four dabs is the one restored.
    EXPECT_EQ(view->Canvas().store->Count(), 4);
    EXPECT_TRUE(view->Modified());
    // The damaged file is renamed aside with its bytes left unchanged, rather than being deleted.
    const QStringList aside = Files(QStringLiteral("damaged-*.mb"));
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QDir(Folder()).filePath(aside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("this is not a painting"));
}

TEST_F(RecoveryView, CopyOfAViewThatEndedUnsavedIsOfferedToTheNext) {
    Paint();
    const std::int32_t painted = view->Canvas().store->Count();
    TickAt(120000);
    ASSERT_FALSE(OwnCopy().isEmpty());
    // The view ends without its close query, which keeps its copy; TearDown and SetUp then stand
    // for the next start in the same folders.
    view.reset();
    TearDown();
    // The next start, in the same folders.
    SetUp();
    view->OfferRecoveryCopies();
    EXPECT_EQ(prompts->restoreQuestions.size(), 1);
    EXPECT_EQ(view->Canvas().store->Count(), painted);
}

// With the tool windows: the question waits until they stand where they belong, so it comes in front of
// them rather than under them; a file named on the command line opens after it.
class RecoveryWithToolWindows : public RecoveryView {
protected:
    // Set in the constructor, which gtest runs before SetUp, so the fixture's SetUp already sees
    // withDialogs.
    RecoveryWithToolWindows() { withDialogs = true; }
};

TEST_F(RecoveryWithToolWindows, TheQuestionComesOnceTheToolWindowsArePlaced) {
    LeaveCopy(41, 6, "", 30);
    PaintCanvas document;
    ASSERT_EQ(document.Create(320, 200), Result::Success);
    const QString named = dir.filePath(QStringLiteral("named.mb"));
    ASSERT_EQ(document.SavePaintFile(QFile::encodeName(named).toStdString()), Result::Success);
    bool toolWindowsShown = false;
    // Runs while the question is being asked and records whether both tool windows were visible at
    // that moment.
    prompts->whileRestoreAsked = [&] {
        toolWindowsShown = view->ToolBox()->isVisible() && view->CanvasDialog()->isVisible();
    };
    view->OfferRecoveryCopies();
    view->OpenStartFile(named);
    // Neither the question nor the named file comes straight away: both wait on the event loop.
    EXPECT_TRUE(prompts->restoreQuestions.isEmpty()) << "asked while the tool windows are being placed";
    EXPECT_TRUE(view->CurrentPath().isEmpty());

    QElapsedTimer waited;
    waited.start();
    // Events are pumped for up to five seconds until the question is asked.
    while (prompts->restoreQuestions.isEmpty() && waited.elapsed() < 5000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_EQ(prompts->restoreQuestions.size(), 1);
    EXPECT_TRUE(toolWindowsShown);
    EXPECT_GE(waited.elapsed(), SettingsFile::FrameSettleMilliseconds / 2) << "after the windows are framed";
    // The restored painting is offered for saving before the named file takes its place.
    EXPECT_EQ(prompts->saveQuestions, 1);
    EXPECT_EQ(view->CurrentPath(), named);
    EXPECT_EQ(view->Canvas().width, 320);
}

} // namespace
