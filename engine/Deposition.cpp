#include <algorithm>
#include <cmath>
#include <functional>
#include <new>
#include <span>

#include "engine/EntryExtent.h"
#include "engine/ListOrder.h"
#include "engine/PaintCanvas.h"
#include "engine/RowScheduler.h"
#include "engine/Truncate.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define NURIMOKO_DEPOSITION_SSE2 1
#endif

namespace {

bool AcceptedByDrawingArea(std::uint8_t painted, std::int32_t area) {
    if (area == DrawingAreaBoth) {
        return true;
    }
    if (area == DrawingAreaForeground && painted == 0) {
        return false;
    }
    if (area == DrawingAreaBackground && painted == 1) {
        return false;
    }
    return true;
}

} // namespace

bool PaintCanvas::HoldsCentre(float x, float y) const {
    // Compared as floats, which matches trunc() for finite values and rejects NaN.
    return x > -1.0f && x < static_cast<float>(width) && y > -1.0f && y < static_cast<float>(height);
}

bool PaintCanvas::Accepts(const Metaball& source) const {
    if (!HoldsCentre(source.x, source.y)) {
        return false;
    }
    const std::int32_t col = TruncToInt(source.x);
    const std::int32_t row = TruncToInt(source.y);
    return AcceptedByDrawingArea(paintedMask[PixelIndex(col, row)], drawingArea);
}

bool PaintCanvas::StoreMetaball(const Metaball& source, Metaball& stored, ResultCode& code) {
    code = Result::Success;
    if (!Accepts(source)) {
        return false;
    }
    stored = source;
    stored.id = store->Count();
    stored.state = MetaballLive;
    try {
        store->records.push_back(stored);
        changedIds.push_back(stored.id);
    } catch (const std::bad_alloc&) {
        code = Result::OutOfMemory;
        return false;
    }
    return true;
}

ResultCode PaintCanvas::AddMetaballs(const std::vector<Metaball>& list, UpdateRect& out) {
    if (!store || !grid || paintedMask.empty()) {
        return Result::NoData;
    }
    out = UpdateRect::Empty();
    for (const Metaball& source : list) {
        Metaball m;
        ResultCode code = Result::Success;
        if (!StoreMetaball(source, m, code)) {
            if (code != Result::Success) {
                return code;
            }
            continue;
        }
        code = InsertIntoGrid(m);
        if (code != Result::Success) {
            return code;
        }
        out.Union(MetaballBounds(m));
    }
    if (out.valid) {
        out.Clamp(width, height);
    }
    return Result::Success;
}

ResultCode PaintCanvas::InsertIntoGrid(const Metaball& m) {
    if (!grid || grid->width == 0 || grid->height == 0) {
        return Result::NoData;
    }
    return InsertRows(m, 0, grid->height - 1);
}

