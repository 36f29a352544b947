#include "engine/PixelField.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define NURIMOKO_FIELD_SSE2 1
#endif

#include "engine/EntryExtent.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr double kInfinityDouble = std::numeric_limits<double>::infinity();

// Samples of a pixel lie inside it as long as a coordinate plus a fraction stays exact in float; far
// beyond any canvas there is no such guarantee, and the list is then read whole.
constexpr std::int32_t kExactPixels = 1 << 22;

// Asks for the cache line at p ahead of its use (where the compiler offers it).
inline void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// How many entries ahead the record of an entry is asked for.
constexpr std::int32_t kReadAhead = 4;

// How many search steps a run that is passed over at once spans.
constexpr double kRunSteps = 4.0;

// Where the field of a metaball (centre height z) is exactly 0 along a vertical line at planar distance
// squared `planarSq` from its centre: at and below `low`, at and above `high`. There
// (pz - z)^2 / thickness^2 exceeds outerRadiusSq - planarSq by a relative 1e-4, far more than the
// rounding of the field's few float operations, so the computed s is above outerRadiusSq and the field
// is 0 bit for bit. Where that cannot be shown the band is unbounded.
void ZeroOutside(float z, float thickness, float planarSq, float outerRadiusSq, float& low, float& high) {
    low = -kInfinity;
    high = kInfinity;
    if (!(outerRadiusSq >= 1e-6f) || !(planarSq <= outerRadiusSq) || !std::isfinite(z)) {
        return;
    }
    const double reachSq = static_cast<double>(outerRadiusSq) * 1.0001 - static_cast<double>(planarSq);
    const double half = std::fabs(static_cast<double>(thickness)) * std::sqrt(reachSq) * 1.0001 +
                        1e-6 * (std::fabs(static_cast<double>(z)) + 1.0);
    if (!std::isfinite(half)) {
        return;
    }
    // Widened by a relative 1e-6 before rounding to float, so the float bounds lie outside.
    const double below = static_cast<double>(z) - half;
    const double above = static_cast<double>(z) + half;
    low = static_cast<float>(below - std::fabs(below) * 1e-6);
    high = static_cast<float>(above + std::fabs(above) * 1e-6);
}

// Steps of 0.5 or 1 from a height below 2^24 times the step, and never below the step, land on
// exactly z - k * step: every difference is a multiple of the height's unit in the last place.
bool StepsAreExact(float step) {
    return step == 0.5f || step == 1.0f;
}

// Whether k steps down from z, each taken as repeated subtraction of `step` would, land on exactly
// z - j * step for every j up to k.
bool StepsLandExactly(float z, float step, double k) {
    return StepsAreExact(step) && z < 16777216.0f * step &&
           static_cast<double>(z) - (k - 1.0) * static_cast<double>(step) >= static_cast<double>(step);
}

// The k-th step below z (k >= 1, counted as repeated subtraction of `step` would) that is the first at
// or below `target`; 0 when the steps cannot be shown to be exact.
double FirstStepAtOrBelow(float z, float step, float target) {
    if (!StepsAreExact(step) || !(z < 16777216.0f * step) || !(target < z) || !std::isfinite(target)) {
        return 0.0;
    }
    const double from = static_cast<double>(z);
    const double unit = static_cast<double>(step);
    const double limit = static_cast<double>(target);
    double k = std::ceil((from - limit) / unit);
    if (!(k >= 1.0)) {
        k = 1.0;
    }
    while (from - k * unit > limit) {
        k += 1.0;
    }
    while (k > 1.0 && from - (k - 1.0) * unit <= limit) {
        k -= 1.0;
    }
    // Every step before the k-th starts at a height of at least one step.
    if (!(from - (k - 1.0) * unit >= unit)) {
        return 0.0;
    }
    return k;
}

