#pragma once
// List order of pixel entries: the higher top first, on an equal top the older first. Loading appends
// each list's entries in deposition order and then puts them in this order at once, with the result that
// inserting them one at a time would give.

#include <cstdint>
#include <vector>

#include "engine/Metaball.h"

// Scratch memory of PutInListOrder, kept by a thread from list to list.
struct ListOrderScratch {
    std::vector<PixelEntry> entries;
    std::vector<std::vector<std::uint32_t>> counts; // one table per level of distribution
    std::vector<std::uint32_t> buckets;             // the bucket of each entry of one distribution
};

// Puts `n` entries that stand in deposition order (older first) and whose tops are not NaN into list
// order. The entries are distributed over buckets by their top (one bucket per entry across the range of
// their tops, higher tops into earlier buckets, keeping the order within a bucket), and each bucket is
// then put in order on its own: a few entries by insertion, many by distributing them again. Throws
// std::bad_alloc when the scratch memory cannot grow.
void PutInListOrder(PixelEntry* entries, std::int32_t n, ListOrderScratch& scratch);