namespace {

// The rows rowFrom..rowTo a metaball may reach are firstRow..lastRow (none when firstRow > lastRow).
void RowSpan(const Metaball& m, std::int32_t rowFrom, std::int32_t rowTo, std::int32_t& firstRow,
             std::int32_t& lastRow) {
    const float radius = m.outerRadius;
    firstRow = std::max(rowFrom, TruncToInt(m.y - radius));
    lastRow = std::min(TruncToInt(static_cast<double>(m.y + radius) - 1e-6), rowTo);
}

// The columns of row r under the metaball's chord at the row's nearer edge, before each pixel's own
// test, and the squared distance to that edge; false when the row lies outside the outer radius.
bool ChordColumns(const Metaball& m, std::int32_t r, std::int32_t width, float& dySq, std::int32_t& firstCol,
                  std::int32_t& lastCol) {
    const float radiusSq = m.outerRadiusSq;
    const float dy = DistanceToNearerEdge(m.y, r);
    dySq = dy * dy;
    if (radiusSq - dySq < 0.0f) {
        return false;
    }
    // The float square root is the double one rounded to float (see EntryHalfHeight).
    const float chord = std::sqrt(radiusSq - dySq);
    firstCol = std::max(0, TruncToInt(m.x - chord));
    lastCol = std::min(TruncToInt(static_cast<double>(m.x + chord) - 1e-6), width - 1);
    return true;
}

// Calls reached(col, row, q) for every pixel of rows rowFrom..rowTo the metaball reaches, row by row
// from the bottom and left to right, with q the squared half chord at the pixel's nearest edges; stops
// at the first code that is not Success and returns it.
template <typename Reached>
ResultCode ForEachReachedPixel(const Metaball& m, std::int32_t rowFrom, std::int32_t rowTo,
                               std::int32_t width, Reached&& reached) {
    std::int32_t firstRow = 0;
    std::int32_t lastRow = 0;
    RowSpan(m, rowFrom, rowTo, firstRow, lastRow);
    for (std::int32_t r = firstRow; r <= lastRow; ++r) {
        float dySq = 0.0f;
        std::int32_t firstCol = 0;
        std::int32_t lastCol = 0;
        if (!ChordColumns(m, r, width, dySq, firstCol, lastCol)) {
            continue;
        }
        for (std::int32_t k = firstCol; k <= lastCol; ++k) {
            const float q = ReachAtColumn(m, k, dySq);
            if (q < 0.0f) {
                continue;
            }
            const ResultCode code = reached(k, r, q);
            if (code != Result::Success) {
                return code;
            }
        }
    }
    return Result::Success;
}

// Calls span(row, firstCol, lastCol, dySq) for every row of rowFrom..rowTo the metaball reaches, with the
// columns ForEachReachedPixel visits in that row and the squared distance from the centre to the row's
// nearer edge. Along a row the distance to the pixels' nearer edges
// falls and then rises (each step is a monotonic float operation), so the pixels with q >= 0 form one
// run; only its two ends need q.
template <typename Span>
void ForEachReachedSpan(const Metaball& m, std::int32_t rowFrom, std::int32_t rowTo, std::int32_t width,
                        Span&& span) {
    std::int32_t firstRow = 0;
    std::int32_t lastRow = 0;
    RowSpan(m, rowFrom, rowTo, firstRow, lastRow);
    for (std::int32_t r = firstRow; r <= lastRow; ++r) {
        float dySq = 0.0f;
        std::int32_t firstCol = 0;
        std::int32_t lastCol = 0;
        if (!ChordColumns(m, r, width, dySq, firstCol, lastCol)) {
            continue;
        }
        const auto outside = [&](std::int32_t k) { return ReachAtColumn(m, k, dySq) < 0.0f; };
        while (firstCol <= lastCol && outside(firstCol)) {
            ++firstCol;
        }
        while (firstCol <= lastCol && outside(lastCol)) {
            --lastCol;
        }
        if (firstCol <= lastCol) {
            span(r, firstCol, lastCol, dySq);
        }
    }
}

// Columns whose tops TopsAlongRow works out at a time (a multiple of four).
constexpr std::int32_t kTopsChunk = 64;

// The tops of metaball m at `count` (at most kTopsChunk) columns from `first` of a row whose nearer edge
// lies sqrt(dySq) from its centre, into tops[0..count-1] (tops holds kTopsChunk): the very operations of
// MakePixelEntry(m, ReachAtColumn(m, k, dySq)), four columns at a time where the processor offers it
// (every lane does the same IEEE operations, none fused). True when a top is not a number.
bool TopsAlongRow(const Metaball& m, float dySq, std::int32_t first, std::int32_t count, float* tops) {
#if defined(NURIMOKO_DEPOSITION_SSE2)
    const __m128 centre = _mm_set1_ps(m.x);
    const __m128 rowSq = _mm_set1_ps(dySq);
    const __m128 radiusSq = _mm_set1_ps(m.outerRadiusSq);
    const __m128 z = _mm_set1_ps(m.z);
    const __m128 thickness = _mm_set1_ps(m.thickness);
    const __m128 noSign = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128i one = _mm_set1_epi32(1);
    int nan = 0;
    for (std::int32_t i = 0; i < count; i += 4) {
        const __m128i column = _mm_add_epi32(_mm_set1_epi32(first + i), _mm_setr_epi32(0, 1, 2, 3));
        const __m128 toLow = _mm_and_ps(_mm_sub_ps(centre, _mm_cvtepi32_ps(column)), noSign);
        const __m128 toHigh =
            _mm_and_ps(_mm_sub_ps(centre, _mm_cvtepi32_ps(_mm_add_epi32(column, one))), noSign);
        // std::min(toLow, toHigh): toHigh when it is the smaller, else toLow.
        const __m128 dx = _mm_min_ps(toHigh, toLow);
        const __m128 q = _mm_sub_ps(radiusSq, _mm_add_ps(_mm_mul_ps(dx, dx), rowSq));
        const __m128 top = _mm_add_ps(z, _mm_mul_ps(_mm_sqrt_ps(q), thickness));
        _mm_storeu_ps(tops + i, top);
        // The lanes past `count` of the last group do not count.
        const int lanes = count - i >= 4 ? 0xf : (1 << (count - i)) - 1;
        nan |= _mm_movemask_ps(_mm_cmpunord_ps(top, top)) & lanes;
    }
    return nan != 0;
#else
    bool nan = false;
    for (std::int32_t i = 0; i < count; ++i) {
        tops[i] = MakePixelEntry(m, ReachAtColumn(m, first + i, dySq)).top;
        nan = nan || std::isnan(tops[i]);
    }
    return nan;
#endif
}

// Makes room for `more` further elements: at least double the capacity when it has to grow.
template <typename T> void GrowFor(std::vector<T>& v, std::size_t more) {
    if (more > v.capacity() - v.size()) {
        v.reserve(std::max(v.size() + more, 2 * v.capacity()));
    }
}

// Rows per band when metaballs are sorted into bands first: the lists of one band stay within the
// caches while they are filled and ordered.
constexpr std::int32_t kBandRows = 8;

} // namespace

