#pragma once
// The report Shift + right click gives of one pixel of the painting: its place, its colour, the
// metaballs over it and its heights.

#include <QString>

#include "brushes/StrokeServices.h"

class PaintCanvas;

// The report of the canvas point `p` (image pixels); outside the canvas it says so. Empty for a canvas
// without buffers.
QString PixelReportText(const PaintCanvas& canvas, CanvasPoint p);