// Calls each(i) for every i < count, in order, whose fields[i] is not 0 (a NaN is not 0). `fields` is
// padded to whole groups of eight (FieldPadding); the lanes past `count` are not looked at.
template <typename Each> inline void ForEachNonZero(const float* fields, std::size_t count, Each&& each) {
#if defined(NURIMOKO_FIELD_SSE2)
    const __m128 zero = _mm_setzero_ps();
    for (std::size_t base = 0; base < count; base += 8) {
        unsigned met =
            static_cast<unsigned>(_mm_movemask_ps(_mm_cmpneq_ps(_mm_loadu_ps(fields + base), zero))) |
            static_cast<unsigned>(_mm_movemask_ps(_mm_cmpneq_ps(_mm_loadu_ps(fields + base + 4), zero))) << 4;
        if (count - base < 8) {
            met &= (1u << (count - base)) - 1u;
        }
        for (; met != 0; met &= met - 1u) {
            each(base + static_cast<std::size_t>(std::countr_zero(met)));
        }
    }
#else
    for (std::size_t i = 0; i < count; ++i) {
        if (fields[i] != 0.0f) {
            each(i);
        }
    }
#endif
}

} // namespace

void PixelField::GrowTerms() {
    static constexpr float* Columns::*kFloatColumns[] = {
        &Columns::gate,          &Columns::z,           &Columns::thickness,   &Columns::planarSq,
        &Columns::outerRadiusSq, &Columns::outerRadius, &Columns::innerRadius, &Columns::clarity,
        &Columns::low,           &Columns::high,        &Columns::fields};
    constexpr std::size_t kFloats = std::size(kFloatColumns);
    const std::size_t n = std::max<std::size_t>(64, capacity_ * 2);
    std::vector<const Metaball*> metaballs(n);
    std::vector<float> floats(n * kFloats);
    std::vector<double> doubles(n);
    std::vector<std::uint8_t> bytes(n);
    Columns c{};
    c.metaball = metaballs.data();
    for (std::size_t k = 0; k < kFloats; ++k) {
        c.*kFloatColumns[k] = floats.data() + k * n;
    }
    c.halfOverInner = doubles.data();
    c.banded = bytes.data();
    // What was read (and what the sample has worked out) stays.
    if (capacity_ > 0) {
        std::copy(c_.metaball, c_.metaball + capacity_, c.metaball);
        for (std::size_t k = 0; k < kFloats; ++k) {
            std::copy(c_.*kFloatColumns[k], c_.*kFloatColumns[k] + capacity_, c.*kFloatColumns[k]);
        }
        std::copy(c_.halfOverInner, c_.halfOverInner + capacity_, c.halfOverInner);
        std::copy(c_.banded, c_.banded + capacity_, c.banded);
    }
    metaballStorage_.swap(metaballs);
    floatStorage_.swap(floats);
    doubleStorage_.swap(doubles);
    byteStorage_.swap(bytes);
    c_ = c;
    capacity_ = n;
    columns_ = FieldColumns{c.z,           c.thickness,   c.planarSq,     c.outerRadiusSq,
                            c.outerRadius, c.innerRadius, c.halfOverInner};
}

bool PixelField::Prepare(const PixelList& list, const MetaballStore& store, std::int32_t col,
                         std::int32_t row) {
    list_ = &list;
    store_ = &store;
    col_ = col;
    row_ = row;
    read_ = 0;
    runningGate_ = kInfinity;
    top_ = -1e10f;
    bottom_ = 1e10f;
    searchFloor_ = static_cast<float>(static_cast<double>(bottom_) - 0.01);
    terms_ = 0;
    computeFields_ = ActiveFieldsFunction();
    boundFields_ = ActiveBoundsFunction();
    const bool inside = col >= 0 && row >= 0 && col < kExactPixels && row < kExactPixels;
    margin_ = store.reach.counted == store.records.size() && inside ? store.reach.Margin() : kInfinityDouble;
    // The range's top is the highest top of a live entry: with the tops in descending order (a NaN,
    // which no maximum takes, aside), that of the first live entry that has one.
    while (ReadLiveEntry()) {
        const float top = list.entries[read_ - 1].top;
        if (!std::isnan(top)) {
            top_ = std::max(top_, top);
            break;
        }
    }
    if (terms_ == 0) {
        return false;
    }
    // No range when its bottom is not below its top.
    return BottomBelow(top_);
}

