#include <algorithm>
#include <new>

#include "engine/PaintCanvas.h"

namespace {

// Arrays grow in steps of five entries; spare arrays are kept by size up to this many steps.
constexpr std::int32_t kGrowth = 5;
constexpr std::size_t kSpareClasses = 64;
// Blocks for lists growing one entry at a time start small (a brush preview holds little paint) and
// double up to the arena's largest, so a large painting needs few of them and a small one wastes little.
constexpr std::size_t kFirstBlock = 1024;

} // namespace

bool PixelArena::AddBlock(std::size_t entries) {
    try {
        blocks_.reserve(blocks_.size() + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    PixelEntry* block = new (std::nothrow) PixelEntry[entries];
    if (block == nullptr) {
        return false;
    }
    blocks_.push_back(Block{std::unique_ptr<PixelEntry[]>(block), entries});
    next_ = block;
    left_ = entries;
    lastBlock_ = entries;
    held_ += entries;
    return true;
}

bool PixelArena::Reserve(const std::vector<std::size_t>& blockSizes) {
    std::vector<Block> made;
    try {
        made.reserve(blockSizes.size());
        blocks_.reserve(blocks_.size() + blockSizes.size());
        reserved_.reserve(reserved_.size() + blockSizes.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (const std::size_t size : blockSizes) {
        PixelEntry* block = new (std::nothrow) PixelEntry[size];
        if (block == nullptr) {
            return false;
        }
        made.push_back(Block{std::unique_ptr<PixelEntry[]>(block), size});
    }
    // Carving goes on in the current block and the blocks reserved before, then reaches these in turn:
    // the next block is the last of reserved_. The room was reserved above, so nothing throws here.
    reserved_.insert(reserved_.begin(), made.size(), {nullptr, 0});
    for (std::size_t i = 0; i < made.size(); ++i) {
        reserved_[made.size() - 1 - i] = {made[i].entries.get(), made[i].size};
        reservedLeft_ += made[i].size;
    }
    for (Block& block : made) {
        held_ += block.size;
        blocks_.push_back(std::move(block));
    }
    return true;
}

void PixelArena::BlockPlan(std::vector<std::size_t>& blockSizes, std::int32_t capacity) const {
    const std::size_t size = static_cast<std::size_t>(capacity);
    if (blockSizes.empty() || blockSizes.back() + size > largestBlock_) {
        blockSizes.push_back(size);
    } else {
        blockSizes.back() += size;
    }
}

PixelEntry* PixelArena::Allocate(std::int32_t capacity) {
    if (capacity <= 0) {
        return nullptr;
    }
    const std::size_t size = static_cast<std::size_t>(capacity);
    if (capacity % kGrowth == 0) {
        const std::size_t cls = size / kGrowth - 1;
        if (cls < spare_.size() && !spare_[cls].empty()) {
            PixelEntry* reused = spare_[cls].back();
            spare_[cls].pop_back();
            used_ += size;
            return reused;
        }
    }
    while (size > left_ && !reserved_.empty()) {
        next_ = reserved_.back().first;
        left_ = reserved_.back().second;
        reservedLeft_ -= left_;
        reserved_.pop_back();
    }
    if (size > left_) {
        // Doubling, but never far beyond what the lists hold, so that a small painting keeps small blocks.
        const std::size_t first = std::min(kFirstBlock, largestBlock_);
        const std::size_t grown = std::clamp(std::min(2 * lastBlock_, used_ / 2), first, largestBlock_);
        if (!AddBlock(std::max(size, grown))) {
            return nullptr;
        }
    }
    PixelEntry* carved = next_;
    next_ += size;
    left_ -= size;
    used_ += size;
    return carved;
}

void PixelArena::Recycle(PixelEntry* entries, std::int32_t capacity) noexcept {
    if (entries == nullptr || capacity <= 0) {
        return;
    }
    used_ -= static_cast<std::size_t>(capacity);
    if (capacity % kGrowth != 0 || !Reusable(entries)) {
        return;
    }
    const std::size_t cls = static_cast<std::size_t>(capacity) / kGrowth - 1;
    if (cls >= kSpareClasses) {
        return; // rare large arrays stay unused until a compaction or the grid goes
    }
    try {
        if (spare_.size() <= cls) {
            spare_.resize(cls + 1);
        }
        spare_[cls].push_back(entries);
    } catch (const std::bad_alloc&) {
        // Not kept for reuse; a compaction or the end of the arena takes it back.
    }
}

void PixelArena::KeepAsSpare(PixelEntry* at, std::size_t size) noexcept {
    constexpr std::size_t largest = kSpareClasses * kGrowth;
    while (size >= kGrowth) {
        const std::size_t piece = std::min(size - size % kGrowth, largest);
        // Counted as used for a moment, so that Recycle's count comes out even.
        used_ += piece;
        Recycle(at, static_cast<std::int32_t>(piece));
        at += piece;
        size -= piece;
    }
}

std::int32_t PixelList::CapacityFor(std::int32_t more) const {
    if (count + more <= capacity) {
        return capacity;
    }
    // Insert grows a full array by five at a time.
    return capacity + (count + more - capacity + kGrowth - 1) / kGrowth * kGrowth;
}

void PixelList::MoveTo(PixelEntry* grown, std::int32_t newCapacity, PixelArena& arena) {
    std::copy_n(entries, count, grown);
    arena.Recycle(entries, capacity);
    entries = grown;
    capacity = newCapacity;
}

ResultCode PixelList::Insert(const PixelEntry& entry, PixelArena& arena) {
    if (count >= capacity) {
        // Grow by at least five so that millions of lists stay small yet rarely move.
        const std::int32_t newCapacity = capacity + std::max(count - capacity + 1, kGrowth);
        PixelEntry* grown = arena.Allocate(newCapacity);
        if (grown == nullptr) {
            return Result::OutOfMemory;
        }
        MoveTo(grown, newCapacity, arena);
    }
    // Descending order of top, on an equal top the older first: where depositing every metaball afresh
    // in the order of their ids puts it. A new metaball goes after all its equals; a moved one back
    // among them, so that moving paint and moving it back, or opening the saved painting, sums the
    // same fields in the same order.
    std::int32_t position = 0;
    while (position < count && !(entries[position].top < entry.top ||
                                 (entries[position].top == entry.top && entries[position].id > entry.id))) {
        ++position;
    }
    std::copy_backward(entries + position, entries + count, entries + count + 1);
    entries[position] = entry;
    ++count;
    return Result::Success;
}

bool PixelList::RemoveFirst(std::int32_t id) {
    for (std::int32_t i = 0; i < count; ++i) {
        if (entries[i].id == id) {
            std::copy(entries + i + 1, entries + count, entries + i);
            --count;
            return true;
        }
    }
    return false;
}

void PixelList::Release(PixelArena& arena) {
    arena.Recycle(entries, capacity);
    entries = nullptr;
    count = 0;
    capacity = 0;
}
