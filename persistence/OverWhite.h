#pragma once
// Transparency flattened over white, the colour of a new canvas: pictures with an alpha channel (PNG
// files, the clipboard) become the 24-bit pictures the program paints on. Alpha 0 gives white, 255 the
// colour itself, and anything between the colour blended with white, rounded to the nearest value.

#include <cstdint>

inline std::uint8_t OverWhite(std::uint8_t colour, std::uint8_t alpha) {
    const unsigned missing = (255u - colour) * alpha;
    return static_cast<std::uint8_t>(255u - (missing + 127u) / 255u);
}

// One row of `count` pixels stored blue, green, red, alpha into blue, green, red over white.
inline void RowOverWhite(const std::uint8_t* bgra, std::uint8_t* bgr, std::int64_t count) {
    for (std::int64_t x = 0; x < count; ++x, bgra += 4, bgr += 3) {
        bgr[0] = OverWhite(bgra[0], bgra[3]);
        bgr[1] = OverWhite(bgra[1], bgra[3]);
        bgr[2] = OverWhite(bgra[2], bgra[3]);
    }
}
