/*
 * ProfileFile reads INI-style text into a preamble and a list of sections. Each line keeps its raw
 * text, so comments, blank lines and untouched lines are written back as they were. Sections and
 * keys are looked up without regard to case, and the first match wins. The SettingsFile functions
 * choose a writable settings path, place the two tool windows from their stored corners or
 * first-start places, keep them on the screen and apart, and store their corners, the palette and
 * the pen-pressure switch. Read and Write each load the file afresh, so Write keeps every key it
 * does not set.
 */
#include "app/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <functional>

#include "app/ToolWindows.h"
#include "toolbox/ColorButtonGrid.h"

namespace {

std::string Trim(const std::string& s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    // Whitespace is what std::isspace reports; a string of spaces only becomes empty.
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) {
        ++b;
    }
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) {
        --e;
    }
    return s.substr(b, e - b);
}

bool SameName(const std::string& a, const std::string& b) {
    // Sizes are checked first, then the bytes are compared one by one through std::tolower.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Leading sign and digits; a number too large for an int saturates instead of wrapping.
int ParseLeadingInt(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        // The cap at INT_MAX + 1 keeps the product from overflowing and still lets "-2147483648"
        // reach INT_MIN. For example, "99999999999" stops at 2147483648 and is then clamped to
        // INT_MAX. "12abc" gives 12.
        value = std::min<long long>(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
        ++i;
    }
    if (negative) {
        value = -value;
    }
    // Text with no digits at all gives 0.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::string KeyName(const char* pattern, int number) {
    char buffer[40];
    // A name longer than the buffer is cut short by snprintf; the patterns used here give names
    // such as "ColorButton07-H".
    std::snprintf(buffer, sizeof buffer, pattern, number);
    return buffer;
}

float StoredFraction(int value) {
    // Fractions are stored as integers times 100000: 25000 reads back as 0.25, and values below 0
    // or above 100000 are clamped.
    return std::clamp(static_cast<float>(value) / 100000.0f, 0.0f, 1.0f);
}

} // namespace

void ProfileFile::Load(const QString& path) {
    preamble_.clear();
    sections_.clear();
    QFile file(path);
    // A missing or unreadable file leaves the profile empty, so Read takes defaults and Write
    // starts a new file.
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray bytes = file.readAll();
    std::string text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string raw = text.substr(start, end - start);
        // Both CRLF and LF line ends are accepted; the CR is cut before trimming, and raw keeps
        // any other whitespace.
        if (!raw.empty() && raw.back() == '\r') {
            raw.pop_back();
        }
        start = end + 1;
        const std::string trimmed = Trim(raw);
        // A header's name is the trimmed text between '[' and the first ']', or the line's end if
        // there is none: "[ Recent_files ] x" gives "Recent_files". A repeated name starts a
        // second section, but Find only ever returns the first.
        if (trimmed.size() >= 2 && trimmed.front() == '[') {
            const std::size_t close = trimmed.find(']');
            const std::string name =
                Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            sections_.push_back(Section{name, {}});
            continue;
        }
        Line line;
        line.raw = raw;
        const std::size_t eq = trimmed.find('=');
        // Only a line that is not a ';' comment and has something before its '=' gets a key. "=x"
        // and comments keep just their raw text and are written back unchanged.
        if (!trimmed.empty() && trimmed.front() != ';' && eq != std::string::npos && eq > 0) {
            line.key = Trim(trimmed.substr(0, eq));
            line.value = Trim(trimmed.substr(eq + 1));
        }
        (sections_.empty() ? preamble_ : sections_.back().lines).push_back(line);
    }
}

