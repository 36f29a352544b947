/*
 * Holds the display rectangle, which is where and how large the picture stands in the view, and
 * the source rectangle, which is the part of the canvas it shows. From these two it derives zoom
 * steps, scroll positions, scroll ranges and the lowest canvas row in view. Zooming changes only
 * the display size, and scrolling sets the display origin to the negative of the scroll position.
 */
#include "app/ViewGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

ViewMapping ViewGeometry::Mapping() const {
    ViewMapping m;
    m.displayX = displayRect.x;
    m.displayY = displayRect.y;
    m.displayWidth = displayRect.width;
    m.displayHeight = displayRect.height;
    m.sourceX = sourceRect.x;
    m.sourceY = sourceRect.y;
    m.sourceWidth = sourceRect.width;
    m.sourceHeight = sourceRect.height;
    return m;
}

void ViewGeometry::ResetToCanvas(std::int32_t width, std::int32_t height) {
    sourceRect = FloatRect{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
    displayRect = sourceRect;
}

void ViewGeometry::ZoomIn() {
    displayRect.width = std::max(displayRect.width * zoomStep, 1.0f);
    displayRect.height = std::max(displayRect.height * zoomStep, 1.0f);
}

void ViewGeometry::ZoomOut() {
    const float factor = 1.0f / zoomStep;
    // Both sides are kept at 1 or more, so repeated zooming out cannot shrink the picture to
    // nothing.
    displayRect.width = std::max(displayRect.width * factor, 1.0f);
    displayRect.height = std::max(displayRect.height * factor, 1.0f);
}

ScrollPosition ViewGeometry::ZoomMoving(bool in, int fromX, int fromY, int cx, int cy) {
    // The image point under the pixel's centre, as a distance from the image's top-left corner in image
    // pixels; after the step the same distance times the new zoom must end at the target's centre.
    const float before = Zoom();
    // For example, with a zoom of 2, displayRect.x of −100 and fromX of 50, u is (50.5 + 100) / 2
    // = 75.25. If the new zoom is 4 and cx is 50, the returned scroll x is 75.25 × 4 − 50.5 =
    // 250.5.
    const float u = (static_cast<float>(fromX) + 0.5f - displayRect.x) / before;
    const float v = (static_cast<float>(fromY) + 0.5f - displayRect.y) / before;
    if (in) {
        ZoomIn();
    } else {
        ZoomOut();
    }
    const float after = Zoom();
    return ScrollPosition{u * after - (static_cast<float>(cx) + 0.5f),
                          v * after - (static_cast<float>(cy) + 0.5f)};
}

void ViewGeometry::ZoomActual() {
    displayRect.width = sourceRect.width;
    displayRect.height = sourceRect.height;
}

bool ViewGeometry::ZoomFit(int clientWidth, int clientHeight, std::int32_t canvasWidth,
                           std::int32_t canvasHeight) {
    // An empty canvas would divide by zero; false leaves the display size unchanged.
    if (canvasWidth == 0 || canvasHeight == 0) {
        return false;
    }
    // The smaller ratio makes the whole canvas fit: a 1600 × 400 canvas in an 800 × 600 client
    // gives min(1.5, 0.5) = 0.5.
    const float f = std::min(static_cast<float>(clientHeight) / static_cast<float>(canvasHeight),
                             static_cast<float>(clientWidth) / static_cast<float>(canvasWidth));
    displayRect.width = f * sourceRect.width;
    displayRect.height = f * sourceRect.height;
    return true;
}

void ViewGeometry::ZeroOrigins() {
    displayRect.x = 0.0f;
    displayRect.y = 0.0f;
    sourceRect.x = 0.0f;
    sourceRect.y = 0.0f;
}

void ViewGeometry::SetScrollPosition(int x, int y) {
    displayRect.x = static_cast<float>(-x);
    displayRect.y = static_cast<float>(-y);
}

ScrollSize ViewGeometry::ScrollSizes(std::int32_t canvasWidth, std::int32_t canvasHeight) const {
    const float z = Zoom();
    // Without a canvas width, the scroll range is a square four image pixels on a side at the
    // current zoom; with a zero height, it is a fixed 4 × 4.
    if (canvasWidth <= 0) {
        const int side = static_cast<int>(z * 4.0f);
        return ScrollSize{side, side};
    }
    if (canvasHeight == 0) {
        return ScrollSize{4, 4};
    }
    return ScrollSize{static_cast<int>(static_cast<float>(canvasWidth) * z),
                      static_cast<int>(static_cast<float>(canvasHeight) * z)};
}

std::int32_t ViewGeometry::LowestRowInView(int clientHeight, std::int32_t canvasHeight) const {
    // The picture row at the bottom edge of the view, counted from the top as the picture is drawn; canvas
    // rows count from the bottom.
    const double zoom = static_cast<double>(Zoom());
    // The negated test also catches a NaN zoom.
    if (!(zoom > 0.0) || canvasHeight < 1) {
        return 0;
    }
    const double below = static_cast<double>(sourceRect.y) +
                         (static_cast<double>(clientHeight) - static_cast<double>(displayRect.y)) / zoom;
    // With canvasHeight 100, zoom 2, sourceRect.y 0, displayRect.y −50 and clientHeight 100, below
    // is 150 / 2 = 75, so the row is 25. The result is clamped to 0 through canvasHeight − 1.
    const double row = static_cast<double>(canvasHeight) - std::ceil(below);
    return static_cast<std::int32_t>(std::clamp(row, 0.0, static_cast<double>(canvasHeight - 1)));
}

std::string ZoomPercentText(float zoom) {
    const double percent = static_cast<double>(zoom) * 100.0;
    char text[32];
    // The rounded value decides the format, so 9.96% shows as "10%" rather than "10.0%", while 5%
    // shows as "5.0%".
    if (std::round(percent) >= 10.0) {
        std::snprintf(text, sizeof text, "%.0f%%", std::round(percent));
    } else {
        std::snprintf(text, sizeof text, "%.1f%%", percent);
    }
    return text;
}
