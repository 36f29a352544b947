// nurimoko-sample: paints strokes with chosen brushes along chosen paths, as a painter's mouse would lay
// them, and writes the picture or the paint document. The manual's pictures are made with it; scripts
// use it for generative paintings, batch samples and strokes reproduced exactly.
//
// The strokes run through the same stroke code the canvas view uses (the stroke controller and its
// input state machine), fed with mouse events on a canvas shown whole at zoom 1. Without --points a
// stroke follows built-in points laid out on the canvas; the kinds that work on paint already there
// (eraser, recolouring, stirring, eyedropper) then first get paint to work on. Run it with --help for
// the options.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NurimokoVersion.h"
#include "brushes/RandomSource.h"
#include "brushes/ToolBoxBars.h"
#include "engine/PaintCanvas.h"
#include "persistence/Bmp.h"
#include "persistence/PlatformFile.h"
#include "persistence/PngFile.h"
#include "tools/RandomStrokes.h"
#include "tools/SamplePainter.h"

namespace {

using namespace sample;

// Status 1 is for painting or writing that fails, and 2 for a command line that cannot be used;
// main returns 0 itself on success.
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// Printed to standard output for --help, and after the problem on standard error for each usage
// error; the bar ranges in it are general, and ParseCommandLine checks each bar against the kind's
// own range.
const char Usage[] =
    "usage: nurimoko-sample [CANVAS OPTIONS] STROKE [--stroke STROKE ...] --out FILE\n"
    "       nurimoko-sample [CANVAS OPTIONS] --random-strokes N [STROKE ...] --out FILE\n"
    "       nurimoko-sample --list | --help | --version\n"
    "\n"
    "  --out FILE                 FILE.png or FILE.bmp (the picture) or FILE.mb (a paint document)\n"
    "  --canvas WIDTHxHEIGHT      canvas size, each 16..4096 (default 240x120; --size is the same)\n"
    "  --background R,G,B         solid background colour, each 0..255 (default 255,255,255)\n"
    "  --clock T                  seed the random source with T wherever the calendar clock seeding\n"
    "                             would take the time in seconds: the same arguments give the same\n"
    "                             particles, bit for bit (without it every run differs)\n"
    "  --marks                    mark the clicked points in the picture (not for .mb)\n"
    "  --random-strokes N         first paint N freehand strokes as a painter would, the same N\n"
    "                             strokes on every run: each with one of the kinds simple,\n"
    "                             watercolour, stipple, heaped, rough, spray, multi, faded,\n"
    "                             rainbow and circle at its default bars, in a random colour,\n"
    "                             20..60 mouse steps about 6 pixels apart from a random point\n"
    "                             (with --clock the same particles too); then the STROKEs, if any\n"
    "\n"
    "A STROKE, painted in the order given; --stroke begins the next one:\n"
    "  --brush KIND               brush kind, by name or number (--list shows them); required\n"
    "  --path KIND                path kind (default freehand)\n"
    "  --points \"X,Y X,Y ...\"     canvas points (y upwards, 0 <= X < WIDTH, 0 <= Y < HEIGHT), each\n"
    "                             at the centre of its pixel: for freehand the mouse steps, the first\n"
    "                             being the press; for the other paths the clicks (2 for line and\n"
    "                             circumference, 3 for arc and polygon, polyline and curve end at their\n"
    "                             last point as a double click ends them; an arc goes the shorter way\n"
    "                             round from its start to its end). Without it: built-in points.\n"
    "  --closed                   close a polyline or a curve\n"
    "  Tool-box bars, in bar positions within the kind's range (defaults: the kind's own):\n"
    "  --brush-size N             ブラシサイズ, pixels\n"
    "  --particle-size N          絵の具粒子サイズ, tenths of a pixel\n"
    "  --density N                密度, 5..100\n"
    "  --transparency N           透明度, 0..100\n"
    "  --highlight N              ハイライト強度, 0..100\n"
    "  --thickness N              厚み, 0..100\n"
    "  The tool box's colour and ばらつき bar, kept by later strokes until they set their own:\n"
    "  --colour R,G,B             each 0..255 (at first 255,0,0, the tool box's colour at start)\n"
    "  --variation N              ばらつき, 0..25 (at first 0)\n";

// Pairs a command-line name with the numeric value of its BrushKind or PathKind.
struct NamedKind {
    const char* name;
    std::int32_t value;
};

// The values run 0..16 in table order, each equal to its position, which ParseKind relies on when
// it accepts a number below the table's length.
constexpr NamedKind BrushNames[] = {
    {"simple", 0}, {"rainbow", 1}, {"watercolour", 2}, {"stipple", 3},   {"multi", 4},   {"faded", 5},
    {"spray", 6},  {"heaped", 7},  {"parallel", 8},    {"bellows", 9},   {"radial", 10}, {"circle", 11},
    {"rough", 12}, {"eraser", 13}, {"eyedropper", 14}, {"recolour", 15}, {"stir", 16},
};

// The values run 0..6, each equal to its position, as in BrushNames.
constexpr NamedKind PathNames[] = {
    {"freehand", 0},      {"line", 1}, {"polyline", 2}, {"curve", 3},
    {"circumference", 4}, {"arc", 5},  {"polygon", 6},
};

// A name is matched exactly and case-sensitively first; otherwise a decimal number 0..N-1 is
// accepted, so "3" and "stipple" both give 3, while "17", "3x" and "Simple" fail; strtol's clamped
// overflow also fails the bound check.
template <std::size_t N> bool ParseKind(const char* text, const NamedKind (&names)[N], std::int32_t& out) {
    for (const NamedKind& k : names) {
        if (std::strcmp(text, k.name) == 0) {
            out = k.value;
            return true;
        }
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value >= static_cast<long>(N)) {
        return false;
    }
    out = static_cast<std::int32_t>(value);
    return true;
}

// Used for naming a stroke in error messages; a value not in the table prints as ?.
const char* BrushName(std::int32_t kind) {
    for (const NamedKind& k : BrushNames) {
        if (k.value == kind) {
            return k.name;
        }
    }
    return "?";
}

// A whole decimal number filling the text.
bool ParseWhole(const char* text, long long& out) {
    // errno is cleared first because strtoll sets it only on overflow, and a leftover ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // The whole text must be the number, so empty text and trailing characters, as in "12 ", fail;
    // strtoll itself accepts leading white space and a sign.
    if (end == text || *end != '\0' || errno == ERANGE) {
        return false;
    }
    out = value;
    return true;
}

// Both bounds are inclusive: ParseBar("25", 0, 25, v) succeeds.
bool ParseBar(const char* text, int low, int high, int& out) {
    long long value = 0;
    if (!ParseWhole(text, value) || value < low || value > high) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

bool ParseRgb(const char* text, Rgb& out) {
    int values[3];
    int consumed = 0;
    // %n stores how many characters the three numbers used and does not add to sscanf's count; the
    // character at that position must end the text, so "1,2,3," fails, while "1, 2, 3" passes
    // because %d skips white space.
    if (std::sscanf(text, "%d,%d,%d%n", &values[0], &values[1], &values[2], &consumed) != 3 ||
        text[consumed] != '\0') {
        return false;
    }
    // Each component must be 0..255 inclusive; 256 or -1 rejects the whole colour and leaves out
    // unchanged.
    for (const int v : values) {
        if (v < 0 || v > 255) {
            return false;
        }
    }
    out = Rgb{values[0], values[1], values[2]};
    return true;
}

// "X,Y X,Y ..." separated by white space; finite numbers only.
bool ParsePoints(const char* text, std::vector<CanvasPoint>& out) {
    // out is cleared first, so after a failure it may still hold the points read before the bad
    // one.
    out.clear();
    const char* p = text;
    while (true) {
        // Only space, tab and newline separate pairs; any other character is left for strtof to
        // read.
        while (*p == ' ' || *p == '\t' || *p == '\n') {
            ++p;
        }
        if (*p == '\0') {
            break;
        }
        char* end = nullptr;
        const float x = std::strtof(p, &end);
        // The comma must follow x directly, so "10 ,20" fails, while "10, 20" passes because
        // strtof skips white space before a number.
        if (end == p || *end != ',') {
            return false;
        }
        p = end + 1;
        const float y = std::strtof(p, &end);
        // y must end the text or be followed by a separator, and both numbers must be finite,
        // since strtof also reads inf and nan.
        if (end == p || (*end != '\0' && *end != ' ' && *end != '\t' && *end != '\n') || !std::isfinite(x) ||
            !std::isfinite(y)) {
            return false;
        }
        p = end;
        out.push_back(CanvasPoint{x, y});
    }
    // Empty or blank text fails, so a stroke with --points has at least one point; for example,
    // "10,20 30.5,40" gives two.
    return !out.empty();
}

// One stroke's brush as the command line gives it: the kind, the path and the bars that were set.
struct StrokeOptions {
    // -1 means no --brush has been given yet; ParseCommandLine refuses to store a stroke that is
    // still at -1.
    std::int32_t brush = -1;
    // 0 is freehand in PathNames.
    std::int32_t path = 0;
    bool closed = false;
    // Set as soon as --points is read, before its text is parsed; it decides whether the stroke
    // uses its own points or the built-in ones.
    bool hasPoints = false;
    std::vector<CanvasPoint> points;
    // Each bar stays unset unless given, and an unset bar keeps the kind's default; the values are
    // bar positions, which MakeBrush scales.
    std::optional<int> brushSize;
    std::optional<int> particleSize;
    std::optional<int> density;
    std::optional<int> transparency;
    std::optional<int> highlight;
    std::optional<int> thickness;
    // colour and variation go to the painter, not to the brush record, so later strokes keep them
    // until they set their own.
    std::optional<Rgb> colour;
    std::optional<int> variation;
};

// The kind's default record with the bars of `s` moved as the tool box moves them.
BrushSettings MakeBrush(const StrokeOptions& s) {
    // s.brush must already be a valid kind, which ParseCommandLine ensures before any stroke is
    // painted.
    BrushSettings b = BrushSettings::ForKind(static_cast<BrushKind>(s.brush));
    b.pathKind = static_cast<PathKind>(s.path);
    const bool closable = b.pathKind == PathKind::Polyline || b.pathKind == PathKind::Curve;
    // closed is kept only for a polyline or a curve; for any other path it stays 0 whatever
    // s.closed says.
    b.closed = closable && s.closed ? 1 : 0;
    if (s.brushSize) {
        b.brushSize = static_cast<float>(*s.brushSize);
    }
    if (s.particleSize) {
        // The bar is in tenths of a pixel, so 25 becomes 2.5.
        b.SetParticleSize(static_cast<float>(*s.particleSize) / 10.0f);
    }
    if (s.density) {
        // These bar positions are divided by 100, so density 50 gives 0.5; transparency, highlight
        // and thickness are scaled the same way.
        b.density = static_cast<float>(*s.density) / 100.0f;
    }
    if (s.transparency) {
        b.particle.transparency = static_cast<float>(*s.transparency) / 100.0f;
    }
    if (s.highlight) {
        b.particle.highlight = static_cast<float>(*s.highlight) / 100.0f;
    }
    if (s.thickness) {
        b.particle.thickness = static_cast<float>(*s.thickness) / 100.0f;
    }
    return b;
}

// Fractions of the painter's size become window pixels, truncated toward zero: on a width of 240,
// 0.12 gives 28 (from 28.8); window y grows downward, so 0.72 lies lower than 0.28.
WindowPoint At(const SamplePainter& p, float fx, float fy) {
    return WindowPoint{static_cast<std::int32_t>(fx * static_cast<float>(p.width)),
                       static_cast<std::int32_t>(fy * static_cast<float>(p.height))};
}

// A press, moves every 3 pixels along the points, and a release.
std::vector<Event> Drag(const std::vector<WindowPoint>& through) {
    std::vector<Event> events;
    // through must not be empty, since its first and last points are read; the press is at the
    // first point and the release at the last.
    events.push_back({StrokeEvent::ButtonDown, through.front()});
    for (std::size_t i = 1; i < through.size(); ++i) {
        const WindowPoint a = through[i - 1];
        const WindowPoint b = through[i];
        const float length = static_cast<float>(std::hypot(b.x - a.x, b.y - a.y));
        // Each segment is cut into length/3 pieces, at least one: a 20-pixel segment gives 6 moves
        // at t = 1/6 up to 1, the last landing exactly on its end point, and a zero-length segment
        // still gives one move.
        const int steps = std::max(1, static_cast<int>(length / 3.0f));
        for (int s = 1; s <= steps; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            events.push_back({StrokeEvent::Move,
                              WindowPoint{a.x + static_cast<std::int32_t>(std::lround((b.x - a.x) * t)),
                                          a.y + static_cast<std::int32_t>(std::lround((b.y - a.y) * t))}});
        }
    }
    events.push_back({StrokeEvent::ButtonUp, through.back()});
    return events;
}

// A gentle wave across the picture between the fractions x0 and x1, around the height fy.
std::vector<WindowPoint> Wave(const SamplePainter& p, float x0, float x1, float fy, float amplitude) {
    std::vector<WindowPoint> points;
    // Makes 25 points from x0 to x1 inclusive through one whole sine period; amplitude is a
    // fraction of the height, and a negative amplitude starts the wave the other way, as the
    // stir's -0.3 does.
    const int n = 24;
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / n;
        const float fx = x0 + (x1 - x0) * t;
        points.push_back(
            At(p, fx, fy + amplitude * static_cast<float>(std::sin(t * 2.0 * 3.14159265358979))));
    }
    return points;
}

// The events of the given window points: for freehand a press at the first, a move with the button
// held to every other and the release at the last; for the other paths the mouse moves to every point
// and clicks there, and a polyline or curve ends with a double click on its last point.
std::vector<Event> EventsThrough(PathKind path, const std::vector<WindowPoint>& points,
                                 std::vector<WindowPoint>& marks) {
    std::vector<Event> events;
    // Freehand points are used as given, without the 3-pixel steps Drag adds, and they add no
    // marks.
    if (path == PathKind::Freehand) {
        events.push_back({StrokeEvent::ButtonDown, points.front()});
        for (std::size_t i = 1; i < points.size(); ++i) {
            events.push_back({StrokeEvent::Move, points[i]});
        }
        events.push_back({StrokeEvent::ButtonUp, points.back()});
        return events;
    }
    // Each click is a move to the point, then a press and release there, and the point is recorded
    // for marking.
    for (const WindowPoint& w : points) {
        events.push_back({StrokeEvent::Move, w});
        events.push_back({StrokeEvent::ButtonDown, w});
        events.push_back({StrokeEvent::ButtonUp, w});
        marks.push_back(w);
    }
    // The extra double click on the last point ends a polyline or a curve; the other paths end
    // after their number of clicks.
    if (path == PathKind::Polyline || path == PathKind::Curve) {
        events.push_back({StrokeEvent::DoubleClick, points.back()});
    }
    return events;
}

// The clicks that draw each path kind, as a user would make them, and the points to mark.
std::vector<Event> PathEvents(const SamplePainter& p, PathKind path, std::vector<WindowPoint>& marks) {
    std::vector<Event> events;
    // press clicks at a point and records it for marking; move only moves, as a user's mouse does
    // between clicks.
    const auto press = [&](WindowPoint w) {
        events.push_back({StrokeEvent::ButtonDown, w});
        events.push_back({StrokeEvent::ButtonUp, w});
        marks.push_back(w);
    };
    const auto move = [&](WindowPoint w) { events.push_back({StrokeEvent::Move, w}); };
    switch (path) {
    case PathKind::Freehand:
        // Freehand drags along a wave across the middle and marks nothing.
        return Drag(Wave(p, 0.12f, 0.88f, 0.5f, 0.22f));
    case PathKind::StraightLine:
        // Two clicks, from lower left to upper right, with a move between them.
        press(At(p, 0.12f, 0.72f));
        move(At(p, 0.5f, 0.5f));
        press(At(p, 0.88f, 0.28f));
        break;
    case PathKind::Polyline:
    case PathKind::Curve: {
        // Four points zigzag down and up across the canvas; the double click on the fourth ends
        // the stroke.
        const WindowPoint pts[] = {At(p, 0.1f, 0.75f), At(p, 0.37f, 0.25f), At(p, 0.63f, 0.75f),
                                   At(p, 0.9f, 0.25f)};
        for (const WindowPoint& w : pts) {
            move(w);
            press(w);
        }
        events.push_back({StrokeEvent::DoubleClick, pts[3]});
        break;
    }
    case PathKind::Circumference: {
        const WindowPoint centre = At(p, 0.5f, 0.5f);
        press(centre);
        // The rim click lies 3/10 of the height to the right of the centre click: 36 pixels on a
        // height of 120.
        const WindowPoint rim{centre.x + p.height * 3 / 10, centre.y};
        move(rim);
        press(rim);
        break;
    }
    case PathKind::Arc: {
        // Centre low in the middle; the mouse goes from the left over the top to the right.
        const WindowPoint centre = At(p, 0.5f, 0.7f);
        // On a height of 120 the radius is 50.4, truncated to 50 where the start and end points
        // are placed.
        const float radius = static_cast<float>(p.height) * 0.42f;
        press(centre);
        const WindowPoint start{centre.x - static_cast<std::int32_t>(radius), centre.y};
        move(start);
        press(start);
        // The moves at 175, 165, down to 5 degrees, 18 in all, trace over the top, so the mouse
        // leads the arc upward before the end click.
        for (int a = 175; a >= 5; a -= 10) {
            const double r = a * 3.14159265358979 / 180.0;
            move(WindowPoint{centre.x + static_cast<std::int32_t>(std::lround(radius * std::cos(r))),
                             centre.y - static_cast<std::int32_t>(std::lround(radius * std::sin(r)))});
        }
        const WindowPoint end{centre.x + static_cast<std::int32_t>(radius), centre.y};
        move(end);
        press(end);
        break;
    }
    case PathKind::RegularPolygon: {
        // A pentagon: the second vertex 72 degrees round from the first.
        const WindowPoint centre = At(p, 0.5f, 0.52f);
        const float radius = static_cast<float>(p.height) * 0.36f;
        // Clicks at the centre, then at the top vertex, then at the next vertex round: three
        // clicks in all.
        press(centre);
        const WindowPoint first{centre.x, centre.y - static_cast<std::int32_t>(radius)};
        move(first);
        press(first);
        const double r = 72.0 * 3.14159265358979 / 180.0;
        // x adds r sin 72 and y subtracts r cos 72, so the angle is measured from straight up.
        const WindowPoint next{centre.x + static_cast<std::int32_t>(std::lround(radius * std::sin(r))),
                               centre.y - static_cast<std::int32_t>(std::lround(radius * std::cos(r)))};
        move(next);
        press(next);
        break;
    }
    }
    return events;
}

// Paint for the kinds that work on existing paint: two broad bands of different colours.
ResultCode PaintBands(SamplePainter& p) {
    // Makes two Simple freehand strokes of brush size 50, at a third and at two thirds of the
    // height, across 8 to 92 percent of the width, each in its own colour; the second is painted
    // only if the first succeeded.
    p.SetColour(0.58f, 0.5f, 0.75f);
    ResultCode r = p.Paint(BrushKind::Simple, PathKind::Freehand, 50.0f,
                           Drag({At(p, 0.08f, 0.33f), At(p, 0.92f, 0.33f)}));
    if (r != Result::Success) {
        return r;
    }
    p.SetColour(0.12f, 0.5f, 0.9f);
    return p.Paint(BrushKind::Simple, PathKind::Freehand, 50.0f,
                   Drag({At(p, 0.08f, 0.67f), At(p, 0.92f, 0.67f)}));
}

// The built-in sample of a brush along a path, in the stroke's colour when it sets one.
ResultCode PaintSample(SamplePainter& p, const StrokeOptions& s, bool marks) {
    const auto kind = static_cast<BrushKind>(s.brush);
    const BrushSettings brush = MakeBrush(s);
    switch (kind) {
    case BrushKind::Eraser:
    case BrushKind::Recolour:
    case BrushKind::Stir: {
        // Eraser, recolour and stir first lay the two bands and only then set the stroke's colour,
        // so the bands keep their own colours.
        ResultCode r = PaintBands(p);
        if (r != Result::Success) {
            return r;
        }
        if (s.colour) {
            p.SetColour(*s.colour);
        } else {
            // Without --colour these kinds use this fixed colour, and the painter keeps it for the
            // strokes after.
            p.SetColour(0.95f, 0.55f, 0.9f);
        }
        // Across both bands, so the effect shows on paint of two colours; the stir goes to and fro.
        const std::vector<WindowPoint> across =
            kind == BrushKind::Stir ? Wave(p, 0.2f, 0.8f, 0.5f, -0.3f)
                                    : std::vector<WindowPoint>{At(p, 0.38f, 0.04f), At(p, 0.62f, 0.96f)};
        // The stroke is forced to freehand without closing, whatever --path said.
        BrushSettings freehand = brush;
        freehand.pathKind = PathKind::Freehand;
        freehand.closed = 0;
        return p.Paint(freehand, Drag(across));
    }
    case BrushKind::Eyedropper: {
        ResultCode r = PaintBands(p);
        if (r != Result::Success) {
            return r;
        }
        // Pick the lower band's colour, then paint with it.
        const WindowPoint pick = At(p, 0.2f, 0.6f);
        r = p.Paint(kind, PathKind::Freehand, 0.0f,
                    {{StrokeEvent::ButtonDown, pick}, {StrokeEvent::ButtonUp, pick}});
        if (r != Result::Success) {
            return r;
        }
        r = p.Paint(BrushKind::Simple, PathKind::Freehand, 30.0f,
                    Drag({At(p, 0.45f, 0.1f), At(p, 0.6f, 0.5f), At(p, 0.75f, 0.9f)}));
        // The pick is marked only after both strokes are painted.
        if (marks) {
            p.Mark(pick);
        }
        return r;
    }
    default:
        break;
    }
    // Other kinds keep the painter's current colour unless the stroke sets one.
    if (s.colour) {
        p.SetColour(*s.colour);
    }
    std::vector<WindowPoint> clicked;
    // The path comes from the built brush record, so the built-in clicks match the path MakeBrush
    // stored.
    const std::vector<Event> events = PathEvents(p, brush.pathKind, clicked);
    const ResultCode r = p.Paint(brush, events);
    // Marks are added after the stroke, one at each clicked point.
    if (marks) {
        for (const WindowPoint& w : clicked) {
            p.Mark(w);
        }
    }
    return r;
}

ResultCode PaintStroke(SamplePainter& p, const StrokeOptions& s, bool marks) {
    // Variation is applied before either route is taken, and it stays with the painter for later
    // strokes.
    if (s.variation) {
        p.SetVariation(*s.variation);
    }
    // Without --points the built-in sample runs, bands included; with points no bands are painted,
    // even for the eraser.
    if (!s.hasPoints) {
        return PaintSample(p, s, marks);
    }
    if (s.colour) {
        p.SetColour(*s.colour);
    }
    std::vector<WindowPoint> window;
    // Canvas points, with y upwards, become window points through the painter's own mapping.
    for (const CanvasPoint& c : s.points) {
        window.push_back(p.ToWindow(c));
    }
    std::vector<WindowPoint> clicked;
    const ResultCode r = p.Paint(MakeBrush(s), EventsThrough(static_cast<PathKind>(s.path), window, clicked));
    if (marks) {
        for (const WindowPoint& w : clicked) {
            p.Mark(w);
        }
    }
    return r;
}

enum class OutputKind { Png, Bmp, Document, Unknown };

// The extension after the last dot is lowercased and counts only when that dot follows the last
// forward slash; only / is taken as a separator here.
OutputKind OutputKindOf(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return OutputKind::Unknown;
    }
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "png") {
        return OutputKind::Png;
    }
    if (extension == "bmp") {
        return OutputKind::Bmp;
    }
    if (extension == "mb") {
        return OutputKind::Document;
    }
    return OutputKind::Unknown;
}

