#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>

#include "engine/FieldEvaluation.h"
#include "engine/PixelEvaluators.h"
#include "engine/RenderPasses.h"

namespace {

// The sample of `samples` per axis that sits at the pixel's one-sample position, or -1 when none does.
std::int32_t CentreSample(std::int32_t col, std::int32_t row, std::int32_t samples) {
    if (samples % 2 == 0) {
        return -1;
    }
    const std::int32_t middle = samples / 2;
    const float h = 1.0f / static_cast<float>(samples);
    const bool same = SampleCoordinate(col, middle, h) == SampleCoordinate(col, 0, 1.0f) &&
                      SampleCoordinate(row, middle, h) == SampleCoordinate(row, 0, 1.0f);
    return same ? middle : -1;
}

// `centreKnown`: the record holds the pixel's one-sample result over its present paint, which the sample
// at the same position would compute again step for step over the same list.
template <typename Evaluator>
void UpdatePixelWith(Evaluator& evaluator, PaintCanvas& canvas, std::int32_t col, std::int32_t row,
                     std::int32_t samples, bool centreKnown) {
    SurfaceRecord& record = canvas.Surface(col, row);
    const std::int32_t centre =
        Evaluator::ReusesSamples && centreKnown && samples > 1 ? CentreSample(col, row, samples) : -1;
    std::int32_t hits = 0;
    float sumZ = 0.0f;
    float sumRed = 0.0f;
    float sumGreen = 0.0f;
    float sumBlue = 0.0f;
    float sumTransparency = 0.0f;
    float sumHighlight = 0.0f;
    float sumRainbow = 0.0f;
    const float h = 1.0f / static_cast<float>(samples);
    // Every sample of a pixel reads the same list, so they share one height range.
    if (evaluator.Prepare()) {
        for (std::int32_t j = 0; j < samples; ++j) {
            const float sy = SampleCoordinate(row, j, h);
            for (std::int32_t k = 0; k < samples; ++k) {
                float z = 0.0f;
                SampleMaterial material;
                if (j == centre && k == centre) {
                    // A one-sample result is the sample's own: the divisions by 1 and the caps at 1 of
                    // the record left every value as it was (bar the sign of a zero, which no sum below
                    // can tell).
                    if (record.coverage == 0.0f) {
                        continue;
                    }
                    z = record.surfaceZ;
                    material.red = record.red;
                    material.green = record.green;
                    material.blue = record.blue;
                    material.transparency = record.transparency;
                    material.highlight = record.highlight;
                    material.rainbow = record.rainbow;
                } else {
                    const float sx = SampleCoordinate(col, k, h);
                    evaluator.PrepareSample(sx, sy);
                    if (!evaluator.SearchSurface(canvas.grid->surfaceThreshold, canvas.grid->surfaceStep,
                                                 z) ||
                        !evaluator.EvaluateMaterial(z, material)) {
                        continue;
                    }
                }
                ++hits;
                sumZ += z;
                sumRed += material.red;
                sumGreen += material.green;
                sumBlue += material.blue;
                sumTransparency += material.transparency;
                sumHighlight += material.highlight;
                sumRainbow += material.rainbow;
            }
        }
    }
    if (hits > 0) {
        const float n = static_cast<float>(hits);
        record.surfaceZ = sumZ / n;
        record.red = std::min(sumRed / n, 1.0f);
        record.green = std::min(sumGreen / n, 1.0f);
        record.blue = std::min(sumBlue / n, 1.0f);
        record.transparency = sumTransparency / n;
        record.highlight = sumHighlight / n;
        record.rainbow = sumRainbow / n;
        record.coverage = std::min(n * (h * h), 1.0f);
    } else {
        record.coverage = 0.0f;
        record.surfaceZ = 0.0f;
        record.red = 0.0f;
        record.green = 0.0f;
        record.blue = 0.0f;
        record.transparency = 0.0f;
        record.highlight = 0.0f;
        record.rainbow = 0.0f;
    }
    // The transmission pass sets it again for transparent pixels.
    record.transmission = 0.0f;
}

} // namespace

void UpdatePixel(PaintCanvas& canvas, std::int32_t col, std::int32_t row, std::int32_t samples,
                 bool centreKnown) {
    WithEvaluator(
        canvas, col, row, samples == 1 ? EvaluationPass::Surface : EvaluationPass::Smoothing,
        [&](auto& evaluator) { UpdatePixelWith(evaluator, canvas, col, row, samples, centreKnown); });
}

