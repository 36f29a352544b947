#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "QtTestApp.h"
#include "app/ShellPrompts.h"

namespace {

class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(ShellPromptsOpenFileName, TheDialogLeavesAndTheWindowIsRepaintedBeforeTheNameComesBack) {
    TestApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("painting.mb"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    PaintCounter owner;
    owner.resize(320, 240);
    owner.show();
    QApplication::processEvents();
    QtShellPrompts prompts(&owner);

    // Chooses the file as a user would, and notes how often the window was painted when the dialog closed.
    int paintsAtClose = -1;
    bool dialogSeen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        dialogSeen = true;
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
        paintsAtClose = owner.paints;
    });
    const QString chosen = prompts.OpenFileName(QStringLiteral("*.mb"));

    ASSERT_TRUE(dialogSeen);
    EXPECT_EQ(QFileInfo(chosen).fileName(), QStringLiteral("painting.mb"));
    // The caller reads the file next without returning to the event loop: by then the dialog must be
    // off the screen and what it covered painted again.
    EXPECT_GT(owner.paints, paintsAtClose);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(qobject_cast<QFileDialog*>(widget) != nullptr && widget->isVisible());
    }
}

// The new canvas is made right after the size comes back, without returning to the event loop: the
// dialog must be off the screen and what it covered painted again by then, or it stands frozen in front
// of the work.
TEST(ShellPromptsNewImageSize, TheDialogLeavesAndTheWindowIsRepaintedBeforeTheSizeComesBack) {
    TestApp();
    PaintCounter owner;
    owner.resize(320, 240);
    owner.show();
    QApplication::processEvents();
    QtShellPrompts prompts(&owner);
    int paintsAtClose = -1;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        dialog->accept();
        paintsAtClose = owner.paints;
    });
    std::int32_t width = 640;
    std::int32_t height = 480;
    ASSERT_TRUE(prompts.AskNewImageSize(width, height));
    ASSERT_GE(paintsAtClose, 0) << "no dialog was shown";
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_GT(owner.paints, paintsAtClose);
}

// The memory question: はい and いいえ under the program's title, いいえ the default button, and Esc or
// the close box mean いいえ. After はい the box is off the screen before the long creation starts.
TEST(ShellPromptsLargeCanvas, OffersYesAndNoWithNoAsTheDefault) {
    TestApp();
    PaintCounter owner;
    owner.resize(320, 240);
    owner.show();
    QApplication::processEvents();
    QtShellPrompts prompts(&owner);
    struct Case {
        const char* name;
        std::function<void(QMessageBox&)> act;
        PromptAnswer expected;
    };
    const auto click = [](const char* caption) {
        return [caption](QMessageBox& box) {
            for (QAbstractButton* b : box.buttons()) {
                if (b->text() == QString::fromUtf8(caption)) {
                    b->click();
                }
            }
        };
    };
    const Case cases[] = {
        {"Enter (the default button)", [](QMessageBox& box) { box.defaultButton()->click(); },
         PromptAnswer::No},
        {"Esc",
         [](QMessageBox& box) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&box, &esc);
         },
         PromptAnswer::No},
        {"close box", [](QMessageBox& box) { box.close(); }, PromptAnswer::No},
        {"いいえ", click("いいえ(&N)"), PromptAnswer::No},
        {"はい", click("はい(&Y)"), PromptAnswer::Yes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList captions;
        QString title;
        QString text;
        int paintsAtClose = -1;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                ADD_FAILURE() << "no question is shown";
                return;
            }
            for (QAbstractButton* b : box->buttons()) {
                captions << b->text();
            }
            title = box->windowTitle();
            text = box->text();
            c.act(*box);
            if (box->isVisible()) {
                box->done(-1); // the action did not end the question: fail below rather than hang
            }
            paintsAtClose = owner.paints;
        });
        const PromptAnswer answer = prompts.AskLargeCanvas(QStringLiteral("作成しますか？"));
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(title, QStringLiteral("ヌリモコ"));
        EXPECT_EQ(text, QStringLiteral("作成しますか？"));
        captions.sort();
        QStringList expected{QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)")};
        expected.sort();
        EXPECT_EQ(captions, expected);
        if (answer == PromptAnswer::Yes) {
            EXPECT_GT(owner.paints, paintsAtClose);
        }
    }
}

} // namespace
