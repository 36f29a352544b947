#pragma once
// The platform dialogs, message boxes, clipboard and shell that the view's commands use. The
// application uses the Qt implementation; tests replace it with one that answers from a script.

#include <QString>

#include "engine/RasterImage.h"
#include "engine/ResultCode.h"

class PaintCanvas;
class QDialog;
class QWidget;

enum class PromptAnswer { Yes, No, Cancel };

class ShellPrompts {
public:
    virtual ~ShellPrompts() = default;

    // Message box captioned "ヌリモコ" with an OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // The save question with はい, いいえ and キャンセル; Esc and the close box mean キャンセル.
    virtual PromptAnswer AskSave(const QString& text) = 0;
    // The offer of a recovery copy at start-up: はい (the default button) or いいえ.
    virtual PromptAnswer AskRestore(const QString& text) = 0;
    // The question before a new canvas that needs much of the machine's memory: はい or いいえ (the
    // default button; Esc and the close box mean いいえ too).
    virtual PromptAnswer AskLargeCanvas(const QString& text) = 0;
    // An open dialog for an existing file, with its title, starting in `folder`; empty when cancelled.
    virtual QString OpenFileName(const QString& title, const QString& filter, const QString& folder) = 0;
    // A save dialog with its title that asks before overwriting (ReplaceQuestion; いいえ goes back to the
    // dialog); empty when cancelled. A name without an extension, or with one no type of the dialog
    // writes, gets the chosen type's extension (CompleteSaveName) before it is asked about. It starts in
    // `folder`.
    virtual QString SaveFileName(const QString& title, const QString& defaultName,
                                 const QString& defaultExtension, const QString& filter,
                                 const QString& folder) = 0;
    // The new-image dialog; true on OK with the size it returned.
    virtual bool AskNewImageSize(std::int32_t& width, std::int32_t& height) = 0;
    virtual void ShowInformation(const PaintCanvas& canvas) = 0;
    virtual void ShowAbout() = 0;
    // The clipboard's picture; -31 when it holds none.
    virtual ResultCode ReadClipboardPicture(RasterImage& picture) = 0;
    // Puts a picture on the clipboard; false when that failed.
    virtual bool WriteClipboardPicture(const RasterImage& picture) = 0;
    // Opens a file or web address with the desktop's default program; false when nothing could open it.
    virtual bool OpenWithShell(const QString& fileOrUrl, bool isUrl) = 0;
};

// The extension of a file-dialog filter entry that names exactly one, as "png" of "PNGﾌｧｲﾙ (*.png)";
// empty for an entry such as "すべてのﾌｧｲﾙ (*.*)".
QString FilterSuffix(const QString& filter);

// The name a save dialog gives back for the name `chosen` under the file type `chosenFilter` (one entry
// of `filters`, entries separated by ";;"): kept when its extension, in any case of its letters, is that
// of any type of `filters` (the file is then written as that type: "out.png" under Bitmap stays
// "out.png"), else the chosen type's extension is added ("out.jpg" under Bitmap becomes "out.jpg.bmp").
// Under a type of every file `defaultExtension` is the one added.
QString CompleteSaveName(const QString& chosen, const QString& chosenFilter, const QString& filters,
                         const QString& defaultExtension);

// The question before the file a save dialog's (completed) name names is replaced.
QString ReplaceQuestion(const QString& path);

class QtShellPrompts : public ShellPrompts {
public:
    explicit QtShellPrompts(QWidget* owner) : owner_(owner) {}
    void ShowMessage(const QString& text) override;
    PromptAnswer AskSave(const QString& text) override;
    PromptAnswer AskRestore(const QString& text) override;
    PromptAnswer AskLargeCanvas(const QString& text) override;
    QString OpenFileName(const QString& title, const QString& filter, const QString& folder) override;
    QString SaveFileName(const QString& title, const QString& defaultName, const QString& defaultExtension,
                         const QString& filter, const QString& folder) override;
    bool AskNewImageSize(std::int32_t& width, std::int32_t& height) override;
    void ShowInformation(const PaintCanvas& canvas) override;
    void ShowAbout() override;
    ResultCode ReadClipboardPicture(RasterImage& picture) override;
    bool WriteClipboardPicture(const RasterImage& picture) override;
    bool OpenWithShell(const QString& fileOrUrl, bool isUrl) override;

private:
    // Hides a finished dialog and repaints the window it covered before the caller's work goes on.
    void ClearAfterDialog(QDialog& dialog);
    enum YesNoDefault { NoByDefault, YesByDefault };
    enum YesNoClear { KeepUntilReturn, ClearOnYes };
    // A question with はい and いいえ (Esc: いいえ); true for はい. ClearOnYes takes the box off the screen
    // and paints what it covered before a long piece of work.
    bool AskYesNo(const QString& text, YesNoDefault preferred = NoByDefault,
                  YesNoClear clear = KeepUntilReturn);
    QWidget* owner_;
};
