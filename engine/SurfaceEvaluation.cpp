#include <algorithm>
#include <functional>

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

// `centreKnown`: the record holds this render's one-sample result of the pixel, which the sample at the
// same position would compute again step for step over the same list.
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
            if (canvas.Surface(x, y).coverage != 0.0f) {
                ++painted;
            } else {
                ++bare;
            }
        }
    }
    return painted > 0 && bare > 0;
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
    return RenderInBands(rect, bandRows, bandDone, rect.y0);
}

// The passes of a render, each over a range of rows. A pixel's pass reads its neighbours' results of
// earlier passes only, so a pass may run over some rows before it runs over the rest, provided the rows a
// pixel looks at have reached the passes it reads: that is what lets a banded render equal a whole one.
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
    const UpdateRect bounds = rect;
    const std::int32_t threads = renderThreads > 0 ? renderThreads : RenderThreadCount();
    const auto dirty = [this](std::int32_t x, std::int32_t y) { return dirtyFlags[PixelIndex(x, y)] == 1; };
    // Runs a pass over rows [from, to).
    const auto rows = [&](std::int32_t from, std::int32_t to, auto&& pass) {
        if (from < to) {
            ForEachTile(UpdateRect::Make(bounds.x0, from, bounds.x1, to - 1), threads, pass);
        }
    };
    const auto pixelUpdate = [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
        for (std::int32_t x = x0; x <= x1; ++x) {
            if (dirty(x, y)) {
                UpdatePixel(*this, x, y, 1, false);
            }
        }
    };
    const auto edgeTest = [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
        for (std::int32_t x = x0; x <= x1; ++x) {
            Surface(x, y).edgeFlag = 0;
        }
        for (std::int32_t x = x0; x <= x1; ++x) {
            if (dirty(x, y) && IsEdgePixel(*this, x, y)) {
                Surface(x, y).edgeFlag = 1;
            }
        }
    };
    const auto edgeUpdate = [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
        for (std::int32_t x = x0; x <= x1; ++x) {
            if (dirty(x, y) && Surface(x, y).edgeFlag == 1) {
                // Every dirty pixel has been through the one-sample update of this render.
                UpdatePixel(*this, x, y, antiAliasingSamples, true);
            }
        }
    };
    const auto normals = [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
        for (std::int32_t x = x0; x <= x1; ++x) {
            if (dirty(x, y) && Surface(x, y).coverage != 0.0f) {
                ComputeNormal(*this, x, y);
            }
        }
    };
    const auto transmission = [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
        for (std::int32_t x = x0; x <= x1; ++x) {
            if (dirty(x, y) && Surface(x, y).transparency > 0.0f) {
                TransmitLight(*this, x, y);
            }
        }
    };

    // Each pass has gone over the rows [low, high) of it. The edge test of a row reads the one-sample
    // coverage of the rows beside it, so it runs before their anti-aliased update; a normal reads the
    // final surface of the rows beside it. Each pass therefore trails the one before by a row, on the side
    // the render moves to. The render goes up from `firstRow` to the top, then down from there to the
    // bottom. Going up, the three rows below `firstRow` are taken as far as the rows above them need, and
    // no further: the row below it gets its anti-aliased update, the next its edge test (read before that
    // update changes the coverage beside it), the third its one-sample update; going down, every pass
    // takes up where it stopped.
    struct Done {
        std::int32_t low, high;
    };
    const std::int32_t start = std::clamp(firstRow, bounds.y0, bounds.y1);
    const auto from = [&](std::int32_t below) { return std::max(bounds.y0, start - below); };
    Done updated{from(3), from(3)};
    Done tested{from(2), from(2)};
    Done smoothed{from(1), from(1)};
    Done finished{start, start};
    const bool smoothing = antiAliasing == 1;
    const std::int32_t step = bandRows > 0 ? bandRows : bounds.y1 - bounds.y0 + 1;
    const auto finish = [&](std::int32_t low, std::int32_t high) {
        rows(low, high, normals);
        rows(low, high, transmission);
        const UpdateRect done = UpdateRect::Make(bounds.x0, low, bounds.x1, high - 1);
        Compose(done);
        if (bandDone) {
            bandDone(done);
        }
    };

    // Upward.
    const std::int32_t end = bounds.y1 + 1;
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
    for (std::int32_t bandStart = start - step; finished.low > bounds.y0; bandStart -= step) {
        const bool last = bandStart <= bounds.y0;
        const auto frontier = [&](std::int32_t lead) {
            return last ? bounds.y0 : std::max(bounds.y0, bandStart - lead);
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
    pendingRect.Union(rect);
    return Result::Success;
}
