// Compacting the pixel lists' arrays: every array a list holds slides down, in address order, to the
// lowest place left free before it in the arena's blocks; the blocks that end up empty go back to the
// system. It runs in steps so that it can fill the moments no stroke waits for, and the lists may change
// between two steps in every way: an array a list leaves behind in the part still to be gone over is
// simply forgotten, and while the compaction runs new arrays come from new blocks or from the part
// already done.

#include <algorithm>
#include <new>

#include "engine/PaintCanvas.h"

namespace {

// Below this many entries that no list holds, or one for every list (it looks at every list), a
// compaction is not worth starting.
constexpr std::size_t kLeastWaste = 4096;

// Work of a step, counted in entries moved: looking a list up costs about as much as moving this many
// entries, putting an array in order of place this many, going over an array that stays this many.
constexpr std::size_t kListCost = 16;
constexpr std::size_t kSortCost = 32;
constexpr std::size_t kVisitCost = 4;

} // namespace

struct PixelArena::Compaction {
    enum class Phase { Count, Gather, Sort, Slide };

    struct Span {
        PixelEntry* start = nullptr;
        std::size_t size = 0;
    };

    Phase phase = Phase::Count;
    std::vector<Span> blocks; // the blocks at the start, by address
    // Per block: the arrays lying in it as (offset << 32) | list index, put in order of offset.
    std::vector<std::vector<std::uint64_t>> arrays;
    std::vector<std::size_t> counts;
    std::size_t nextList = 0;  // Count, Gather
    std::size_t nextBlock = 0; // Sort, Slide
    std::size_t nextArray = 0; // Slide
    // Where the next array goes: block `target`, at `cursor`. Everything before it is done.
    std::size_t target = 0;
    PixelEntry* cursor = nullptr;
    // Tails of blocks an array did not fit in.
    std::vector<Span> gaps;

    // The block `at` lies in; blocks.size() when it lies in none of them.
    std::size_t BlockOf(const PixelEntry* at) const {
        const auto after = std::upper_bound(blocks.begin(), blocks.end(), at,
                                            [](const PixelEntry* p, const Span& b) { return p < b.start; });
        if (after == blocks.begin()) {
            return blocks.size();
        }
        const std::size_t block = static_cast<std::size_t>(after - blocks.begin()) - 1;
        return at < blocks[block].start + blocks[block].size ? block : blocks.size();
    }
};

PixelArena::PixelArena(std::size_t largestBlock) : largestBlock_(std::max<std::size_t>(largestBlock, 1)) {}
PixelArena::~PixelArena() = default;

bool PixelArena::WorthCompacting(std::size_t listCount) const {
    if (compaction_) {
        return true;
    }
    return WasteEntries() >= std::max({kLeastWaste, listCount, used_ / 8});
}

bool PixelArena::Reusable(const PixelEntry* entries) const noexcept {
    if (!compaction_) {
        return true;
    }
    const Compaction& c = *compaction_;
    const std::size_t block = c.BlockOf(entries);
    if (block == c.blocks.size()) {
        return true; // a block made while the compaction runs
    }
    return c.phase == Compaction::Phase::Slide &&
           (block < c.target || (block == c.target && entries < c.cursor));
}

void PixelArena::StartCompaction() {
    auto c = std::make_unique<Compaction>();
    c->blocks.reserve(blocks_.size());
    for (const Block& block : blocks_) {
        c->blocks.push_back(Compaction::Span{block.entries.get(), block.size});
    }
    std::sort(c->blocks.begin(), c->blocks.end(),
              [](const Compaction::Span& a, const Compaction::Span& b) { return a.start < b.start; });
    c->arrays.resize(c->blocks.size());
    c->counts.assign(c->blocks.size(), 0);
    c->cursor = c->blocks.empty() ? nullptr : c->blocks.front().start;
    c->gaps.reserve(c->blocks.size());
    // Spare arrays and the uncarved rest are about to be written over; new arrays come from new blocks.
    spare_.clear();
    reserved_.clear();
    reservedLeft_ = 0;
    next_ = nullptr;
    left_ = 0;
    compaction_ = std::move(c);
}