bool PixelField::ReadEntry() {
    if (read_ >= list_->count) {
        return false;
    }
    // The records of the entries read next, asked for now: a record is a miss in the cache more often
    // than not, and reading on while it comes hides the wait.
    if (read_ + kReadAhead < list_->count) {
        Prefetch(&store_->records[static_cast<std::size_t>(list_->entries[read_ + kReadAhead].id)]);
    }
    const PixelEntry& entry = list_->entries[read_++];
    ++touches_.entriesRead;
    runningGate_ = std::min(runningGate_, entry.top); // a NaN top stops nothing
    const Metaball& m = store_->records[static_cast<std::size_t>(entry.id)];
    if (!m.IsLive()) {
        return true;
    }
    // The search never goes below the canvas plane: once the bottom has reached it, no lower one
    // changes what it does.
    if (bottom_ > 0.0f) {
        const float bottom = EntryBottom(m, col_, row_);
        if (bottom < bottom_) {
            bottom_ = bottom;
            const float clamped = bottom_ < 0.0f ? 0.0f : bottom_;
            searchFloor_ = static_cast<float>(static_cast<double>(clamped) - 0.01);
        }
    }
    if (terms_ + FieldPadding >= capacity_) {
        GrowTerms();
    }
    const std::size_t k = terms_++;
    const Columns& c = c_;
    c.metaball[k] = &m;
    c.gate[k] = runningGate_;
    c.z[k] = m.z;
    c.thickness[k] = m.thickness;
    c.outerRadiusSq[k] = m.outerRadiusSq;
    c.outerRadius[k] = m.outerRadius;
    c.innerRadius[k] = m.innerRadius;
    c.halfOverInner[k] = 0.5 / static_cast<double>(m.innerRadius);
    c.clarity[k] = Clarity(m.transparency);
    return true;
}

bool PixelField::ReadLiveEntry() {
    const std::size_t live = terms_;
    while (terms_ == live) {
        if (!ReadEntry()) {
            return false;
        }
    }
    return true;
}

template <typename Holds> bool PixelField::BottomHolds(Holds&& holds) {
    for (;;) {
        if (holds()) {
            return true;
        }
        if (!ReadEntry()) {
            return false; // the list is read whole: the bottom is known
        }
    }
}

bool PixelField::BottomBelow(float z) {
    if (std::isnan(z)) {
        return false;
    }
    // The range's bottom is clamped to the plane.
    return BottomHolds([&] { return (bottom_ < 0.0f ? 0.0f : bottom_) < z; });
}

bool PixelField::BottomAtLeast(float z) {
    return !std::isnan(z) && !BottomBelow(z);
}

bool PixelField::SearchReachesDown(float z) {
    // As z >= zBottom, with zBottom = bottom - 0.01 (in double, then float).
    return !std::isnan(z) && BottomHolds([&] { return z >= searchFloor_; });
}

void PixelField::PrepareSample(float sx, float sy) {
    sx_ = sx;
    sy_ = sy;
    taken_ = 0;
    first_ = 0;
    end_ = 0;
}

bool PixelField::TakeTerm() {
    if (taken_ == terms_ && !ReadLiveEntry()) {
        return false;
    }
    const std::size_t k = taken_++;
    const Columns& c = c_;
    ++touches_.termsRead;
    // A metaball that does not reach the sample's line (further than its outer radius) stays: its field
    // there is 0 at every height, as the field itself computes, and its band says so.
    const Metaball& m = *c.metaball[k];
    const float dx = sx_ - m.x;
    const float dy = sy_ - m.y;
    const float planarSq = dx * dx + dy * dy;
    c.planarSq[k] = planarSq;
    if (planarSq <= c.outerRadiusSq[k]) {
        c.banded[k] = 0;
    } else {
        c.low[k] = kInfinity; // also for a planarSq that is not a number
        c.high[k] = kInfinity;
        c.banded[k] = 1;
    }
    return true;
}

