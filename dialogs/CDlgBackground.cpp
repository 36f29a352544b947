/*
 * Runs the modeless canvas dialog. It builds every control once, naming each by its numeric id,
 * and later finds controls by those names to read their state. The generate and load buttons fill
 * a background into settings_ and bracket that work with messages to the view: a changing message
 * first, a changed one when the fill succeeded, and a done one at the end. The grid buttons, the
 * snap box and the height radios only send a message; the drawing settings, spacing and snap are
 * read back through the getters. Optional hooks, when set, stand in for the colour, file and
 * message dialogs and for the clipboard.
 */
#include "dialogs/CDlgBackground.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

#include "persistence/Bmp.h"
#include "persistence/FileFailure.h"
#include "persistence/PictureFile.h"
#include "qtshared/CaptionGroupBox.h"
#include "qtshared/DialogUnits.h"
#include "qtshared/FileFailureText.h"
#include "qtshared/PaintedFrame.h"
#include "qtshared/ProgramMessageBox.h"
#include "qtshared/RasterImageQt.h"
#include "toolbox/ToolColour.h"

namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// An owner-drawn colour button: its whole face is its colour.
class ColourButton : public QAbstractButton {
public:
    ColourButton(std::function<QColor()> colour, QWidget* parent)
        : QAbstractButton(parent), colour_(std::move(colour)) {}

protected:
    // The colour is asked for at every paint, so the button shows a changed setting as soon as it
    // is updated.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), colour_());
    }

private:
    std::function<QColor()> colour_;
};

// A direction radio of the gradient and rainbow rows, drawn as a small toggle button with its arrow in the
// middle. The whole box takes the click, and the boxes stand apart, so each arrow is easy to aim at; the
// usual indicator with the arrow beside it made "→○←" read as if the circle belonged to the next arrow.
class DirectionRadio : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        // The box is the text's width plus 8 pixels and the font's height tall. The minimum is the
        // same, so a layout cannot squeeze the arrow.
        return QSize(metrics.horizontalAdvance(text()) + 8, metrics.height());
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Any point in the rectangle counts as a hit, not just an indicator.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        option.initFrom(this);
        option.text = text();
        // A checked or pressed box is drawn sunken, an unchecked one raised.
        option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
        if (isDown() || isChecked()) {
            option.state |= QStyle::State_Sunken;
        } else {
            option.state |= QStyle::State_Raised;
        }
        painter.drawControl(QStyle::CE_PushButton, option);
    }
};

// The clipboard's picture; -31 when it holds none.
ResultCode ReadSystemClipboard(RasterImage& picture) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // Without a clipboard there is no picture to read.
    if (!clipboard) {
        return Result::GeneralError;
    }
    // The clipboard image is flattened over white before conversion, so transparent areas come
    // through as white.
    return FromQImage(FlattenedOverWhite(clipboard->image()), picture);
}

// Whole numbers from -limit to limit: a keystroke that would leave the range is refused.
class BoundedIntValidator : public QValidator {
public:
    BoundedIntValidator(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}

    State validate(QString& input, int&) const override {
        // Only an optional minus followed by digits can pass at all.
        static const QRegularExpression pattern(QStringLiteral("\\A-?\\d*\\z"));
        if (!pattern.match(input).hasMatch()) {
            return Invalid;
        }
        if (input.isEmpty() || input == QStringLiteral("-")) {
            // Empty text and a lone minus stay intermediate so that typing can go on.
            return Intermediate;
        }
        bool ok = false;
        const qlonglong value = input.toLongLong(&ok);
        // With limit 100, 100 and -100 are accepted while typing 101 is refused. Digits too many
        // for a 64-bit number fail to convert and are refused too.
        return ok && value >= -limit_ && value <= limit_ ? Acceptable : Invalid;
    }

private:
    int limit_;
};

} // namespace

CDlgBackground::CDlgBackground(ViewMessageTarget* view, QWidget* parent) : QDialog(parent), view_(view) {
    setWindowTitle(Utf8("キャンバス"));
    // Modeless, so the main window stays usable while the dialog is open.
    setModal(false);
    BuildControls();
    FitCaptions(*this);
}

CDlgBackground::~CDlgBackground() = default;

