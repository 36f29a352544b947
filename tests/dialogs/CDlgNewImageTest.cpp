/*
 * Drives the new-image dialog through its own widgets in a live Qt application. The fixture sets a
 * starting size, shows the dialog and finds its two number fields by object name; each test then
 * clicks push buttons found the same way and reads back the fields, the dialog's result and its
 * width and height members. The size buttons must fill both fields, button "1" accepts and button
 * "2" rejects. The field validators and the static ReadInt are also checked directly. For sizes
 * out of range, a replaced sizeCheck decides the outcome, and a timer answers the modal message
 * box that the click raises.
 */
#include "dialogs/CDlgNewImage.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QValidator>

#include "QtTestApp.h"

namespace {

class NewImageDialog : public ::testing::Test {
protected:
    // width and height are set before show() because the fields take their starting text from
    // them; StartsWithTheCurrentSize expects exactly 1280 and 720.
    void SetUp() override {
        dialog.width = 1280;
        dialog.height = 720;
        dialog.show();
        widthEdit = dialog.findChild<QLineEdit*>(QStringLiteral("1039"));
        heightEdit = dialog.findChild<QLineEdit*>(QStringLiteral("1040"));
        // An ASSERT failing in SetUp ends the test before its body runs, so every test may
        // dereference widthEdit and heightEdit without checking.
        ASSERT_NE(widthEdit, nullptr);
        ASSERT_NE(heightEdit, nullptr);
    }
    // Gives nullptr when no push button has that object name, so callers assert on the result
    // before clicking.
    QPushButton* Button(const char* id) { return dialog.findChild<QPushButton*>(QString::fromLatin1(id)); }

    // Members are built in declaration order, and Qt widgets need a QApplication to exist first,
    // so this must stay above the dialog.
    QApplication& app = TestApp(); // before the dialog member
    CDlgNewImage dialog;
    QLineEdit* widthEdit = nullptr;
    QLineEdit* heightEdit = nullptr;
};

TEST_F(NewImageDialog, StartsWithTheCurrentSize) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("新規作成"));
    EXPECT_EQ(widthEdit->text(), QStringLiteral("1280"));
    EXPECT_EQ(heightEdit->text(), QStringLiteral("720"));
}

TEST_F(NewImageDialog, SizeButtonsFillBothFieldsAndOkReturnsThem) {
    const struct {
        const char* id;
        const char* caption;
        int width;
        int height;
    } cases[] = {
        {"1024", "640 x 480", 640, 480},     {"1025", "720 x 480", 720, 480},
        {"1026", "1024 x 768", 1024, 768},   {"1027", "1280 x 720", 1280, 720},
        {"1028", "1366 x 768", 1366, 768},   {"1029", "1600 x 900", 1600, 900},
        {"1030", "1600 x 1200", 1600, 1200}, {"1031", "1920 x 1080", 1920, 1080},
    };
    // Each button overwrites both fields, so the cases are checked one after another on the same
    // dialog; the loop ends with 1920 x 1080 showing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        QPushButton* button = Button(c.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
        button->click();
        EXPECT_EQ(widthEdit->text(), QString::number(c.width));
        EXPECT_EQ(heightEdit->text(), QString::number(c.height));
    }
    // Switching to 1024 x 768 first shows that accepting reads both fields back into width and
    // height, rather than keeping the last button's size.
    Button("1026")->click();
    Button("1")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.width, 1024);
    EXPECT_EQ(dialog.height, 768);
}

TEST_F(NewImageDialog, CancelIsRejectedAndTheCallerIgnoresTheNumbers) {
    widthEdit->setText(QStringLiteral("300"));
    // Rejecting still writes the typed 300 back into width; only the Rejected result tells the
    // caller to ignore it.
    Button("2")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.width, 300); // read back on close, as the dialog always does
}

