/*
 * Drives the canvas dialog CDlgBackground through its buttons, fields and hooks, and checks what
 * it paints into a 1280 × 720 working picture and which messages it posts to the view. Each test
 * gets a fresh dialog from the fixture. SetUp routes user-facing messages into a list, and tests
 * that need them replace the colour and file choosers with lambdas, so nothing waits on a person.
 * A CanvasView target records the first parameter of every canvas-dialog message in order.
 * Controls are found by object name, the decimal form of their id, and pixels are read back from
 * the working picture's own byte order.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "QtTestApp.h"
#include "dialogs/CDlgBackground.h"
#include "persistence/Bmp.h"
#include "persistence/PngFile.h"
#include "qtshared/ViewMessages.h"

namespace {

using Messages = std::vector<int>;

// Stands in for the view. It keeps the first parameter of each canvas-dialog message in arrival
// order, so a test compares the whole sequence at once, and it drops tool-box messages.
class CanvasView : public ViewMessageTarget {
public:
    Messages canvasDialog;
    void OnCanvasDialogMessage(int wParam, int lParam) override {
        // Any canvas-dialog message with a nonzero second parameter fails the running test.
        EXPECT_EQ(lParam, 0);
        canvasDialog.push_back(wParam);
    }
    void OnToolBoxMessage(int, int) override {}
};

class CanvasDialog : public ::testing::Test {
protected:
    // TestApp comes first because widgets need an application object. Text that would be shown to
    // the user lands in messages, so a test can check its exact wording without a modal box. The
    // all-white picture gives every fill a known start to differ from.
    void SetUp() override {
        TestApp();
        dialog = std::make_unique<CDlgBackground>(&view, nullptr);
        dialog->showMessage = [this](const QString& text) { messages.push_back(text); };
        RasterImage white;
        white.CreateRgb(1280, 720);
        white.Fill(255, 255, 255);
        dialog->SetWorkingImage(white);
    }

    // Controls carry their id as their object name, so id 1040 is looked up as "1040". A missing
    // control yields nullptr.
    QAbstractButton* Button(int id) const { return dialog->findChild<QAbstractButton*>(QString::number(id)); }
    QLineEdit* Field(int id) const { return dialog->findChild<QLineEdit*>(QString::number(id)); }
    // The working picture stores bytes as blue, green, red, so p[2] is red. Only column 0 of the
    // row is read.
    QColor RowColour(int row) const {
        const std::uint8_t* p = dialog->WorkingImage().PixelAt(0, row);
        return QColor(p[2], p[1], p[0]);
    }

    // view is declared before dialog, so it is destroyed after the dialog that holds its address.
    CanvasView view;
    std::unique_ptr<CDlgBackground> dialog;
    std::vector<QString> messages;
};

} // namespace

// Building the dialog alone sends the view nothing. The fields and the getters agree on height 0
// and spacing 15 from the start.
TEST_F(CanvasDialog, StartsWithTheInitialSettings) {
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("キャンバス"));
    for (int id : {1054, 1057, 1050, 1043, 1089}) {
        EXPECT_TRUE(Button(id)->isChecked()) << id;
    }
    for (int id : {1055, 1056, 1058, 1051, 1052, 1053, 1044, 1045, 1046}) {
        EXPECT_FALSE(Button(id)->isChecked()) << id;
    }
    EXPECT_EQ(Field(1059)->text(), QStringLiteral("0"));
    EXPECT_EQ(Field(1060)->text(), QStringLiteral("15"));
    EXPECT_EQ(dialog->DrawingArea(), 3);
    EXPECT_EQ(dialog->HeightMode(), 1);
    EXPECT_EQ(dialog->PlaneHeight(), 0);
    EXPECT_EQ(dialog->GridSpacing(), 15);
    EXPECT_TRUE(dialog->Snap());
    EXPECT_EQ(dialog->SolidColour(), QColor(255, 255, 255));
    EXPECT_EQ(dialog->GradientColour1(), QColor(0, 200, 255));
    EXPECT_EQ(dialog->GradientColour2(), QColor(255, 255, 255));
    EXPECT_EQ(dialog->GridColour(), QColor(128, 128, 128));
    EXPECT_EQ(Button(1036)->text(), QString::fromUtf8("画像ファイル\nから"));
    EXPECT_EQ(Button(1089)->text(), QString::fromUtf8("グリッドにスナップ"));
    EXPECT_TRUE(view.canvasDialog.empty());
}

// One fill is reported to the view as the sequence 101, 1, 102.
TEST_F(CanvasDialog, GradientRightAfterStartGoesFromWhiteAtTheBottomToSkyBlueAtTheTop) {
    Button(1040)->click();
    EXPECT_EQ(view.canvasDialog, (Messages{101, 1, 102}));
    EXPECT_EQ(RowColour(0), QColor(255, 255, 255));
    EXPECT_EQ(RowColour(719), QColor(0, 200, 255));
}

// chooseColour replaces the colour dialog: it writes the colour into its argument and returns true
// for accepted.
TEST_F(CanvasDialog, DirectionsAndColoursAreReadWhenTheButtonIsPressed) {
    dialog->chooseColour = [](QColor& c) {
        c = QColor(10, 20, 30);
        return true;
    };
    Button(1032)->click();
    // A new colour alone changes nothing and tells the view nothing.
    EXPECT_TRUE(view.canvasDialog.empty());
    EXPECT_EQ(RowColour(719), QColor(255, 255, 255));
    EXPECT_EQ(dialog->GradientColour1(), QColor(10, 20, 30));
    Button(1053)->click(); // →: colour 1 in column 0
    Button(1040)->click();
    const std::uint8_t* left = dialog->WorkingImage().PixelAt(0, 100);
    EXPECT_EQ(QColor(left[2], left[1], left[0]), QColor(10, 20, 30));
    // Rows 0 and 719 being equal shows the gradient no longer changes from row to row once the
    // direction is switched.
    EXPECT_EQ(RowColour(0), RowColour(719));
}

// Each of the two fills sends 101, 1, 102, so the record holds that triple twice. Of the second
// fill, only that rows 0 and 360 differ is checked.
TEST_F(CanvasDialog, SolidAndRainbowFillTheWorkingPicture) {
    dialog->chooseColour = [](QColor& c) {
        c = QColor(1, 2, 3);
        return true;
    };
    Button(1031)->click();
    Button(1039)->click();
    EXPECT_EQ(RowColour(300), QColor(1, 2, 3));
    Button(1042)->click();
    EXPECT_EQ(view.canvasDialog, (Messages{101, 1, 102, 101, 1, 102}));
    EXPECT_NE(RowColour(0), RowColour(360));
}

// Returning false counts as cancelled: the 9, 9, 9 written into the argument is dropped, and the
// grid colour stays 128, 128, 128.
TEST_F(CanvasDialog, ACancelledColourDialogChangesNothing) {
    dialog->chooseColour = [](QColor& c) {
        c = QColor(9, 9, 9);
        return false;
    };
    Button(1034)->click();
    EXPECT_EQ(dialog->GridColour(), QColor(128, 128, 128));
}

// The face is grabbed after the choice. Its centre pixel must equal the chosen colour exactly,
// with no blending.
TEST_F(CanvasDialog, ColourButtonsShowTheirColour) {
    dialog->chooseColour = [](QColor& c) {
        c = QColor(40, 80, 120);
        return true;
    };
    Button(1033)->click();
    const QImage face = Button(1033)->grab().toImage();
    EXPECT_EQ(face.pixelColor(face.width() / 2, face.height() / 2), QColor(40, 80, 120));
}

// An empty clipboard gives exactly one message, 101 and 102 without the 1 between them, and a
// picture that is byte-for-byte unchanged.
TEST_F(CanvasDialog, AnEmptyClipboardShowsNoDataAndChangesNothing) {
    QGuiApplication::clipboard()->clear();
    const RasterImage before = dialog->WorkingImage();
    Button(1037)->click();
    EXPECT_EQ(messages, (std::vector<QString>{QString::fromUtf8("ﾃﾞｰﾀがありません。")}));
    EXPECT_EQ(view.canvasDialog, (Messages{101, 102}));
    EXPECT_EQ(dialog->WorkingImage().data, before.data);
}

// A 64 × 36 picture covers the whole 1280 × 720 canvas: both the first and last rows take its
// colour. The clipboard is shared by the whole process, so the test clears it afterwards.
TEST_F(CanvasDialog, AClipboardPictureCoversTheBackground) {
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 60));
    QGuiApplication::clipboard()->setImage(picture);
    Button(1037)->click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(view.canvasDialog, (Messages{101, 1, 102}));
    EXPECT_EQ(RowColour(0), QColor(200, 30, 60));
    EXPECT_EQ(RowColour(719), QColor(200, 30, 60));
    QGuiApplication::clipboard()->clear();
}

// Worked case: red at alpha 128 over white gives 255 for red and 255 − 128 = 127 for green and
// blue. The picture's top row, y = 0, is fully transparent and shows up white in working row 719,
// so working rows run from the bottom up.
TEST_F(CanvasDialog, AClipboardPictureWithTransparencyLiesOverWhite) {
    QImage picture(64, 36, QImage::Format_ARGB32);
    picture.fill(QColor(255, 0, 0, 128));
    for (int x = 0; x < 64; ++x) {
        picture.setPixelColor(x, 0, QColor(0, 0, 0, 0));
    }
    QGuiApplication::clipboard()->setImage(picture);
    Button(1037)->click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(RowColour(0), QColor(255, 127, 127)) << "half-transparent red";
    EXPECT_EQ(RowColour(719), QColor(255, 255, 255)) << "the transparent top row";
    QGuiApplication::clipboard()->clear();
}

TEST_F(CanvasDialog, PictureFromAFile) {
    // Cancelled: not even the status texts change.
    dialog->chooseBitmapFile = [] { return QString(); };
    Button(1036)->click();
    EXPECT_TRUE(view.canvasDialog.empty());

    // A path to a file that does not exist must fail to load and leave the picture untouched.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString missing = folder.filePath(QStringLiteral("missing.bmp"));
    dialog->chooseBitmapFile = [&] { return missing; };
    const RasterImage before = dialog->WorkingImage();
    Button(1036)->click();
    // A failed load is still bracketed by 101 and 102; the 1 between them appears only when a
    // picture is handed over.
    EXPECT_EQ(view.canvasDialog, (Messages{101, 102}));
    // The message names the file and says why.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8("ﾌｧｲﾙを開けませんでした。\nファイル: ") +
                                       QDir::toNativeSeparators(missing) + QStringLiteral("\n理由: ")))
        << messages[0].toStdString();
    EXPECT_EQ(dialog->WorkingImage().data, before.data);

    // The same 32 × 18 solid picture is saved as BMP, then refilled and saved as PNG, so both
    // formats are read. view.canvasDialog is cleared before each load so that each sequence is
    // checked on its own.
    RasterImage picture;
    picture.CreateRgb(32, 18);
    picture.Fill(0, 128, 64);
    const QString path = folder.filePath(QStringLiteral("green.bmp"));
    ASSERT_EQ(SaveBmpFile(picture, path.toStdString()), Result::Success);
    dialog->chooseBitmapFile = [&] { return path; };
    view.canvasDialog.clear();
    Button(1036)->click();
    EXPECT_EQ(view.canvasDialog, (Messages{101, 1, 102}));
    EXPECT_EQ(RowColour(500), QColor(0, 128, 64));

    picture.Fill(200, 10, 90);
    const QString png = folder.filePath(QStringLiteral("violet.png"));
    ASSERT_EQ(SavePngFile(picture, png.toStdString()), Result::Success);
    dialog->chooseBitmapFile = [&] { return png; };
    view.canvasDialog.clear();
    Button(1036)->click();
    EXPECT_EQ(view.canvasDialog, (Messages{101, 1, 102}));
    EXPECT_EQ(RowColour(500), QColor(200, 10, 90));
}

// The system's open dialog carries a title (Windows' own shows none when given none); cancelled, it
// changes nothing.
TEST_F(CanvasDialog, ThePictureFilesDialogIsTitled) {
    // click() blocks while the modal file dialog runs its own event loop. The 10 ms timer keeps
    // firing inside that loop, reads the title of the active modal QFileDialog and rejects it,
    // which lets click() return.
    QString title;
    bool seen = false;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* fileDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            seen = true;
            title = fileDialog->windowTitle();
            fileDialog->reject();
        }
    });
    closer.start();
    Button(1036)->click();
    closer.stop();
    ASSERT_TRUE(seen);
    EXPECT_EQ(title, QStringLiteral("開く"));
    EXPECT_TRUE(view.canvasDialog.empty());
}

// Six clicks bring only five messages, so not every click here reaches the view. Clicking 1089,
// checked at start, turns Snap() off.
TEST_F(CanvasDialog, GridAndHeightButtonsNotifyTheView) {
    Button(1041)->click();
    Button(1061)->click();
    Button(1089)->click();
    Button(1058)->click();
    Button(1057)->click();
    Button(1055)->click();
    EXPECT_EQ(view.canvasDialog, (Messages{201, 202, 203, 2, 2}));
    EXPECT_FALSE(dialog->Snap());
}

// The getters read the controls when called, so a text set just before is already the value
// returned.
TEST_F(CanvasDialog, SettingsAreReadFromTheControls) {
    Button(1056)->click();
    Button(1058)->click();
    Field(1059)->setText(QStringLiteral("-12"));
    Field(1060)->setText(QStringLiteral("40"));
    EXPECT_EQ(dialog->DrawingArea(), 2);
    EXPECT_EQ(dialog->HeightMode(), 0);
    EXPECT_EQ(dialog->PlaneHeight(), -12);
    EXPECT_EQ(dialog->GridSpacing(), 40);
    // The cast reaches DrawingSettings through the CanvasSettingsSource interface. It returns the
    // same three values, with the height as a float.
    const CanvasDrawingSettings s = static_cast<const CanvasSettingsSource&>(*dialog).DrawingSettings();
    EXPECT_EQ(s.drawingArea, 2);
    EXPECT_EQ(s.heightMode, 0);
    EXPECT_FLOAT_EQ(s.planeHeight, -12.0f);
    Button(1055)->click();
    EXPECT_EQ(dialog->DrawingArea(), 1);
    // An empty height field reads as 0.
    Field(1059)->setText(QString());
    EXPECT_EQ(dialog->PlaneHeight(), 0);
}

// The height field takes only heights at which paint shows: typing past ±8,000,000 is refused key by
// key, and text put in by the program is held to the range.
TEST_F(CanvasDialog, TheHeightFieldTakesOnlyHeightsAtWhichPaintShows) {
    QLineEdit* field = Field(1059);
    // Each case types its text one key at a time; shown is what remains after the field refuses
    // keys. For "9000000", the seventh key would make 9,000,000, which is over the limit, so it is
    // dropped and 900000 stays. "80000009" keeps 8000000 and drops the final 9. A lone "-" is
    // accepted, while a second "-" and the letter are refused.
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"8000000", "8000000"},
        {"80000009", "8000000"},
        {"-8000000", "-8000000"},
        {"9000000", "900000"},
        {"12x5", "125"},
        {"--3", "-3"},
        {"-", "-"},
        {"1500000", "1500000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        field->clear();
        for (const QChar key : QString::fromLatin1(c.typed)) {
            // Key code 0 with the character as its text makes the line edit insert that character,
            // as typing would.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
            QApplication::sendEvent(field, &press);
        }
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown));
    }
    // setText does not go through key presses, yet the value still reads back clamped to
    // ±PlaneHeightLimit.
    field->setText(QStringLiteral("999999999"));
    EXPECT_EQ(dialog->PlaneHeight(), CDlgBackground::PlaneHeightLimit);
    field->setText(QStringLiteral("-999999999"));
    EXPECT_EQ(dialog->PlaneHeight(), -CDlgBackground::PlaneHeightLimit);
}

TEST_F(CanvasDialog, PresetSwatchesSetTheGridColourOnly) {
    // The swatch panel is found by name, but presses are sent to the dialog at the matching point,
    // so the dialog itself resolves which swatch lies under the press. Only a press is sent, with
    // no release.
    QWidget* swatches = dialog->findChild<QWidget*>(QStringLiteral("1092"));
    ASSERT_NE(swatches, nullptr);
    auto click = [&](QPoint local) {
        const QPoint at = swatches->mapTo(dialog.get(), local);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), dialog->mapToGlobal(QPointF(at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dialog.get(), &press);
    };
    click(QPoint(2, swatches->height() - 2)); // lower left
    EXPECT_EQ(dialog->GridColour(), QColor(255, 0, 0));
    click(QPoint(swatches->width() - 2, 2)); // upper right
    EXPECT_EQ(dialog->GridColour(), QColor(255, 255, 255));
    click(QPoint(swatches->width() * 3 / 10, swatches->height() - 2)); // lower, second: hue 72°
    const QColor second = dialog->GridColour();
    EXPECT_EQ(second.blue(), 0);
    EXPECT_GT(second.green(), 200);
    // A swatch changes the grid colour and the face of 1034 but sends the view nothing.
    EXPECT_TRUE(view.canvasDialog.empty());
    const QImage face = Button(1034)->grab().toImage();
    EXPECT_EQ(face.pixelColor(face.width() / 2, face.height() / 2), second);
}

TEST_F(CanvasDialog, CloseBoxHidesWithoutMinimising) {
    dialog->show();
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->isMinimized());
}

// With an empty RasterImage nothing is handed over, so the view sees 101 and 102 without the 1.
TEST_F(CanvasDialog, WithoutAWorkingPictureNothingIsHandedToTheView) {
    dialog->SetWorkingImage(RasterImage());
    Button(1040)->click();
    EXPECT_EQ(view.canvasDialog, (Messages{101, 102}));
}

namespace {

// Sends a press and then a release straight to the widget with sendEvent, so it sees a full click
// at a point in its own coordinates.
void Click(QWidget* widget, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), widget->mapToGlobal(QPointF(at)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

} // namespace

// Each direction arrow has a box of its own that takes the click anywhere in it, apart from its
// neighbours, so aiming at → never picks ↑.
TEST_F(CanvasDialog, EveryDirectionArrowHasRoomToAimAt) {
    // Each row holds four radio ids. Before each click, the next arrow in the row (wrapping to the
    // first) is checked, so the clicked arrow ends up checked only if the click reached it. The
    // points lie 1 pixel in from the left edge, at the middle, and 2 pixels in from the right
    // edge, all at half height.
    const std::vector<std::vector<int>> rows = {{1050, 1051, 1053, 1052}, {1043, 1044, 1046, 1045}};
    // Showing the dialog lays it out, so widths and geometry are the real ones.
    dialog->show();
    for (const std::vector<int>& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            SCOPED_TRACE(row[i]);
            QAbstractButton* radio = Button(row[i]);
            ASSERT_NE(radio, nullptr);
            // The whole arrow is shown in its box, and the boxes of a row do not touch.
            EXPECT_LE(radio->sizeHint().width(), radio->width());
            if (i + 1 < row.size()) {
                // QRect::right() is left + width − 1, so right() + 1 < left() means at least one
                // pixel lies between neighbouring boxes.
                EXPECT_LT(radio->geometry().right() + 1, Button(row[i + 1])->geometry().left());
            }
            const int w = radio->width();
            const int h = radio->height();
            for (const QPoint at : {QPoint(1, h / 2), QPoint(w / 2, h / 2), QPoint(w - 2, h / 2)}) {
                SCOPED_TRACE(at.x());
                Button(row[(i + 1) % row.size()])->setChecked(true);
                Click(radio, at);
                EXPECT_TRUE(radio->isChecked());
            }
        }
    }
}
