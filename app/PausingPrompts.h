#pragma once
// Prompts that tell their owner when they wait for the user: a long operation that has to ask or report
// something in the middle stops its clock meanwhile, so that "処理時間" counts the work only.

#include <functional>
#include <memory>

#include "app/ShellPrompts.h"

class PausingPrompts : public ShellPrompts {
    // Runs `ask` between the two calls of `waiting_` (defined before the members that return its result).
    template <typename F> auto Waiting(F&& ask) {
        struct Guard {
            const std::function<void(bool)>& waiting;
            explicit Guard(const std::function<void(bool)>& w) : waiting(w) {
                if (waiting) {
                    waiting(true);
                }
            }
            ~Guard() {
                if (waiting) {
                    waiting(false);
                }
            }
        } guard(waiting_);
        return ask();
    }

public:
    // `waiting` is called with true before a dialog or message box opens and with false once it closed.
    PausingPrompts(std::unique_ptr<ShellPrompts> inner, std::function<void(bool)> waiting)
        : inner_(std::move(inner)), waiting_(std::move(waiting)) {}

    void ShowMessage(const QString& text) override {
        Waiting([&] { inner_->ShowMessage(text); });
    }
    PromptAnswer AskSave(const QString& text) override {
        return Waiting([&] { return inner_->AskSave(text); });
    }
    PromptAnswer AskRestore(const QString& text) override {
        return Waiting([&] { return inner_->AskRestore(text); });
    }
    PromptAnswer AskLargeCanvas(const QString& text) override {
        return Waiting([&] { return inner_->AskLargeCanvas(text); });
    }
    QString OpenFileName(const QString& title, const QString& filter, const QString& folder) override {
        return Waiting([&] { return inner_->OpenFileName(title, filter, folder); });
    }
    QString SaveFileName(const QString& title, const QString& defaultName, const QString& defaultExtension,
                         const QString& filter, const QString& folder) override {
        return Waiting(
            [&] { return inner_->SaveFileName(title, defaultName, defaultExtension, filter, folder); });
    }
    bool AskNewImageSize(std::int32_t& width, std::int32_t& height) override {
        return Waiting([&] { return inner_->AskNewImageSize(width, height); });
    }
    void ShowInformation(const PaintCanvas& canvas) override {
        Waiting([&] { inner_->ShowInformation(canvas); });
    }
    void ShowAbout() override {
        Waiting([&] { inner_->ShowAbout(); });
    }
    ResultCode ReadClipboardPicture(RasterImage& picture) override {
        return inner_->ReadClipboardPicture(picture);
    }
    bool WriteClipboardPicture(const RasterImage& picture) override {
        return inner_->WriteClipboardPicture(picture);
    }
    bool OpenWithShell(const QString& fileOrUrl, bool isUrl) override {
        return inner_->OpenWithShell(fileOrUrl, isUrl);
    }

private:
    std::unique_ptr<ShellPrompts> inner_;
    std::function<void(bool)> waiting_;
};
