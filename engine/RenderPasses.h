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
// done; the one place where rows of a pass are scheduled.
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

// The pixels a render of `bounds` evaluates afresh, those of `bounds` whose dirty flag is 1, and the
// pixels near them, whose results read theirs. `bounds` must lie on the canvas.
class ChangedPixels {
public:
    ChangedPixels(const PaintCanvas& canvas, const UpdateRect& bounds)
        : flags_(canvas.dirtyFlags.data()), width_(canvas.width), bounds_(bounds) {}

    // The pixel is re-evaluated.
    bool At(std::int32_t x, std::int32_t y) const {
        return x >= bounds_.x0 && x <= bounds_.x1 && y >= bounds_.y0 && y <= bounds_.y1 && Flag(x, y);
    }
    // A re-evaluated pixel lies in the square of `reach` pixels around this one (itself included).
    bool Within(std::int32_t x, std::int32_t y, std::int32_t reach) const {
        if (At(x, y)) {
            return true;
        }
        const std::int32_t x0 = std::max(x - reach, bounds_.x0);
        const std::int32_t x1 = std::min(x + reach, bounds_.x1);
        for (std::int32_t v = std::max(y - reach, bounds_.y0); v <= std::min(y + reach, bounds_.y1); ++v) {
            for (std::int32_t u = x0; u <= x1; ++u) {
                if (Flag(u, v)) {
                    return true;
                }
            }
        }
        return false;
    }

private:
    bool Flag(std::int32_t x, std::int32_t y) const {
        return flags_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                      static_cast<std::size_t>(x)] == 1;
    }

    const std::uint8_t* flags_;
    std::int32_t width_;
    UpdateRect bounds_;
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