bool IsEdgePixel(const PaintCanvas& canvas, std::int32_t col, std::int32_t row) {
    std::int32_t painted = 0;
    std::int32_t bare = 0;
    for (std::int32_t y = std::max(row - 1, 0); y <= std::min(row + 1, canvas.height - 1); ++y) {
        for (std::int32_t x = std::max(col - 1, 0); x <= std::min(col + 1, canvas.width - 1); ++x) {
            if (canvas.Surface(x, y).oneSampleHit != 0) {
                ++painted;
            } else {
                ++bare;
            }
        }
    }
    return painted > 0 && bare > 0;
}

ChangedPixels::ChangedPixels(const PaintCanvas& canvas, const UpdateRect& bounds)
    : flags_(canvas.dirtyFlags.data()), width_(canvas.width), bounds_(bounds) {
    for (std::int32_t y = bounds.y0; y <= bounds.y1 && allMarked_; ++y) {
        for (std::int32_t x = bounds.x0; x <= bounds.x1; ++x) {
            if (!Flag(x, y)) {
                allMarked_ = false;
                break;
            }
        }
    }
    if (allMarked_) {
        return;
    }
    area_ = UpdateRect::Make(bounds.x0 - MaxReach, bounds.y0 - MaxReach, bounds.x1 + MaxReach,
                             bounds.y1 + MaxReach);
    area_.Clamp(canvas.width, canvas.height);
    const std::int32_t areaWidth = area_.x1 - area_.x0 + 1;
    const std::uint8_t far = MaxReach + 1;
    try {
        // Along rows, then across them: the distance along the farther axis is the larger of the two.
        std::vector<std::uint8_t> along(
            static_cast<std::size_t>(areaWidth) * static_cast<std::size_t>(area_.y1 - area_.y0 + 1), far);
        for (std::int32_t y = bounds.y0; y <= bounds.y1; ++y) {
            for (std::int32_t x = bounds.x0; x <= bounds.x1; ++x) {
                if (!Flag(x, y)) {
                    continue;
                }
                for (std::int32_t u = std::max(x - MaxReach, area_.x0); u <= std::min(x + MaxReach, area_.x1);
                     ++u) {
                    std::uint8_t& d = along[AreaIndex(u, y)];
                    d = std::min(d, static_cast<std::uint8_t>(std::abs(u - x)));
                }
            }
        }
        distance_.assign(along.size(), far);
        for (std::int32_t y = area_.y0; y <= area_.y1; ++y) {
            for (std::int32_t x = area_.x0; x <= area_.x1; ++x) {
                const std::uint8_t d = along[AreaIndex(x, y)];
                if (d == far) {
                    continue;
                }
                for (std::int32_t v = std::max(y - MaxReach, area_.y0); v <= std::min(y + MaxReach, area_.y1);
                     ++v) {
                    std::uint8_t& e = distance_[AreaIndex(x, v)];
                    e = std::min(e, std::max(d, static_cast<std::uint8_t>(std::abs(v - y))));
                }
            }
        }
    } catch (const std::bad_alloc&) {
        distance_.clear(); // Search finds the same, more slowly
    }
}

