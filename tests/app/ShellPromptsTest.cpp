#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "QtTestApp.h"
#include "app/ShellPrompts.h"
#include "qtshared/ProgramMessageBox.h"
#include "qtshared/ShellTexts.h"

namespace {

class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// Puts a name into the file dialog's name field, as typing it does. (Selecting the file through the
// dialog leaves the field as it is once the field has the focus, which depends on when the window
// manager activates the dialog.)
void TypeFileName(QFileDialog* dialog, const QString& path) {
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->setText(path);
}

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
    QString startFolder;
    QString title;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        dialogSeen = true;
        startFolder = dialog->directory().absolutePath();
        title = dialog->windowTitle();
        TypeFileName(dialog, path);
        static_cast<QDialog*>(dialog)->accept();
        paintsAtClose = owner.paints;
    });
    const QString chosen = prompts.OpenFileName(QStringLiteral("開く"), QStringLiteral("*.mb"), dir.path());

    ASSERT_TRUE(dialogSeen);
    EXPECT_EQ(startFolder, QDir(dir.path()).absolutePath()) << "the dialog starts in the folder it is given";
    EXPECT_EQ(title, QStringLiteral("開く"));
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

// A typed name keeps an extension that any type of the dialog writes, in any case of its letters, whatever
// type is chosen (the file is written as the type its extension names); any other name gets the chosen
// type's extension.
TEST(ShellPromptsSaveName, TheChosenTypesExtensionIsAddedWhereTheNameLacksIt) {
    const QString pictures = QtFileFilter(ShellText::PictureFilter);
    const QString documents = QtFileFilter(ShellText::PaintSaveFilter);
    const QStringList pictureTypes = pictures.split(QStringLiteral(";;"));
    const QStringList documentTypes = documents.split(QStringLiteral(";;"));
    ASSERT_EQ(pictureTypes.size(), 3);
    ASSERT_EQ(documentTypes.size(), 2);
    const QString& bmp = pictureTypes[0];
    const QString& png = pictureTypes[1];
    const QString& anyPicture = pictureTypes[2];
    const QString& mb = documentTypes[0];
    const QString& anyDocument = documentTypes[1];
    struct Case {
        const char* typed;
        const QString& type;
        bool picture;
        const char* expected;
    };
    const Case cases[] = {
        {"/p/out", bmp, true, "/p/out.bmp"},
        {"/p/out", png, true, "/p/out.png"},
        {"/p/out", anyPicture, true, "/p/out.bmp"},
        {"/p/out8.jpg", bmp, true, "/p/out8.jpg.bmp"},
        {"/p/out4.jpg", anyPicture, true, "/p/out4.jpg.bmp"},
        {"/p/out7.Bmp", bmp, true, "/p/out7.Bmp"},
        {"/p/out7.Bmp", anyPicture, true, "/p/out7.Bmp"},
        {"/p/out.PNG", png, true, "/p/out.PNG"},
        {"/p/out.png", anyPicture, true, "/p/out.png"},
        {"/p/pic3.png", bmp, true, "/p/pic3.png"},
        {"/p/pic2.PNG", bmp, true, "/p/pic2.PNG"},
        {"/p/pic4.Png", bmp, true, "/p/pic4.Png"},
        {"/p/pic5.BMP", png, true, "/p/pic5.BMP"},
        {"/p/pic6.bmp.jpg", png, true, "/p/pic6.bmp.jpg.png"},
        {"/p/out.", png, true, "/p/out.png"},
        {"/p/v1.5/out", bmp, true, "/p/v1.5/out.bmp"},
        {"C:\\v1.5\\out", png, true, "C:\\v1.5\\out.png"},
        {"/p/doc2.txt", mb, false, "/p/doc2.txt.mb"},
        {"/p/doc2.txt", anyDocument, false, "/p/doc2.txt.mb"},
        {"/p/doc", anyDocument, false, "/p/doc.mb"},
        {"/p/doc.MB", mb, false, "/p/doc.MB"},
        {"/p/doc.bmp", anyDocument, false, "/p/doc.bmp.mb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << " under " << c.type.toStdString());
        EXPECT_EQ(CompleteSaveName(
                      QString::fromUtf8(c.typed), c.type, c.picture ? pictures : documents,
                      QString::fromUtf8(c.picture ? ShellText::PictureExtension : ShellText::PaintExtension)),
                  QString::fromUtf8(c.expected));
    }
}

// The real save dialog, driven as a painter would: a type chosen, a name typed, OK pressed. A completed
// name that names an existing file is asked about; いいえ goes back to the dialog.
class ShellPromptsSaveDialog : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(dir.isValid());
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Answers the next dialog or question that opens: `step` gets the modal widget.
    void Answer(std::function<void(QWidget*)> step) { steps.push_back(std::move(step)); }
    QString Run() {
        QTimer driver;
        driver.setInterval(5);
        QObject::connect(&driver, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || modal == lastAnswered || steps.empty()) {
                return;
            }
            lastAnswered = modal;
            auto step = std::move(steps.front());
            steps.erase(steps.begin());
            step(modal);
        });
        driver.start();
        QtShellPrompts prompts(nullptr);
        return prompts.SaveFileName(QStringLiteral("画像を保存"), QStringLiteral("20250102-030405"),
                                    QString::fromUtf8(ShellText::PictureExtension),
                                    QtFileFilter(ShellText::PictureFilter), dir.path());
    }
    void Type(QWidget* modal, int type, const QString& name) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        seenNames << dialog->selectedFiles().value(0);
        dialogTitles << dialog->windowTitle();
        dialog->selectNameFilter(QtFileFilter(ShellText::PictureFilter).split(QStringLiteral(";;")).at(type));
        TypeFileName(dialog, name);
        static_cast<QDialog*>(dialog)->accept();
    }
    void Reply(QWidget* modal, const QString& button) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        questions << box->text();
        titles << box->windowTitle();
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == button) {
                b->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << button.toStdString();
    }

    QTemporaryDir dir;
    std::vector<std::function<void(QWidget*)>> steps;
    // Cleared when the answered window goes, so a new dialog at the same address is answered too.
    QPointer<QWidget> lastAnswered;
    QStringList seenNames;
    QStringList dialogTitles;
    QStringList questions;
    QStringList titles;
};

