#pragma once
// The paintings the benchmarks work on, built the same way on every run.

#include <cstdint>
#include <vector>

#include "brushes/BrushSettings.h"
#include "engine/PaintCanvas.h"

// The second at which every random pattern of the benchmarks is seeded.
inline constexpr std::int64_t BenchFixedSecond = 1700000000;

// 1920 × 1080 with about 200,000 metaballs in overlapping strokes of mixed materials, from a fixed seed.
std::vector<Metaball> HeavyPaintingMetaballs();

// Ten layers of Simple dabs of size 60 over the whole canvas, each layer standing on the one below.
void PaintTenLayers(PaintCanvas& canvas);

// A brush of `kind` and `size` with its pattern built at a fixed second.
BrushSettings FixedBrush(BrushKind kind, float size);

// What one freehand step does with one placement: stamp, deposit, mark and render the dab's rectangle.
// Returns the rectangle it rendered.
UpdateRect PaintDabs(PaintCanvas& canvas, BrushSettings& brush);

// Takes back every metaball from `keepCount` on and renders `rect` again, so the next round paints on
// the same canvas.
void TakeBack(PaintCanvas& canvas, std::int32_t keepCount, UpdateRect rect);