bool ProfileFile::Save(const QString& path) const {
    std::string text;
    auto put = [&text](const Line& line) {
        // A keyed line is written as "key=value", so spaces it had around '=' are gone; every
        // other line is written as read. Every line ends in CRLF.
        text += line.key.empty() ? line.raw : line.key + "=" + line.value;
        text += "\r\n";
    };
    for (const Line& line : preamble_) {
        put(line);
    }
    for (const Section& section : sections_) {
        text += "[" + section.name + "]\r\n";
        for (const Line& line : section.lines) {
            put(line);
        }
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // A short write cancels, so commit is never reached with part of the text.
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool ProfileFile::IsBlank(const Line& line) {
    // A comment line is not blank: only a keyless line of whitespace is.
    return line.key.empty() && Trim(line.raw).empty();
}

ProfileFile::Section* ProfileFile::Find(const std::string& section) {
    for (Section& s : sections_) {
        if (SameName(s.name, section)) {
            return &s;
        }
    }
    return nullptr;
}

const ProfileFile::Section* ProfileFile::Find(const std::string& section) const {
    // Reuses the non-const search; the result is handed back as const, so nothing is changed
    // through it.
    return const_cast<ProfileFile*>(this)->Find(section);
}

std::optional<std::string> ProfileFile::GetString(const std::string& section, const std::string& key) const {
    if (const Section* s = Find(section)) {
        for (const Line& line : s->lines) {
            if (!line.key.empty() && SameName(line.key, key)) {
                return line.value;
            }
        }
    }
    return std::nullopt;
}

int ProfileFile::GetInt(const std::string& section, const std::string& key, int fallback) const {
    const std::optional<std::string> value = GetString(section, key);
    // A key that is present but holds no number gives 0, not the fallback.
    return value ? ParseLeadingInt(*value) : fallback;
}

void ProfileFile::SetString(const std::string& section, const std::string& key, const std::string& value) {
    Section* s = Find(section);
    if (!s) {
        // Like the platform's writer, a new section is set off from the one before by a blank line.
        if (!sections_.empty() && !sections_.back().lines.empty() &&
            !IsBlank(sections_.back().lines.back())) {
            sections_.back().lines.push_back(Line{});
        }
        sections_.push_back(Section{section, {}});
        s = &sections_.back();
    }
    for (Line& line : s->lines) {
        // Only the first line with that key is updated; any later duplicate stays as it was.
        if (!line.key.empty() && SameName(line.key, key)) {
            line.value = value;
            return;
        }
    }
    // New keys go after the section's last key, before any blank lines that separate it from the next.
    auto at = s->lines.end();
    // For example, a section whose lines are "a=1", "", "" gets "b=2" right after "a=1", and the
    // two blank lines still come before the next header.
    while (at != s->lines.begin() && IsBlank(*std::prev(at))) {
        --at;
    }
    s->lines.insert(at, Line{key, value, {}});
}

void ProfileFile::Remove(const std::string& section, const std::string& key) {
    if (Section* s = Find(section)) {
        // Every line with that key goes, not only the first.
        std::erase_if(s->lines,
                      [&key](const Line& line) { return !line.key.empty() && SameName(line.key, key); });
    }
}

void ProfileFile::SetInt(const std::string& section, const std::string& key, int value) {
    char buffer[16];
    // Sixteen bytes hold any int with its sign and the terminator.
    std::snprintf(buffer, sizeof buffer, "%d", value);
    SetString(section, key, buffer);
}

namespace SettingsFile {

QString PathFor(const QString& executablePath) {
    // Both kinds of separator are searched for. "C:/app/paint.exe" gives "C:/app/paint.ini",
    // "/usr/bin/paint" gives "/usr/bin/paint.ini", and with no slash at all the folder is ".".
    const int slash = std::max(executablePath.lastIndexOf('/'), executablePath.lastIndexOf('\\'));
    const QString folder = slash >= 0 ? executablePath.left(slash) : QStringLiteral(".");
    const int dot = executablePath.lastIndexOf('.');
    // dot > slash ignores a dot in a folder name, as in "/my.dir/paint", whose base stays "paint".
    const QString base =
        dot > slash ? executablePath.mid(slash + 1, dot - slash - 1) : executablePath.mid(slash + 1);
    return QStringLiteral("%1/%2.ini").arg(folder, base);
}

bool CanWrite(const QString& path) {
    // Tried, not read from the permission bits: Windows answers "writable" for a folder such as
    // Program Files whose access list refuses the user, and the superuser may write anywhere.
    QFile file(path);
    if (file.exists()) {
        // A folder with the settings file's name fails isFile and counts as not writable.
        return QFileInfo(path).isFile() && file.open(QIODevice::ReadWrite); // opened, not truncated
    }
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir()) {
        return false;
    }
    QTemporaryFile probe(folder.absoluteFilePath() + QStringLiteral("/.nurimoko-XXXXXX"));
    // The probe file is removed again when probe goes out of scope.
    return probe.open();
}

QString Choose(const QString& executablePath, const QString& fallbackFolder) {
    const QString preferred = PathFor(executablePath);
    const QFileInfo file(preferred);
    if (CanWrite(preferred)) {
        return preferred;
    }
    QString other = fallbackFolder;
    if (other.isEmpty()) {
        other = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    }
    // The folder is made now so that the later save can create the file in it; the file keeps the
    // name derived from the executable.
    QDir().mkpath(other);
    return QDir(other).filePath(file.fileName());
}

FirstStartPlaces PlacesBeside(const QRect& area, QSize toolBox, QSize canvasDialog) {
    const auto inside = [&area](QPoint p, QSize size) {
        // max is applied after min, so a box larger than the area keeps its left or top edge on
        // the area's edge.
        p.setX(std::max(area.left(), std::min(p.x(), area.left() + area.width() - size.width())));
        p.setY(std::max(area.top(), std::min(p.y(), area.top() + area.height() - size.height())));
        return p;
    };
    FirstStartPlaces places;
    places.toolBox = inside(QPoint(area.left() + area.width() - toolBox.width(), area.top()), toolBox);
    const bool sideBySide = toolBox.width() + canvasDialog.width() <= area.width();
    const bool stacked = toolBox.height() + canvasDialog.height() <= area.height();
    // Example: area 1920 wide, tool box 300 wide, dialog 400 wide. 700 fits in 1920, so the dialog
    // goes left of the tool box at x = 1620 - 400 = 1220. Stacking is used only when the two are
    // too wide side by side but tall enough one above the other.
    if (sideBySide || !stacked) {
        places.canvasDialog = QPoint(places.toolBox.x() - canvasDialog.width(), area.top());
    } else {
        places.canvasDialog =
            QPoint(area.left() + area.width() - canvasDialog.width(), places.toolBox.y() + toolBox.height());
    }
    places.canvasDialog = inside(places.canvasDialog, canvasDialog);
    return places;
}

namespace {

// The corner that puts a frame of this size wholly on the screen, as near to the stored corner as it can;
// a window larger than the screen keeps its top-left corner on it.
QPoint OnScreen(long long storedLeft, long long storedTop, QSize frame, const QRect& screen) {
    // long long keeps a stored corner far off the screen plus the frame size from overflowing.
    const long long w = frame.width();
    const long long h = frame.height();
    long long left = std::max<long long>(storedLeft, screen.left());
    if (left + w > screen.left() + static_cast<long long>(screen.width())) {
        left = screen.left() + static_cast<long long>(screen.width()) - w;
    }
    left = std::max<long long>(left, screen.left());
    long long top = std::max<long long>(storedTop, screen.top());
    if (top + h > screen.top() + static_cast<long long>(screen.height())) {
        top = screen.top() + static_cast<long long>(screen.height()) - h;
    }
    top = std::max<long long>(top, screen.top());
    return QPoint(static_cast<int>(left), static_cast<int>(top));
}
} // namespace

ToolWindowCorners KeepApart(const QRect& screen, const QRect& toolBox, const QRect& canvasDialog) {
    const QRect& t = toolBox;
    const QRect& o = canvasDialog;
    // Frames that do not overlap keep their corners unchanged.
    if (!t.intersects(o)) {
        return {t.topLeft(), o.topLeft()};
    }
    // One coordinate of a frame kept on the screen as far as its size allows.
    const auto clampX = [&screen](int x, int width) {
        return std::max(screen.left(), std::min(x, screen.left() + screen.width() - width));
    };
    const auto clampY = [&screen](int y, int height) {
        return std::max(screen.top(), std::min(y, screen.top() + screen.height() - height));
    };
    // Where `moving` goes beside `fixed`: left, right, above, below, keeping its other coordinate.
    const auto around = [&](const QRect& fixed, const QRect& moving) {
        // The left and above positions are not clamped and may lie partly off the screen; the
        // scoring below then prefers candidates that show more.
        return std::vector<QPoint>{
            QPoint(fixed.left() - moving.width(), clampY(moving.top(), moving.height())),
            QPoint(fixed.left() + fixed.width(), clampY(moving.top(), moving.height())),
            QPoint(clampX(moving.left(), moving.width()), fixed.top() - moving.height()),
            QPoint(clampX(moving.left(), moving.width()), fixed.top() + fixed.height()),
        };
    };
    std::vector<ToolWindowCorners> candidates;
    for (const QPoint& p : around(t, o)) {
        candidates.push_back({t.topLeft(), p});
    }
    for (const QPoint& p : around(o, t)) {
        candidates.push_back({p, o.topLeft()});
    }
    // Both to one edge of the screen, one beside the other.
    const int rightEdge = screen.left() + screen.width();
    const int bottomEdge = screen.top() + screen.height();
    // Each of the two windows takes a turn as the outer one, flush with a screen edge, with the
    // other beside it toward the middle.
    for (const bool toolOutside : {true, false}) {
        const QRect& outer = toolOutside ? t : o;
        const QRect& inner = toolOutside ? o : t;
        const auto pair = [&](QPoint outerCorner, QPoint innerCorner) {
            candidates.push_back(toolOutside ? ToolWindowCorners{outerCorner, innerCorner}
                                             : ToolWindowCorners{innerCorner, outerCorner});
        };
        const int outerY = clampY(outer.top(), outer.height());
        const int innerY = clampY(inner.top(), inner.height());
        const int outerX = clampX(outer.left(), outer.width());
        const int innerX = clampX(inner.left(), inner.width());
        // Right edge: the outer frame's right side meets the screen's right edge, and the inner
        // frame ends where the outer begins. Each keeps its clamped y.
        pair(QPoint(rightEdge - outer.width(), outerY),
             QPoint(rightEdge - outer.width() - inner.width(), innerY));
        pair(QPoint(screen.left(), outerY), QPoint(screen.left() + outer.width(), innerY));
        pair(QPoint(outerX, screen.top()), QPoint(innerX, screen.top() + outer.height()));
        pair(QPoint(outerX, bottomEdge - outer.height()),
             QPoint(innerX, bottomEdge - outer.height() - inner.height()));
    }
    const auto shown = [&screen](const QRect& r) {
        const QRect visible = r.intersected(screen);
        // The area of r that lies on the screen, so a frame partly off the screen scores less.
        return static_cast<long long>(visible.width()) * visible.height();
    };
    ToolWindowCorners best{t.topLeft(), o.topLeft()};
    long long bestShown = -1;
    long long bestMoved = 0;
    for (const ToolWindowCorners& c : candidates) {
        const QRect nt(c.toolBox, t.size());
        const QRect no(c.canvasDialog, o.size());
        if (nt.intersects(no)) {
            continue;
        }
        const long long seen = shown(nt) + shown(no);
        const long long moved =
            (c.toolBox - t.topLeft()).manhattanLength() + (c.canvasDialog - o.topLeft()).manhattanLength();
        // The best candidate is the one that does not overlap and shows the most area, with ties
        // going to the smaller total Manhattan movement. If every candidate overlaps, the starting
        // corners are returned.
        if (seen > bestShown || (seen == bestShown && moved < bestMoved)) {
            best = c;
            bestShown = seen;
            bestMoved = moved;
        }
    }
    return best;
}

namespace {

struct StoredPlace {
    bool stored = false;
    long long top = 0;
    long long left = 0;
    bool display = false;
};

StoredPlace StoredPlaceOf(const ProfileFile& profile, const char* section) {
    StoredPlace place;
    // A place counts as stored when any one of its three keys is present; a section holding only
    // "Display" gives the corner 0, 0.
    place.stored = profile.GetString(section, "Top") || profile.GetString(section, "Left") ||
                   profile.GetString(section, "Display");
    place.top = profile.GetInt(section, "Top", 0);
    place.left = profile.GetInt(section, "Left", 0);
    // A window with no stored keys is shown. Once any key is stored, a missing "Display" reads as
    // 0, so the window is hidden.
    place.display = !place.stored || profile.GetInt(section, "Display", 0) != 0;
    return place;
}

// The frame's size: as the window manager framed the shown window, else the one expected.
QSize FrameSizeNow(const QWidget& window, QSize expected) {
    const QSize framed = window.frameGeometry().size();
    // Until the window is shown and framed, frameGeometry has the same size as the window itself,
    // so the expected size stands in.
    return window.isVisible() && framed != window.size() ? framed : expected;
}

} // namespace

void PlaceToolWindows(const ProfileFile& profile, QWidget* toolBox, QWidget* canvasDialog, QRect screen,
                      QRect firstStartArea) {
    // QPointer lets the delayed settle skip a window that was deleted in the meantime.
    const QPointer<QWidget> tool(toolBox);
    const QPointer<QWidget> other(canvasDialog);
    const StoredPlace toolPlace = StoredPlaceOf(profile, ToolBoxSection);
    const StoredPlace otherPlace = StoredPlaceOf(profile, CanvasDialogSection);
    // Only two windows that are both to be shown are kept apart; a hidden one may lie under the
    // other.
    const bool bothShown = tool && other && toolPlace.display && otherPlace.display;
    // The corners for frames of these sizes. The stored corner is the frame's, and move() places the
    // frame: a window placed before it is first shown is framed there by the window manager, so it comes
    // back exactly where it was, unless the screen is smaller or it would cover the other tool window.
    const auto corners = [=](QSize toolFrame, QSize otherFrame) {
        const FirstStartPlaces first = PlacesBeside(firstStartArea, toolFrame, otherFrame);
        ToolWindowCorners c;
        c.toolBox =
            toolPlace.stored ? OnScreen(toolPlace.left, toolPlace.top, toolFrame, screen) : first.toolBox;
        c.canvasDialog = otherPlace.stored ? OnScreen(otherPlace.left, otherPlace.top, otherFrame, screen)
                                           : first.canvasDialog;
        if (bothShown) {
            c = KeepApart(screen, QRect(c.toolBox, toolFrame), QRect(c.canvasDialog, otherFrame));
        }
        return c;
    };
    // Until the windows are framed their frame sizes are a guess; once they are known the corners are
    // worked out again with them.
    const QSize toolExpected = tool ? ToolWindow::ExpectedFrameSize(*tool) : QSize();
    const QSize otherExpected = other ? ToolWindow::ExpectedFrameSize(*other) : QSize();
    const ToolWindowCorners start = corners(toolExpected, otherExpected);
    const auto place = [](QWidget* window, QPoint corner, bool display) {
        if (window == nullptr) {
            return;
        }
        window->move(corner);
        if (display) {
            // showNormal also brings back a window that was minimized or maximized.
            window->showNormal();
        } else {
            window->hide();
        }
    };
    place(tool, start.toolBox, toolPlace.display);
    place(other, start.canvasDialog, otherPlace.display);
    // Some platforms frame a window as it is shown, a window manager does it a moment later.
    const auto settle = [=] {
        const QSize toolFrame = tool ? FrameSizeNow(*tool, toolExpected) : QSize();
        const QSize otherFrame = other ? FrameSizeNow(*other, otherExpected) : QSize();
        // If the frames came out as guessed, the first placement stands and nothing moves.
        if (toolFrame == toolExpected && otherFrame == otherExpected) {
            return;
        }
        const ToolWindowCorners now = corners(toolFrame, otherFrame);
        // Only a visible window is moved, and only when its frame is not already at the new
        // corner.
        if (tool && tool->isVisible() && tool->frameGeometry().topLeft() != now.toolBox) {
            tool->move(now.toolBox);
        }
        if (other && other->isVisible() && other->frameGeometry().topLeft() != now.canvasDialog) {
            other->move(now.canvasDialog);
        }
    };
    // Runs once now, for platforms that frame a window when it is shown, and once after
    // FrameSettleMilliseconds for window managers that frame it later. The timer is tied to one of
    // the windows, so it is dropped if that window is deleted first.
    settle();
    if (QWidget* context = tool ? tool.data() : other.data()) {
        QTimer::singleShot(FrameSettleMilliseconds, context, settle);
    }
}

void StoreDialog(ProfileFile& profile, const char* section, const QWidget* dialog) {
    if (!dialog) {
        return;
    }
    // The frame's corner is stored because that is what move() places on the next start.
    const QRect frame = dialog->frameGeometry();
    profile.SetInt(section, "Top", frame.top());
    profile.SetInt(section, "Left", frame.left());
    // A minimized window is stored as hidden.
    const bool shown = dialog->isVisible() && !dialog->isMinimized();
    profile.SetInt(section, "Display", shown ? 1 : 0);
}

void LoadPalette(const ProfileFile& profile, ColorButtonGrid& palette) {
    int n = 0;
    for (const GridCell& at : palette.KeyOrder()) {
        // A missing flag, or a stored -1, leaves the cell unchanged and does not advance n, so the
        // next cell in key order is read under the same number.
        const int flag = profile.GetInt(ToolBoxSection, KeyName("ColorButton%02d-flag", n), -1);
        if (flag == -1) {
            continue;
        }
        ColorButton& cell = palette.Cell(at.row, at.column);
        // Any non-zero flag counts as used.
        cell.used = flag != 0 ? 1 : 0;
        cell.hue = StoredFraction(profile.GetInt(ToolBoxSection, KeyName("ColorButton%02d-H", n), 0));
        cell.lightness = StoredFraction(profile.GetInt(ToolBoxSection, KeyName("ColorButton%02d-L", n), 0));
        cell.saturation = StoredFraction(profile.GetInt(ToolBoxSection, KeyName("ColorButton%02d-S", n), 0));
        ++n;
    }
}

void StorePalette(ProfileFile& profile, const ColorButtonGrid& palette) {
    int n = 0;
    for (const GridCell& at : palette.KeyOrder()) {
        const ColorButton& cell = palette.Cell(at.row, at.column);
        profile.SetInt(ToolBoxSection, KeyName("ColorButton%02d-flag", n), cell.used);
        // Truncated on the way out: a hue of 0.333333 is stored as 33333.
        profile.SetInt(ToolBoxSection, KeyName("ColorButton%02d-H", n),
                       static_cast<int>(cell.hue * 100000.0f));
        profile.SetInt(ToolBoxSection, KeyName("ColorButton%02d-L", n),
                       static_cast<int>(cell.lightness * 100000.0f));
        profile.SetInt(ToolBoxSection, KeyName("ColorButton%02d-S", n),
                       static_cast<int>(cell.saturation * 100000.0f));
        ++n;
    }
}

bool LoadPenPressure(const ProfileFile& profile) {
    // Pen pressure is on unless it is stored as 0.
    return profile.GetInt(ToolBoxSection, PenPressureKey, 1) != 0;
}

void StorePenPressure(ProfileFile& profile, bool on) {
    profile.SetInt(ToolBoxSection, PenPressureKey, on ? 1 : 0);
}

void Read(const QString& path, QWidget* toolBox, QWidget* canvasDialog, ColorButtonGrid* palette,
          QRect screen, QRect firstStartArea, bool* penPressure) {
    // An empty screen becomes the primary screen's full geometry, or stays empty when there is no
    // primary screen.
    if (screen.isEmpty()) {
        if (const QScreen* primary = QGuiApplication::primaryScreen()) {
            screen = primary->geometry();
        }
    }
    if (firstStartArea.isEmpty()) {
        // The first-start places fall back to the whole screen.
        firstStartArea = screen;
    }
    ProfileFile profile;
    profile.Load(path);
    PlaceToolWindows(profile, toolBox, canvasDialog, screen, firstStartArea);
    if (palette) {
        LoadPalette(profile, *palette);
    }
    if (penPressure) {
        *penPressure = LoadPenPressure(profile);
    }
}

bool Write(const QString& path, const QWidget* toolBox, const QWidget* canvasDialog,
           const ColorButtonGrid* palette, std::optional<bool> penPressure) {
    ProfileFile profile;
    // The file is loaded first so that sections and keys this function does not set survive the
    // rewrite.
    profile.Load(path);
    StoreDialog(profile, ToolBoxSection, toolBox);
    StoreDialog(profile, CanvasDialogSection, canvasDialog);
    if (palette) {
        StorePalette(profile, *palette);
    }
    if (penPressure) {
        StorePenPressure(profile, *penPressure);
    }
    // Null windows, a null palette or an empty pen-pressure value are left as the file had them;
    // the result is whether the save committed.
    return profile.Save(path);
}

} // namespace SettingsFile