// Filled by ParseCommandLine and read by main; the size starts at 240x120, and --canvas overwrites
// it.
struct Options {
    std::vector<StrokeOptions> strokes;
    std::int32_t width = 240;
    std::int32_t height = 120;
    Rgb background{255, 255, 255};
    // Empty unless --clock is given; then main holds the random source to that seed for the whole
    // run.
    std::optional<std::int64_t> clock;
    // 0 means no --random-strokes; it also detects the option given twice, which works because the
    // value 0 itself is refused.
    std::int32_t randomStrokes = 0;
    bool marks = false;
    std::string out;
};

// Reads the command line into `options`; an empty result means success, otherwise it names the fault.
std::string ParseCommandLine(int argc, char** argv, Options& options) {
    // Each of these options may appear only once on the whole command line.
    bool sawCanvas = false;
    bool sawBackground = false;
    bool sawOut = false;
    // Holds one list of option names per stroke, starting with the list for the first stroke;
    // finishStroke appends a fresh list each time.
    std::vector<std::vector<std::string>> seenPerStroke(1);
    StrokeOptions current;
    bool currentUsed = false;
    // Stores the stroke in progress if any option touched it, refusing one without --brush, then
    // resets it; a stroke no option touched is dropped.
    const auto finishStroke = [&]() -> std::string {
        if (currentUsed && current.brush < 0) {
            return "stroke " + std::to_string(options.strokes.size() + 1) + " has no --brush";
        }
        if (currentUsed) {
            options.strokes.push_back(current);
        }
        current = StrokeOptions{};
        currentUsed = false;
        seenPerStroke.emplace_back();
        return "";
    };
    // A stroke option given twice for one stroke is a mistake, not an override.
    const auto once = [&](const std::string& arg) -> bool {
        // once also marks the current stroke as used, so any stroke option, even --closed alone,
        // makes the stroke count.
        std::vector<std::string>& seen = seenPerStroke.back();
        if (std::find(seen.begin(), seen.end(), arg) != seen.end()) {
            return false;
        }
        seen.push_back(arg);
        currentUsed = true;
        return true;
    };

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // These three take no value; every other argument takes the next one as its value,
        // whatever it is, so --out --marks writes to a file named --marks.
        const bool flag = arg == "--marks" || arg == "--closed" || arg == "--stroke";
        if (!flag && i + 1 >= argc) {
            // When a value is missing, a name beginning with -- is told it needs one, and anything
            // else is an unexpected argument; a stray word earlier in the line instead takes the
            // next argument as its value and is reported as an unknown option.
            return arg.rfind("--", 0) == 0 ? arg + " needs a value" : "unexpected argument '" + arg + "'";
        }
        const char* value = flag ? nullptr : argv[i + 1];
        if (!flag) {
            ++i;
        }
        if (arg == "--stroke") {
            // A --stroke with nothing set since the previous one is an error; while no stroke is
            // stored it is accepted, so a leading --stroke does nothing.
            if (!currentUsed && !options.strokes.empty()) {
                return "--stroke without anything to paint before it";
            }
            const std::string problem = finishStroke();
            if (!problem.empty()) {
                return problem;
            }
        } else if (arg == "--marks") {
            options.marks = true;
        } else if (arg == "--canvas" || arg == "--size") {
            int consumed = 0;
            if (sawCanvas) {
                return "the canvas size is given twice";
            }
            sawCanvas = true;
            // sscanf writes straight into the options; %n and the check of the character at that
            // position reject trailing text, as in 320x200px.
            if (std::sscanf(value, "%dx%d%n", &options.width, &options.height, &consumed) != 2 ||
                value[consumed] != '\0' || options.width < 16 || options.height < 16 ||
                options.width > 4096 || options.height > 4096) {
                return "the canvas size must be WIDTHxHEIGHT, each 16..4096";
            }
        } else if (arg == "--background") {
            if (sawBackground) {
                return "--background is given twice";
            }
            sawBackground = true;
            if (!ParseRgb(value, options.background)) {
                return "--background must be R,G,B, each 0..255";
            }
        } else if (arg == "--clock") {
            long long seconds = 0;
            // Any whole number is taken, negative ones included, as long as strtoll does not
            // overflow.
            if (options.clock) {
                return "--clock is given twice";
            }
            if (!ParseWhole(value, seconds)) {
                return "--clock must be a whole number of seconds";
            }
            options.clock = seconds;
        } else if (arg == "--random-strokes") {
            int count = 0;
            if (options.randomStrokes != 0) {
                return "--random-strokes is given twice";
            }
            // Because 0 is refused, a non-zero randomStrokes means the option was already seen.
            if (!ParseBar(value, 1, 1000000, count)) {
                return "--random-strokes must be a whole number 1..1000000";
            }
            options.randomStrokes = count;
        } else if (arg == "--out") {
            if (sawOut) {
                return "--out is given twice";
            }
            sawOut = true;
            options.out = value;
        } else if (arg == "--brush" || arg == "--path" || arg == "--points" || arg == "--closed" ||
                   arg == "--brush-size" || arg == "--particle-size" || arg == "--density" ||
                   arg == "--transparency" || arg == "--highlight" || arg == "--thickness" ||
                   arg == "--colour" || arg == "--variation") {
            // Repeating a stroke option within one stroke is refused, instead of letting the last
            // value win.
            if (!once(arg)) {
                return arg + " is given twice for one stroke; begin the next stroke with --stroke";
            }
            // Bars are checked against the kind's ranges once the stroke is complete.
            int bar = 0;
            if (arg == "--brush") {
                if (!ParseKind(value, BrushNames, current.brush)) {
                    return std::string("unknown brush kind '") + value + "'";
                }
            } else if (arg == "--path") {
                if (!ParseKind(value, PathNames, current.path)) {
                    return std::string("unknown path kind '") + value + "'";
                }
            } else if (arg == "--points") {
                current.hasPoints = true;
                if (!ParsePoints(value, current.points)) {
                    return "--points must be \"X,Y X,Y ...\"";
                }
            } else if (arg == "--closed") {
                current.closed = true;
            } else if (arg == "--colour") {
                Rgb rgb;
                if (!ParseRgb(value, rgb)) {
                    return "--colour must be R,G,B, each 0..255";
                }
                current.colour = rgb;
            } else if (arg == "--variation") {
                if (!ParseBar(value, 0, VariationBarMax, bar)) {
                    return "--variation must be a whole number 0.." + std::to_string(VariationBarMax);
                }
                current.variation = bar;
            } else {
                // Bar positions are only bounded to plus or minus one million here, which keeps
                // the cast to int exact; the real range depends on the kind, and --brush may come
                // after the bars.
                long long number = 0;
                if (!ParseWhole(value, number) || number < -1000000 || number > 1000000) {
                    return arg + " must be a whole number (a bar position)";
                }
                const int n = static_cast<int>(number);
                if (arg == "--brush-size") {
                    current.brushSize = n;
                } else if (arg == "--particle-size") {
                    current.particleSize = n;
                } else if (arg == "--density") {
                    current.density = n;
                } else if (arg == "--transparency") {
                    current.transparency = n;
                } else if (arg == "--highlight") {
                    current.highlight = n;
                } else {
                    current.thickness = n;
                }
            }
        } else {
            return "unknown option '" + arg + "'";
        }
    }
    // A trailing --stroke with nothing after it is refused, unless no stroke has been stored yet.
    if (!currentUsed && !options.strokes.empty()) {
        return "--stroke without anything to paint after it";
    }
    // The last stroke is stored here, in the same way --stroke stores the ones before it.
    std::string problem = finishStroke();
    if (!problem.empty()) {
        return problem;
    }
    if (options.strokes.empty() && options.randomStrokes == 0) {
        return "nothing to paint: give --brush or --random-strokes";
    }
    if (options.out.empty()) {
        return "no --out file";
    }
    const OutputKind output = OutputKindOf(options.out);
    if (output == OutputKind::Unknown) {
        return "the output must end in .png, .bmp or .mb";
    }
    // Marks are drawn into the picture, so a .mb output with --marks is refused.
    if (output == OutputKind::Document && options.marks) {
        return "--marks draws into a picture; a paint document holds no marks";
    }

    // Every stroke against its kind's bars and its path's clicks.
    for (std::size_t n = 0; n < options.strokes.size(); ++n) {
        const StrokeOptions& s = options.strokes[n];
        const std::string which = "stroke " + std::to_string(n + 1) + " (" + BrushName(s.brush) + "): ";
        // s.brush is a valid index here, since strokes without --brush were refused and ParseKind
        // gives only 0..16.
        const KindBars& bars = BarsByKind[s.brush];
        // Returns empty when the bar was not given; otherwise the bar must be one the tool box
        // shows for this kind and must lie within low..high inclusive.
        const auto inRange = [&](const std::optional<int>& v, bool shown, const char* name, int low,
                                 int high) -> std::string {
            if (!v) {
                return "";
            }
            if (!shown) {
                return which + "the tool box shows no " + name + " bar for this brush";
            }
            if (*v < low || *v > high) {
                return which + name + " must be " + std::to_string(low) + ".." + std::to_string(high);
            }
            return "";
        };
        // The bars are checked in this order and the first fault is returned; transparency,
        // highlight and thickness count as shown for every kind.
        for (const std::string& fault :
             {inRange(s.brushSize, bars.brushSize, "--brush-size", bars.brushMin, bars.brushMax),
              inRange(s.particleSize, bars.particleSize, "--particle-size", bars.particleMin,
                      bars.particleMax),
              inRange(s.density, bars.density, "--density", DensityBarMin, DensityBarMax),
              inRange(s.transparency, true, "--transparency", 0, MaterialBarMax),
              inRange(s.highlight, true, "--highlight", 0, MaterialBarMax),
              inRange(s.thickness, true, "--thickness", 0, MaterialBarMax)}) {
            if (!fault.empty()) {
                return fault;
            }
        }
        const auto path = static_cast<PathKind>(s.path);
        if (s.closed && path != PathKind::Polyline && path != PathKind::Curve) {
            return which + "--closed is for a polyline or a curve";
        }
        const auto kind = static_cast<BrushKind>(s.brush);
        // Eyedropper and stir are freehand only; eraser and recolour may follow any path when
        // points are given, while their built-in sample is painted freehand.
        if ((kind == BrushKind::Eyedropper || kind == BrushKind::Stir) && path != PathKind::Freehand) {
            return which + "this brush paints freehand only";
        }
        // Strokes that use the built-in points skip the point checks.
        if (!s.hasPoints) {
            continue;
        }
        // Line and circumference need exactly 2 points, and arc and polygon need 3; freehand,
        // polyline and curve take any number of at least one.
        std::size_t needed = 0;
        switch (path) {
        case PathKind::StraightLine:
        case PathKind::Circumference:
            needed = 2;
            break;
        case PathKind::Arc:
        case PathKind::RegularPolygon:
            needed = 3;
            break;
        default:
            break;
        }
        if (needed != 0 && s.points.size() != needed) {
            return which + "this path takes " + std::to_string(needed) + " points";
        }
        for (const CanvasPoint& c : s.points) {
            // Each point must lie in [0, width) and [0, height): on a 240x120 canvas 239.5,119.9
            // passes and 240,0 fails.
            if (c.x < 0.0f || c.y < 0.0f || c.x >= static_cast<float>(options.width) ||
                c.y >= static_cast<float>(options.height)) {
                char text[96];
                std::snprintf(text, sizeof text, "the point %g,%g lies outside the %dx%d canvas", c.x, c.y,
                              options.width, options.height);
                return which + text;
            }
        }
    }
    return "";
}

