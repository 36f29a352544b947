// The field kernels compute, lane by lane, the very bits of the one-at-a-time field, on awkward inputs too;
// their bounds are never below a field they bound.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "engine/FieldEvaluation.h"
#include "engine/FieldKernels.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Case {
    float z, thickness, planarSq, outerRadiusSq, outerRadius, innerRadius;
};

// Columns for the cases, padded as the kernels need.
struct CaseColumns {
    explicit CaseColumns(const std::vector<Case>& cases) {
        const std::size_t n = cases.size() + FieldPadding;
        z.assign(n, 0.0f);
        thickness.assign(n, 1.0f);
        planarSq.assign(n, 0.0f);
        outerRadiusSq.assign(n, 1.0f);
        outerRadius.assign(n, 1.0f);
        innerRadius.assign(n, 0.5f);
        halfOverInner.assign(n, 1.0);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            z[i] = c.z;
            thickness[i] = c.thickness;
            planarSq[i] = c.planarSq;
            outerRadiusSq[i] = c.outerRadiusSq;
            outerRadius[i] = c.outerRadius;
            innerRadius[i] = c.innerRadius;
            halfOverInner[i] = 0.5 / static_cast<double>(c.innerRadius);
        }
    }
    FieldColumns Columns() const {
        return FieldColumns{z.data(),           thickness.data(),   planarSq.data(),     outerRadiusSq.data(),
                            outerRadius.data(), innerRadius.data(), halfOverInner.data()};
    }
    std::vector<float> z, thickness, planarSq, outerRadiusSq, outerRadius, innerRadius;
    std::vector<double> halfOverInner;
};

// The field as the reference evaluation computes it for a metaball at planar distance squared planarSq.
float ReferenceField(const Case& c, float pz) {
    const float dz = (pz - c.z) / c.thickness;
    return FieldAtDistanceSq(c.planarSq + dz * dz, c.outerRadiusSq, c.outerRadius, c.innerRadius);
}

float Uniform(std::mt19937& random, float low, float high) {
    return low + (high - low) * static_cast<float>(random() >> 8) * (1.0f / 16777216.0f);
}

// Ordinary metaballs around the heights asked, and the awkward ones a damaged or odd painting can hold.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    std::mt19937 random(2024u);
    for (int i = 0; i < 300; ++i) {
        const float inner = Uniform(random, 0.2f, 20.0f);
        const float outer = inner * Uniform(random, 1.0f, 2.5f);
        cases.push_back(Case{Uniform(random, -5.0f, 40.0f), Uniform(random, 0.05f, 3.0f),
                             Uniform(random, 0.0f, outer * outer * 1.2f), outer * outer, outer, inner});
    }
    const float denormal = std::numeric_limits<float>::denorm_min();
    const Case awkward[] = {
        {10.0f, 0.0f, 1.0f, 144.0f, 12.0f, 6.0f},        // flat: a NaN or infinity in dz
        {10.0f, -1.0f, 1.0f, 144.0f, 12.0f, 6.0f},       // upside down
        {10.0f, kInf, 1.0f, 144.0f, 12.0f, 6.0f},        //
        {kNaN, 1.0f, 1.0f, 144.0f, 12.0f, 6.0f},         // no height
        {kInf, 1.0f, 1.0f, 144.0f, 12.0f, 6.0f},         //
        {10.0f, 1.0f, kNaN, 144.0f, 12.0f, 6.0f},        //
        {10.0f, 1.0f, 144.0f, 144.0f, 12.0f, 6.0f},      // at the rim exactly
        {10.0f, 1.0f, 36.0f, 144.0f, 12.0f, 6.0f},       // at the inner radius exactly
        {10.0f, 1.0f, 1.0f, 144.0f, 12.0f, 12.0f},       // no falloff
        {10.0f, 1.0f, 1.0f, 144.0f, 12.0f, 20.0f},       // inner beyond outer
        {10.0f, 1.0f, 1.0f, 144.0f, 12.0f, 0.0f},        // no core
        {10.0f, 1.0f, 1.0f, 144.0f, 12.0f, -3.0f},       //
        {10.0f, 1.0f, 1.0f, 144.0f, kNaN, 6.0f},         //
        {10.0f, 1.0f, 1.0f, kNaN, 12.0f, 6.0f},          //
        {10.0f, 1.0f, 1.0f, kInf, 12.0f, 6.0f},          //
        {10.0f, 1.0f, 1.0f, 144.0f, 12.0f, kNaN},        // a NaN that reaches the sums
        {10.0f, 1.0f, denormal, 1e-30f, 1e-15f, 1e-16f}, // tiny
        {10.0f, 1e-30f, 0.0f, 1e30f, 1e15f, 1e14f},      // huge
        {1e30f, 1e-3f, 0.0f, 144.0f, 12.0f, 6.0f},       //
    };
    cases.insert(cases.end(), std::begin(awkward), std::end(awkward));
    return cases;
}

class FieldKernels : public ::testing::TestWithParam<FieldKernel> {
protected:
    void SetUp() override {
        if (!UseFieldKernel(GetParam())) {
            GTEST_SKIP() << FieldKernelName(GetParam()) << " does not run here";
        }
    }
    void TearDown() override { UseBestFieldKernel(); }
};