void CDlgBackground::BuildControls() {
    const DialogUnits du(*this);
    // The dialog is fixed at 184 by 208 dialog units; the rectangles below are in the same units.
    setFixedSize(du.X(184), du.Y(208));

    auto group = [&](const char* title, QRect where) {
        auto* box = new CaptionGroupBox(Utf8(title), this);
        box->setGeometry(where);
        // The group boxes take no mouse events, so a press inside one goes to the controls or the
        // dialog under it, not to the box.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
    };
    group("背景", du.Rect(88, 2, 90, 188));
    group("描画領域", du.Rect(5, 2, 78, 64));
    group("描画の高さ", du.Rect(5, 70, 78, 47));
    group("グリッド", du.Rect(5, 123, 78, 81));

    auto label = [&](const char* text, QRect where) {
        auto* l = new QLabel(Utf8(text), this);
        l->setGeometry(where);
    };
    auto push = [&](const char* id, const char* text, QRect where, void (CDlgBackground::*handler)()) {
        auto* b = new QPushButton(Utf8(text), this);
        b->setObjectName(QString::fromLatin1(id));
        b->setGeometry(where);
        // No push button becomes the default, so Enter does not fire a generate or load command.
        b->setAutoDefault(false);
        // A null handler leaves the button unconnected; the grid buttons are connected further
        // down by name.
        if (handler) {
            connect(b, &QPushButton::clicked, this, handler);
        }
        return b;
    };
    auto colourButton = [&](int id, const char* text, QRect where) {
        auto* b = new ColourButton([this, id] { return ButtonColour(id); }, this);
        b->setObjectName(QString::number(id));
        b->setText(Utf8(text));
        b->setGeometry(where);
        // Each colour button shows and edits the setting that ColourOf maps its id to.
        connect(b, &QAbstractButton::clicked, this, [this, id] { ChooseColour(id); });
    };
    auto radioSet = [&](std::initializer_list<std::tuple<int, const char*, QRect>> radios) {
        auto* set = new QButtonGroup(this);
        set->setExclusive(true);
        for (const auto& [id, text, where] : radios) {
            auto* r = new QRadioButton(Utf8(text), this);
            r->setObjectName(QString::number(id));
            r->setGeometry(where);
            // The group id is the same number as the object name.
            set->addButton(r, id);
        }
        return set;
    };

    push("1039", "単色", du.Rect(93, 13, 56, 22), &CDlgBackground::GenerateSolid);
    colourButton(1031, "単色", du.Rect(151, 18, 22, 15));
    push("1040", "グラデーション", du.Rect(93, 44, 56, 23), &CDlgBackground::GenerateGradient);
    label("色１", du.Rect(95, 73, 14, 8));
    colourButton(1032, "gra1", du.Rect(108, 69, 24, 16));
    colourButton(1033, "gra2", du.Rect(134, 69, 24, 16));
    label("色２", du.Rect(160, 74, 14, 8));
    // The two direction rows: four boxes of the same width with a gap between them.
    auto directions = [&](int y, std::initializer_list<std::pair<int, const char*>> arrows) {
        auto* set = new QButtonGroup(this);
        set->setExclusive(true);
        // Boxes are 19 units wide and start 21 units apart, leaving a 2-unit gap: x is 93, 114,
        // 135 and 156.
        int x = 93;
        for (const auto& [id, text] : arrows) {
            auto* r = new DirectionRadio(Utf8(text), this);
            r->setObjectName(QString::number(id));
            r->setGeometry(du.Rect(x, y, 19, 10));
            set->addButton(r, id);
            x += 21;
        }
    };
    // The ids do not follow the on-screen order (1053 is right, 1052 left); SyncDirections reads
    // them by id.
    directions(86, {{1050, "↓"}, {1051, "↑"}, {1053, "→"}, {1052, "←"}});
    push("1042", "虹色", du.Rect(93, 102, 56, 22), &CDlgBackground::GenerateRainbow);
    directions(125, {{1043, "↓"}, {1044, "↑"}, {1046, "→"}, {1045, "←"}});
    push("1036", "画像ファイル\nから", du.Rect(93, 141, 56, 21), &CDlgBackground::LoadFromFile);
    push("1037", "クリップボード\nから", du.Rect(93, 163, 56, 21), &CDlgBackground::LoadFromClipboardCommand);

    // The drawing area radios notify nothing; DrawingSettings reads them when asked.
    radioSet({{1054, "前景＋背景", du.Rect(12, 13, 50, 10)},
              {1055, "前景", du.Rect(12, 22, 30, 10)},
              {1056, "背景", du.Rect(12, 31, 30, 10)}});
    label("前景：絵の具のある領域", du.Rect(9, 45, 70, 8));
    label("背景：絵の具のない領域", du.Rect(9, 54, 70, 8));

    QButtonGroup* height =
        radioSet({{1057, "絵の具の上", du.Rect(12, 80, 48, 10)}, {1058, "平面上", du.Rect(12, 89, 37, 10)}});
    // Only the height choice tells the view at once.
    connect(height, &QButtonGroup::idClicked, this, [this](int) { Send(CanvasHeightRadioChanged); });
    label("高さ（Z値）", du.Rect(22, 100, 36, 8));
    // Signed numbers of up to nine digits, or within ±limit when a limit is given.
    auto field = [&](const char* id, QRect where, int value, int limit) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(id));
        edit->setGeometry(where);
        edit->setAlignment(Qt::AlignCenter);
        if (limit > 0) {
            edit->setValidator(new BoundedIntValidator(limit, edit));
        } else {
            // Nine digits at most keep the value inside int, so the getters' toInt cannot
            // overflow; 999999999 is the largest.
            edit->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,9}")), edit));
        }
        edit->setText(QString::number(value));
    };
    // The plane height starts at 0 and cannot be typed beyond plus or minus PlaneHeightLimit.
    field("1059", du.Rect(60, 99, 18, 12), 0, PlaneHeightLimit);

    push("1041", "表示", du.Rect(11, 133, 32, 19), nullptr);
    push("1061", "消去", du.Rect(46, 133, 32, 19), nullptr);
    label("間隔", du.Rect(13, 158, 14, 8));
    // Grid spacing starts at 15; a limit of 0 leaves only the nine-digit pattern.
    field("1060", du.Rect(30, 155, 17, 12), 15, 0);
    label("色", du.Rect(13, 174, 8, 8));
    colourButton(1034, "色", du.Rect(22, 171, 20, 15));
    swatchFrame_ = new PaintedFrame(QStringLiteral("1092"), this);
    swatchFrame_->setGeometry(du.Rect(42, 170, 37, 16));
    swatchFrame_->SetPainter([this](QPainter& p) { swatches_.Draw(p, swatchFrame_->height()); });
    auto* snap = new QCheckBox(Utf8("グリッドにスナップ"), this);
    snap->setObjectName(QStringLiteral("1089"));
    snap->setGeometry(du.Rect(11, 189, 69, 10));

    // The grid buttons were made without a handler and are connected here by name.
    connect(findChild<QPushButton*>(QStringLiteral("1041")), &QPushButton::clicked, this,
            [this] { Send(CanvasGridOn); });
    connect(findChild<QPushButton*>(QStringLiteral("1061")), &QPushButton::clicked, this,
            [this] { Send(CanvasGridOff); });
    connect(snap, &QCheckBox::clicked, this, [this] { Send(CanvasSnapChanged); });

    // Initial states.
    for (const char* id : {"1054", "1057", "1050", "1043"}) {
        // Front and back, on the paint, and downwards for both the gradient and the rainbow start
        // checked. Down is also what SyncDirections falls back to.
        findChild<QRadioButton*>(QString::fromLatin1(id))->setChecked(true);
    }
    snap->setChecked(true);
    // Two rows of five cells, laid out to the frame's size, which was set above.
    swatches_.Build(swatchFrame_->width(), swatchFrame_->height(), 2, 5);
    for (int j = 0; j < 5; ++j) {
        ColorButton& hue = swatches_.Cell(0, j);
        hue.used = 1;
        // Row one holds hues 0, 0.2, 0.4, 0.6 and 0.8 at full saturation and half lightness. Row
        // two holds greys with lightness 0, 0.25, 0.5, 0.75 and 1.
        hue.hue = 0.2f * static_cast<float>(j);
        hue.lightness = 0.5f;
        hue.saturation = 1.0f;
        ColorButton& grey = swatches_.Cell(1, j);
        grey.used = 1;
        grey.hue = 0.0f;
        grey.lightness = 0.25f * static_cast<float>(j);
        grey.saturation = 0.0f;
    }
}

