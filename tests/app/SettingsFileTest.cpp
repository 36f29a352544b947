/*
 * Tests for the settings file, which stores the tool box and canvas dialogs' places and visibility
 * and the colour palette in a profile text with CRLF lines. The file's path is chosen beside the
 * program or in a fallback folder, and writability is tested by actually trying to write there.
 * SettingsFile::Write saves the state at close and SettingsFile::Read restores it onto a given
 * screen. Read pulls stored places back onto the screen, keeps the two windows from overlapping
 * and falls back to default palette values for anything unreadable. The fixture gives each test a
 * temporary folder and two dialogs of fixed size.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "QtTestApp.h"
#include "app/SettingsFile.h"
#include "app/ToolWindows.h"
#include "toolbox/CDlgToolBox.h"
#include "toolbox/ColorButtonGrid.h"

namespace {

// Screen passed to Read as the visible screen: its right edge is x 1919 and its bottom is y 1079.
const QRect Screen(0, 0, 1920, 1080);

// If the open fails, this records a non-fatal failure and returns an empty string, so the caller's
// own text checks fail too.
QString ReadText(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromLatin1(file.readAll());
}

// ASSERT_TRUE inside a void helper returns from the helper only; the calling test goes on after
// the recorded failure.
void WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Builds every palette compared in these tests with the same grid shape, 8 × 3 = 24 cells, so
// cells can be compared position by position.
ColorButtonGrid DefaultPalette() {
    ColorButtonGrid palette;
    palette.Build(40, 80, 8, 3);
    CDlgToolBox::FillDefaultPalette(palette);
    return palette;
}

class SettingsFileTest : public ::testing::Test {
protected:
    // TestApp() comes first because the dialogs below need an application object. The fixed sizes
    // make frame positions comparable between the saved and the restored dialogs.
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath(QStringLiteral("nurimoko.ini"));
        toolBox = std::make_unique<QDialog>();
        canvas = std::make_unique<QDialog>();
        toolBox->resize(200, 400);
        canvas->resize(300, 250);
    }

    QTemporaryDir folder;
    QString path;
    std::unique_ptr<QDialog> toolBox;
    std::unique_ptr<QDialog> canvas;
};

} // namespace

// The expected values show how PathFor works: it keeps the folder as given, drops only the last
// extension of the file name and joins ".ini" with a forward slash. Dots in a folder name, as in
// "a.b", are left alone, and "my.paint.bin" loses only ".bin".
TEST(SettingsFilePath, FolderAndNameWithoutExtension) {
    struct Case {
        const char* executable;
        const char* settings;
    };
    for (const Case& c : {Case{"C:\\Tools\\paint.exe", "C:\\Tools/paint.ini"},
                          Case{"/opt/nurimoko/bin/nurimoko", "/opt/nurimoko/bin/nurimoko.ini"},
                          Case{"/opt/a.b/prog", "/opt/a.b/prog.ini"},
                          Case{"/usr/local/bin/my.paint.bin", "/usr/local/bin/my.paint.ini"}}) {
        SCOPED_TRACE(c.executable);
        EXPECT_EQ(SettingsFile::PathFor(QString::fromLatin1(c.executable)), QString::fromLatin1(c.settings));
    }
}

// Choose tries the executable's folder first. When that fails it uses the fallback folder, and the
// isDir check below shows that Choose creates the fallback folder if it is missing.
TEST(SettingsFilePath, FallsBackWhenTheExecutableFolderIsNotWritable) {
    QTemporaryDir programs;
    QTemporaryDir config;
    ASSERT_TRUE(programs.isValid() && config.isValid());
    const QString executable = programs.filePath(QStringLiteral("nurimoko"));
    EXPECT_EQ(SettingsFile::Choose(executable, config.path()),
              programs.filePath(QStringLiteral("nurimoko.ini")));
    // A folder that cannot take the file (here: one that does not exist) sends it to the fallback folder.
    const QString nowhere = programs.filePath(QStringLiteral("gone/nurimoko"));
    const QString chosen = SettingsFile::Choose(nowhere, config.path() + QStringLiteral("/sub"));
    EXPECT_EQ(chosen, config.path() + QStringLiteral("/sub/nurimoko.ini"));
    EXPECT_TRUE(QFileInfo(config.path() + QStringLiteral("/sub")).isDir());
}

// CanWrite is expected to open the target for writing rather than inspect permission bits. Three
// cases are checked: a folder occupying the file name, a writable folder (where the probe must
// leave nothing behind) and an existing file, whose content must stay byte for byte the same.
TEST(SettingsFilePath, WritabilityIsTriedNotReadFromPermissions) {
    QTemporaryDir programs;
    QTemporaryDir config;
    ASSERT_TRUE(programs.isValid() && config.isValid());
    // Japanese folder names, as a painter's own folders on Windows are.
    const QString folder = programs.filePath(QStringLiteral("プログラム"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString executable = folder + QStringLiteral("/nurimoko.exe");

    // A name that is taken by a folder looks writable by its permissions but cannot take the file.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/nurimoko.ini")));
    EXPECT_FALSE(SettingsFile::CanWrite(folder + QStringLiteral("/nurimoko.ini")));
    EXPECT_EQ(SettingsFile::Choose(executable, config.path()),
              config.filePath(QStringLiteral("nurimoko.ini")));
    ASSERT_TRUE(QDir(folder).rmdir(QStringLiteral("nurimoko.ini")));

    // A writable folder keeps the file beside the program; the try leaves nothing behind.
    EXPECT_EQ(SettingsFile::Choose(executable, config.path()), folder + QStringLiteral("/nurimoko.ini"));
    // An empty list, hidden entries included, proves that the write probe left no file or
    // temporary behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // An existing settings file is tried without being changed.
    WriteText(folder + QStringLiteral("/nurimoko.ini"), "[Dialog_toolbox]\r\nTop=5\r\n");
    EXPECT_TRUE(SettingsFile::CanWrite(folder + QStringLiteral("/nurimoko.ini")));
    EXPECT_EQ(ReadText(folder + QStringLiteral("/nurimoko.ini")),
              QStringLiteral("[Dialog_toolbox]\r\nTop=5\r\n"));

    // A folder the user may not write into (where the system enforces it: not for the superuser).
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/nurimoko.ini")));
    // Probes first whether the system really refuses the write. A superuser may still write, so
    // the refusal checks run only when the probe failed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool refused = !QFile(folder + QStringLiteral("/probe")).open(QIODevice::WriteOnly);
    QFile::remove(folder + QStringLiteral("/probe"));
    if (refused) {
        EXPECT_FALSE(SettingsFile::CanWrite(folder + QStringLiteral("/nurimoko.ini")));
        EXPECT_EQ(SettingsFile::Choose(executable, config.path()),
                  config.filePath(QStringLiteral("nurimoko.ini")));
    }
    // Restores write permission so that QTemporaryDir can remove the folder when the test ends.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The canvas is shown, minimized and then hidden, so it is stored as not displayed. The tool box
// is stored as displayed, which produces the Display=1 line checked below.
TEST_F(SettingsFileTest, WrittenAtCloseAndRestoredAtTheNextStart) {
    toolBox->move(100, 150);
    toolBox->show();
    canvas->move(700, 20);
    canvas->show();
    canvas->showMinimized();
    canvas->hide();
    ColorButtonGrid palette = DefaultPalette();
    palette.Cell(3, 1) = ColorButton{1, 0.25f, 0.4f, 0.6f};
    palette.Cell(7, 0).used = 0; // emptied, keeps its colour values
    palette.Cell(0, 2) = ColorButton{1, 1.0f, 1.0f, 1.0f};
    ASSERT_TRUE(SettingsFile::Write(path, toolBox.get(), canvas.get(), &palette));

    const QString text = ReadText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("[Dialog_toolbox]\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("[Dialog_background]\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nDisplay=1\r\n")));
    // Key 00 belongs to cell (7,0), as the garbage-values test also shows. An emptied cell still
    // writes its colour, so flag 0 appears together with a hue.
    EXPECT_TRUE(text.contains(QStringLiteral("ColorButton00-flag=0\r\n")));
    // The expectations pair a stored 100000 with a value of 1.0, the scale the numbers are written
    // in.
    EXPECT_TRUE(text.contains(QStringLiteral("ColorButton00-H=100000\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("ColorButton23-S=100000\r\n")));
    // 96 = 24 cells × four keys each (flag, H, L, S).
    EXPECT_EQ(text.count(QStringLiteral("ColorButton")), 96);

    auto nextToolBox = std::make_unique<QDialog>();
    auto nextCanvas = std::make_unique<QDialog>();
    nextToolBox->resize(200, 400);
    nextCanvas->resize(300, 250);
    ColorButtonGrid next = DefaultPalette();
    // Read is called without a free area, so the stored corners are used as they stand.
    SettingsFile::Read(path, nextToolBox.get(), nextCanvas.get(), &next, Screen);
    EXPECT_EQ(nextToolBox->frameGeometry().topLeft(), toolBox->frameGeometry().topLeft());
    EXPECT_EQ(nextCanvas->frameGeometry().topLeft(), canvas->frameGeometry().topLeft());
    EXPECT_TRUE(nextToolBox->isVisible());
    EXPECT_FALSE(nextCanvas->isVisible());
    for (const GridCell& at : next.KeyOrder()) {
        // Labels each cell by row and column, for example cell (3,1) → 31.
        SCOPED_TRACE(at.row * 10 + at.column);
        const ColorButton& a = palette.Cell(at.row, at.column);
        const ColorButton& b = next.Cell(at.row, at.column);
        EXPECT_EQ(a.used, b.used);
        EXPECT_NEAR(a.hue, b.hue, 1e-5);
        EXPECT_NEAR(a.lightness, b.lightness, 1e-5);
        EXPECT_NEAR(a.saturation, b.saturation, 1e-5);
    }
    EXPECT_EQ(next.Cell(7, 0).used, 0);
    EXPECT_FLOAT_EQ(next.Cell(7, 0).hue, 1.0f);
    EXPECT_FLOAT_EQ(next.Cell(0, 2).hue, 1.0f);
}

// With no settings file, the tool box goes to the top-right corner of the free area and the canvas
// dialog sits directly to its left. The palette keeps the defaults: (7,0) is used and (3,1) is
// empty.
TEST_F(SettingsFileTest, AMissingFileOpensBothBesideTheCanvasWithTheDefaultPalette) {
    // The part of the screen below the main window's menu and tool bar.
    const QRect free(0, 88, 1920, 992);
    ColorButtonGrid palette = DefaultPalette();
    SettingsFile::Read(folder.filePath(QStringLiteral("none.ini")), toolBox.get(), canvas.get(), &palette,
                       Screen, free);
    const QRect tool = toolBox->frameGeometry();
    const QRect other = canvas->frameGeometry();
    EXPECT_TRUE(toolBox->isVisible());
    EXPECT_TRUE(canvas->isVisible());
    EXPECT_FALSE(toolBox->isMinimized());
    EXPECT_EQ(tool.right(), free.right());
    EXPECT_EQ(tool.top(), free.top());
    EXPECT_EQ(other.right() + 1, tool.left());
    EXPECT_EQ(other.top(), free.top());
    EXPECT_EQ(palette.Cell(7, 0).used, 1);
    EXPECT_EQ(palette.Cell(3, 1).used, 0);
}

// PlacesBeside puts the tool box in the area's top-right corner. The canvas dialog goes to its
// left when both widths fit (280 + 320 = 600 ≤ 1920 or 1280), and otherwise below it (600 > 500 in
// the narrow case).
TEST(SettingsFilePlaces, FirstStartPlacesStayInTheFreeAreaWithoutOverlapping) {
    struct Case {
        const char* name;
        QRect area;
        bool sideBySide; // else the canvas dialog goes under the tool box
    };
    const QSize tool(280, 520);
    const QSize other(320, 380);
    for (const Case& c : {Case{"wide screen", QRect(0, 88, 1920, 992), true},
                          Case{"screen away from the origin", QRect(1920, 150, 1280, 874), true},
                          Case{"narrow and tall", QRect(0, 60, 500, 1100), false}}) {
        SCOPED_TRACE(c.name);
        const SettingsFile::FirstStartPlaces places = SettingsFile::PlacesBeside(c.area, tool, other);
        const QRect t(places.toolBox, tool);
        const QRect o(places.canvasDialog, other);
        EXPECT_TRUE(c.area.contains(t));
        EXPECT_TRUE(c.area.contains(o));
        EXPECT_FALSE(t.intersects(o));
        EXPECT_EQ(t.right(), c.area.right());
        EXPECT_EQ(t.top(), c.area.top());
        if (c.sideBySide) {
            EXPECT_EQ(o.right() + 1, t.left());
            EXPECT_EQ(o.top(), c.area.top());
        } else {
            EXPECT_EQ(o.top(), t.bottom() + 1);
        }
    }
    // An area too small for both keeps each one inside it as far as it goes.
    const QRect tiny(0, 50, 400, 300);
    const SettingsFile::FirstStartPlaces places = SettingsFile::PlacesBeside(tiny, tool, other);
    // The tool box stays flush with the right edge, at x 0 + 400 − 280 = 120. Its height of 520 is
    // more than the area's 300, so only its top is kept inside.
    EXPECT_EQ(places.toolBox, QPoint(tiny.right() + 1 - tool.width(), tiny.top()));
    EXPECT_EQ(places.canvasDialog, QPoint(tiny.left(), tiny.top()));
}

// Out-of-range corners are clamped. Left=5000 brings the tool box to the right edge and Top=-40 to
// 0. For the canvas, Left=-7 becomes 0 and Top=99999 puts its bottom on the screen's last row. A
// null palette is not touched.
TEST_F(SettingsFileTest, PositionsArePulledBackOntoTheScreen) {
    WriteText(path, "[Dialog_toolbox]\r\nTop=-40\r\nLeft=5000\r\nDisplay=1\r\n"
                    "[Dialog_background]\r\nTop=99999\r\nLeft=-7\r\nDisplay=1\r\n");
    SettingsFile::Read(path, toolBox.get(), canvas.get(), nullptr, Screen);
    const QRect tool = toolBox->frameGeometry();
    EXPECT_EQ(tool.left() + tool.width(), 1920);
    EXPECT_EQ(tool.top(), 0);
    const QRect other = canvas->frameGeometry();
    EXPECT_EQ(other.left(), 0);
    EXPECT_EQ(other.top() + other.height(), 1080);
}

// Two frames that overlap are moved apart as little as needed; on a screen too narrow for both side by
// side one reaches past the edge rather than cover the other.
TEST(SettingsFilePlaces, OverlappingToolWindowsAreKeptApart) {
    // Side by side these frames need 479 + 554 = 1033 pixels, 9 more than the small screen's 1024,
    // which is why the second case cannot be whole on screen.
    const QSize tool(479, 627);
    const QSize other(554, 464);
    struct Case {
        const char* name;
        QRect screen;
        QPoint tool;
        QPoint other;
        bool wholeOnScreen; // both frames fit on the screen without overlapping
    };
    const Case cases[] = {
        {"apart already", QRect(0, 0, 1920, 1080), QPoint(1400, 80), QPoint(800, 80), true},
        {"small screen, both pulled to its right edge", QRect(0, 0, 1024, 768), QPoint(545, 80),
         QPoint(470, 80), false},
        {"large screen, the same corner", QRect(0, 0, 1920, 1080), QPoint(600, 100), QPoint(600, 100), true},
        {"screen away from the origin", QRect(1920, 200, 1280, 1024), QPoint(2500, 300), QPoint(2400, 350),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsFile::ToolWindowCorners apart =
            SettingsFile::KeepApart(c.screen, QRect(c.tool, tool), QRect(c.other, other));
        const QRect t(apart.toolBox, tool);
        const QRect o(apart.canvasDialog, other);
        EXPECT_FALSE(t.intersects(o));
        // Frames that did not overlap to begin with must keep their corners. In the first case 800
        // + 554 = 1354 ≤ 1400, so they are already apart.
        if (!QRect(c.tool, tool).intersects(QRect(c.other, other))) {
            EXPECT_EQ(apart.toolBox, c.tool);
            EXPECT_EQ(apart.canvasDialog, c.other);
        }
        if (c.wholeOnScreen) {
            EXPECT_TRUE(c.screen.contains(t));
            EXPECT_TRUE(c.screen.contains(o));
        } else {
            // Nine pixels too narrow: no more than those go past the edge.
            const QRect seenT = t.intersected(c.screen);
            const QRect seenO = o.intersected(c.screen);
            // Together the visible parts span at least the screen's width, so only the 9 surplus
            // pixels can be off screen. The frames are moved sideways only, so their full heights
            // stay visible.
            EXPECT_GE(seenT.width() + seenO.width(), c.screen.width());
            EXPECT_EQ(seenT.height(), tool.height());
            EXPECT_EQ(seenO.height(), other.height());
        }
    }
}

// Places stored on a 1920 × 1080 screen, read on 1024 × 768: both tool windows come back on the screen and
// neither covers the other.
TEST_F(SettingsFileTest, PlacesFromALargerScreenDoNotMakeTheToolWindowsOverlap) {
    // Both Left values are past 1024, so both dialogs must be pulled back onto the smaller screen
    // and then kept apart.
    WriteText(path, "[Dialog_toolbox]\r\nTop=80\r\nLeft=1500\r\nDisplay=1\r\n"
                    "[Dialog_background]\r\nTop=80\r\nLeft=1080\r\nDisplay=1\r\n");
    toolBox->resize(477, 605);
    canvas->resize(552, 442);
    const QRect small(0, 0, 1024, 768);
    SettingsFile::Read(path, toolBox.get(), canvas.get(), nullptr, small);
    ASSERT_TRUE(toolBox->isVisible());
    ASSERT_TRUE(canvas->isVisible());
    const QRect tool(toolBox->pos(), ToolWindow::ExpectedFrameSize(*toolBox));
    const QRect other(canvas->pos(), ToolWindow::ExpectedFrameSize(*canvas));
    EXPECT_FALSE(tool.intersects(other));
    EXPECT_TRUE(small.contains(tool)) << "the tool box, stored further right, stays at the right edge";
    EXPECT_EQ(tool.right(), small.right());
    EXPECT_EQ(tool.top(), 80);
    EXPECT_EQ(other.top(), 80);
    // The inner widths 477 + 552 exceed 1024, so the canvas may reach past the left edge, but by
    // no more than 20 pixels.
    EXPECT_GE(other.intersected(small).width(), other.width() - 20);

    // One of them hidden: the shown one keeps its place.
    WriteText(path, "[Dialog_toolbox]\r\nTop=80\r\nLeft=1500\r\nDisplay=1\r\n"
                    "[Dialog_background]\r\nTop=80\r\nLeft=1080\r\nDisplay=0\r\n");
    SettingsFile::Read(path, toolBox.get(), canvas.get(), nullptr, small);
    EXPECT_FALSE(canvas->isVisible());
    // When the canvas is hidden, it is clamped on its own and ends flush with the right edge,
    // because there is nothing to keep it apart from.
    EXPECT_EQ(canvas->pos().x(), small.right() + 1 - other.width());
}

// This file uses LF line ends, which Read accepts as well. Values that fail to parse or are out of
// range must still leave both dialogs on the screen and every palette cell within range.
TEST_F(SettingsFileTest, GarbageValuesStillStartWithTheDialogsOnTheScreen) {
    WriteText(path, "[Dialog_toolbox]\nTop=abc\nLeft=-99999999999999\nDisplay=yes\nColorButton00-flag=7\n"
                    "ColorButton00-H=99999999999\nColorButton00-L=-5\nColorButton00-S=12x\n"
                    "ColorButton01-flag=\n[Dialog_background]\nTop=2147483647\nLeft=2147483647\nDisplay=1\n");
    // A window larger than the screen keeps its top-left corner on it.
    canvas->resize(2500, 300);
    ColorButtonGrid palette = DefaultPalette();
    SettingsFile::Read(path, toolBox.get(), canvas.get(), &palette, Screen);
    EXPECT_TRUE(Screen.contains(toolBox->frameGeometry()));
    EXPECT_TRUE(Screen.contains(canvas->frameGeometry().topLeft()));
    // The 2500-pixel canvas is wider than the screen, so only its top-left corner is kept on it.
    // Top=2147483647 ends with the frame's bottom on the last row, 1079.
    EXPECT_EQ(canvas->frameGeometry().bottom(), 1079);
    const ColorButton& first = palette.Cell(7, 0);
    // Flag 7 reads as used, H 99999999999 is clamped to 1.0 and L -5 to 0. S "12x" is read up to
    // the letter, so it becomes 12 / 100000 = 0.00012.
    EXPECT_EQ(first.used, 1);
    EXPECT_FLOAT_EQ(first.hue, 1.0f);
    EXPECT_FLOAT_EQ(first.lightness, 0.0f);
    EXPECT_FLOAT_EQ(first.saturation, 0.00012f);
    // An empty flag reads as 0: the cell is stored as empty.
    EXPECT_EQ(palette.Cell(6, 0).used, 0);
}

// Read stops at the first key number with no flag line. Without key 00, no cell is read at all.
// Without key 05, keys 00 to 04 are read and every later cell keeps its default.
TEST_F(SettingsFileTest, AMissingFlagStopsTheNumbering) {
    ColorButtonGrid stored;
    stored.Build(40, 80, 8, 3);
    for (const GridCell& at : stored.KeyOrder()) {
        stored.Cell(at.row, at.column) = ColorButton{1, 0.5f, 0.5f, 0.5f};
    }
    // Null dialogs make Write store only the palette.
    ASSERT_TRUE(SettingsFile::Write(path, nullptr, nullptr, &stored));
    const ColorButtonGrid defaults = DefaultPalette();
    {
        QString text = ReadText(path);
        text.replace(QStringLiteral("ColorButton00-flag=1\r\n"), QString());
        WriteText(path, text.toLatin1());
    }
    ColorButtonGrid palette = DefaultPalette();
    SettingsFile::Read(path, nullptr, nullptr, &palette, Screen);
    for (const GridCell& at : palette.KeyOrder()) {
        const ColorButton& cell = palette.Cell(at.row, at.column);
        const ColorButton& fresh = defaults.Cell(at.row, at.column);
        EXPECT_EQ(cell.used, fresh.used);
        EXPECT_FLOAT_EQ(cell.hue, fresh.hue);
    }

    ASSERT_TRUE(SettingsFile::Write(path, nullptr, nullptr, &stored));
    QString text = ReadText(path);
    text.replace(QStringLiteral("ColorButton05-flag=1\r\n"), QString());
    WriteText(path, text.toLatin1());
    palette = DefaultPalette();
    SettingsFile::Read(path, nullptr, nullptr, &palette, Screen);
    const std::vector<GridCell> order = palette.KeyOrder();
    for (std::size_t n = 0; n < order.size(); ++n) {
        SCOPED_TRACE(n);
        const ColorButton& cell = palette.Cell(order[n].row, order[n].column);
        const ColorButton& fresh = defaults.Cell(order[n].row, order[n].column);
        if (n < 5) {
            EXPECT_FLOAT_EQ(cell.lightness, 0.5f);
            EXPECT_EQ(cell.used, 1);
        } else {
            EXPECT_EQ(cell.used, fresh.used);
            EXPECT_FLOAT_EQ(cell.lightness, fresh.lightness);
        }
    }
}

// ProfileFile matches section and key names without regard to case and trims spaces around keys
// and values. "0x10" reads as 0, because only the leading digits count, and a missing key gives
// the default. Save keeps comments and other sections and rewrites changed keys in their original
// case. New keys go at the end of their section, a new section follows a blank line, and every
// line ends in CRLF.
TEST(ProfileFile, ReadsLikeAPrivateProfileAndKeepsOtherLines) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("x.ini"));
    WriteText(path, "; made by hand\n[other]\nname = value\n\n[dialog_TOOLBOX]\n  top = 12 \nLeft=0x10\n");
    ProfileFile profile;
    profile.Load(path);
    EXPECT_EQ(profile.GetInt("Dialog_toolbox", "Top", -1), 12);
    EXPECT_EQ(profile.GetInt("Dialog_toolbox", "Left", -1), 0);
    EXPECT_EQ(profile.GetInt("Dialog_toolbox", "Display", -1), -1);
    EXPECT_EQ(profile.GetString("other", "name"), std::optional<std::string>("value"));
    profile.SetInt("Dialog_toolbox", "Display", 1);
    profile.SetInt("Dialog_toolbox", "Top", -3);
    profile.SetInt("Dialog_background", "Top", 4);
    ASSERT_TRUE(profile.Save(path));
    EXPECT_EQ(ReadText(path),
              QStringLiteral("; made by hand\r\n[other]\r\nname=value\r\n\r\n[dialog_TOOLBOX]\r\n"
                             "top=-3\r\nLeft=0x10\r\nDisplay=1\r\n\r\n[Dialog_background]\r\n"
                             "Top=4\r\n"));
}

// RegisterCurrentColour is expected to store the colour in cell (3,1), which DefaultPalette leaves
// empty. The tool box is never shown, so it is stored as not displayed and the restored one stays
// hidden.
TEST_F(SettingsFileTest, TheToolBoxPaletteRoundTrips) {
    CDlgToolBox box(nullptr, nullptr);
    box.SetCurrentColour(0.123f, 0.456f, 0.789f);
    box.RegisterCurrentColour();
    ASSERT_TRUE(SettingsFile::Write(path, &box, nullptr, &box.Palette()));
    CDlgToolBox next(nullptr, nullptr);
    SettingsFile::Read(path, &next, nullptr, &next.Palette(), Screen);
    const ColorButton& cell = next.Palette().Cell(3, 1);
    EXPECT_EQ(cell.used, 1);
    EXPECT_NEAR(cell.hue, 0.123f, 1e-5);
    EXPECT_NEAR(cell.lightness, 0.456f, 1e-5);
    EXPECT_NEAR(cell.saturation, 0.789f, 1e-5);
    EXPECT_FALSE(next.isVisible()); // stored while never shown
}