void PixelArena::FinishCompaction() noexcept {
    std::unique_ptr<Compaction> c = std::move(compaction_);
    if (c->phase == Compaction::Phase::Slide) {
        // The blocks after the target hold nothing any more.
        for (std::size_t b = c->target + 1; b < c->blocks.size(); ++b) {
            const PixelEntry* start = c->blocks[b].start;
            const auto found = std::find_if(blocks_.begin(), blocks_.end(), [start](const Block& block) {
                return block.entries.get() == start;
            });
            held_ -= found->size;
            blocks_.erase(found);
        }
        PixelEntry* end = c->blocks[c->target].start + c->blocks[c->target].size;
        if (left_ == 0) {
            next_ = c->cursor;
            left_ = static_cast<std::size_t>(end - c->cursor);
        } else {
            KeepAsSpare(c->cursor, static_cast<std::size_t>(end - c->cursor));
        }
        for (const Compaction::Span& gap : c->gaps) {
            KeepAsSpare(gap.start, gap.size);
        }
    }
    // Given up before the slide: nothing moved, and the spare arrays forgotten at the start stay unused
    // until the next compaction.
}

bool PixelArena::CompactStep(std::vector<PixelList>& lists, std::size_t budget) {
    if (!compaction_) {
        if (!WorthCompacting(lists.size()) || blocks_.empty()) {
            return true;
        }
        try {
            StartCompaction();
        } catch (const std::bad_alloc&) {
            return true;
        }
    }
    Compaction& c = *compaction_;
    std::size_t spent = 0;
    try {
        if (c.phase == Compaction::Phase::Count || c.phase == Compaction::Phase::Gather) {
            const bool gathering = c.phase == Compaction::Phase::Gather;
            for (; c.nextList < lists.size() && spent < budget; ++c.nextList, spent += kListCost) {
                const PixelList& list = lists[c.nextList];
                if (list.capacity == 0) {
                    continue;
                }
                const std::size_t block = c.BlockOf(list.entries);
                if (block == c.blocks.size()) {
                    continue;
                }
                if (gathering) {
                    const auto offset = static_cast<std::uint64_t>(list.entries - c.blocks[block].start);
                    c.arrays[block].push_back(offset << 32 | c.nextList);
                } else {
                    ++c.counts[block];
                }
            }
            if (c.nextList < lists.size()) {
                return false;
            }
            c.nextList = 0;
            if (!gathering) {
                // Lists only leave these blocks from now on, so the counts are enough room.
                for (std::size_t b = 0; b < c.blocks.size(); ++b) {
                    c.arrays[b].reserve(c.counts[b]);
                }
                c.phase = Compaction::Phase::Gather;
                return false;
            }
            c.phase = Compaction::Phase::Sort;
        }
        if (c.phase == Compaction::Phase::Sort) {
            for (; c.nextBlock < c.blocks.size() && spent < budget; ++c.nextBlock) {
                std::vector<std::uint64_t>& arrays = c.arrays[c.nextBlock];
                std::sort(arrays.begin(), arrays.end());
                spent += (arrays.size() + 1) * kSortCost;
            }
            if (c.nextBlock < c.blocks.size()) {
                return false;
            }
            c.nextBlock = 0;
            c.phase = Compaction::Phase::Slide;
        }
    } catch (const std::bad_alloc&) {
        FinishCompaction();
        return true;
    }

    for (; c.nextBlock < c.blocks.size(); ++c.nextBlock, c.nextArray = 0) {
        std::vector<std::uint64_t>& arrays = c.arrays[c.nextBlock];
        PixelEntry* const blockStart = c.blocks[c.nextBlock].start;
        for (; c.nextArray < arrays.size(); ++c.nextArray) {
            if (spent >= budget) {
                return false;
            }
            const std::uint64_t item = arrays[c.nextArray];
            PixelEntry* from = blockStart + (item >> 32);
            PixelList& list = lists[static_cast<std::size_t>(item & 0xffffffffu)];
            spent += kVisitCost;
            if (list.entries != from) {
                continue; // the list has moved on; its old array was forgotten
            }
            const std::size_t size = static_cast<std::size_t>(list.capacity);
            // The first place an array fits in is never after its own: every array before it fitted
            // there before, and fits there now in the same order.
            while (static_cast<std::size_t>(c.blocks[c.target].start + c.blocks[c.target].size - c.cursor) <
                   size) {
                PixelEntry* end = c.blocks[c.target].start + c.blocks[c.target].size;
                if (end > c.cursor) {
                    c.gaps.push_back(Compaction::Span{c.cursor, static_cast<std::size_t>(end - c.cursor)});
                }
                ++c.target;
                c.cursor = c.blocks[c.target].start;
            }
            if (c.cursor != from) {
                std::copy(from, from + list.count, c.cursor);
                list.entries = c.cursor;
                spent += static_cast<std::size_t>(list.count);
            }
            c.cursor += size;
        }
        std::vector<std::uint64_t>().swap(arrays);
    }
    FinishCompaction();
    return true;
}
