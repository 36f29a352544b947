#pragma once
// The passes of rendering a rectangle. Each pass reads only what earlier passes wrote, and within a pass
// the work on one row does not depend on other rows, so the rows of a pass may run in any order.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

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

// The pixels a render of `bounds` evaluates afresh, those of `bounds` whose dirty flag is 1, and the
// pixels near them, whose results read theirs. `bounds` must lie on the canvas.
class ChangedPixels {
public:
    // The farthest Within is asked about.
    static constexpr std::int32_t MaxReach = 2;

    ChangedPixels(const PaintCanvas& canvas, const UpdateRect& bounds);

    // The pixel is evaluated afresh.
    bool At(std::int32_t x, std::int32_t y) const {
        return x >= bounds_.x0 && x <= bounds_.x1 && y >= bounds_.y0 && y <= bounds_.y1 && Flag(x, y);
    }
    // A pixel evaluated afresh lies in the square of `reach` (at most MaxReach) pixels around this one,
    // itself included.
    bool Within(std::int32_t x, std::int32_t y, std::int32_t reach) const {
        if (allMarked_) {
            return x >= bounds_.x0 - reach && x <= bounds_.x1 + reach && y >= bounds_.y0 - reach &&
                   y <= bounds_.y1 + reach;
        }
        if (!distance_.empty()) {
            return x >= area_.x0 && x <= area_.x1 && y >= area_.y0 && y <= area_.y1 &&
                   distance_[AreaIndex(x, y)] <= reach;
        }
        return Search(x, y, reach);
    }

private:
    bool Flag(std::int32_t x, std::int32_t y) const {
        return flags_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                      static_cast<std::size_t>(x)] == 1;
    }
    std::size_t AreaIndex(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(y - area_.y0) * static_cast<std::size_t>(area_.x1 - area_.x0 + 1) +
               static_cast<std::size_t>(x - area_.x0);
    }
    // Within by looking at the flags around the pixel.
    bool Search(std::int32_t x, std::int32_t y, std::int32_t reach) const;

    const std::uint8_t* flags_;
    std::int32_t width_;
    UpdateRect bounds_;
    // Every pixel of `bounds_` is evaluated afresh (a whole canvas, an undo, a dab on its own).
    bool allMarked_ = true;
    // Otherwise, over `area_` (the bounds and MaxReach pixels around them): how far the nearest pixel
    // evaluated afresh lies along the farther axis, MaxReach + 1 for farther. Empty when that memory
    // is not to be had.
    UpdateRect area_;
    std::vector<std::uint8_t> distance_;
};

// Writes the rendered bytes of the pixels of `rect` that lie within `reach` of a pixel `changed`
// re-evaluates (Compose: the pixels of `rect` whose dirty flag is 1).
void ComposePixels(PaintCanvas& canvas, const UpdateRect& rect, const ChangedPixels& changed,
                   std::int32_t reach);

// Recomputes the surface record of one pixel from `samples` × `samples` samples. `centreKnown`: the
// record holds the pixel's one-sample result over its present paint.
void UpdatePixel(PaintCanvas& canvas, std::int32_t col, std::int32_t row, std::int32_t samples,
                 bool centreKnown);

// True when the 3 × 3 block around the pixel holds pixels whose one-sample evaluation hits paint and
// pixels where it does not.
bool IsEdgePixel(const PaintCanvas& canvas, std::int32_t col, std::int32_t row);

// The surface normal of a painted pixel from its neighbours' heights.
void ComputeNormal(PaintCanvas& canvas, std::int32_t col, std::int32_t row);

// Light carried through transparent paint to the background, with the colour it picks up on the way.
void TransmitLight(PaintCanvas& canvas, std::int32_t col, std::int32_t row);