TEST_F(ShellPromptsSaveDialog, ANameTypedWithoutTheTypesExtensionGetsIt) {
    const struct {
        int type;
        const char* typed;
        const char* expected;
    } cases[] = {
        {0, "out", "out.bmp"},           {1, "out", "out.png"},       {0, "out8.jpg", "out8.jpg.bmp"},
        {2, "out4.jpg", "out4.jpg.bmp"}, {0, "out7.Bmp", "out7.Bmp"}, {2, "out.Png", "out.Png"},
        {0, "pic3.png", "pic3.png"},     {0, "pic2.PNG", "pic2.PNG"}, {1, "pic9.bmp", "pic9.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        steps.clear();
        lastAnswered = nullptr;
        Answer([&](QWidget* m) { Type(m, c.type, Path(c.typed)); });
        EXPECT_EQ(Run().toStdString(), Path(c.expected).toStdString());
        EXPECT_TRUE(questions.isEmpty());
    }
}

TEST_F(ShellPromptsSaveDialog, ACompletedNameOfAnExistingFileIsAskedAbout) {
    QFile existing(Path("out8.jpg.bmp"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    // いいえ: back to the dialog with the completed name, then cancelled.
    Answer([&](QWidget* m) { Type(m, 0, Path("out8.jpg")); });
    Answer([&](QWidget* m) { Reply(m, QStringLiteral("いいえ(&N)")); });
    Answer([&](QWidget* m) {
        auto* dialog = qobject_cast<QFileDialog*>(m);
        ASSERT_NE(dialog, nullptr);
        seenNames << dialog->selectedFiles().value(0);
        dialogTitles << dialog->windowTitle();
        static_cast<QDialog*>(dialog)->reject();
    });
    EXPECT_EQ(Run().toStdString(), "");
    EXPECT_EQ(questions, QStringList{QStringLiteral("out8.jpg.bmp は既に存在します。\n上書きしますか？")});
    EXPECT_EQ(titles, QStringList{QStringLiteral("ヌリモコ")});
    // The dialog it goes back to carries its title again.
    EXPECT_EQ(dialogTitles, QStringList({QStringLiteral("画像を保存"), QStringLiteral("画像を保存")}));
    ASSERT_EQ(seenNames.size(), 2);
    EXPECT_EQ(QFileInfo(seenNames[1]).fileName(), QStringLiteral("out8.jpg.bmp"));

    // はい: the completed name comes back; a name typed in full is asked about the same way.
    for (const char* typed : {"out8.jpg", "out8.jpg.bmp"}) {
        SCOPED_TRACE(typed);
        steps.clear();
        lastAnswered = nullptr;
        questions.clear();
        titles.clear();
        Answer([&](QWidget* m) { Type(m, 0, Path(typed)); });
        Answer([&](QWidget* m) { Reply(m, QStringLiteral("はい(&Y)")); });
        EXPECT_EQ(Run().toStdString(), Path("out8.jpg.bmp").toStdString());
        EXPECT_EQ(questions,
                  QStringList{QStringLiteral("out8.jpg.bmp は既に存在します。\n上書きしますか？")});
        EXPECT_EQ(titles, QStringList{QStringLiteral("ヌリモコ")});
    }
}

// Every message box is captioned with the program's title and wide enough for a title bar to show it
// beside its icon and buttons: the narrow "ﾒﾓﾘｰ不足です。" box showed "…" there.
TEST(ProgramMessageBoxes, EveryBoxShowsTheProgramsTitleInFull) {
    TestApp();
    QtShellPrompts prompts(nullptr);
    const struct {
        const char* name;
        std::function<void()> show;
    } boxes[] = {
        {"message", [&] { prompts.ShowMessage(QStringLiteral("ﾒﾓﾘｰ不足です。")); }},
        {"message of a tool window",
         [] { ShowProgramMessage(nullptr, QStringLiteral("ﾃﾞｰﾀがありません。")); }},
        {"save question", [&] { prompts.AskSave(QStringLiteral("変更内容をMBファイルに保存しますか？")); }},
        {"restore question", [&] { prompts.AskRestore(QStringLiteral("復元しますか？")); }},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.name);
        QString title;
        int width = 0;
        QTimer driver;
        driver.setInterval(5);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) {
                return;
            }
            title = box->windowTitle();
            width = box->width();
            box->buttons().last()->click();
        });
        driver.start();
        b.show();
        EXPECT_EQ(title, QStringLiteral("ヌリモコ"));
        EXPECT_GE(width, TitleBarWidth(title)) << "the caption and the title bar's buttons";
    }
}

TEST(ShellPromptsFileTypes, AChosenFileTypeGivesTheExtensionOfNamesTypedWithoutOne) {
    const QStringList entries = QtFileFilter(ShellText::PictureFilter).split(QStringLiteral(";;"));
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(FilterSuffix(entries[0]), QStringLiteral("bmp"));
    EXPECT_EQ(FilterSuffix(entries[1]), QStringLiteral("png"));
    EXPECT_EQ(FilterSuffix(entries[2]), QString()) << "all files keep the default extension";
    EXPECT_EQ(FilterSuffix(QStringLiteral("MBファイル (*.mb)")), QStringLiteral("mb"));
}

} // namespace