// Prints the problem and the whole usage text to standard error and returns the usage status.
int UsageError(const std::string& problem) {
    std::fprintf(stderr, "nurimoko-sample: %s\n%s", problem.c_str(), Usage);
    return ExitUsage;
}

// Prints each name with its number and the caption the program shows for it.
void List() {
    std::printf("brush kinds:\n");
    for (const NamedKind& k : BrushNames) {
        std::printf("  %2d %-12s %s\n", k.value, k.name, BrushKindCaption(static_cast<BrushKind>(k.value)));
    }
    std::printf("path kinds:\n");
    for (const NamedKind& k : PathNames) {
        std::printf("  %2d %-14s %s\n", k.value, k.name, PathKindCaption(static_cast<PathKind>(k.value)));
    }
}

} // namespace

int main(int argc, char** argv) {
    // File names reach the program as UTF-8 on every system.
    platform::Utf8CommandLine commandLine(argc, argv);
    argc = commandLine.Count();
    argv = commandLine.Values();
    // --list, --help and --version are looked for anywhere before parsing, so they win even over
    // arguments that would fail, and even where they stand as another option's value.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--list") == 0) {
            List();
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("nurimoko-sample " NURIMOKO_VERSION "\n", stdout);
            return 0;
        }
    }
    Options options;
    const std::string problem = ParseCommandLine(argc, argv, options);
    if (!problem.empty()) {
        return UsageError(problem);
    }

    // With --clock every seeding below, from the brush records' creation to the last pattern, takes T.
    std::unique_ptr<ScopedRandomClock> clock;
    // The guard lives in a unique_ptr until main returns, so it covers the painting and the saving
    // alike.
    if (options.clock) {
        clock = std::make_unique<ScopedRandomClock>(*options.clock);
    }

    SamplePainter painter(options.width, options.height);
    // Prepare lays the background; each later step runs only while everything before it succeeded.
    ResultCode r = painter.Prepare(options.background);
    if (r == Result::Success && options.randomStrokes > 0) {
        // The random strokes are painted first, then the command line's strokes in order, stopping
        // at the first failure.
        r = PaintRandomStrokes(painter,
                               MakeRandomStrokes(options.randomStrokes, options.width, options.height));
    }
    for (std::size_t n = 0; r == Result::Success && n < options.strokes.size(); ++n) {
        r = PaintStroke(painter, options.strokes[n], options.marks);
    }
    if (r != Result::Success) {
        std::fprintf(stderr, "nurimoko-sample: painting failed with code %d\n", r);
        return ExitFailure;
    }
    // Unknown was already refused while parsing, so the default case is always the paint document.
    switch (OutputKindOf(options.out)) {
    case OutputKind::Png:
        r = SavePngFile(painter.Picture(), options.out);
        break;
    case OutputKind::Bmp:
        r = SaveBmpFile(painter.Picture(), options.out);
        break;
    default:
        r = painter.Canvas().SavePaintFile(options.out);
        break;
    }
    if (r != Result::Success) {
        std::fprintf(stderr, "nurimoko-sample: cannot write %s (code %d)\n", options.out.c_str(), r);
        return ExitFailure;
    }
    return 0;
}
