/*
 * Checks and prices a new canvas size. The checks run in order, so a side below 1 is reported
 * before any memory or document limit.
 */
#include "app/NewCanvasSize.h"

#include "engine/MemoryLimit.h"
#include "engine/PaintCanvas.h"
#include "engine/RasterImage.h"
#include "persistence/ImageBlock.h"

ResultCode CheckNewCanvasSize(std::int32_t width, std::int32_t height) {
    if (width < 1 || height < 1) {
        return Result::BelowMinimum;
    }
    if (!FitsInMemory(PaintCanvas::BytesNeeded(width, height))) {
        return Result::OutOfMemory;
    }
    if (!ImageBlockHolds(width, height, 3)) {
        return Result::AboveMaximum;
    }
    return Result::Success;
}

std::uint64_t NewCanvasBytes(std::int32_t width, std::int32_t height) {
    if (width < 0 || height < 0) {
        return 0;
    }
    // The view's picture is the stride for the width and 3, times the height, counted twice;
    // saturating arithmetic holds huge sizes at the top value instead of wrapping.
    const std::uint64_t picture = SaturatingProduct(
        static_cast<std::uint64_t>(RasterImage::StrideFor(width, 3)), static_cast<std::uint64_t>(height));
    return SaturatingSum(PaintCanvas::BytesNeeded(width, height), SaturatingProduct(picture, 2));
}

bool NewCanvasIsLarge(std::int32_t width, std::int32_t height) {
    return NewCanvasBytes(width, height) > MemoryLimitBytes() / 4;
}
