#pragma once
// Whether any rubber band of a drawn path is on the screen (the brush outline does not count).

#include "brushes/StrokePreview.h"

inline bool AnyPathShapeShown(const StrokePreview& p) {
    return p.pathLine.onScreen || p.curve.onScreen || p.circle.onScreen || p.arc.onScreen || p.polygon.onScreen ||
           p.radiusLine.onScreen || p.secondLine.onScreen;
}
