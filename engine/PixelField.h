#pragma once
// The field of one pixel's paint, evaluated where a sample needs it. It gives exactly what the reference
// evaluation (SampleHeightRange, SearchSurface, EvaluateMaterial straight over the pixel list) gives, in
// the same order of summation, while touching only the paint near the heights it evaluates:
// - the list is read from the top (descending tops) and only as far down as some evaluation needs: an
//   entry whose listed top lies far enough below a height has a field of exactly 0 there (FieldReach),
//   and adding 0 changes no sum;
// - the range's bottom (the lowest live entry's bottom) is only known as far as the list has been read;
//   it is read further only when a search or a march must know whether it goes on;
// - along a falling search or march, metaballs enter when the height comes down to them and are passed
//   over once the height lies below them;
// - heights where every field is provably 0 (above the paint, between layers), and runs of search steps
//   whose sums provably stay below the threshold, are stepped over at once, landing exactly on the
//   height repeated steps would reach;
// - what the field needs of each metaball is laid out once per pixel, column by column, for all its
//   samples, and the fields at one height are computed several at a time (FieldKernels).

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/FieldEvaluation.h"
#include "engine/FieldKernels.h"

// What a pixel's evaluations touched, for measuring.
struct FieldTouches {
    std::uint64_t entriesRead = 0; // list entries read for the pixel (each once, shared by its samples)
    std::uint64_t termsRead = 0;   // metaballs looked at for samples (each once per sample)
    std::uint64_t fields = 0;      // fields computed
    std::uint64_t nonZero = 0;     // of those, the fields whose value is not 0
    std::uint64_t bounds = 0;      // bounds of fields over a span of heights computed
};

class PixelField {
public:
    // Starts on pixel (col, row) with its list. False when the pixel has no height range (as
    // SampleHeightRange says). Throws std::bad_alloc when scratch memory cannot grow.
    bool Prepare(const PixelList& list, const MetaballStore& store, std::int32_t col, std::int32_t row);

    // The range's bottom (never below the canvas plane) compared with z: below it, at or above it.
    bool BottomBelow(float z);
    bool BottomAtLeast(float z);

    // Starts on the sample at (sx, sy) of the prepared pixel.
    void PrepareSample(float sx, float sy);

    // As SearchSurface over the prepared range.
    bool SearchSurface(float threshold, float step, float& surfaceZ);

    // As EvaluateMaterial at height sz.
    bool EvaluateMaterial(float sz, SampleMaterial& material);

    // As EvaluateMaterial, for heights that fall from one call to the next within a sample.
    bool MarchMaterial(float z, SampleMaterial& material);

    // For a march down from z in steps of `step` whose MarchMaterial found no paint at z: the next height
    // worth evaluating, exactly where repeated steps would arrive, with no paint at any step in between;
    // z - step when that cannot be shown, minus infinity when no paint lies anywhere below.
    float NextMarchHeight(float z, float step);

    const FieldTouches& Touches() const { return touches_; }
    void ResetTouches() { touches_ = FieldTouches{}; }

private:
    // Reads the next list entry; false when the list is read to its end.
    bool ReadEntry();
    // Reads entries until one more live one is there; false when the list ends first.
    bool ReadLiveEntry();
    // Makes room for more terms (and the padding after them).
    void GrowTerms();
    // Reads the list until `holds()` holds for the range's bottom as far as it is known (an upper bound
    // of the real one) or the list ends; `holds` must stay true for any lower bottom.
    template <typename Holds> bool BottomHolds(Holds&& holds);
    // Whether a search that has come down to z goes on: z is not below the range's bottom - 0.01.
    bool SearchGoesOn(float z) { return z >= searchFloor_ || SearchReachesDown(z); }
    bool SearchReachesDown(float z);
    // True when a metaball listed with this top (or gate), and every one after it, adds exactly 0 at z
    // anywhere in the pixel.
    bool ZeroAt(float gate, float z) const {
        const double g = static_cast<double>(gate);
        return static_cast<double>(z) > g + 1e-5 * std::fabs(g) + margin_;
    }
    // The lowest height above which that holds (not a number when none can be told).
    double ZeroAbove(float gate) const {
        const double g = static_cast<double>(gate);
        return g + 1e-5 * std::fabs(g) + margin_;
    }

