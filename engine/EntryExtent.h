#pragma once
// The vertical extent of a metaball above one pixel: the outer sphere, stretched by the thickness, above
// the corner of the pixel nearest to the centre. Deposition computes an entry's top with these very
// operations, and its bottom is computed again from the metaball whenever it is needed, bit for bit as
// deposition would have stored it; so a list entry holds only the id and the top.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Metaball.h"

// Distance from a coordinate to the nearer of the two edge lines of cell `index`; the nearer edge even
// when the coordinate lies inside the cell, so a pixel counts as reached by its nearest corner.
inline float DistanceToNearerEdge(float centre, std::int32_t index) {
    const float toLow = std::fabs(centre - static_cast<float>(index));
    const float toHigh = std::fabs(centre - static_cast<float>(index + 1));
    return std::min(toLow, toHigh);
}

// R² less the squared distance from the centre to the pixel's nearest corner, given the squared
// distance to the nearer row edge; the pixel is reached when it is not negative.
inline float ReachAtColumn(const Metaball& m, std::int32_t col, float dySq) {
    const float dx = DistanceToNearerEdge(m.x, col);
    return m.outerRadiusSq - (dx * dx + dySq);
}

inline float ReachAtPixel(const Metaball& m, std::int32_t col, std::int32_t row) {
    const float dy = DistanceToNearerEdge(m.y, row);
    return ReachAtColumn(m, col, dy * dy);
}

// Half the entry's height where the reach is q (>= 0). The float square root is the double one rounded
// to float (a double holds more than twice a float's digits and two more, so rounding twice cannot differ
// from rounding once), at less cost.
inline float EntryHalfHeight(const Metaball& m, float q) {
    return std::sqrt(q) * m.thickness;
}

// The entry deposition makes for metaball m where the reach is q.
inline PixelEntry MakePixelEntry(const Metaball& m, float q) {
    return PixelEntry{m.id, m.z + EntryHalfHeight(m, q)};
}

// The lowest z metaball m may reach above pixel (col, row): the bottom of its entry in that pixel's list.
// m must be the metaball the entry stands for, at the position it had when it was inserted there (moving
// a metaball takes its entries out of the lists and puts new ones in).
inline float EntryBottom(const Metaball& m, std::int32_t col, std::int32_t row) {
    return m.z - EntryHalfHeight(m, ReachAtPixel(m, col, row));
}
