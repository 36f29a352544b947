#pragma once
// One pixel of an RGB picture as it lies in memory (blue, green, red), for the tests that look at
// pictures pixel by pixel.

#include <cstdint>

#include "engine/RasterImage.h"

struct Bgr {
    std::uint8_t blue, green, red;
    bool operator==(const Bgr&) const = default;
};

inline Bgr PixelOf(const RasterImage& image, int x, int y) {
    const std::uint8_t* p = image.PixelAt(x, y);
    return Bgr{p[0], p[1], p[2]};
}