    // Looks at the next term for the sample; false when there is none.
    bool TakeTerm();
    // Looks at terms until every one not looked at adds exactly 0 at z.
    void TakeTermsReaching(float z);
    // The zero band of term i along the sample's vertical line, worked out on first use.
    float Low(std::size_t i);
    float High(std::size_t i);
    void Narrow(std::size_t i);
    // Passes over the leading terms that add 0 at z and at every height below.
    void PassBelow(float z);
    // Lets in the terms the reference sums at z.
    void EnterDownTo(float z);
    // The fields of terms first..end-1 at z into fields_[0..].
    void Fields(std::size_t first, std::size_t end, float z);
    // The sum of the fields of terms first_..end_-1 at z, in list order.
    float SumOfFields(float z);
    // True when at every height of [low, high] the sum a search takes stays below the threshold.
    bool StaysBelow(float low, float high, float threshold);
    bool MaterialOf(std::size_t first, std::size_t end, float z, SampleMaterial& material);

    // The pixel: its list as far as it has been read.
    const PixelList* list_ = nullptr;
    const MetaballStore* store_ = nullptr;
    std::int32_t col_ = 0;
    std::int32_t row_ = 0;
    std::int32_t read_ = 0;    // list entries read
    float runningGate_ = 0.0f; // the smallest top read so far
    float top_ = 0.0f;         // the range's top
    float bottom_ = 0.0f;      // the smallest bottom of the live entries read so far, until one is <= 0
    float searchFloor_ = 0.0f; // the bottom (clamped to the plane) - 0.01, as the search computes it
    double margin_ = 0.0;      // FieldReach::Margin of the store, or infinity
    FieldsFunction computeFields_ = nullptr;
    BoundsFunction boundFields_ = nullptr;

    // The live entries read so far (terms), in list order, column by column: every column extends
    // FieldPadding entries beyond the terms. The vectors own the memory, `c_` points into it.
    struct Columns {
        const Metaball** metaball;
        // The smallest top of the list's entries up to the term (erased ones included, a NaN ignored):
        // the reference sums the metaball at z exactly when z is not above its gate.
        float* gate;
        float *z, *thickness, *planarSq, *outerRadiusSq, *outerRadius, *innerRadius;
        double* halfOverInner;
        float* clarity; // of the material, as the blend weighs it
        // Along the sample's vertical line the field is exactly 0 at and below `low` and at and above
        // `high`, once `banded` says they are worked out.
        float *low, *high;
        std::uint8_t* banded;
        float* fields;
    };
    std::size_t terms_ = 0;
    std::size_t capacity_ = 0;
    Columns c_{};
    std::vector<const Metaball*> metaballStorage_;
    std::vector<float> floatStorage_;
    std::vector<double> doubleStorage_;
    std::vector<std::uint8_t> byteStorage_;
    FieldColumns columns_; // the field's view of the columns

    // The sample: terms 0..taken_-1 have been looked at.
    float sx_ = 0.0f;
    float sy_ = 0.0f;
    std::size_t taken_ = 0;
    std::size_t first_ = 0; // terms before it add 0 at the current height and below
    std::size_t end_ = 0;   // terms from it on are not summed yet

    FieldTouches touches_;
};

// The calling thread's field, made at its first use and kept until the program ends. A thread keeps only
// a pointer to it: the MinGW runtime frees a thread's thread_local storage before it runs the destructors
// of the objects in it, so a thread_local field would be destroyed in freed memory as each thread ends.
PixelField& NewThreadPixelField();
inline PixelField& ThreadPixelField() {
    thread_local PixelField* field = nullptr;
    if (field == nullptr) {
        field = &NewThreadPixelField();
    }
    return *field;
}