void PixelField::TakeTermsReaching(float z) {
    for (;;) {
        if (taken_ == terms_ && !ReadLiveEntry()) {
            return;
        }
        if (ZeroAt(c_.gate[taken_], z)) {
            return; // this term and every one after it add exactly 0 at z
        }
        TakeTerm();
    }
}

void PixelField::Narrow(std::size_t i) {
    const Columns& c = c_;
    ZeroOutside(c.z[i], c.thickness[i], c.planarSq[i], c.outerRadiusSq[i], c.low[i], c.high[i]);
    c.banded[i] = 1;
}

float PixelField::Low(std::size_t i) {
    if (c_.banded[i] == 0) {
        Narrow(i);
    }
    return c_.low[i];
}

float PixelField::High(std::size_t i) {
    if (c_.banded[i] == 0) {
        Narrow(i);
    }
    return c_.high[i];
}

void PixelField::PassBelow(float z) {
    while (first_ < end_ && z <= Low(first_)) {
        ++first_;
    }
}

void PixelField::EnterDownTo(float z) {
    while ((end_ < taken_ || TakeTerm()) && !(c_.gate[end_] < z)) {
        ++end_;
    }
}

void PixelField::Fields(std::size_t first, std::size_t end, float z) {
    computeFields_(columns_, first, end - first, z, c_.fields);
    touches_.fields += end - first;
}

float PixelField::SumOfFields(float z) {
    const std::size_t count = end_ - first_;
    Fields(first_, end_, z);
    const float* fields = c_.fields;
    float sum = 0.0f;
    std::uint64_t nonZero = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += fields[i];
        nonZero += fields[i] != 0.0f ? 1 : 0;
    }
    touches_.nonZero += nonZero;
    return sum;
}

bool PixelField::StaysBelow(float low, float high, float threshold) {
    std::size_t end = end_;
    while ((end < taken_ || TakeTerm()) && !(c_.gate[end] < low)) {
        ++end;
    }
    const std::size_t count = end - first_;
    boundFields_(columns_, first_, count, low, high, c_.fields);
    touches_.bounds += count;
    const float* bounds = c_.fields;
    float sum = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        sum += bounds[i];
    }
    return sum < threshold;
}

bool PixelField::MaterialOf(std::size_t first, std::size_t end, float z, SampleMaterial& material) {
    Fields(first, end, z);
    // Only the terms whose field is not 0 are added (a field of 0 adds nothing to any sum), in list order.
    const float* fields = c_.fields;
    const std::size_t count = end - first;
    std::uint64_t nonZero = 0;
    MaterialSums sums;
    ForEachNonZero(fields, count, [&](std::size_t i) {
        ++nonZero;
        sums.Add(*c_.metaball[first + i], fields[i], c_.clarity[first + i]);
    });
    touches_.nonZero += nonZero;
    return sums.Finish(material);
}

