// Putting a list's entries, appended in deposition order, into list order must give exactly what
// inserting them one at a time gives: descending tops, older first among equal tops.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "engine/ListOrder.h"
#include "engine/PaintCanvas.h"

namespace {

// One named case: a generator of tops in deposition order, where each top's index becomes its
// entry's id, so a lower id means an older entry.
struct OrderCase {
    const char* name;
    std::function<std::vector<float>()> tops;
};

// Draws n tops from `distinct` evenly spaced values 0, scale, 2·scale and so on, so a small
// `distinct` gives many ties; for example, distinct 4 with scale 0.5 yields only 0, 0.5, 1 and
// 1.5. A fixed seed gives the same tops every run.
std::vector<float> RandomTops(std::uint32_t seed, int n, int distinct, float scale) {
    std::mt19937 random(seed);
    std::vector<float> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(static_cast<float>(static_cast<int>(random() % static_cast<unsigned>(distinct))) *
                      scale);
    }
    return out;
}

const std::vector<OrderCase>& Cases() {
    const float inf = std::numeric_limits<float>::infinity();
    // Built once; each lambda makes a fresh vector every time it is called.
    static const std::vector<OrderCase> cases = {
        {"none", [] { return std::vector<float>{}; }},
        {"one", [] { return std::vector<float>{3.0f}; }},
        {"two rising",
         [] {
             return std::vector<float>{1.0f, 2.0f};
         }},
        {"few with ties", [] { return RandomTops(1u, 12, 4, 0.5f); }},
        {"many with ties", [] { return RandomTops(2u, 300, 40, 0.25f); }},
        {"many distinct", [] { return RandomTops(3u, 700, 1 << 20, 1e-4f); }},
        {"all equal", [] { return std::vector<float>(1000, 7.5f); }},
        {"rising",
         [] {
             std::vector<float> out;
             for (int i = 0; i < 500; ++i) {
                 out.push_back(0.01f * static_cast<float>(i));
             }
             return out;
         }},
        {"falling",
         [] {
             std::vector<float> out;
             for (int i = 0; i < 500; ++i) {
                 out.push_back(-0.01f * static_cast<float>(i));
             }
             return out;
         }},
        {"one far above the rest, which share one bucket",
         [] {
             std::vector<float> out = RandomTops(4u, 2000, 300, 0.001f);
             // A single huge top among 2000 tops that all lie below 0.3.
             out[700] = 1e30f;
             return out;
         }},
        {"halving tops, too deep for distribution",
         [] {
             std::vector<float> out;
             for (int i = 0; i < 140; ++i) {
                 // Since 37 and 140 share no factor, i·37 mod 140 meets every value from 0 to 139
                 // exactly once, giving 140 distinct powers of two from 1 down to 2^-139
                 // (subnormal at the low end) in scrambled order.
                 out.push_back(std::ldexp(1.0f, -(i * 37 % 140)));
             }
             return out;
         }},
        {"infinite tops among ties",
         [inf] {
             std::vector<float> out = RandomTops(5u, 90, 5, 1.0f);
             for (int i = 0; i < 90; i += 7) {
                 // Every seventh top becomes infinite, positive at even i and negative at odd i:
                 // +inf at 0, −inf at 7, +inf at 14.
                 out[static_cast<std::size_t>(i)] = i % 2 == 0 ? inf : -inf;
             }
             return out;
         }},
        {"signed zeros",
         [] {
             std::vector<float> out;
             for (int i = 0; i < 60; ++i) {
                 // Thirds of the list are −0, +0 and ±1 by parity; the bitwise check below tells
                 // the two zeros apart.
                 out.push_back(i % 3 == 0 ? -0.0f : (i % 3 == 1 ? 0.0f : (i % 2 == 0 ? 1.0f : -1.0f)));
             }
             return out;
         }},
        {"subnormal tops",
         [] {
             std::vector<float> out;
             for (int i = 0; i < 80; ++i) {
                 // Raw bit patterns 1 to 9, the nine smallest positive subnormal floats, repeated
                 // with ties.
                 out.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(1 + (i * 13) % 9)));
             }
             return out;
         }},
        {"the whole float range",
         [] {
             // Values reach 999 × 3e35 ≈ 3e38, and two are set near the float extremes.
             std::vector<float> out = RandomTops(6u, 200, 1000, 3e35f);
             out[3] = -3.4e38f;
             out[9] = 3.4e38f;
             return out;
         }},
    };
    return cases;
}

TEST(ListOrder, GivesWhatInsertingOneAtATimeGives) {
    // Shared by every case, so each sort must work with scratch left over from the one before.
    ListOrderScratch scratch;
    for (const OrderCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<float> tops = c.tops();
        std::vector<PixelEntry> entries;
        PixelArena arena;
        PixelList inserted;
        for (std::size_t i = 0; i < tops.size(); ++i) {
            entries.push_back(PixelEntry{static_cast<std::int32_t>(i), tops[i]});
            // The reference: the same entries inserted one at a time into an arena-backed list.
            ASSERT_EQ(inserted.Insert(entries.back(), arena), Result::Success);
        }
        // Sorts the appended array in place.
        PutInListOrder(entries.data(), static_cast<std::int32_t>(entries.size()), scratch);
        ASSERT_EQ(static_cast<std::int32_t>(entries.size()), inserted.count);
        for (std::int32_t i = 0; i < inserted.count; ++i) {
            ASSERT_EQ(entries[static_cast<std::size_t>(i)].id, inserted.entries[i].id) << "#" << i;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(entries[static_cast<std::size_t>(i)].top),
                      std::bit_cast<std::uint32_t>(inserted.entries[i].top))
                << "#" << i;
        }
    }
}

} // namespace
