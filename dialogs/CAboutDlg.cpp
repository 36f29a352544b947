/*
 * Builds the fixed-size About dialog: labels, the picture control and an OK button that accepts
 * the dialog, with every geometry given in dialog units. The picture control converts its picture
 * to a raster once, when it is made. It then fits that raster to the control's current size at
 * each paint.
 */
#include "dialogs/CAboutDlg.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "qtshared/DialogUnits.h"
#include "qtshared/ProgramPictures.h"
#include "qtshared/RasterImageQt.h"

AboutPictureControl::AboutPictureControl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("1085"));
    FromQImage(AboutPicture(), picture_);
}

void AboutPictureControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawFitted(painter, picture_, width(), height());
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("100"));
    setWindowTitle(QStringLiteral("「ヌリモコ 」について"));
    QFont f;
    f.setFamilies(
        {QStringLiteral("MS UI Gothic"), QStringLiteral("Noto Sans CJK JP"), QStringLiteral("sans-serif")});
    f.setPointSize(9);
    setFont(f);
    // Dialog units are taken from the font just set, so every size and position below scales with
    // that font.
    const DialogUnits du(font());
    setFixedSize(du.Size(237, 123));

    auto* icon = new QLabel(this);
    icon->setGeometry(du.Rect(14, 14, 20, 20));
    // The label's geometry is set first, so the icon's pixmap is made at the label's size.
    icon->setPixmap(ApplicationIcon().pixmap(icon->size()));
    auto* version = new QLabel(QString::fromUtf8(VersionText), this);
    version->setGeometry(du.Rect(42, 14, 114, 8));
    auto* second = new QLabel(QString::fromUtf8(SecondLine), this);
    second->setGeometry(du.Rect(42, 26, 114, 8));
    // The licence, as a program under the GPL shows it: its terms and that it comes with no warranty.
    auto* licence = new QLabel(QString::fromUtf8(LicenceLine), this);
    licence->setObjectName(QStringLiteral("licence"));
    licence->setGeometry(du.Rect(42, 38, 190, 8));
    auto* picture = new AboutPictureControl(this);
    picture->setGeometry(du.Rect(3, 51, 231, 33));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setGeometry(du.Rect(179, 99, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
