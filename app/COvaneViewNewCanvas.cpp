// The new canvases of the view: a size typed in the dialog, a picture file, the clipboard's picture;
// each asks first when it needs much of the memory, and leaves the painting as it was when it cannot be
// had.

#include "app/COvaneView.h"
#include "app/CommandTable.h"
#include "engine/MemoryLimit.h"
#include "persistence/FileFailure.h"
#include "persistence/PictureFile.h"
#include "persistence/UndoJournal.h"
#include "qtshared/ShellTexts.h"

// ---- New canvases ----

ResultCode COvaneView::CreateCanvas(std::int32_t width, std::int32_t height) {
    return ReplaceCanvas(width, height, nullptr);
}

ResultCode COvaneView::CreateCanvasFromImage(const RasterImage& image) {
    return ReplaceCanvas(image.width, image.height, &image);
}

ResultCode COvaneView::ReplaceCanvas(std::int32_t width, std::int32_t height, const RasterImage* picture) {
    // Everything the new canvas needs is had before the painting there is let go (the canvas does the
    // same with its own buffers): a canvas that cannot be had leaves the painting, its history and the
    // view exactly as they were.
    ViewScreen::Pictures pictures;
    const ResultCode displayed = ViewScreen::MakePictures(width, height, pictures);
    if (displayed != Result::Success) {
        return displayed;
    }
    const ResultCode created = canvas_.Create(width, height);
    canvas_.progressTarget = this;
    if (created != Result::Success) {
        return created;
    }
    if (picture != nullptr) {
        canvas_.backgroundImage.CopyOverlap(*picture);
    }
    screen_.Take(std::move(pictures));
    modified_ = 0;
    currentPath_.clear();
    scrolling_.ResetToCanvas();
    return Result::Success;
}

void COvaneView::FinishNewCanvas() {
    // The new painting has no file yet; the caption no longer names the old one.
    SetCaption(QString::fromUtf8(AppTitle));
    ClearView();
    CopyBackgroundToDialog();
    const UpdateRect whole = UpdateRect::Make(0, 0, canvas_.width - 1, canvas_.height - 1);
    canvas_.Compose(whole);
    BlitRect(whole);
    WipeCursor();
    RecoveryCopyNoLongerNeeded();
    BeginHistoryAnew();
    MarkSaved();
}

bool COvaneView::ConfirmNewCanvasSize(std::int32_t width, std::int32_t height) {
    // A size refused anyway is refused by the creation, with its message.
    if (CheckNewCanvasSize(width, height) != Result::Success || !NewCanvasIsLarge(width, height)) {
        return true;
    }
    const QString question =
        LargeCanvasQuestion(width, height, NewCanvasBytes(width, height), MemoryLimitBytes());
    return prompts_->AskLargeCanvas(question) == PromptAnswer::Yes;
}

void COvaneView::MakeNewCanvas(std::int32_t width, std::int32_t height, const RasterImage* picture) {
    BeginBusy(ShellText::NewCanvasStatus);
    ShowBusyNow();
    ResultCode rc = CheckNewCanvasSize(width, height);
    if (rc == Result::Success) {
        rc = ReplaceCanvas(width, height, picture);
    }
    if (rc != Result::Success) {
        ShowResultMessage(this, rc);
    } else {
        FinishNewCanvas();
    }
    EndBusy();
}

void COvaneView::NewCanvasCommand() {
    if (!MaybeSave()) {
        return;
    }
    std::int32_t width = canvas_.width;
    std::int32_t height = canvas_.height;
    // いいえ to the memory question returns to the dialog with the size that was typed.
    do {
        if (!prompts_->AskNewImageSize(width, height)) {
            return;
        }
    } while (!ConfirmNewCanvasSize(width, height));
    MakeNewCanvas(width, height, nullptr);
}

bool COvaneView::NewFromPicture(RasterImage& picture) {
    if (picture.ExpandPalette() != Result::Success) {
        ShowResultMessage(this, Result::OutOfMemory);
        return true;
    }
    if (!ConfirmNewCanvasSize(picture.width, picture.height)) {
        return false;
    }
    MakeNewCanvas(picture.width, picture.height, &picture);
    return true;
}

void COvaneView::NewFromImageFileCommand() {
    if (!MaybeSave()) {
        return;
    }
    // いいえ to the memory question returns to the file dialog.
    for (;;) {
        const QString path = prompts_->OpenFileName(QString::fromUtf8(ShellText::NewFromImageTitle),
                                                    QtFileFilter(ShellText::PictureFilter), DialogFolder());
        RememberDialogFolder(path);
        if (path.isEmpty() || NewFromImageFile(path)) {
            return;
        }
    }
}

bool COvaneView::NewFromImageFile(const QString& path) {
    RasterImage picture;
    const FileFailureScope failure;
    const ResultCode rc = LoadPictureFile(picture, path.toUtf8().toStdString());
    if (rc != Result::Success) {
        if (const char* message = ResultMessage(rc)) {
            prompts_->ShowMessage(FileFailureText(QString::fromUtf8(message), path, failure));
        }
        return true;
    }
    return NewFromPicture(picture);
}

void COvaneView::NewFromClipboardCommand() {
    if (!MaybeSave()) {
        return;
    }
    RasterImage picture;
    ResultCode rc = prompts_->ReadClipboardPicture(picture);
    // A clipboard that gave no pixels cannot make a canvas.
    if (rc == Result::Success && (picture.IsEmpty() || picture.width < 1 || picture.height < 1)) {
        rc = Result::NoData;
    }
    if (rc != Result::Success) {
        ShowResultMessage(this, rc);
        return;
    }
    NewFromPicture(picture);
}
