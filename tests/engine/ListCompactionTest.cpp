// Compacting the pixel lists' arrays gives back what lists have grown out of, and changes nothing a
// list holds: the same entries in the same order with the same capacities, whatever is painted, moved or
// taken away between the steps of a compaction.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/PaintCanvas.h"

namespace {

using enginetest::Ball;

constexpr std::int32_t kSide = 64;

// A freshly made canvas and its twin, which gets the same paint and is never compacted.
struct Twins {
    PaintCanvas compacted;
    PaintCanvas plain;

    Twins() {
        for (PaintCanvas* canvas : {&compacted, &plain}) {
            canvas->renderThreads = 1;
            EXPECT_EQ(canvas->Create(kSide, kSide), Result::Success);
        }
    }

    void Add(const std::vector<Metaball>& balls, bool inBands) {
        for (PaintCanvas* canvas : {&compacted, &plain}) {
            if (inBands) {
                ASSERT_EQ(canvas->AddMetaballsInBands(balls), Result::Success);
            } else {
                UpdateRect rect;
                ASSERT_EQ(canvas->AddMetaballs(balls, rect), Result::Success);
            }
        }
    }

    void Move(std::int32_t id, float x, float y, float z) {
        for (PaintCanvas* canvas : {&compacted, &plain}) {
            UpdateRect oldRect;
            UpdateRect newRect;
            canvas->MoveMetaball(id, x, y, z, oldRect, newRect);
        }
    }

    // Takes the entries of `id` out of the lists it reaches, as taking paint back does.
    void Remove(std::int32_t id) {
        for (PaintCanvas* canvas : {&compacted, &plain}) {
            UpdateRect bounds = canvas->MetaballBounds(id);
            bounds.Clamp(kSide, kSide);
            for (std::int32_t y = bounds.y0; bounds.valid && y <= bounds.y1; ++y) {
                for (std::int32_t x = bounds.x0; x <= bounds.x1; ++x) {
                    canvas->grid->At(x, y).RemoveFirst(id);
                }
            }
        }
    }
};

// A pile of metaballs around the middle, each higher than the last, so every list there deepens.
std::vector<Metaball> Pile(std::mt19937& random, int count, float base) {
    std::vector<Metaball> out;
    for (int i = 0; i < count; ++i) {
        const float dx = static_cast<float>(random() % 200) * 0.05f - 5.0f;
        const float dy = static_cast<float>(random() % 200) * 0.05f - 5.0f;
        out.push_back(Ball(32.0f + dx, 32.0f + dy, base + 0.1f * static_cast<float>(i), 5.0f, 12.0f,
                           i % 2 == 0 ? 1.0f : 0.5f));
    }
    return out;
}

void ExpectSameLists(const PaintCanvas& actual, const PaintCanvas& expected) {
    ASSERT_EQ(actual.grid->lists.size(), expected.grid->lists.size());
    for (std::size_t p = 0; p < actual.grid->lists.size(); ++p) {
        const PixelList& a = actual.grid->lists[p];
        const PixelList& e = expected.grid->lists[p];
        ASSERT_EQ(a.count, e.count) << "list " << p;
        ASSERT_EQ(a.capacity, e.capacity) << "list " << p;
        for (std::int32_t i = 0; i < a.count; ++i) {
            ASSERT_EQ(a.entries[i].id, e.entries[i].id) << "list " << p << " #" << i;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(a.entries[i].top),
                      std::bit_cast<std::uint32_t>(e.entries[i].top))
                << "list " << p << " #" << i;
        }
    }
}

// No two lists' arrays share an entry, and the arena counts exactly the capacities lists hold.
void ExpectArraysApart(const PaintCanvas& canvas) {
    std::vector<std::pair<const PixelEntry*, const PixelEntry*>> arrays;
    std::size_t capacities = 0;
    for (const PixelList& list : canvas.grid->lists) {
        if (list.capacity > 0) {
            arrays.emplace_back(list.entries, list.entries + list.capacity);
            capacities += static_cast<std::size_t>(list.capacity);
        }
    }
    std::sort(arrays.begin(), arrays.end());
    for (std::size_t i = 1; i < arrays.size(); ++i) {
        ASSERT_LE(arrays[i - 1].second, arrays[i].first) << "two lists share entries";
    }
    EXPECT_EQ(canvas.grid->arena.UsedEntries(), capacities);
    EXPECT_GE(canvas.grid->arena.HeldEntries(), capacities);
}

void CompactToTheEnd(PaintCanvas& canvas, std::size_t budget) {
    int steps = 0;
    while (!canvas.CompactLists(budget)) {
        ASSERT_LT(++steps, 1000000);
    }
}

