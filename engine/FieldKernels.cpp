/*
 * Computes the field of a run of metaballs at one height, or a bound on it over a height range,
 * with one of three interchangeable kernels: a scalar loop over ColumnField, and SSE2 and AVX2
 * versions that apply the same operations to four or eight lanes at once. The kernel in use lives
 * in one process-wide atomic, set on first use to the widest one this build and processor support.
 * ComputeFields, ActiveFieldsFunction and ActiveBoundsFunction read that atomic and map it to a
 * function pointer. UseFieldKernel and UseBestFieldKernel overwrite it, the former only after
 * FieldKernelAvailable agrees.
 */
#include "engine/FieldKernels.h"

#include <atomic>
#include <cmath>

#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
// SSE2 is part of every x86-64 processor, so these kernels need no run-time check.
#define NURIMOKO_HAVE_SSE2 1
#endif

// Eight lanes need a processor with AVX2, asked at run time, so the program still runs on any x86-64.
// Not in Windows builds: there GCC cannot keep 32-byte values that spill to the stack aligned.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(_WIN32)
#include <immintrin.h>
#define NURIMOKO_HAVE_AVX2 1
#endif

namespace {

void ScalarFields(const FieldColumns& c, std::size_t first, std::size_t count, float pz, float* out) {
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = ColumnField(c, first + i, pz);
    }
}

// Each metaball is evaluated at the height of [low, high] nearest its own centre, which the
// monotonic argument in the header makes a bound over the whole range.
void ScalarBounds(const FieldColumns& c, std::size_t first, std::size_t count, float low, float high,
                  float* out) {
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = ColumnField(c, first + i, NearestHeight(c.z[first + i], low, high));
    }
}

#if defined(NURIMOKO_HAVE_SSE2)
// Four at a time with the very operations of ColumnField on each lane (IEEE division, square root and
// conversions are exact per lane; no operation is fused). The last group runs into the padding.
inline __m128 Sse2Lanes(const FieldColumns& c, std::size_t i, __m128 height) {
    // Unaligned loads, so first may be any index; each reads four consecutive values of one
    // column.
    const __m128 z = _mm_loadu_ps(c.z + i);
    const __m128 thickness = _mm_loadu_ps(c.thickness + i);
    const __m128 planarSq = _mm_loadu_ps(c.planarSq + i);
    const __m128 outerSq = _mm_loadu_ps(c.outerRadiusSq + i);
    const __m128 outer = _mm_loadu_ps(c.outerRadius + i);
    const __m128 inner = _mm_loadu_ps(c.innerRadius + i);
    const __m128d one = _mm_set1_pd(1.0);

    // A lane with thickness 0 at its own height gives 0/0 and so a NaN s; the ordered compare
    // below is then false, and that lane counts nothing, as in the scalar test.
    const __m128 dz = _mm_div_ps(_mm_sub_ps(height, z), thickness);
    const __m128 s = _mm_add_ps(planarSq, _mm_mul_ps(dz, dz));
    const __m128 inside = _mm_cmple_ps(s, outerSq);
    // The float square root, the same value as the double one rounded to float (see ColumnField).
    const __m128 d = _mm_sqrt_ps(s);
    // Back to double from the float d, as the field does.
    const __m128d dfLow = _mm_cvtps_pd(d);
    // movehl brings lanes 2 and 3 down so the second conversion widens the upper pair;
    // halfOverInner is read at i + 2 to match.
    const __m128d dfHigh = _mm_cvtps_pd(_mm_movehl_ps(d, d));
    const __m128d coreLow = _mm_sub_pd(one, _mm_mul_pd(_mm_loadu_pd(c.halfOverInner + i), dfLow));
    const __m128d coreHigh = _mm_sub_pd(one, _mm_mul_pd(_mm_loadu_pd(c.halfOverInner + i + 2), dfHigh));
    // movelh puts the narrowed upper pair back above the lower one, restoring lane order 0..3.
    const __m128 core = _mm_movelh_ps(_mm_cvtpd_ps(coreLow), _mm_cvtpd_ps(coreHigh));
    const __m128 falloff = _mm_div_ps(_mm_sub_ps(outer, d), _mm_sub_ps(outer, inner));
    const __m128 edge = _mm_mul_ps(_mm_set1_ps(0.5f), _mm_mul_ps(falloff, falloff));
    const __m128 inCore = _mm_cmplt_ps(d, inner);
    // Both branches are computed on every lane and the mask picks one, so whatever the unused
    // branch produced, such as a NaN or infinity when outer equals inner, is dropped bitwise.
    const __m128 value = _mm_or_ps(_mm_and_ps(inCore, core), _mm_andnot_ps(inCore, edge));
    // Zero unless s <= outerRadiusSq and not d >= outerRadius.
    const __m128 counted = _mm_andnot_ps(_mm_cmpge_ps(d, outer), inside);
    // An all-zero mask yields the bits of +0.0f, the same value the scalar early returns give.
    return _mm_and_ps(counted, value);
}

