// Recovery copies of the view: the copies themselves are RecoveryCopies'; here the view starts them, tells
// them when the painting no longer needs one, and at the start offers back the paintings whose program
// did not end properly.

#include <QApplication>

#include "app/COvaneView.h"
#include "dialogs/CDlgBackground.h"
#include "persistence/RecoverySchedule.h"
#include "persistence/RecoveryStore.h"
#include "persistence/UndoJournal.h"
#include "qtshared/ShellTexts.h"

void COvaneView::StartRecovery() {
    QString folder = options_.recoveryFolder;
    if (folder.isEmpty()) {
        const QString data = MachineDataFolder();
        if (data.isEmpty()) {
            return;
        }
        folder = data + QStringLiteral("/recovery");
    }
    qint64 seconds = options_.recoverySeconds;
    if (seconds < 0) {
        seconds = RecoveryIntervalSeconds(qgetenv("NURIMOKO_RECOVERY_SECONDS").constData());
    }
    RecoveryCopies::Painting painting;
    painting.unsaved = [this] { return modified_ != 0; };
    painting.idle = [this] { return RecoveryIdle(); };
    painting.changes = [this] { return paintingChanges_; };
    painting.encode = [this](std::vector<std::uint8_t>& document) {
        return canvas_.EncodePaintFile(document);
    };
    painting.origin = [this] { return currentPath_.isEmpty() ? recoveredFrom_ : currentPath_; };
    painting.status = [this](const char* text) { SetStatusText(text); };
    recovery_ = std::make_unique<RecoveryCopies>(folder, seconds, options_.recoveryClock, std::move(painting),
                                                 nullptr);
}

bool COvaneView::RecoveryIdle() const {
    return !input_.ButtonDown() && !busy_.Busy() && !controller_->StrokeActive() &&
           controller_->Points().empty() && QApplication::activeModalWidget() == nullptr;
}

void COvaneView::OnRecoveryTimer() {
    if (recovery_) {
        recovery_->Tick();
    }
}

void COvaneView::RecoveryCopyNoLongerNeeded() {
    recoveredFrom_.clear();
    if (recovery_) {
        recovery_->NoLongerNeeded();
    }
}

bool COvaneView::RestoreLeftCopy(const LeftCopy& copy) {
    // A painting with unsaved changes was made with strokes, and strokes switch anti-aliasing on; without
    // it the restored painting would not look as it did before.
    canvas_.antiAliasing = 1;
    const bool loaded = LoadPaintDocument(QString::fromStdString(copy.path));
    BeginHistoryAnew();
    CopyBackgroundToDialog();
    viewport()->update();
    if (!loaded) {
        return false;
    }
    // Untitled and modified: saving asks for a name, and closing asks whether to save; no undo makes it
    // a saved document.
    savedPoint_.Forget();
    modified_ = 1;
    RefreshCaption();
    ++paintingChanges_;
    currentPath_.clear();
    recoveredFrom_ = QString::fromStdString(copy.originalPath);
    SetStatusText(recoveredFrom_.isEmpty()
                      ? std::string(ShellText::RecoveredStatus)
                      : QString::fromUtf8(ShellText::RecoveredFromStatus).arg(recoveredFrom_).toStdString());
    // The copy becomes this program's own, so the painting is never without one. Should that fail, the
    // left copy stays where it is and is offered again at the next start.
    recovery_->Adopt(copy, paintingChanges_);
    return true;
}

void COvaneView::OfferRecoveryCopies() {
    if (!recovery_ || !initialised_) {
        return;
    }
    // Asked while the tool windows were still being placed, the question would stand behind them.
    if (!ReadyForQuestions()) {
        recoveryOfferWaiting_ = true;
        return;
    }
    for (const LeftCopy& copy : recovery_->Store().ClaimLeftCopies()) {
        if (prompts_->AskRestore(QString::fromUtf8(ShellText::RecoveryOffer)) == PromptAnswer::No) {
            recovery_->Store().DeleteLeftCopy(copy);
            continue;
        }
        if (RestoreLeftCopy(copy)) {
            break; // one painting at a time; the others wait for the next start
        }
        recovery_->Store().SetAside(copy);
    }
    recovery_->Store().ReleaseClaims();
    DiscardInputMadeWhileBusy();
}
