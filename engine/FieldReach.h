#pragma once
// How far beyond the extent listed for it at a pixel a metaball's field can still be non-zero, bounded
// over every metaball of a store. A pixel list holds each metaball's extent above the pixel's nearest
// corner; a sample elsewhere in the pixel may lie nearer the centre (by less than half a pixel along each
// axis), and the field's float operations round. Both widen the heights where the field can be non-zero
// by at most a margin that depends on the largest thickness and the largest thickness times outer radius,
// so an entry whose listed top lies far enough below a height adds exactly 0 there.

#include <cstddef>
#include <vector>

#include "engine/Metaball.h"

struct FieldReach {
    std::size_t counted = 0; // records 0..counted-1 are within the bounds
    float maxThickness = 0.0f;
    double maxReachSq = 0.0; // (thickness × outer radius)², from outerRadiusSq
    bool bounded = true;     // false once a record has a thickness or radius the margin cannot bound

    // Takes in the records added since the last call; starts over when the store holds fewer than it
    // counted (records were taken back).
    void Update(const std::vector<Metaball>& records);

    // M with: a metaball listed with top T at a pixel has a field of exactly 0 at every point of that
    // pixel above T + 1e-5 |T| + M (and below its bottom B at B - 1e-5 |B| - M). Infinite when no such
    // bound is known.
    double Margin() const { return margin; }

private:
    double WorkOutMargin() const;
    double margin = 0.0; // as of the last Update
};
