/*
 * Builds the new-canvas dialog and checks the entered size before letting it close. Preset buttons
 * write their size into the two fields, and showEvent copies width and height into the fields once
 * per showing. When the dialog ends, done reads the fields back and clears loaded_ so the next
 * showing loads afresh. On OK, accept asks Refusal which field is at fault. If a field is, it
 * shows the code's message and selects that field instead of closing.
 */
#include "dialogs/CDlgNewImage.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "qtshared/DialogUnits.h"
#include "qtshared/ProgramMessageBox.h"

// Each preset's id becomes its button's object name. The table's order fixes the button grid, two
// presets to a row.
const CDlgNewImage::Preset CDlgNewImage::Presets[8] = {
    {1024, 640, 480},  {1025, 720, 480},  {1026, 1024, 768},  {1027, 1280, 720},
    {1028, 1366, 768}, {1029, 1600, 900}, {1030, 1600, 1200}, {1031, 1920, 1080},
};

namespace {
QFont DialogFont() {
    QFont font;
    font.setFamilies(
        {QStringLiteral("MS UI Gothic"), QStringLiteral("Noto Sans CJK JP"), QStringLiteral("sans-serif")});
    font.setPointSize(9);
    return font;
}

QFont EditFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS ゴシック"), QStringLiteral("MS Gothic"),
                      QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("monospace")});
    font.setPointSize(14);
    return font;
}
} // namespace

CDlgNewImage::CDlgNewImage(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("314"));
    setWindowTitle(QStringLiteral("新規作成"));
    setFont(DialogFont());
    const DialogUnits du(font());
    setFixedSize(du.Size(142, 206));

    auto* group = new QGroupBox(QStringLiteral("画像サイズ"), this);
    group->setGeometry(du.Rect(7, 8, 127, 152));
    auto label = [&](const char* text, int x, int y, int w, int h) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setGeometry(du.Rect(x, y, w, h));
    };
    label("横", 39, 29, 10, 8);
    label("縦", 98, 29, 10, 8);
    label("X", 70, 45, 8, 8);

    widthEdit_ = new QLineEdit(this);
    widthEdit_->setObjectName(QStringLiteral("1039"));
    widthEdit_->setGeometry(du.Rect(15, 40, 50, 18));
    widthEdit_->setAlignment(Qt::AlignCenter);
    widthEdit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), widthEdit_));
    widthEdit_->setFont(EditFont());

    heightEdit_ = new QLineEdit(this);
    heightEdit_->setObjectName(QStringLiteral("1040"));
    heightEdit_->setGeometry(du.Rect(78, 40, 50, 18));
    heightEdit_->setAlignment(Qt::AlignCenter);
    heightEdit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), heightEdit_));
    heightEdit_->setFont(EditFont());

    // Preset i goes to column i % 2 and row i / 2: preset 5 (1600 x 900) has 5 % 2 = 1 and 5 / 2 =
    // 2, so it sits at x 74, y 111.
    const int columns[2] = {19, 74};
    const int rows[4] = {74, 92, 111, 130};
    for (int i = 0; i < 8; ++i) {
        const Preset preset = Presets[i];
        auto* button = new QPushButton(QStringLiteral("%1 x %2").arg(preset.width).arg(preset.height), this);
        button->setObjectName(QString::number(preset.id));
        button->setGeometry(du.Rect(columns[i % 2], rows[i / 2], 50, 14));
        // Not auto-default, so Enter in a field still triggers OK rather than whichever preset
        // last had focus.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, preset] {
            widthEdit_->setText(QString::number(preset.width));
            heightEdit_->setText(QString::number(preset.height));
        });
    }

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setGeometry(du.Rect(29, 173, 41, 18));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setGeometry(du.Rect(74, 173, 37, 18));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgNewImage::LoadFields() {
    widthEdit_->setText(QString::number(width));
    heightEdit_->setText(QString::number(height));
    loaded_ = true;
}

void CDlgNewImage::showEvent(QShowEvent* event) {
    // A dialog hidden and shown again without passing through done keeps what was typed instead of
    // reloading.
    if (!loaded_) {
        LoadFields();
    }
    QDialog::showEvent(event);
}

std::pair<QLineEdit*, ResultCode> CDlgNewImage::Refusal() const {
    const std::int32_t w = ReadInt(widthEdit_->text());
    const std::int32_t h = ReadInt(heightEdit_->text());
    // Sides are checked against the minimum before any sizeCheck call. An empty or non-numeric
    // field, which reads as 0, is therefore refused as below minimum.
    if (w < 1) {
        return {widthEdit_, Result::BelowMinimum};
    }
    if (h < 1) {
        return {heightEdit_, Result::BelowMinimum};
    }
    if (!sizeCheck) {
        return {nullptr, Result::Success};
    }
    // A side too large on its own is that side's fault; a size too large only as a whole, the larger side's.
    if (const ResultCode rc = sizeCheck(w, 1); rc != Result::Success) {
        return {widthEdit_, rc};
    }
    if (const ResultCode rc = sizeCheck(1, h); rc != Result::Success) {
        return {heightEdit_, rc};
    }
    if (const ResultCode rc = sizeCheck(w, h); rc != Result::Success) {
        // For a size whose sides each pass alone but fail together, the larger side's field is
        // selected. With equal sides, the width field is the one selected.
        return {w >= h ? widthEdit_ : heightEdit_, rc};
    }
    return {nullptr, Result::Success};
}

void CDlgNewImage::accept() {
    const auto [field, code] = Refusal();
    if (field != nullptr) {
        // A code without a message still moves focus to the field and selects its text, only
        // without a message box.
        if (const char* message = ResultMessage(code)) {
            ShowProgramMessage(this, QString::fromUtf8(message));
        }
        field->setFocus();
        field->selectAll();
        return;
    }
    QDialog::accept();
}

void CDlgNewImage::done(int result) {
    // Read even after cancel, so width and height then hold whatever the fields showed. A caller
    // must look at the result before using them.
    width = ReadInt(widthEdit_->text());
    height = ReadInt(heightEdit_->text());
    // Cleared so the next showing copies width and height into the fields again.
    loaded_ = false;
    QDialog::done(result);
}

std::int32_t CDlgNewImage::ReadInt(const QString& text) {
    const QString number = text.trimmed();
    bool ok = false;
    const int value = number.toInt(&ok);
    if (ok) {
        return value;
    }
    // Digits past the range of an integer are a number too large, not text.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (digits.match(number).hasMatch()) {
        // For example "99999999999" fails toInt but matches the pattern, giving INT32_MAX; with a
        // leading minus it gives INT32_MIN.
        return number.startsWith(QLatin1Char('-')) ? INT32_MIN : INT32_MAX;
    }
    // Anything else, such as an empty field or "12a", reads as 0, which Refusal then refuses as
    // below minimum.
    return 0;
}