bool PixelField::SearchSurface(float threshold, float step, float& surfaceZ) {
    const float zTop = static_cast<float>(static_cast<double>(top_) + 0.01);
    if (!SearchGoesOn(zTop)) {
        return false;
    }
    first_ = 0;
    end_ = 0;
    // With no sum yet above the threshold, heights where every summed field is 0 find nothing.
    const bool skipEmpty = threshold > 0.0f;
    float z = zTop;
    float previousZ = zTop;
    float previousSum = 0.0f;
    // Whether runs of steps are still tried (not after the first that did not stay below the threshold:
    // the surface is near).
    bool tryRuns = true;
    do {
        // The reference sums the entries before the first whose top lies below z; as z only falls, more
        // enter, in list order, and those that lie wholly above z are passed over for good.
        EnterDownTo(z);
        PassBelow(z);
        if (skipEmpty && previousSum == 0.0f) {
            // Where does a summed field next become non-zero, if every one is 0 here? Either a term
            // whose band lies below z, or the next term to be summed.
            float next = end_ < taken_ || TakeTerm() ? c_.gate[end_] : -kInfinity;
            bool empty = true;
            for (std::size_t i = first_; i < end_; ++i) {
                if (z >= High(i)) {
                    next = std::max(next, c_.high[i]);
                } else if (!(z <= c_.low[i])) {
                    empty = false;
                    break;
                }
            }
            if (empty) {
                if (next == -kInfinity) {
                    return false; // every step left sums to 0
                }
                const double k = FirstStepAtOrBelow(z, step, next);
                if (k > 1.0) {
                    // The steps between sum to 0 as well; resume at the k-th as if they were taken.
                    const double from = static_cast<double>(z);
                    previousZ = static_cast<float>(from - (k - 1.0) * static_cast<double>(step));
                    previousSum = 0.0f;
                    z = static_cast<float>(from - k * static_cast<double>(step));
                    continue;
                }
            }
        }
        const float sum = SumOfFields(z);
        if (sum == threshold || (previousSum <= threshold && threshold <= sum) ||
            (sum <= threshold && threshold <= previousSum)) {
            if (sum != previousSum) {
                surfaceZ = previousZ + (threshold - previousSum) * (z - previousZ) / (sum - previousSum);
            } else {
                surfaceZ = z;
            }
            return true;
        }
        previousZ = z;
        previousSum = sum;
        z = z - step;
        // Far from the canvas plane a float no longer changes by one step: no surface, no endless search.
        if (!(z < previousZ)) {
            return false;
        }
        // A run of steps whose sums provably stay below the threshold finds nothing (no crossing can
        // lie between two sums below it): only the last of them is summed, for the step after it to
        // compare with.
        if (tryRuns && sum < threshold && StepsLandExactly(previousZ, step, kRunSteps)) {
            const double from = static_cast<double>(previousZ);
            const double unit = static_cast<double>(step);
            const float last = static_cast<float>(from - (kRunSteps - 1.0) * unit);
            if (SearchGoesOn(last)) {
                if (StaysBelow(last, z, threshold)) {
                    EnterDownTo(last);
                    PassBelow(last);
                    previousZ = last;
                    previousSum = SumOfFields(last);
                    z = static_cast<float>(from - kRunSteps * unit);
                } else {
                    tryRuns = false;
                }
            }
        }
    } while (SearchGoesOn(z));
    return false;
}

bool PixelField::EvaluateMaterial(float sz, SampleMaterial& material) {
    TakeTermsReaching(sz);
    return MaterialOf(0, taken_, sz, material);
}

bool PixelField::MarchMaterial(float z, SampleMaterial& material) {
    TakeTermsReaching(z);
    end_ = taken_;
    PassBelow(z);
    return MaterialOf(first_, end_, z, material);
}

float PixelField::NextMarchHeight(float z, float step) {
    const float plain = z - step;
    float next = -kInfinity;
    for (std::size_t i = first_; i < end_; ++i) {
        if (z >= High(i)) {
            next = std::max(next, c_.high[i]);
        } else if (!(z <= c_.low[i])) {
            return plain; // paint may reach z itself
        }
    }
    // The terms not looked at yet add 0 at z; the next of them may not from where its reach begins.
    if (taken_ < terms_ || ReadLiveEntry()) {
        // Rounded up to a float; a bound that is not a number tells nothing.
        const double above = ZeroAbove(c_.gate[taken_]);
        if (!(above < static_cast<double>(z))) {
            return plain;
        }
        float reach = static_cast<float>(above);
        if (static_cast<double>(reach) < above) {
            reach = std::nextafter(reach, kInfinity);
        }
        next = std::max(next, reach);
    }
    if (next == -kInfinity) {
        return -kInfinity; // nothing lies below
    }
    const double k = FirstStepAtOrBelow(z, step, next);
    if (k > 1.0) {
        return static_cast<float>(static_cast<double>(z) - k * static_cast<double>(step));
    }
    return plain;
}

PixelField& NewThreadPixelField() {
    static std::mutex mutex;
    static std::vector<std::unique_ptr<PixelField>> fields;
    auto field = std::make_unique<PixelField>();
    const std::lock_guard<std::mutex> lock(mutex);
    fields.push_back(std::move(field));
    return *fields.back();
}
