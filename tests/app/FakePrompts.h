#pragma once
// Scripted answers for the view's dialogs, message boxes and clipboard; records what was asked.

#include <QStringList>
#include <deque>
#include <functional>

#include "app/ShellPrompts.h"

class FakePrompts : public ShellPrompts {
public:
    struct SaveDialogCall {
        QString title;
        QString defaultName;
        QString extension;
        QString filter;
    };

    QStringList messages;
    int saveQuestions = 0;
    std::deque<PromptAnswer> saveAnswers; // empty: いいえ
    QStringList restoreQuestions;
    std::deque<PromptAnswer> restoreAnswers; // empty: はい, the default button
    QStringList largeCanvasQuestions;
    std::deque<PromptAnswer> largeCanvasAnswers; // empty: いいえ, the default button
    std::deque<QString> openPaths;               // chosen in the open dialog in turn before openPath
    QString openPath;                            // empty: the open dialog is cancelled
    QStringList openTitles;
    QStringList openFilters;
    QStringList dialogFolders; // the folder each open or save dialog started in
    QString savePath;          // empty: the save dialog is cancelled
    std::vector<SaveDialogCall> saveDialogs;
    bool newImageOk = false;
    std::int32_t newWidth = 0;
    std::int32_t newHeight = 0;
    std::int32_t askedWidth = -1;
    std::int32_t askedHeight = -1;
    // Sizes the new-image dialog returns with OK in turn before it answers as newImageOk says.
    std::deque<std::pair<std::int32_t, std::int32_t>> newSizes;
    int newImageDialogs = 0;
    ResultCode clipboardCode = Result::NoData;
    RasterImage clipboardPicture;
    bool clipboardWritable = true;
    RasterImage copiedPicture;
    QStringList shellOpened;
    int informationShown = 0;
    int aboutShown = 0;

    // Called while a message box or the restore question is "open" (a user reading it, say).
    std::function<void()> whileMessageShown;
    std::function<void()> whileRestoreAsked;

    void ShowMessage(const QString& text) override {
        messages << text;
        if (whileMessageShown) {
            whileMessageShown();
        }
    }
    PromptAnswer AskSave(const QString& text) override {
        ++saveQuestions;
        messages << text;
        if (saveAnswers.empty()) {
            return PromptAnswer::No;
        }
        const PromptAnswer a = saveAnswers.front();
        saveAnswers.pop_front();
        return a;
    }
    PromptAnswer AskRestore(const QString& text) override {
        restoreQuestions << text;
        if (whileRestoreAsked) {
            whileRestoreAsked();
        }
        if (restoreAnswers.empty()) {
            return PromptAnswer::Yes;
        }
        const PromptAnswer a = restoreAnswers.front();
        restoreAnswers.pop_front();
        return a;
    }
    PromptAnswer AskLargeCanvas(const QString& text) override {
        largeCanvasQuestions << text;
        if (largeCanvasAnswers.empty()) {
            return PromptAnswer::No;
        }
        const PromptAnswer a = largeCanvasAnswers.front();
        largeCanvasAnswers.pop_front();
        return a;
    }
    QString OpenFileName(const QString& title, const QString& filter, const QString& folder) override {
        openTitles << title;
        openFilters << filter;
        dialogFolders << folder;
        if (!openPaths.empty()) {
            const QString path = openPaths.front();
            openPaths.pop_front();
            return path;
        }
        return openPath;
    }
    QString SaveFileName(const QString& title, const QString& defaultName, const QString& extension,
                         const QString& filter, const QString& folder) override {
        saveDialogs.push_back({title, defaultName, extension, filter});
        dialogFolders << folder;
        return savePath;
    }
    bool AskNewImageSize(std::int32_t& width, std::int32_t& height) override {
        askedWidth = width;
        askedHeight = height;
        ++newImageDialogs;
        if (!newSizes.empty()) {
            width = newSizes.front().first;
            height = newSizes.front().second;
            newSizes.pop_front();
            return true;
        }
        if (!newImageOk) {
            return false;
        }
        width = newWidth;
        height = newHeight;
        return true;
    }
    void ShowInformation(const PaintCanvas&) override { ++informationShown; }
    void ShowAbout() override { ++aboutShown; }
    ResultCode ReadClipboardPicture(RasterImage& picture) override {
        if (clipboardCode == Result::Success) {
            picture = clipboardPicture;
        }
        return clipboardCode;
    }
    bool WriteClipboardPicture(const RasterImage& picture) override {
        if (!clipboardWritable) {
            return false;
        }
        copiedPicture = picture;
        return true;
    }
    bool shellOpens = true; // false: nothing on the desktop can open what is asked
    bool OpenWithShell(const QString& fileOrUrl, bool) override {
        shellOpened << fileOrUrl;
        return shellOpens;
    }
};