TEST_P(FieldKernels, GiveTheBitsOfTheFieldOneAtATime) {
    const std::vector<Case> cases = Cases();
    const CaseColumns columns(cases);
    const float heights[] = {-30.0f, -1.0f, 0.0f,   3.25f, 9.5f, 10.0f,
                             10.5f,  17.0f, 31.75f, 55.0f, kInf, kNaN};
    // Every count and starting term, so that every lane position and a partial last group are met.
    for (const std::size_t first : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
        for (const float pz : heights) {
            const std::size_t count = cases.size() - first;
            std::vector<float> out(count + FieldPadding, -1.0f);
            ComputeFields(columns.Columns(), first, count, pz, out.data());
            for (std::size_t i = 0; i < count; ++i) {
                const float expected = ReferenceField(cases[first + i], pz);
                ASSERT_EQ(std::bit_cast<std::uint32_t>(out[i]), std::bit_cast<std::uint32_t>(expected))
                    << "case " << first + i << " at " << pz << ": " << out[i] << " instead of " << expected;
            }
        }
    }
}

// Every distance the field can take its square root of, across the float range: whole spans of
// consecutive floats (where a rounding boundary would show) and random bit patterns, each at the very
// height of the centre so that s is planarSq itself.
TEST_P(FieldKernels, TakeTheSquareRootOfEveryDistanceAsTheFieldDoes) {
    std::vector<Case> cases;
    std::mt19937 random(31u);
    const auto add = [&cases](float s) { cases.push_back(Case{0.0f, 1.0f, s, 3.0e38f, 1.8e19f, 1.0e19f}); };
    for (const float start : {1e-38f, 1e-20f, 0.7f, 1.0f, 2.0f, 35.999f, 143.99f, 1e10f, 1e30f}) {
        float s = start;
        for (int i = 0; i < 4000; ++i) {
            add(s);
            s = std::nextafter(s, kInf);
        }
    }
    for (int i = 0; i < 60000; ++i) {
        add(std::bit_cast<float>(static_cast<std::uint32_t>(random()) & 0x7fffffffu));
    }
    const CaseColumns columns(cases);
    std::vector<float> out(cases.size() + FieldPadding, -1.0f);
    ComputeFields(columns.Columns(), 0, cases.size(), 0.0f, out.data());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const float expected = ReferenceField(cases[i], 0.0f);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(out[i]), std::bit_cast<std::uint32_t>(expected))
            << "s = " << cases[i].planarSq << ": " << out[i] << " instead of " << expected;
    }
}

TEST_P(FieldKernels, BoundTheFieldOverAWholeRangeOfHeights) {
    const std::vector<Case> cases = Cases();
    const CaseColumns columns(cases);
    std::mt19937 random(7u);
    const BoundsFunction bounds = ActiveBoundsFunction();
    int tight = 0;
    for (int round = 0; round < 40; ++round) {
        const float low = Uniform(random, -10.0f, 45.0f);
        const float high = low + Uniform(random, 0.0f, 12.0f);
        std::vector<float> out(cases.size() + FieldPadding);
        bounds(columns.Columns(), 0, cases.size(), low, high, out.data());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            // The bound is a field itself: the one at the height of the range nearest the centre.
            if (!std::isnan(cases[i].z)) {
                const float nearest = ReferenceField(cases[i], NearestHeight(cases[i].z, low, high));
                if (!std::isnan(nearest)) {
                    EXPECT_EQ(out[i], nearest) << "case " << i;
                    tight += out[i] > 0.0f ? 1 : 0;
                }
            }
            for (int k = 0; k <= 16; ++k) {
                const float pz = low + (high - low) * static_cast<float>(k) / 16.0f;
                if (!(pz >= low && pz <= high)) {
                    continue;
                }
                const float field = ReferenceField(cases[i], pz);
                if (!std::isnan(field) && !std::isnan(out[i])) {
                    ASSERT_LE(field, out[i])
                        << "case " << i << " at " << pz << " in [" << low << ", " << high << "]";
                }
            }
        }
    }
    EXPECT_GT(tight, 100) << "the ranges must meet paint";
}

INSTANTIATE_TEST_SUITE_P(EveryKernel, FieldKernels,
                         ::testing::Values(FieldKernel::Scalar, FieldKernel::Sse2, FieldKernel::Avx2),
                         [](const ::testing::TestParamInfo<FieldKernel>& info) {
                             return std::string(FieldKernelName(info.param));
                         });

TEST(FieldKernelChoice, TheWidestAvailableIsInUseAndAnUnavailableOneIsRefused) {
    UseBestFieldKernel();
    const FieldKernel best = ActiveFieldKernel();
    EXPECT_TRUE(FieldKernelAvailable(best));
    EXPECT_TRUE(FieldKernelAvailable(FieldKernel::Scalar));
    if (FieldKernelAvailable(FieldKernel::Avx2)) {
        EXPECT_EQ(best, FieldKernel::Avx2);
    } else {
        EXPECT_FALSE(UseFieldKernel(FieldKernel::Avx2));
        EXPECT_EQ(ActiveFieldKernel(), best);
    }
    ASSERT_TRUE(UseFieldKernel(FieldKernel::Scalar));
    EXPECT_EQ(ActiveFieldKernel(), FieldKernel::Scalar);
    UseBestFieldKernel();
    EXPECT_EQ(ActiveFieldKernel(), best);
}

} // namespace
