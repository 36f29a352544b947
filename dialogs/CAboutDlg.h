#pragma once
// "「ヌリモコ 」について": the About box with the program's name, version and picture.

#include <QDialog>
#include <QWidget>

#include "NurimokoVersion.h"
#include "engine/RasterImage.h"

// Control 1085: draws the About picture fitted and centred, its aspect kept.
class AboutPictureControl : public QWidget {
    Q_OBJECT
public:
    explicit AboutPictureControl(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RasterImage picture_;
};

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // The version as painters know it: major and minor of the program's version (1.1 of 1.1.0).
    static constexpr const char* VersionText = "ヌリモコ　バージョン " NURIMOKO_VERSION_SHORT;
    static constexpr const char* SecondLine = "厚みのある絵の具で描くお絵かきソフト";
    static constexpr const char* LicenceLine =
        "GNU GPL バージョン 3 以降で配布する自由なソフトウェア、無保証";
};