bool CDlgBackground::IsChecked(const char* id) const {
    const auto* button = findChild<QAbstractButton*>(QString::fromLatin1(id));
    // A missing control reads as unchecked.
    return button && button->isChecked();
}

int CDlgBackground::DrawingArea() const {
    // Returns 3 for front and back and 1 for front. It returns 2 for back, or when neither of the
    // first two radios is checked.
    if (IsChecked("1054")) {
        return 3;
    }
    if (IsChecked("1055")) {
        return 1;
    }
    return 2;
}

int CDlgBackground::HeightMode() const {
    // 1 puts the drawing on the paint, 0 on the plane.
    return IsChecked("1057") ? 1 : 0;
}

int CDlgBackground::PlaneHeight() const {
    // Text put in by the program is not validated; it is held to the range all the same.
    const int value = findChild<QLineEdit*>(QStringLiteral("1059"))->text().toInt();
    // Text that does not convert reads as 0 before the clamp.
    return std::clamp(value, -PlaneHeightLimit, PlaneHeightLimit);
}

int CDlgBackground::GridSpacing() const {
    // Not clamped; empty text or a lone minus reads as 0.
    return findChild<QLineEdit*>(QStringLiteral("1060"))->text().toInt();
}

bool CDlgBackground::Snap() const {
    return IsChecked("1089");
}

