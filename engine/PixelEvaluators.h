#pragma once
// The two ways a pixel's samples are evaluated: the reference one straight over the pixel list and the
// store, and the fast one over a PixelField. Both give the same bits; the passes are written once over
// either.

#include <chrono>
#include <new>

#include "engine/EvaluationCounts.h"
#include "engine/FieldEvaluation.h"
#include "engine/PixelField.h"

class ReferenceEvaluator {
public:
    ReferenceEvaluator(const PixelList& list, const MetaballStore& store, std::int32_t col, std::int32_t row)
        : list_(list), store_(store), col_(col), row_(row) {}
    // The reference evaluates every sample afresh.
    static constexpr bool ReusesSamples = false;

    bool Prepare() { return list_.count > 0 && SampleHeightRange(list_, store_, col_, row_, range_); }
    bool BottomBelow(float z) const { return range_.bottom < z; }
    bool BottomAtLeast(float z) const { return range_.bottom >= z; }
    void PrepareSample(float sx, float sy) {
        sx_ = sx;
        sy_ = sy;
    }
    bool SearchSurface(float threshold, float step, float& surfaceZ) const {
        return ::SearchSurface(list_, store_, range_, threshold, step, sx_, sy_, surfaceZ);
    }
    bool EvaluateMaterial(float sz, SampleMaterial& material) const {
        return ::EvaluateMaterial(list_, store_, sx_, sy_, sz, material);
    }
    bool MarchMaterial(float z, SampleMaterial& material) const { return EvaluateMaterial(z, material); }
    float NextMarchHeight(float z, float step) const { return z - step; }

private:
    const PixelList& list_;
    const MetaballStore& store_;
    std::int32_t col_;
    std::int32_t row_;
    HeightRange range_;
    float sx_ = 0.0f;
    float sy_ = 0.0f;
};

class FastEvaluator {
public:
    FastEvaluator(PixelField& field, const PixelList& list, const MetaballStore& store, std::int32_t col,
                  std::int32_t row)
        : field_(field), list_(list), store_(store), col_(col), row_(row) {}
    // A sample at the very position of an earlier sample of the same render may take its result.
    static constexpr bool ReusesSamples = true;

    bool Prepare() { return field_.Prepare(list_, store_, col_, row_); }
    bool BottomBelow(float z) { return field_.BottomBelow(z); }
    bool BottomAtLeast(float z) { return field_.BottomAtLeast(z); }
    void PrepareSample(float sx, float sy) {
        ++samples_;
        field_.PrepareSample(sx, sy);
    }
    bool SearchSurface(float threshold, float step, float& surfaceZ) {
        return field_.SearchSurface(threshold, step, surfaceZ);
    }
    bool EvaluateMaterial(float sz, SampleMaterial& material) {
        return field_.EvaluateMaterial(sz, material);
    }
    bool MarchMaterial(float z, SampleMaterial& material) { return field_.MarchMaterial(z, material); }
    float NextMarchHeight(float z, float step) { return field_.NextMarchHeight(z, step); }

    std::uint64_t Samples() const { return samples_; }

private:
    PixelField& field_;
    const PixelList& list_;
    const MetaballStore& store_;
    std::int32_t col_;
    std::int32_t row_;
    std::uint64_t samples_ = 0;
};

// Runs `pass` with the canvas's evaluator for the pixel: the fast one unless the canvas asks for the
// reference, or the fast one's scratch memory cannot grow (the reference needs none).
template <typename Pass>
void WithEvaluator(const PaintCanvas& canvas, std::int32_t col, std::int32_t row, EvaluationPass kind,
                   Pass&& pass) {
    const PixelList& list = canvas.grid->At(col, row);
    // A pixel without paint needs no scratch memory: the reference finds nothing there at once.
    if (!canvas.referenceEvaluation && list.count > 0) {
        try {
            PixelField& field = ThreadPixelField();
            field.ResetTouches();
            const bool counting = CountingEvaluations();
            const auto start =
                counting ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
            FastEvaluator fast(field, list, *canvas.store, col, row);
            pass(fast);
            if (counting) {
                EvaluationCounts counts;
                counts.nanoseconds =
                    static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                   std::chrono::steady_clock::now() - start)
                                                   .count());
                counts.pixels = 1;
                counts.samples = fast.Samples();
                counts.listEntries = fast.Samples() * static_cast<std::uint64_t>(list.count);
                counts.entriesRead = field.Touches().entriesRead;
                counts.termsRead = field.Touches().termsRead;
                counts.fields = field.Touches().fields;
                counts.nonZero = field.Touches().nonZero;
                counts.bounds = field.Touches().bounds;
                AddEvaluationCounts(kind, counts);
            }
            return;
        } catch (const std::bad_alloc&) {
        }
    }
    ReferenceEvaluator reference(list, *canvas.store, col, row);
    pass(reference);
}
