#include "engine/ListOrder.h"

#include <algorithm>
#include <cmath>

namespace {

// Up to this many entries are put in order by insertion.
constexpr std::int32_t kInsertionLimit = 16;
// Levels of distribution before a bucket is merged instead; only pathological tops get that far.
constexpr std::size_t kLevels = 6;

// Stable insertion of from[0..n) into list order in to[0..n) (from may be to): an entry passes only
// entries with a strictly smaller top.
void InsertionOrder(const PixelEntry* from, PixelEntry* to, std::int32_t n) {
    if (n > 0) {
        to[0] = from[0];
    }
    for (std::int32_t i = 1; i < n; ++i) {
        const PixelEntry e = from[i];
        std::int32_t j = i;
        while (j > 0 && to[j - 1].top < e.top) {
            to[j] = to[j - 1];
            --j;
        }
        to[j] = e;
    }
}
void InsertionOrder(PixelEntry* a, std::int32_t n) {
    InsertionOrder(a, a, n);
}

// Stable merge of runs put in order by insertion, for tops whose range has no finite width.
void MergeOrder(PixelEntry* a, PixelEntry* tmp, std::int32_t n) {
    for (std::int32_t i = 0; i < n; i += kInsertionLimit) {
        InsertionOrder(a + i, std::min(kInsertionLimit, n - i));
    }
    PixelEntry* from = a;
    PixelEntry* to = tmp;
    for (std::int32_t width = kInsertionLimit; width < n; width *= 2) {
        for (std::int32_t low = 0; low < n; low += 2 * width) {
            const std::int32_t middle = std::min(low + width, n);
            const std::int32_t high = std::min(low + 2 * width, n);
            std::int32_t left = low;
            std::int32_t right = middle;
            std::int32_t out = low;
            // The newer run's entry goes first only with a strictly higher top.
            while (left < middle && right < high) {
                to[out++] = from[right].top > from[left].top ? from[right++] : from[left++];
            }
            std::copy(from + left, from + middle, to + out);
            std::copy(from + right, from + high, to + out + (middle - left));
        }
        std::swap(from, to);
    }
    if (from != a) {
        std::copy(from, from + n, a);
    }
}

void DistributeOrder(PixelEntry* a, PixelEntry* tmp, std::int32_t n, ListOrderScratch& scratch,
                     std::size_t level) {
    if (n <= kInsertionLimit) {
        InsertionOrder(a, n);
        return;
    }
    float lowest = a[0].top;
    float highest = a[0].top;
    for (std::int32_t i = 1; i < n; ++i) {
        lowest = std::min(lowest, a[i].top);
        highest = std::max(highest, a[i].top);
    }
    if (!(highest > lowest)) {
        return; // all tops equal: deposition order is list order
    }
    if (!std::isfinite(lowest) || !std::isfinite(highest) || level >= kLevels) {
        MergeOrder(a, tmp, n);
        return;
    }
    // Bucket of a top: its distance below the highest, in n parts of the range. Every step is a rounded
    // operation that keeps order, so a higher top never lands in a later bucket, and equal tops share one.
    // In float where the range and the scale are finite there, else in double.
    const float spanFloat = highest - lowest;
    const float scaleFloat = static_cast<float>(n) / spanFloat;
    const bool inFloat = std::isfinite(spanFloat) && std::isfinite(scaleFloat);
    const double high = static_cast<double>(highest);
    const double scale = static_cast<double>(n) / (high - static_cast<double>(lowest));
    const std::uint32_t last = static_cast<std::uint32_t>(n - 1);
    std::vector<std::uint32_t>& next = scratch.counts[level];
    next.assign(static_cast<std::size_t>(n), 0);
    // Each entry's bucket, worked out once for the count and the move (the deeper levels reuse the
    // memory only after this level has moved its entries).
    std::vector<std::uint32_t>& buckets = scratch.buckets;
    if (buckets.size() < static_cast<std::size_t>(n)) {
        buckets.resize(static_cast<std::size_t>(n));
    }
    std::uint32_t* bucketOf = buckets.data();
    std::uint32_t* counts = next.data();
    if (inFloat) {
        for (std::int32_t i = 0; i < n; ++i) {
            const float position = (highest - a[i].top) * scaleFloat;
            const std::uint32_t b = std::min(static_cast<std::uint32_t>(position), last);
            bucketOf[i] = b;
            ++counts[b];
        }
    } else {
        for (std::int32_t i = 0; i < n; ++i) {
            const double position = (high - static_cast<double>(a[i].top)) * scale;
            const std::uint32_t b = std::min(static_cast<std::uint32_t>(position), last);
            bucketOf[i] = b;
            ++counts[b];
        }
    }
    std::uint32_t start = 0;
    std::uint32_t largest = 0;
    for (std::int32_t b = 0; b < n; ++b) {
        const std::uint32_t size = counts[b];
        largest = std::max(largest, size);
        counts[b] = start;
        start += size;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        tmp[counts[bucketOf[i]]++] = a[i];
    }
    // Now counts[b] is where bucket b ends. Large buckets are distributed again; the small ones are put in
    // order by one insertion over the whole array on the way back, in which no entry passes the end of
    // its bucket.
    if (largest > static_cast<std::uint32_t>(kInsertionLimit)) {
        std::uint32_t begin = 0;
        for (std::int32_t b = 0; b < n; ++b) {
            const std::uint32_t end = next[static_cast<std::size_t>(b)];
            if (end - begin > static_cast<std::uint32_t>(kInsertionLimit)) {
                DistributeOrder(tmp + begin, a + begin, static_cast<std::int32_t>(end - begin), scratch,
                                level + 1);
            }
            begin = end;
        }
    }
    InsertionOrder(tmp, a, n);
}

} // namespace

void PutInListOrder(PixelEntry* entries, std::int32_t n, ListOrderScratch& scratch) {
    if (n < 2) {
        return;
    }
    if (n <= kInsertionLimit) {
        InsertionOrder(entries, n);
        return;
    }
    if (scratch.entries.size() < static_cast<std::size_t>(n)) {
        scratch.entries.resize(static_cast<std::size_t>(n));
    }
    if (scratch.counts.size() < kLevels) {
        scratch.counts.resize(kLevels);
    }
    DistributeOrder(entries, scratch.entries.data(), n, scratch, 0);
}