ResultCode PaintCanvas::InsertRows(const Metaball& m, std::int32_t rowFrom, std::int32_t rowTo) {
    return ForEachReachedPixel(m, rowFrom, rowTo, grid->width, [&](std::int32_t k, std::int32_t r, float q) {
        return grid->Insert(k, r, MakePixelEntry(m, q));
    });
}

ResultCode
PaintCanvas::AddMetaballsInBands(const std::vector<Metaball>& list,
                                 const std::function<void(std::int32_t, std::int32_t)>& bandsDone) {
    if (!store || !grid || paintedMask.empty()) {
        return Result::NoData;
    }
    const std::size_t firstStored = store->records.size();
    try {
        // The store and the changed ids grow once for a large batch, yet geometrically for many small.
        GrowFor(store->records, list.size());
        GrowFor(changedIds, list.size());
    } catch (const std::bad_alloc&) {
        return Result::OutOfMemory;
    } catch (const std::length_error&) {
        return Result::OutOfMemory;
    }
    for (const Metaball& source : list) {
        Metaball m;
        ResultCode code = Result::Success;
        if (!StoreMetaball(source, m, code) && code != Result::Success) {
            return code;
        }
    }
    return DepositStoredInBands(firstStored, bandsDone);
}

ResultCode
PaintCanvas::AddMetaballsInBands(std::vector<Metaball>&& list,
                                 const std::function<void(std::int32_t, std::int32_t)>& bandsDone) {
    if (!store || !grid || paintedMask.empty()) {
        return Result::NoData;
    }
    if (!store->records.empty()) {
        return AddMetaballsInBands(static_cast<const std::vector<Metaball>&>(list), bandsDone);
    }
    try {
        GrowFor(changedIds, list.size());
    } catch (const std::bad_alloc&) {
        return Result::OutOfMemory;
    } catch (const std::length_error&) {
        return Result::OutOfMemory;
    }
    // The list becomes the store: the metaballs taken move to its front, numbered as StoreMetaball does.
    std::size_t taken = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!Accepts(list[i])) {
            continue;
        }
        Metaball& m = list[taken];
        m = list[i];
        m.id = static_cast<std::int32_t>(taken);
        m.state = MetaballLive;
        changedIds.push_back(m.id);
        ++taken;
    }
    list.resize(taken);
    store->records = std::move(list);
    return DepositStoredInBands(0, bandsDone);
}

