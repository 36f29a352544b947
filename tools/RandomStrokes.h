#pragma once
// A painting as a painter lays one over an afternoon: freehand strokes of the ten painting brushes at
// their default sizes, each in a colour of its own, wandering from a random point in mouse steps some
// six pixels apart. The strokes come from a fixed seed, so the same count always gives the same
// strokes; painted with a pinned random clock they give the same metaballs, bit for bit. nurimoko-sample
// paints them with --random-strokes and the benchmarks build their stroke paintings from them.

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "tools/SamplePainter.h"

namespace sample {

// The kinds that lay paint dab by dab without turning with the path: simple, watercolour, stipple,
// heaped, rough, spray, multi, faded, rainbow pattern and circle (not parallel lines, bellows, radial).
inline constexpr BrushKind RandomStrokeBrushes[] = {
    BrushKind::Simple,         BrushKind::Watercolour, BrushKind::Stipple, BrushKind::Heaped,
    BrushKind::Rough,          BrushKind::Spray,       BrushKind::Multi,   BrushKind::Faded,
    BrushKind::RainbowPattern, BrushKind::Circle,
};

inline constexpr std::uint32_t RandomStrokeSeed = 20261224u;
inline constexpr std::int32_t RandomStrokeShortest = 20; // mouse steps, the press included
inline constexpr std::int32_t RandomStrokeLongest = 60;
inline constexpr float RandomStrokeStep = 6.0f; // pixels between mouse steps

struct RandomStroke {
    BrushKind brush = BrushKind::Simple;
    Rgb colour;
    std::vector<WindowPoint> steps; // window pixels; the first is the press, the last the release
};

// `count` strokes on a canvas of `width` × `height` (window pixels, y downwards).
inline std::vector<RandomStroke> MakeRandomStrokes(std::int32_t count, std::int32_t width,
                                                   std::int32_t height,
                                                   std::uint32_t seed = RandomStrokeSeed) {
    // Raw words of the generator only, so the strokes do not depend on the library's distributions.
    std::mt19937 random(seed);
    const auto uniform = [&random] { return static_cast<double>(random() >> 5) * (1.0 / 134217728.0); };
    const auto below = [&random](std::uint32_t n) { return static_cast<std::int32_t>(random() % n); };
    constexpr std::int32_t brushes = sizeof RandomStrokeBrushes / sizeof RandomStrokeBrushes[0];
    std::vector<RandomStroke> strokes(static_cast<std::size_t>(count > 0 ? count : 0));
    for (RandomStroke& s : strokes) {
        s.brush = RandomStrokeBrushes[below(brushes)];
        s.colour = Rgb{below(256), below(256), below(256)};
        const std::int32_t steps =
            RandomStrokeShortest + below(RandomStrokeLongest - RandomStrokeShortest + 1);
        double x = uniform() * width;
        double y = uniform() * height;
        double angle = uniform() * 6.283185307179586;
        for (std::int32_t i = 0; i < steps; ++i) {
            if (i > 0) {
                // A hand turns a little at every step and comes back from the canvas's edges.
                angle += (uniform() - 0.5) * 0.6;
                double nx = x + RandomStrokeStep * std::cos(angle);
                double ny = y + RandomStrokeStep * std::sin(angle);
                if (nx < 0.0 || nx >= width) {
                    angle = 3.141592653589793 - angle;
                    nx = x + RandomStrokeStep * std::cos(angle);
                }
                if (ny < 0.0 || ny >= height) {
                    angle = -angle;
                    ny = y + RandomStrokeStep * std::sin(angle);
                }
                x = std::fmin(std::fmax(nx, 0.0), width - 1.0);
                y = std::fmin(std::fmax(ny, 0.0), height - 1.0);
            }
            s.steps.push_back(WindowPoint{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
        }
    }
    return strokes;
}

// Paints `strokes` freehand in order, each with its kind's default brush in its colour (no hue
// variation), as the tool box hands them out. `strokeDone(n)`, when given, hears after each stroke how
// many are painted. The first failure ends the painting and is returned.
inline ResultCode PaintRandomStrokes(SamplePainter& painter, const std::vector<RandomStroke>& strokes,
                                     const std::function<void(std::size_t)>& strokeDone = {}) {
    painter.SetVariation(0);
    for (std::size_t n = 0; n < strokes.size(); ++n) {
        const RandomStroke& s = strokes[n];
        painter.SetColour(s.colour);
        std::vector<Event> events;
        events.push_back({StrokeEvent::ButtonDown, s.steps.front()});
        for (std::size_t i = 1; i < s.steps.size(); ++i) {
            events.push_back({StrokeEvent::Move, s.steps[i]});
        }
        events.push_back({StrokeEvent::ButtonUp, s.steps.back()});
        const ResultCode r = painter.Paint(s.brush, PathKind::Freehand, 0.0f, events);
        if (r != Result::Success) {
            return r;
        }
        if (strokeDone) {
            strokeDone(n + 1);
        }
    }
    return Result::Success;
}

} // namespace sample
