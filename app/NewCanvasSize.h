#pragma once
// Whether a new canvas of a size may be made, and what it costs in memory.

#include <cstdint>

#include "engine/ResultCode.h"

// 0 when a new canvas of this size may be created, else the code that refuses it: -21 for a side below
// 1, -1 when its buffers do not fit in memory, -22 when no document could hold its background (so that
// every new canvas can be saved and opened again).
ResultCode CheckNewCanvasSize(std::int32_t width, std::int32_t height);
// Bytes a new canvas of this size takes: the canvas's pictures and per-pixel buffers, and the view's two
// pictures of it (the display picture and its copy for the screen).
std::uint64_t NewCanvasBytes(std::int32_t width, std::int32_t height);
// True when a new canvas of this size needs more than a quarter of the machine's memory: creating it
// takes long and may leave too little for everything else, so the user is asked first.
bool NewCanvasIsLarge(std::int32_t width, std::int32_t height);