ResultCode
PaintCanvas::DepositStoredInBands(std::size_t firstStored,
                                  const std::function<void(std::int32_t, std::int32_t)>& bandsDone) {
    // The metaballs taken, as the store now holds them.
    const std::span<const Metaball> stored(store->records.data() + firstStored,
                                           store->records.size() - firstStored);
    if (stored.empty() || width < 1 || height < 1) {
        if (bandsDone) {
            bandsDone(1, 1);
        }
        return Result::Success;
    }

    // Each band of rows gets the metaballs that may reach it, in deposition order.
    const std::int32_t bands = (height + kBandRows - 1) / kBandRows;
    std::vector<std::size_t> bandStart;
    std::vector<std::int32_t> bandMembers;
    try {
        bandStart.assign(static_cast<std::size_t>(bands) + 1, 0);
        for (const Metaball& m : stored) {
            std::int32_t firstRow = 0;
            std::int32_t lastRow = 0;
            RowSpan(m, 0, height - 1, firstRow, lastRow);
            for (std::int32_t band = firstRow / kBandRows; firstRow <= lastRow && band <= lastRow / kBandRows;
                 ++band) {
                ++bandStart[static_cast<std::size_t>(band) + 1];
            }
        }
        for (std::int32_t band = 0; band < bands; ++band) {
            bandStart[static_cast<std::size_t>(band) + 1] += bandStart[static_cast<std::size_t>(band)];
        }
        bandMembers.resize(bandStart.back());
        std::vector<std::size_t> next(bandStart.begin(), bandStart.end() - 1);
        for (std::size_t i = 0; i < stored.size(); ++i) {
            std::int32_t firstRow = 0;
            std::int32_t lastRow = 0;
            RowSpan(stored[i], 0, height - 1, firstRow, lastRow);
            for (std::int32_t band = firstRow / kBandRows; firstRow <= lastRow && band <= lastRow / kBandRows;
                 ++band) {
                bandMembers[next[static_cast<std::size_t>(band)]++] = static_cast<std::int32_t>(i);
            }
        }
    } catch (const std::bad_alloc&) {
        return Result::OutOfMemory;
    } catch (const std::length_error&) {
        return Result::OutOfMemory;
    }

    // First every band counts the entries each of its lists receives. Then every list that must grow
    // gets, in one pass, the array one-by-one insertion would leave it with, carved one after the other
    // from blocks of the counted sizes; then every band appends its entries in deposition order and puts each
    // list in order. Lists are independent, so this equals inserting every metaball in turn.
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::int32_t> cursor;
    try {
        cursor.assign(pixels, 0);
    } catch (const std::bad_alloc&) {
        return Result::OutOfMemory;
    } catch (const std::length_error&) {
        return Result::OutOfMemory;
    }
    const std::int32_t threads = renderThreads > 0 ? renderThreads : RenderThreadCount();
    const auto members = [&](std::int32_t band, auto&& each) {
        const std::int32_t* first = bandMembers.data() + bandStart[static_cast<std::size_t>(band)];
        const std::int32_t* last = bandMembers.data() + bandStart[static_cast<std::size_t>(band) + 1];
        for (const std::int32_t* i = first; i != last; ++i) {
            each(stored[static_cast<std::size_t>(*i)]);
        }
    };
    RunPieces(bands, threads, [&](std::int32_t band) {
        const std::int32_t rowBegin = band * kBandRows;
        const std::int32_t rowEnd = std::min(height, rowBegin + kBandRows);
        // Each run adds one where it begins and takes one away after it ends; the sums along each row
        // then count the runs over every pixel.
        members(band, [&](const Metaball& m) {
            ForEachReachedSpan(m, rowBegin, rowEnd - 1, width,
                               [&](std::int32_t r, std::int32_t firstCol, std::int32_t lastCol, float) {
                                   std::int32_t* row = cursor.data() + PixelIndex(0, r);
                                   ++row[firstCol];
                                   if (lastCol + 1 < width) {
                                       --row[lastCol + 1];
                                   }
                               });
        });
        for (std::int32_t r = rowBegin; r < rowEnd; ++r) {
            std::int32_t* row = cursor.data() + PixelIndex(0, r);
            for (std::int32_t k = 1; k < width; ++k) {
                row[k] += row[k - 1];
            }
        }
    });
    std::vector<std::size_t> blockSizes;
    try {
        for (std::size_t p = 0; p < pixels; ++p) {
            const PixelList& list = grid->lists[p];
            if (cursor[p] > 0 && list.count + cursor[p] > list.capacity) {
                grid->arena.BlockPlan(blockSizes, list.CapacityFor(cursor[p]));
            }
        }
    } catch (const std::bad_alloc&) {
        return Result::OutOfMemory;
    }
    if (!grid->arena.Reserve(blockSizes)) {
        return Result::OutOfMemory;
    }
    for (std::size_t p = 0; p < pixels; ++p) {
        PixelList& list = grid->lists[p];
        if (cursor[p] > 0 && list.count + cursor[p] > list.capacity) {
            const std::int32_t capacity = list.CapacityFor(cursor[p]);
            PixelEntry* grown = grid->arena.Allocate(capacity);
            if (grown == nullptr) {
                return Result::OutOfMemory; // cannot happen: the blocks are reserved
            }
            list.MoveTo(grown, capacity, grid->arena);
        }
        cursor[p] = list.count;
    }

    std::vector<ResultCode> codes(static_cast<std::size_t>(bands), Result::Success);
    const auto fillBand = [&](std::int32_t band) {
        const std::int32_t rowBegin = band * kBandRows;
        const std::int32_t rowEnd = std::min(height, rowBegin + kBandRows);
        if (bandStart[static_cast<std::size_t>(band)] == bandStart[static_cast<std::size_t>(band) + 1]) {
            return;
        }
        // Appended behind each list's entries, within the capacity just given: for every run of pixels a
        // metaball reaches in a row (as the count found them), the tops worked out together, then put
        // in their lists.
        bool anyNaN = false;
        float tops[kTopsChunk];
        members(band, [&](const Metaball& m) {
            ForEachReachedSpan(m, rowBegin, rowEnd - 1, width,
                               [&](std::int32_t r, std::int32_t firstCol, std::int32_t lastCol, float dySq) {
                                   PixelList* lists = grid->lists.data() + PixelIndex(0, r);
                                   std::int32_t* cursors = cursor.data() + PixelIndex(0, r);
                                   for (std::int32_t from = firstCol; from <= lastCol; from += kTopsChunk) {
                                       const std::int32_t count = std::min(kTopsChunk, lastCol - from + 1);
                                       anyNaN = TopsAlongRow(m, dySq, from, count, tops) || anyNaN;
                                       for (std::int32_t i = 0; i < count; ++i) {
                                           const std::int32_t k = from + i;
                                           lists[k].entries[cursors[k]++] = PixelEntry{m.id, tops[i]};
                                       }
                                   }
                               });
        });
        std::vector<PixelEntry> scratch;
        ListOrderScratch order;
        const std::size_t bandFirst = PixelIndex(0, rowBegin);
        const std::size_t bandLast = PixelIndex(0, rowEnd);
        for (std::size_t p = bandFirst; p < bandLast; ++p) {
            PixelList& pixelList = grid->lists[p];
            const std::int32_t old = pixelList.count;
            const std::int32_t added = cursor[p] - old;
            if (added == 0) {
                continue;
            }
            PixelEntry* entries = pixelList.entries;
            // Insert keeps a list in order only while no top is NaN; otherwise (or if the list is not in
            // order) the new entries go in one at a time as Insert places them.
            bool ordered = true;
            for (std::int32_t e = 0; e < (anyNaN ? old + added : old) && ordered; ++e) {
                ordered = !std::isnan(entries[e].top) &&
                          (e == 0 || e >= old || entries[e - 1].top >= entries[e].top);
            }
            try {
                if (!ordered || old > 0) {
                    scratch.assign(entries + old, entries + old + added);
                }
                if (!ordered) {
                    for (const PixelEntry& entry : scratch) {
                        // Within the capacity given, so it cannot fail.
                        pixelList.Insert(entry, grid->arena);
                    }
                    continue;
                }
                if (old == 0) {
                    PutInListOrder(entries, added, order);
                    pixelList.count = added;
                    continue;
                }
                PutInListOrder(scratch.data(), added, order);
            } catch (const std::bad_alloc&) {
                codes[static_cast<std::size_t>(band)] = Result::OutOfMemory;
                return;
            }
            // New entries follow older ones of an equal top.
            std::int32_t a = old - 1;
            std::int32_t b = added - 1;
            for (std::int32_t k = old + added - 1; b >= 0; --k) {
                if (a >= 0 && scratch[static_cast<std::size_t>(b)].top > entries[a].top) {
                    entries[k] = entries[a--];
                } else {
                    entries[k] = scratch[static_cast<std::size_t>(b--)];
                }
            }
            pixelList.count = old + added;
        }
    };
    // Bands go over all threads a group at a time, so the caller hears of progress between groups.
    const std::int32_t groups = bandsDone ? std::min(bands, 20) : 1;
    for (std::int32_t group = 0; group < groups; ++group) {
        const std::int32_t begin =
            static_cast<std::int32_t>(static_cast<std::int64_t>(bands) * group / groups);
        const std::int32_t end =
            static_cast<std::int32_t>(static_cast<std::int64_t>(bands) * (group + 1) / groups);
        RunPieces(end - begin, threads, [&](std::int32_t piece) { fillBand(begin + piece); });
        for (std::int32_t band = begin; band < end; ++band) {
            if (codes[static_cast<std::size_t>(band)] != Result::Success) {
                return codes[static_cast<std::size_t>(band)];
            }
        }
        if (bandsDone) {
            bandsDone(end, bands);
        }
    }
    return Result::Success;
}