void Sse2Fields(const FieldColumns& c, std::size_t first, std::size_t count, float pz, float* out) {
    const __m128 height = _mm_set1_ps(pz);
    // Steps of four, so for count 5 the loop runs n = 0 and 4 and writes out[0..7]; the three
    // extra lanes fall in the FieldPadding area.
    for (std::size_t n = 0; n < count; n += 4) {
        _mm_storeu_ps(out + n, Sse2Lanes(c, first + n, height));
    }
}

void Sse2Bounds(const FieldColumns& c, std::size_t first, std::size_t count, float low, float high,
                float* out) {
    const __m128 lows = _mm_set1_ps(low);
    const __m128 highs = _mm_set1_ps(high);
    for (std::size_t n = 0; n < count; n += 4) {
        // max then min clamps each centre height into [low, high], the vector form of
        // NearestHeight.
        const __m128 height = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(c.z + first + n), lows), highs);
        _mm_storeu_ps(out + n, Sse2Lanes(c, first + n, height));
    }
}
#endif

#if defined(NURIMOKO_HAVE_AVX2)
// Eight at a time, the core's double arithmetic four at a time; the same
// operations on every lane as ColumnField. No fused multiply-add: this code is built for AVX2 alone.
// The last group runs into the padding.
__attribute__((target("avx2"), always_inline)) inline __m256 Avx2Lanes(const FieldColumns& c, std::size_t i,
                                                                       __m256 height) {
    // The target attribute enables AVX2 instructions for these functions only, so they may be
    // reached only after ProcessorHasAvx2 has said yes.
    const __m256 z = _mm256_loadu_ps(c.z + i);
    const __m256 thickness = _mm256_loadu_ps(c.thickness + i);
    const __m256 planarSq = _mm256_loadu_ps(c.planarSq + i);
    const __m256 outerSq = _mm256_loadu_ps(c.outerRadiusSq + i);
    const __m256 outer = _mm256_loadu_ps(c.outerRadius + i);
    const __m256 inner = _mm256_loadu_ps(c.innerRadius + i);
    const __m256d one = _mm256_set1_pd(1.0);

    const __m256 dz = _mm256_div_ps(_mm256_sub_ps(height, z), thickness);
    const __m256 s = _mm256_add_ps(planarSq, _mm256_mul_ps(dz, dz));
    // _CMP_LE_OQ is ordered, so a NaN s compares false, as !(s <= outerRadiusSq) requires.
    const __m256 inside = _mm256_cmp_ps(s, outerSq, _CMP_LE_OQ);
    // The float square root, the same value as the double one rounded to float (see ColumnField).
    const __m256 d = _mm256_sqrt_ps(s);
    // The two 128-bit halves of d are widened separately, each to four doubles, since a 256-bit
    // register holds only four doubles.
    const __m128 dLow = _mm256_castps256_ps128(d);
    const __m128 dHigh = _mm256_extractf128_ps(d, 1);
    const __m256d coreLow =
        _mm256_sub_pd(one, _mm256_mul_pd(_mm256_loadu_pd(c.halfOverInner + i), _mm256_cvtps_pd(dLow)));
    const __m256d coreHigh =
        _mm256_sub_pd(one, _mm256_mul_pd(_mm256_loadu_pd(c.halfOverInner + i + 4), _mm256_cvtps_pd(dHigh)));
    const __m256 core =
        _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(coreLow)), _mm256_cvtpd_ps(coreHigh), 1);
    const __m256 falloff = _mm256_div_ps(_mm256_sub_ps(outer, d), _mm256_sub_ps(outer, inner));
    const __m256 edge = _mm256_mul_ps(_mm256_set1_ps(0.5f), _mm256_mul_ps(falloff, falloff));
    const __m256 inCore = _mm256_cmp_ps(d, inner, _CMP_LT_OQ);
    // blendv takes core where the inCore mask is set and edge elsewhere, the same choice as the
    // SSE2 and/andnot/or sequence.
    const __m256 value = _mm256_blendv_ps(edge, core, inCore);
    const __m256 counted = _mm256_andnot_ps(_mm256_cmp_ps(d, outer, _CMP_GE_OQ), inside);
    return _mm256_and_ps(counted, value);
}

