#pragma once
// The passes of rendering a rectangle. Each pass reads only what earlier passes wrote, and within a pass
// the work on one row does not depend on other rows, so the rows of a pass may run in any order.

#include <algorithm>
#include <cstdint>
#include <functional>

#include "engine/PaintCanvas.h"
#include "engine/RowScheduler.h"

// Below this many pixels a pass runs on the calling thread alone: waking workers would cost more.
inline constexpr std::int64_t ParallelPassMinPixels = 2048;

// Runs `rowPass` for each row of `bounds` on up to `threads` threads and returns when every row is
// done (composing, which carries a colour along each row, works by whole rows).
template <typename RowPass>
void ForEachRow(const UpdateRect& bounds, std::int32_t threads, RowPass&& rowPass) {
    const std::int32_t rows = bounds.y1 - bounds.y0 + 1;
    const std::int64_t pixels = static_cast<std::int64_t>(rows) * (bounds.x1 - bounds.x0 + 1);
    if (threads <= 1 || rows < 2 || pixels < ParallelPassMinPixels) {
        for (std::int32_t row = bounds.y0; row <= bounds.y1; ++row) {
            rowPass(row);
        }
        return;
    }
    const std::function<void(std::int32_t)> piece = [&](std::int32_t i) { rowPass(bounds.y0 + i); };
    RunPieces(rows, threads, piece);
}

// The pieces a pass is cut into: tiles of this many rows and columns. A metaball covers a patch of
// neighbouring pixels, so its record and its neighbours' stay in the cache while a tile is worked; whole
// rows would pass over every record of a row before coming back to the next. Tiles also split the few
// rows of a narrow band between threads evenly.
inline constexpr std::int32_t PassTileRows = 8;
inline constexpr std::int32_t PassTileColumns = 64;

// Runs `spanPass(row, x0, x1)` over every pixel of `bounds`, tile by tile (rows within a tile from the
// bottom), on up to `threads` threads, and returns when every tile is done; the one place where the
// pixels of a pass are scheduled. The order within a pass never changes a result: a pixel's pass reads
// only what earlier passes wrote.
template <typename SpanPass>
void ForEachTile(const UpdateRect& bounds, std::int32_t threads, SpanPass&& spanPass) {
    const std::int32_t rows = bounds.y1 - bounds.y0 + 1;
    const std::int32_t columns = bounds.x1 - bounds.x0 + 1;
    if (rows <= 0 || columns <= 0) {
        return;
    }
    const std::int32_t tileRows = (rows + PassTileRows - 1) / PassTileRows;
    const std::int32_t tileColumns = (columns + PassTileColumns - 1) / PassTileColumns;
    const auto tile = [&](std::int32_t i) {
        const std::int32_t y0 = bounds.y0 + (i / tileColumns) * PassTileRows;
        const std::int32_t x0 = bounds.x0 + (i % tileColumns) * PassTileColumns;
        const std::int32_t y1 = std::min(y0 + PassTileRows - 1, bounds.y1);
        const std::int32_t x1 = std::min(x0 + PassTileColumns - 1, bounds.x1);
        for (std::int32_t y = y0; y <= y1; ++y) {
            spanPass(y, x0, x1);
        }
    };
    const std::int32_t tiles = tileRows * tileColumns;
    const std::int64_t pixels = static_cast<std::int64_t>(rows) * columns;
    if (threads <= 1 || tiles < 2 || pixels < ParallelPassMinPixels) {
        for (std::int32_t i = 0; i < tiles; ++i) {
            tile(i);
        }
        return;
    }
    const std::function<void(std::int32_t)> piece = tile;
    RunPieces(tiles, threads, piece);
}

// Recomputes the surface record of one pixel from `samples` × `samples` samples. `centreKnown`: the
// record holds the pixel's one-sample result of this very render.
void UpdatePixel(PaintCanvas& canvas, std::int32_t col, std::int32_t row, std::int32_t samples,
                 bool centreKnown);

// True when the 3 × 3 block around the pixel holds both painted and bare pixels.
bool IsEdgePixel(const PaintCanvas& canvas, std::int32_t col, std::int32_t row);

// The surface normal of a painted pixel from its neighbours' heights.
void ComputeNormal(PaintCanvas& canvas, std::int32_t col, std::int32_t row);

// Light carried through transparent paint to the background, with the colour it picks up on the way.
void TransmitLight(PaintCanvas& canvas, std::int32_t col, std::int32_t row);
