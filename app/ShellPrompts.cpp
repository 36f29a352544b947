#include "app/ShellPrompts.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

#include "app/COvaneView.h"
#include "app/CommandTable.h"
#include "dialogs/CAboutDlg.h"
#include "dialogs/CDlgInformation.h"
#include "dialogs/CDlgNewImage.h"
#include "persistence/Bmp.h"
#include "qtshared/ProgramMessageBox.h"
#include "qtshared/RasterImageQt.h"

QString FilterSuffix(const QString& filter) {
    static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.(\\w+)\\)$"));
    const QRegularExpressionMatch match = pattern.match(filter.trimmed());
    return match.hasMatch() ? match.captured(1) : QString();
}

QString CompleteSaveName(const QString& chosen, const QString& chosenFilter, const QString& filters,
                         const QString& defaultExtension) {
    // A name that ends in an extension of any type the dialog offers is written as that type, whichever
    // type is chosen: the painter who types "pic.png" under Bitmap wants a PNG picture.
    QStringList written;
    for (const QString& entry : filters.split(QStringLiteral(";;"))) {
        if (const QString suffix = FilterSuffix(entry); !suffix.isEmpty()) {
            written << suffix;
        }
    }
    QString added = FilterSuffix(chosenFilter);
    if (added.isEmpty()) {
        added = defaultExtension;
    }
    // The extension is what follows the last "." of the file's own name, not of a folder's.
    const qsizetype slash =
        std::max(chosen.lastIndexOf(QLatin1Char('/')), chosen.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = chosen.lastIndexOf(QLatin1Char('.'));
    if (dot > slash) {
        const QString extension = chosen.mid(dot + 1);
        for (const QString& suffix : written) {
            if (extension.compare(suffix, Qt::CaseInsensitive) == 0) {
                return chosen;
            }
        }
    }
    if (added.isEmpty()) {
        return chosen;
    }
    return chosen.endsWith(QLatin1Char('.')) ? chosen + added : chosen + QLatin1Char('.') + added;
}

QString ReplaceQuestion(const QString& path) {
    return QStringLiteral("%1 は既に存在します。\n上書きしますか？").arg(QFileInfo(path).fileName());
}

void QtShellPrompts::ShowMessage(const QString& text) {
    ShowProgramMessage(owner_, text);
}

PromptAnswer QtShellPrompts::AskSave(const QString& text) {
    QMessageBox box(owner_);
    PrepareProgramMessageBox(box, text);
    QPushButton* yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    box.setEscapeButton(cancel);
    box.setDefaultButton(yes);
    box.exec();
    if (box.clickedButton() == yes) {
        return PromptAnswer::Yes;
    }
    if (box.clickedButton() == no) {
        return PromptAnswer::No;
    }
    return PromptAnswer::Cancel;
}

PromptAnswer QtShellPrompts::AskRestore(const QString& text) {
    return AskYesNo(text, YesByDefault) ? PromptAnswer::Yes : PromptAnswer::No;
}

PromptAnswer QtShellPrompts::AskLargeCanvas(const QString& text) {
    // はい goes on to a long allocation: the question leaves the screen first.
    return AskYesNo(text, NoByDefault, ClearOnYes) ? PromptAnswer::Yes : PromptAnswer::No;
}

QString QtShellPrompts::OpenFileName(const QString& title, const QString& filter, const QString& folder) {
    QFileDialog dialog(owner_, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    const QString chosen = dialog.selectedFiles().first();
    // The caller goes on to read the file without returning to the event loop: take the dialog off the
    // screen and paint what it covered first, so it does not stand frozen in front of a long load.
    ClearAfterDialog(dialog);
    return chosen;
}

void QtShellPrompts::ClearAfterDialog(QDialog& dialog) {
    dialog.hide();
    // Paint and window events only: no click or key may start another command meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (owner_ != nullptr) {
        owner_->window()->repaint();
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString QtShellPrompts::SaveFileName(const QString& title, const QString& defaultName,
                                     const QString& defaultExtension, const QString& filter,
                                     const QString& folder) {
    QString name = defaultName;
    QString chosenFilter;
    for (;;) {
        QFileDialog dialog(owner_, title, folder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The name to be written is known only once it is completed; the question is asked then.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!chosenFilter.isEmpty()) {
            dialog.selectNameFilter(chosenFilter);
        }
        dialog.selectFile(name);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return QString();
        }
        const QString chosen = dialog.selectedFiles().first();
        chosenFilter = dialog.selectedNameFilter();
        const QString completed = CompleteSaveName(chosen, chosenFilter, filter, defaultExtension);
        // A name that names a file is asked about, captioned as every question of the program; いいえ
        // goes back to the dialog.
        if (!QFileInfo::exists(completed)) {
            return completed;
        }
        dialog.hide();
        if (AskYesNo(ReplaceQuestion(completed))) {
            return completed;
        }
        name = completed;
    }
}

bool QtShellPrompts::AskYesNo(const QString& text, YesNoDefault preferred, YesNoClear clear) {
    QMessageBox box(owner_);
    PrepareProgramMessageBox(box, text);
    QPushButton* yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
    box.setDefaultButton(preferred == YesByDefault ? yes : no);
    box.setEscapeButton(no);
    box.exec();
    if (box.clickedButton() != yes) {
        return false;
    }
    if (clear == ClearOnYes) {
        ClearAfterDialog(box);
    }
    return true;
}

bool QtShellPrompts::AskNewImageSize(std::int32_t& width, std::int32_t& height) {
    CDlgNewImage dialog(owner_);
    dialog.width = width;
    dialog.height = height;
    // A size the canvas cannot take is refused in the dialog, which stays open to mend it.
    dialog.sizeCheck = CheckNewCanvasSize;
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    width = dialog.width;
    height = dialog.height;
    ClearAfterDialog(dialog);
    return true;
}

void QtShellPrompts::ShowInformation(const PaintCanvas& canvas) {
    CDlgInformation dialog(&canvas, owner_);
    dialog.exec();
}

void QtShellPrompts::ShowAbout() {
    CAboutDlg dialog(owner_);
    dialog.exec();
}

ResultCode QtShellPrompts::ReadClipboardPicture(RasterImage& picture) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    if (mime == nullptr || !mime->hasImage()) {
        return Result::NoData;
    }
    const QImage image = clipboard->image();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        return Result::NoData;
    }
    // The picture goes through the program's own packed-DIB reader, as a CF_DIB block would; one with
    // transparency is flattened over white first.
    const QByteArray dib = PackedDibFromQImage(FlattenedOverWhite(image));
    return LoadPackedDib(picture, reinterpret_cast<const std::uint8_t*>(dib.constData()),
                         static_cast<std::size_t>(dib.size()));
}

bool QtShellPrompts::WriteClipboardPicture(const RasterImage& picture) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QImage image = ToQImage(picture);
    if (clipboard == nullptr || image.isNull()) {
        return false;
    }
    clipboard->setImage(image);
    return true;
}

bool QtShellPrompts::OpenWithShell(const QString& fileOrUrl, bool isUrl) {
    return QDesktopServices::openUrl(isUrl ? QUrl(fileOrUrl) : QUrl::fromLocalFile(fileOrUrl));
}
