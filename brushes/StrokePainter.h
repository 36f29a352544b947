#pragma once
// Puts a stroke on the canvas: the dabs of a freehand step or of a whole path, and what the eraser, the
// recolouring, the stirring and the eyedropper do to the paint there. Shows the busy state and the
// progress of long paths, and records a finished stroke for undo by its kind.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "brushes/BrushSettings.h"
#include "brushes/StrokeServices.h"
#include "engine/ResultCode.h"
#include "engine/UpdateRect.h"

class PaintCanvas;

class StrokePainter {
public:
    // Paints with `brush`, the stroke controller's working brush.
    StrokePainter(PaintCanvas& canvas, ViewServices& view, BrushSettings& brush);

    void SetBrushSource(BrushSource* source) { brushSource = source; }
    void SetRecorder(StrokeRecorder* target) { recorder = target; }
    void SetMessageSink(MessageSink* sink) { messages = sink; }

    // One freehand step from canvas point `from` to `at`, whose window points so far are `points` (the
    // step's end last); the pen's pressure runs from `startPressure` to `endPressure` along it.
    ResultCode FreehandStep(CanvasPoint from, CanvasPoint at, const std::vector<WindowPoint>& points,
                            float startPressure, float endPressure);
    // The dab placements of a drawn path through `points` (window points), laid or edited in one go.
    ResultCode CommitPath(const std::vector<WindowPoint>& points, ArcSweep sweep);
    // Stamps the brush's placements and renders what they changed.
    ResultCode StampAll();
    // The colour under a canvas point becomes the tool box's colour.
    void PickColourAt(float x, float y);
    // Records the stroke that just ended in the undo journal by its kind; a failure is shown.
    void RecordStroke();

private:
    ResultCode SamplePoints(const std::vector<WindowPoint>& points, ArcSweep sweep);
    ResultCode EditAlongPath(const std::vector<WindowPoint>& points, ArcSweep sweep, bool erase);
    void EditAtStep(bool erase, float x, float y);
    void StirAt(float x, float y);
    void Progress(std::size_t index, std::size_t count);
    PaintColour ClampedParticleColour() const;
    // Renders once the union of the rectangles a path changed: the union's pixels are marked, and the
    // pixels of each rectangle as changed paint. `total` grows by what the render touched.
    ResultCode RenderUnion(UpdateRect& total, const std::vector<UpdateRect>& kept);

    PaintCanvas& canvas;
    ViewServices& view;
    BrushSettings& brush;
    BrushSource* brushSource = nullptr;
    StrokeRecorder* recorder = nullptr;
    MessageSink* messages = nullptr;
};