TEST_F(NewImageDialog, BothFieldsTakeWholeNumbersOnly) {
    for (QLineEdit* field : {widthEdit, heightEdit}) {
        SCOPED_TRACE(field->objectName().toStdString());
        const QValidator* v = field->validator();
        ASSERT_NE(v, nullptr);
        // Each string must be refused outright rather than left Intermediate: a letter, a sign, a
        // decimal point, an exponent or a leading space.
        for (const char* typed : {"12a", "-5", "abc", "1.5", "1e3", " 7"}) {
            SCOPED_TRACE(typed);
            QString text = QString::fromLatin1(typed);
            int pos = 0;
            EXPECT_EQ(v->validate(text, pos), QValidator::Invalid);
        }
        QString text = QStringLiteral("1080");
        int pos = 0;
        EXPECT_EQ(v->validate(text, pos), QValidator::Acceptable);
    }
    // ReadInt takes a minus sign that the fields refuse, and gives 0 for empty or non-numeric
    // text.
    EXPECT_EQ(CDlgNewImage::ReadInt(QStringLiteral("-40")), -40);
    EXPECT_EQ(CDlgNewImage::ReadInt(QStringLiteral("")), 0);
    EXPECT_EQ(CDlgNewImage::ReadInt(QStringLiteral("abc")), 0);
    // Digits past an integer's range are a number too large, not a number below the minimum.
    EXPECT_EQ(CDlgNewImage::ReadInt(QStringLiteral("99999999999")), 2147483647);
}

// OK with a size out of range says what is wrong, in a box captioned "ヌリモコ", and the dialog stays open
// with the field at fault selected, so the painter mends it rather than starting again.
TEST_F(NewImageDialog, ASizeOutOfRangeIsSaidAndTheDialogStaysOpenWithTheFieldSelected) {
    // Sides up to 5000; up to ten million pixels in all.
    dialog.sizeCheck = [](std::int32_t w, std::int32_t h) {
        // Worked cases: 6000 x 10 is AboveMaximum; 4000 x 4000 is 16,000,000 pixels, so
        // OutOfMemory; 3000 x 2000 is 6,000,000, so Success.
        if (w > 5000 || h > 5000) {
            return Result::AboveMaximum;
        }
        // Taking the product in 64 bits means no pair of int32 sides can overflow it.
        return static_cast<std::int64_t>(w) * h > 10000000 ? Result::OutOfMemory : Result::Success;
    };
    const struct {
        const char* width;
        const char* height;
        const char* message;
        bool widthAtFault; // else the height
    } cases[] = {
        {"0", "720", "最小値未満です。", true},
        {"", "720", "最小値未満です。", true},
        {"1280", "0", "最小値未満です。", false},
        {"1280", "", "最小値未満です。", false},
        {"6000", "10", "最大値を超えています。", true},
        {"10", "99999999999", "最大値を超えています。", false},
        {"4000", "4000", "ﾒﾓﾘｰ不足です。", true},
        {"3000", "4000", "ﾒﾓﾘｰ不足です。", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        widthEdit->setText(QString::fromLatin1(c.width));
        heightEdit->setText(QString::fromLatin1(c.height));
        QStringList said;
        QStringList titles;
        // The message box runs its own modal loop inside click(), so it cannot be answered after
        // the call returns. This timer fires within that loop every 5 ms, records the box and
        // closes it with its first button.
        QTimer driver;
        driver.setInterval(5);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The visibility check skips a box that exists but is not yet shown, so it is recorded
            // only once.
            if (box != nullptr && box->isVisible()) {
                said << box->text();
                titles << box->windowTitle();
                box->buttons().first()->click();
            }
        });
        driver.start();
        Button("1")->click();
        driver.stop();
        // Exactly one message is expected per click; a second box or no box would both change the
        // list.
        EXPECT_EQ(said, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(titles, QStringList{QStringLiteral("ヌリモコ")});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        QLineEdit* field = c.widthAtFault ? widthEdit : heightEdit;
        // The field at fault must have focus and its whole text selected, as the expectation below
        // checks.
        EXPECT_EQ(dialog.focusWidget(), field);
        EXPECT_EQ(field->selectedText(), field->text());
    }
    // Mended, the size goes through.
    widthEdit->setText(QStringLiteral("3000"));
    // 3000 x 2000 is 6,000,000 pixels, inside both limits, so this click accepts and writes both
    // numbers back.
    heightEdit->setText(QStringLiteral("2000"));
    Button("1")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.width, 3000);
    EXPECT_EQ(dialog.height, 2000);
}

} // namespace