float PaintCanvas::MetaballFromTemplate(Metaball& out, float x, float y, float z,
                                        const MaterialBlock& templ) {
    out.red = templ.red;
    out.green = templ.green;
    out.blue = templ.blue;
    out.innerRadius = templ.innerRadius;
    out.thickness = templ.thickness;
    out.transparency = templ.transparency;
    out.highlight = templ.highlight;
    out.reserved3 = templ.reserved3;
    out.reserved4 = templ.reserved4;
    out.rainbow = templ.rainbow;
    out.outerRadius = std::max(templ.innerRadius, templ.outerRadius);
    out.outerRadiusSq = out.outerRadius * out.outerRadius;
    out.x = x;
    out.y = y;
    out.z = z;
    return out.outerRadiusSq;
}

UpdateRect PaintCanvas::MetaballBounds(const Metaball& m) {
    const float r = m.outerRadius;
    return UpdateRect::Make(TruncToInt(m.x - r) - 1, TruncToInt(m.y - r) - 1, TruncToInt(m.x + r) + 1,
                            TruncToInt(m.y + r) + 1);
}

UpdateRect PaintCanvas::MetaballBounds(std::int32_t id) const {
    if (!store || !store->Contains(id)) {
        return UpdateRect::Empty();
    }
    return MetaballBounds(store->records[static_cast<std::size_t>(id)]);
}