CanvasDrawingSettings CDlgBackground::DrawingSettings() const {
    CanvasDrawingSettings s;
    s.drawingArea = DrawingArea();
    s.heightMode = HeightMode();
    s.planeHeight = static_cast<float>(PlaneHeight());
    return s;
}

// Only ids 1031 to 1034 have a colour; any other id gives null.
RgbBytes* CDlgBackground::ColourOf(int id) {
    switch (id) {
    case 1031:
        return &settings_.solidColour;
    case 1032:
        return &settings_.gradientColour1;
    case 1033:
        return &settings_.gradientColour2;
    case 1034:
        return &settings_.gridColour;
    default:
        return nullptr;
    }
}

QColor CDlgBackground::ButtonColour(int id) const {
    // Reuses the non-const lookup only to read the colour; an unknown id gives an invalid QColor.
    const RgbBytes* c = const_cast<CDlgBackground*>(this)->ColourOf(id);
    return c ? ToQColor(*c) : QColor();
}

void CDlgBackground::ChooseColour(int id) {
    RgbBytes* target = ColourOf(id);
    if (!target) {
        return;
    }
    QColor colour = ToQColor(*target);
    bool chosen = false;
    if (chooseColour) {
        // A set hook replaces the colour dialog and reports whether a colour was chosen.
        chosen = chooseColour(colour);
    } else {
        const QColor picked = QColorDialog::getColor(colour, this);
        chosen = picked.isValid();
        colour = picked;
    }
    // A cancelled dialog gives an invalid colour, which leaves the setting untouched.
    if (!chosen || !colour.isValid()) {
        return;
    }
    *target = RgbBytes{static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
                       static_cast<std::uint8_t>(colour.blue())};
    // The button fetches its colour at paint time, so updating it is enough to show the change.
    if (QWidget* button = findChild<QWidget*>(QString::number(id))) {
        button->update();
    }
}

void CDlgBackground::Send(int wParam) {
    if (view_) {
        // Messages go with an lParam of 0; without a view they are dropped.
        view_->OnCanvasDialogMessage(wParam, 0);
    }
}

void CDlgBackground::ShowCode(ResultCode code, const QString& path, const FileFailureScope* failure) {
    const char* text = ResultMessage(code);
    // Codes without message text show nothing.
    if (!text) {
        return;
    }
    // With a path, the message names the file and adds the failure the scope caught, if there is
    // one.
    const QString message =
        path.isEmpty() ? Utf8(text)
                       : FileFailureMessage(Utf8(text), path, failure ? failure->Failure() : std::nullopt);
    // A set hook takes the message in place of the message box.
    if (showMessage) {
        showMessage(message);
        return;
    }
    ShowProgramMessage(this, message);
}

void CDlgBackground::SyncDirections() {
    // Each row falls back to Down when none of its other three arrows is checked.
    if (IsChecked("1051")) {
        settings_.gradientDirection = FillDirection::Up;
    } else if (IsChecked("1053")) {
        settings_.gradientDirection = FillDirection::Right;
    } else if (IsChecked("1052")) {
        settings_.gradientDirection = FillDirection::Left;
    } else {
        settings_.gradientDirection = FillDirection::Down;
    }
    if (IsChecked("1044")) {
        settings_.rainbowDirection = FillDirection::Up;
    } else if (IsChecked("1046")) {
        settings_.rainbowDirection = FillDirection::Right;
    } else if (IsChecked("1045")) {
        settings_.rainbowDirection = FillDirection::Left;
    } else {
        settings_.rainbowDirection = FillDirection::Down;
    }
}