__attribute__((target("avx2"))) void Avx2Fields(const FieldColumns& c, std::size_t first, std::size_t count,
                                                float pz, float* out) {
    const __m256 height = _mm256_set1_ps(pz);
    // Groups of eight, so the last group may read and write up to seven lanes past count, which
    // FieldPadding of 8 covers.
    for (std::size_t n = 0; n < count; n += 8) {
        _mm256_storeu_ps(out + n, Avx2Lanes(c, first + n, height));
    }
}

__attribute__((target("avx2"))) void Avx2Bounds(const FieldColumns& c, std::size_t first, std::size_t count,
                                                float low, float high, float* out) {
    const __m256 lows = _mm256_set1_ps(low);
    const __m256 highs = _mm256_set1_ps(high);
    for (std::size_t n = 0; n < count; n += 8) {
        const __m256 height = _mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(c.z + first + n), lows), highs);
        _mm256_storeu_ps(out + n, Avx2Lanes(c, first + n, height));
    }
}

bool ProcessorHasAvx2() {
    // Filled in before the query so the answer holds even when this runs during static
    // initialization, before the runtime has read the processor's features.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
#endif

FieldKernel BestKernel() {
#if defined(NURIMOKO_HAVE_AVX2)
    // Checked at run time because a build with AVX2 kernels may run on a processor that lacks
    // AVX2.
    if (ProcessorHasAvx2()) {
        return FieldKernel::Avx2;
    }
#endif
#if defined(NURIMOKO_HAVE_SSE2)
    return FieldKernel::Sse2;
#else
    return FieldKernel::Scalar;
#endif
}

std::atomic<FieldKernel>& Active() {
    // A function-local static, so it is initialized once, on first use, without a race; relaxed
    // order suffices because this value is the only thing shared through it.
    static std::atomic<FieldKernel> active{BestKernel()};
    return active;
}

FieldsFunction FunctionOf(FieldKernel kernel) {
    switch (kernel) {
#if defined(NURIMOKO_HAVE_AVX2)
    case FieldKernel::Avx2:
        return Avx2Fields;
#endif
#if defined(NURIMOKO_HAVE_SSE2)
    case FieldKernel::Sse2:
        return Sse2Fields;
#endif
    // Any value without a compiled kernel maps to the scalar one.
    default:
        return ScalarFields;
    }
}

BoundsFunction BoundsOf(FieldKernel kernel) {
    switch (kernel) {
#if defined(NURIMOKO_HAVE_AVX2)
    case FieldKernel::Avx2:
        return Avx2Bounds;
#endif
#if defined(NURIMOKO_HAVE_SSE2)
    case FieldKernel::Sse2:
        return Sse2Bounds;
#endif
    default:
        return ScalarBounds;
    }
}

} // namespace

BoundsFunction ActiveBoundsFunction() {
    return BoundsOf(Active().load(std::memory_order_relaxed));
}

void ComputeFields(const FieldColumns& columns, std::size_t first, std::size_t count, float pz, float* out) {
    // Looks up the active kernel anew on each call, so a change by UseFieldKernel takes effect at
    // the next call.
    ActiveFieldsFunction()(columns, first, count, pz, out);
}

FieldsFunction ActiveFieldsFunction() {
    return FunctionOf(Active().load(std::memory_order_relaxed));
}

FieldKernel ActiveFieldKernel() {
    return Active().load(std::memory_order_relaxed);
}

bool FieldKernelAvailable(FieldKernel kernel) {
    switch (kernel) {
    case FieldKernel::Scalar:
        return true;
    case FieldKernel::Sse2:
#if defined(NURIMOKO_HAVE_SSE2)
        return true;
#else
        return false;
#endif
    case FieldKernel::Avx2:
#if defined(NURIMOKO_HAVE_AVX2)
        // Only when both compiled in and supported by this processor.
        return ProcessorHasAvx2();
#else
        return false;
#endif
    }
    return false;
}

bool UseFieldKernel(FieldKernel kernel) {
    // Refusing an unavailable kernel keeps the atomic holding only kernels this processor can run,
    // so the AVX2 functions are never called without AVX2.
    if (!FieldKernelAvailable(kernel)) {
        return false;
    }
    Active().store(kernel, std::memory_order_relaxed);
    return true;
}

void UseBestFieldKernel() {
    Active().store(BestKernel(), std::memory_order_relaxed);
}

const char* FieldKernelName(FieldKernel kernel) {
    switch (kernel) {
    case FieldKernel::Scalar:
        return "scalar";
    case FieldKernel::Sse2:
        return "SSE2";
    case FieldKernel::Avx2:
        return "AVX2";
    }
    return "?";
}
