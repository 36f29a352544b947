#include "engine/FieldReach.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kFloatMax = std::numeric_limits<float>::max();

} // namespace

void FieldReach::Update(const std::vector<Metaball>& records) {
    if (records.size() < counted) {
        *this = FieldReach{};
    }
    for (; counted < records.size(); ++counted) {
        const Metaball& m = records[counted];
        const double thickness = static_cast<double>(m.thickness);
        const double radiusSq = static_cast<double>(m.outerRadiusSq);
        // A negative thickness turns a listed extent upside down; a non-finite one or radius leaves
        // nothing to bound. A negative outerRadiusSq is never reached at all.
        if (!(thickness >= 0.0 && thickness <= kFloatMax && radiusSq <= kFloatMax &&
              radiusSq >= -kFloatMax)) {
            bounded = false;
            continue;
        }
        maxThickness = std::max(maxThickness, m.thickness);
        maxReachSq = std::max(maxReachSq, thickness * thickness * std::max(radiusSq, 0.0));
    }
    margin = WorkOutMargin();
}

double FieldReach::WorkOutMargin() const {
    if (!bounded) {
        return std::numeric_limits<double>::infinity();
    }
    // Half a pixel nearer the centre along each axis adds up to 0.5 to the squared reach (in pixel
    // units, times the thickness squared); the rounding of the float operations of the extent and the
    // field adds a few units in the last place of the squared radius and of the heights. The constants
    // are far above those few units.
    const double t = static_cast<double>(maxThickness);
    // Rounded up, so it is no smaller than the largest thickness × outer radius.
    const double maxReach = std::sqrt(maxReachSq) * (1.0 + 1e-12);
    const double margin = 1e-5 * maxReach + 1.001 * std::sqrt(0.5001 * t * t + 1e-5 * maxReach * maxReach);
    return std::isfinite(margin) ? margin : std::numeric_limits<double>::infinity();
}