bool ChangedPixels::Search(std::int32_t x, std::int32_t y, std::int32_t reach) const {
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

void ComputeNormal(PaintCanvas& canvas, std::int32_t col, std::int32_t row) {
    const auto painted = [&canvas](std::int32_t x, std::int32_t y) {
        return canvas.Surface(x, y).coverage != 0.0f;
    };
    const std::int32_t left = (col - 1 >= 0 && painted(col - 1, row)) ? col - 1 : col;
    const std::int32_t right = (col + 1 < canvas.width && painted(col + 1, row)) ? col + 1 : col;
    const std::int32_t below = (row - 1 >= 0 && painted(col, row - 1)) ? row - 1 : row;
    const std::int32_t above = (row + 1 < canvas.height && painted(col, row + 1)) ? row + 1 : row;
    float dx = 0.0f;
    float dzx = 1.0f;
    if (left != right) {
        dx = static_cast<float>(right - left);
        dzx = canvas.Surface(right, row).surfaceZ - canvas.Surface(left, row).surfaceZ;
    }
    float dy = 0.0f;
    float dzy = 1.0f;
    if (below != above) {
        dy = static_cast<float>(above - below);
        dzy = canvas.Surface(col, above).surfaceZ - canvas.Surface(col, below).surfaceZ;
    }
    // Cross product of (dx, 0, dzx) and (0, dy, dzy).
    canvas.Surface(col, row).normal.Set(-dy * dzx, -dx * dzy, dx * dy);
}

ResultCode PaintCanvas::Render(UpdateRect& rect) {
    return RenderInBands(rect, 0, nullptr);
}

ResultCode PaintCanvas::RenderInBands(UpdateRect& rect, std::int32_t bandRows,
                                      const std::function<void(const UpdateRect& done)>& bandDone) {
    // From the bottom of everything the render reaches.
    return RenderInBands(rect, bandRows, bandDone, std::numeric_limits<std::int32_t>::min());
}

// The passes of a render, each over a range of rows. A pixel's pass reads its neighbours' results of
// earlier passes only, so a pass may run over some rows before it runs over the rest, provided the rows a
// pixel looks at have reached the passes it reads: that is what lets a banded render equal a whole one.
//
// The pixels of the rectangle whose dirty flag is 1 are evaluated afresh. The results of the pixels
// around them that read them follow, so that the canvas holds what a render of the whole canvas would
// give: an edge test reads the one-sample hits of the 3 × 3 block around its pixel, and the pixel's
// sampling follows its edge flag; a normal reads the final surface of the four neighbours; the light
// through the paint and the picture read the pixel's own results. So edge flags and sampling may change
// up to one pixel away from a re-evaluated pixel, normals, light and picture up to two. Those pixels'
// paint has not changed: they need no new surface search, except where the edge flag changes.
ResultCode PaintCanvas::RenderInBands(UpdateRect& rect, std::int32_t bandRows,
                                      const std::function<void(const UpdateRect& done)>& bandDone,
                                      std::int32_t firstRow) {
    if (rect.valid && width >= 1 && height >= 1) {
        rect.Clamp(width, height);
    }
    // A canvas without buffers has nothing to evaluate.
    if (!rect.valid || !HasBuffers()) {
        Compose(rect);
        if (rect.valid) {
            pendingRect.Union(rect);
            if (bandDone) {
                bandDone(rect);
            }
        }
        return Result::Success;
    }
    // The evaluation's bounds over the metaballs, before any thread reads them.
    store->reach.Update(store->records);
    constexpr std::int32_t EdgeReach = 1;
    constexpr std::int32_t ShadeReach = 2;
    const UpdateRect bounds = rect;
    const ChangedPixels changed(*this, bounds);
    UpdateRect work = UpdateRect::Make(bounds.x0 - ShadeReach, bounds.y0 - ShadeReach, bounds.x1 + ShadeReach,
                                       bounds.y1 + ShadeReach);
    work.Clamp(width, height);
    const std::int32_t threads = renderThreads > 0 ? renderThreads : RenderThreadCount();
    // Runs a pass over rows [from, to) of the work area.
    const auto rows = [&](std::int32_t from, std::int32_t to, auto&& pass) {
        if (from < to) {
            ForEachTile(UpdateRect::Make(work.x0, from, work.x1, to - 1), threads, pass);
        }
    };
    // The part of a span of the work area that lies in the rectangle itself; empty: from > to.
    const auto inBounds = [&](std::int32_t y, std::int32_t& x0, std::int32_t& x1) {
        x0 = std::max(x0, bounds.x0);
        x1 = std::min(x1, bounds.x1);
        return y >= bounds.y0 && y <= bounds.y1 && x0 <= x1;
    };
    const auto pixelUpdate = [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
        if (!inBounds(y, x0, x1)) {
            return;
        }
        for (std::int32_t x = x0; x <= x1; ++x) {
            if (changed.At(x, y)) {
                UpdatePixel(*this, x, y, 1, false);
                SurfaceRecord& record = Surface(x, y);
                record.oneSampleHit = record.coverage != 0.0f ? 1 : 0;
            }
        }
    };
    const auto edgeTest = [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
        for (std::int32_t x = x0; x <= x1; ++x) {
            if (changed.At(x, y)) {
                Surface(x, y).edgeFlag = IsEdgePixel(*this, x, y) ? 1 : 0;
            } else if (changed.Within(x, y, EdgeReach)) {
                SurfaceRecord& record = Surface(x, y);
                const std::int16_t edge = IsEdgePixel(*this, x, y) ? 1 : 0;
                if (edge != record.edgeFlag) {
                    // Resampled as its new flag says. Its paint is as it was, so while its flag was 0 its
                    // record held its one-sample result.
                    record.edgeFlag = edge;
                    UpdatePixel(*this, x, y, edge == 1 ? antiAliasingSamples : 1, edge == 1);
                }
            }
        }
    };
    const auto edgeUpdate = [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
        if (!inBounds(y, x0, x1)) {
            return;
        }
        for (std::int32_t x = x0; x <= x1; ++x) {
            if (changed.At(x, y) && Surface(x, y).edgeFlag == 1) {
                // Every re-evaluated pixel has been through the one-sample update of this render.
                UpdatePixel(*this, x, y, antiAliasingSamples, true);
            }
        }
    };
    const auto normals = [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
        for (std::int32_t x = x0; x <= x1; ++x) {
            if (Surface(x, y).coverage != 0.0f && changed.Within(x, y, ShadeReach)) {
                ComputeNormal(*this, x, y);
            }
        }
    };
    const auto transmission = [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
        for (std::int32_t x = x0; x <= x1; ++x) {
            if (Surface(x, y).transparency > 0.0f && changed.Within(x, y, ShadeReach)) {
                TransmitLight(*this, x, y);
            }
        }
    };

    // Each pass has gone over the rows [low, high) of the work area. The edge test of a row reads the
    // one-sample hits of the rows beside it; a normal reads the final surface of the rows beside it. Each
    // pass therefore trails the one before by a row, on the side the render moves to. The render goes up
    // from `firstRow` to the top, then down from there to the bottom. Going up, the three rows below
    // `firstRow` are taken as far as the rows above them need, and no further: the row below it gets its
    // anti-aliased update, the next its edge test, the third its one-sample update; going down, every
    // pass takes up where it stopped.
    struct Done {
        std::int32_t low, high;
    };
    const std::int32_t start = std::clamp(firstRow, work.y0, work.y1);
    const auto from = [&](std::int32_t below) { return std::max(work.y0, start - below); };
    Done updated{from(3), from(3)};
    Done tested{from(2), from(2)};
    Done smoothed{from(1), from(1)};
    Done finished{start, start};
    const bool smoothing = antiAliasing == 1;
    const std::int32_t step = bandRows > 0 ? bandRows : work.y1 - work.y0 + 1;
    const auto finish = [&](std::int32_t low, std::int32_t high) {
        rows(low, high, normals);
        rows(low, high, transmission);
        const UpdateRect done = UpdateRect::Make(work.x0, low, work.x1, high - 1);
        ComposePixels(*this, done, changed, ShadeReach);
        if (bandDone) {
            bandDone(done);
        }
    };

    // Upward.
    const std::int32_t end = work.y1 + 1;
    for (std::int32_t bandEnd = start + step;; bandEnd += step) {
        const bool last = bandEnd >= end;
        const auto frontier = [&](std::int32_t lead) { return last ? end : std::min(end, bandEnd + lead); };
        rows(updated.high, frontier(2), pixelUpdate);
        updated.high = std::max(updated.high, frontier(2));
        if (smoothing) {
            rows(tested.high, frontier(1), edgeTest);
            tested.high = std::max(tested.high, frontier(1));
            rows(smoothed.high, frontier(0), edgeUpdate);
            smoothed.high = std::max(smoothed.high, frontier(0));
        }
        const std::int32_t finishedTo = frontier(-1);
        if (finished.high < finishedTo) {
            finish(finished.high, finishedTo);
            finished.high = finishedTo;
        }
        if (last) {
            break;
        }
    }
    // Downward, from below `firstRow`.
    for (std::int32_t bandStart = start - step; finished.low > work.y0; bandStart -= step) {
        const bool last = bandStart <= work.y0;
        const auto frontier = [&](std::int32_t lead) {
            return last ? work.y0 : std::max(work.y0, bandStart - lead);
        };
        rows(frontier(2), updated.low, pixelUpdate);
        updated.low = std::min(updated.low, frontier(2));
        if (smoothing) {
            rows(frontier(1), tested.low, edgeTest);
            tested.low = std::min(tested.low, frontier(1));
            rows(frontier(0), smoothed.low, edgeUpdate);
            smoothed.low = std::min(smoothed.low, frontier(0));
        }
        const std::int32_t finishedFrom = frontier(-1);
        if (finishedFrom < finished.low) {
            finish(finishedFrom, finished.low);
            finished.low = finishedFrom;
        }
    }
    // Every pixel whose picture may have changed.
    rect = work;
    pendingRect.Union(rect);
    return Result::Success;
}