float PaintCanvas::BaseHeight(float x, float y, float window) const {
    if (heightMode == 0) {
        return planeHeight;
    }
    if (heightSnapshot.empty()) {
        return 0.0f;
    }
    const float half = window * 0.5f;
    const std::int32_t col0 = std::max(0, TruncToInt(x - half));
    const std::int32_t col1 = std::min(TruncToInt(x + half), width - 1);
    const std::int32_t row0 = std::max(0, TruncToInt(y - half));
    const std::int32_t row1 = std::min(TruncToInt(y + half), height - 1);
    float sum = 0.0f;
    std::int32_t count = 0;
    for (std::int32_t row = row0; row <= row1; ++row) {
        for (std::int32_t col = col0; col <= col1; ++col) {
            sum += heightSnapshot[PixelIndex(col, row)];
            ++count;
        }
    }
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

void PaintCanvas::BeginOperation() {
    operationOpen = 1;
    pendingRect = UpdateRect::Empty();
    changedIds.clear();
    oldColours.clear();
    newColours.clear();
    oldPositions.clear();
    newPositions.clear();
}

void PaintCanvas::EndOperation() {
    if (operationOpen != 1) {
        return;
    }
    operationOpen = 0;
    UpdateRect bounds = pendingRect;
    if (!bounds.valid || surface.empty()) {
        return;
    }
    bounds.Clamp(width, height);
    if (!bounds.valid) {
        return;
    }
    for (std::int32_t y = bounds.y0; y <= bounds.y1; ++y) {
        for (std::int32_t x = bounds.x0; x <= bounds.x1; ++x) {
            heightSnapshot[PixelIndex(x, y)] = Surface(x, y).surfaceZ;
        }
    }
    MarkDirty(bounds, 1);
    for (std::int32_t y = bounds.y0; y <= bounds.y1; ++y) {
        for (std::int32_t x = bounds.x0; x <= bounds.x1; ++x) {
            paintedMask[PixelIndex(x, y)] = Surface(x, y).coverage != 0.0f ? 1 : 0;
        }
    }
}