void CDlgBackground::GenerateSolid() {
    // Changing is sent even when nothing can be filled, so each command still ends with Done.
    Send(CanvasBackgroundChanging);
    // Without a working picture there is nothing the canvas could take over.
    if (!settings_.workingImage.IsEmpty()) {
        settings_.FillSolid();
        Send(CanvasBackgroundChanged);
    }
    Send(CanvasBackgroundDone);
}

void CDlgBackground::GenerateGradient() {
    Send(CanvasBackgroundChanging);
    if (!settings_.workingImage.IsEmpty()) {
        // The directions are read from the radios only at the moment of filling.
        SyncDirections();
        settings_.FillGradient();
        Send(CanvasBackgroundChanged);
    }
    Send(CanvasBackgroundDone);
}

void CDlgBackground::GenerateRainbow() {
    Send(CanvasBackgroundChanging);
    if (!settings_.workingImage.IsEmpty()) {
        SyncDirections();
        settings_.FillRainbow();
        Send(CanvasBackgroundChanged);
    }
    Send(CanvasBackgroundDone);
}

void CDlgBackground::FinishPicture(ResultCode code, const RasterImage& picture) {
    // The picture is taken over only when it was read. A failure to take it over is shown like a
    // read failure, without a path.
    if (code == Result::Success) {
        code = settings_.FillFromImage(picture);
    }
    if (code != Result::Success) {
        ShowCode(code);
    } else {
        Send(CanvasBackgroundChanged);
    }
    Send(CanvasBackgroundDone);
}

void CDlgBackground::LoadFromFile() {
    QString path;
    if (chooseBitmapFile) {
        path = chooseBitmapFile();
    } else {
        path = QFileDialog::getOpenFileName(this, Utf8("開く"), QString(),
                                            Utf8("Bitmapﾌｧｲﾙ (*.bmp);;PNGﾌｧｲﾙ (*.png);;すべてのﾌｧｲﾙ (*.*)"));
    }
    // A cancelled file choice returns before any message goes to the view.
    if (path.isEmpty()) {
        return;
    }
    Send(CanvasBackgroundChanging);
    RasterImage picture;
    // The scope is opened before the load, so the reason for this load's failure can be named.
    const FileFailureScope failure;
    // The path goes to the loader as UTF-8.
    const ResultCode code = LoadPictureFile(picture, path.toUtf8().toStdString());
    if (code != Result::Success) {
        // A picture file that cannot be read is named, with the reason.
        ShowCode(code, path, &failure);
        Send(CanvasBackgroundDone);
        return;
    }
    // code is success here, so FinishPicture goes straight to FillFromImage.
    FinishPicture(code, picture);
}

void CDlgBackground::LoadFromClipboardCommand() {
    Send(CanvasBackgroundChanging);
    RasterImage picture;
    // A set hook replaces the system clipboard; a failed read reaches FinishPicture and is shown
    // there.
    const ResultCode code = readClipboard ? readClipboard(picture) : ReadSystemClipboard(picture);
    FinishPicture(code, picture);
}

void CDlgBackground::PickSwatch(QPoint point) {
    // The press comes in dialog coordinates and is mapped into the swatch frame.
    const QPoint local = swatchFrame_->mapFrom(this, point);
    const std::optional<GridCell> hit = swatches_.HitTest(local.x(), local.y());
    if (!hit) {
        return;
    }
    const ColorButton& cell = swatches_.Cell(hit->row, hit->column);
    // A miss or an unused cell changes nothing.
    if (!cell.used) {
        return;
    }
    const QColor c = ToolColourToQColor(cell.hue, cell.lightness, cell.saturation);
    // Only the grid colour setting and its button's face change; no message goes to the view.
    settings_.gridColour = RgbBytes{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                                    static_cast<std::uint8_t>(c.blue())};
    if (QWidget* button = findChild<QWidget*>(QStringLiteral("1034"))) {
        button->update();
    }
}

void CDlgBackground::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        PickSwatch(event->position().toPoint());
    }
    // The press is passed on to the base dialog after the pick.
    QDialog::mousePressEvent(event);
}

void CDlgBackground::closeEvent(QCloseEvent* event) {
    // The close box only puts the dialog away; the view's menu brings it back.
    event->ignore();
    hide();
}

void CDlgBackground::reject() {
    // Esc hides the window alone; minimising it would take the main window down with it.
    hide();
}