TEST(ListCompaction, APileHoldsLittleMoreThanItsListsAndRendersAsBefore) {
    Twins twins;
    std::mt19937 random(11u);
    double worstPlain = 0.0;
    double worstCompacted = 0.0;
    int compactions = 0;
    const auto share = [](const PixelArena& a) {
        return static_cast<double>(a.WasteEntries()) / static_cast<double>(a.UsedEntries());
    };
    for (int stroke = 0; stroke < 16; ++stroke) {
        // One metaball at a time, as dabs lay them, compacted when worth it at the moments in between.
        for (const Metaball& m : Pile(random, 30, static_cast<float>(stroke))) {
            twins.Add({m}, false);
            const PixelArena& arena = twins.compacted.grid->arena;
            if (stroke >= 4) { // deep enough that the least waste worth compacting is small beside it
                worstPlain = std::max(worstPlain, share(twins.plain.grid->arena));
                worstCompacted = std::max(worstCompacted, share(arena));
            }
            if (twins.compacted.ListsWorthCompacting()) {
                ++compactions;
                CompactToTheEnd(twins.compacted, 1000);
                EXPECT_FALSE(twins.compacted.ListsWorthCompacting());
                // Only the ends of blocks an array did not fit in are left over.
                EXPECT_LT(arena.WasteEntries(), arena.UsedEntries() / 50);
            }
        }
        ExpectArraysApart(twins.compacted);
    }
    std::printf("a pile of %d metaballs: entries no list holds, per entry lists hold, at worst %.2f without "
                "compacting, %.2f with %d compactions\n",
                twins.plain.store->Count(), worstPlain, worstCompacted, compactions);
    EXPECT_GT(worstPlain, 4.0) << "the pile must leave much behind";
    EXPECT_GT(compactions, 3);
    EXPECT_LT(worstCompacted, 0.5);
    ExpectSameLists(twins.compacted, twins.plain);

    for (PaintCanvas* canvas : {&twins.compacted, &twins.plain}) {
        canvas->antiAliasing = 1;
        UpdateRect whole = UpdateRect::Make(0, 0, kSide - 1, kSide - 1);
        canvas->Render(whole);
    }
    EXPECT_EQ(twins.compacted.renderedImage.data, twins.plain.renderedImage.data);
}

TEST(ListCompaction, PaintingMovingAndTakingBackBetweenStepsLeavesEveryListAsItWouldBe) {
    for (const std::size_t budget : {std::size_t{37}, std::size_t{1000}}) {
        SCOPED_TRACE(testing::Message() << "steps of " << budget);
        Twins twins;
        std::mt19937 random(static_cast<std::uint32_t>(budget));
        for (int i = 0; i < 300; ++i) {
            twins.Add(Pile(random, 1, 0.02f * static_cast<float>(i)), false);
        }
        for (int round = 0; round < 2; ++round) {
            int steps = 0;
            int changes = 0;
            // Changes spread over the whole compaction, whose steps are many when they are small.
            const int every = static_cast<int>(std::max<std::size_t>(1, 1500 / budget));
            while (!twins.compacted.CompactLists(budget)) {
                ++steps;
                if (steps % every != 0 || ++changes > 250) {
                    continue;
                }
                switch (random() % 5) {
                case 0: // a dab
                    twins.Add(Pile(random, 3, 30.0f + static_cast<float>(steps)), false);
                    break;
                case 1: // loading more in one go
                    twins.Add(Pile(random, 4, 10.0f), true);
                    break;
                case 2: { // stirring: a metaball leaves its lists and enters others
                    const auto id = static_cast<std::int32_t>(random() % twins.plain.store->records.size());
                    twins.Move(id, static_cast<float>(random() % kSide) + 0.5f,
                               static_cast<float>(random() % kSide) + 0.5f, 3.0f);
                    break;
                }
                case 3:
                    twins.Remove(static_cast<std::int32_t>(random() % twins.plain.store->records.size()));
                    break;
                default: // a moment with nothing to do
                    break;
                }
                ASSERT_LT(steps, 1000000);
            }
            EXPECT_GT(changes, 20) << "the compaction must have had steps to paint between";
            ExpectArraysApart(twins.compacted);
            ExpectSameLists(twins.compacted, twins.plain);
            // More paint, so that the next round has something to compact.
            for (int i = 0; i < 200; ++i) {
                twins.Add(Pile(random, 1, 50.0f + 0.1f * static_cast<float>(i)), false);
            }
        }
    }
}

TEST(ListCompaction, AFreshlyLoadedPaintingIsNotWorthCompacting) {
    PaintCanvas canvas;
    ASSERT_EQ(canvas.Create(kSide, kSide), Result::Success);
    std::mt19937 random(5u);
    ASSERT_EQ(canvas.AddMetaballsInBands(Pile(random, 3000, 0.0f)), Result::Success);
    EXPECT_FALSE(canvas.ListsWorthCompacting());
    const std::size_t held = canvas.grid->arena.HeldEntries();
    EXPECT_TRUE(canvas.CompactLists(100));
    EXPECT_EQ(canvas.grid->arena.HeldEntries(), held);
}

} // namespace
