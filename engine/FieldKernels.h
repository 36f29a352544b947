#pragma once
// The fields of many metaballs at one height, side by side. What a field needs of a metaball along one
// vertical line lies in columns (one array per value), so that four or eight lanes load at once; every
// lane does the very IEEE operations of FieldAtDistanceSq, so each value is the one it gives, bit for bit,
// on whichever processor and with whichever kernel.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/FieldEvaluation.h"

// Column pointers of `count` metaballs along one vertical line through a sample.
struct FieldColumns {
    const float* z = nullptr;              // centre height
    const float* thickness = nullptr;      // vertical scale
    const float* planarSq = nullptr;       // dx * dx + dy * dy from the sample to the centre
    const float* outerRadiusSq = nullptr;  //
    const float* outerRadius = nullptr;    //
    const float* innerRadius = nullptr;    //
    const double* halfOverInner = nullptr; // 0.5 / innerRadius in double, as the field computes it
};

// The same operations as FieldAtDistanceSq with the parts that do not depend on the height computed
// beforehand (they are the same values, computed the same way).
inline float ColumnField(const FieldColumns& c, std::size_t i, float pz) {
    const float dz = (pz - c.z[i]) / c.thickness[i];
    const float s = c.planarSq[i] + dz * dz;
    if (!(s <= c.outerRadiusSq[i])) {
        return 0.0f;
    }
    // The float square root: the double one rounded to float is the same value (a double holds more than
    // twice a float's digits and two more, so rounding twice cannot differ from rounding once).
    const float d = std::sqrt(s);
    if (d >= c.outerRadius[i]) {
        return 0.0f;
    }
    if (d < c.innerRadius[i]) {
        return static_cast<float>(1.0 - c.halfOverInner[i] * static_cast<double>(d));
    }
    const float falloff = (c.outerRadius[i] - d) / (c.outerRadius[i] - c.innerRadius[i]);
    return 0.5f * (falloff * falloff);
}

enum class FieldKernel : std::int32_t {
    Scalar, // one at a time
    Sse2,   // four floats (two doubles for the core's arithmetic) at a time
    Avx2,   // eight floats (four doubles for the core's arithmetic) at a time
};

// How far beyond `count` every column and `out` must extend: the kernels work on whole groups of lanes,
// and the lanes past `count` compute values no one reads.
inline constexpr std::size_t FieldPadding = 8;

// The fields of metaballs first..first+count-1 at height pz into out[0..count-1].
using FieldsFunction = void (*)(const FieldColumns& columns, std::size_t first, std::size_t count, float pz,
                                float* out);

// The same with the kernel in use.
void ComputeFields(const FieldColumns& columns, std::size_t first, std::size_t count, float pz, float* out);
// The function of the kernel in use, for callers that call it often.
FieldsFunction ActiveFieldsFunction();

// The height of [low, high] nearest to a centre at z (any height there when z is not a number).
inline float NearestHeight(float z, float low, float high) {
    return std::min(std::max(z, low), high);
}

// For metaballs first..first+count-1: a value no smaller than the field each gives at any height of
// [low, high] (its field at the height there nearest its centre: every float operation of the field is
// monotonic, so a height further from the centre never gives more) into out[0..count-1].
using BoundsFunction = void (*)(const FieldColumns& columns, std::size_t first, std::size_t count, float low,
                                float high, float* out);
BoundsFunction ActiveBoundsFunction();

// The kernel in use: the widest this processor runs, unless UseFieldKernel chose another.
FieldKernel ActiveFieldKernel();
// Whether this build and this processor can run `kernel`.
bool FieldKernelAvailable(FieldKernel kernel);
// Makes `kernel` the one in use (for comparisons and measurements); false, changing nothing, when it is
// not available. Not to be called while a render runs.
bool UseFieldKernel(FieldKernel kernel);
// Back to the widest kernel available.
void UseBestFieldKernel();
const char* FieldKernelName(FieldKernel kernel);
