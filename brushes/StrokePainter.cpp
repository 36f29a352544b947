/*
 * Turns brush input into paint changes on the canvas, then shows them in the view. FreehandStep
 * sends the eraser, recolour, eyedropper and stir tools to edits at a single point. For the other
 * brushes it lays this step's placements, with the pressure spread along the step. CommitPath
 * samples a whole drawn path into brush.placements, then either edits circles along it or stamps
 * every placement under the view's busy state. Each changed region is rendered on the canvas,
 * copied to the view and marks the document modified. RecordStroke runs once a stroke has ended
 * and hands the canvas's changed ids to the recorder by brush kind.
 */
#include "brushes/StrokePainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "background/HlsColour.h"
#include "engine/PaintCanvas.h"

namespace {

constexpr const char* DrawingText = "描画中...";
constexpr const char* ProcessingText = "処理中...";

// Example: -0.2 becomes 0 and 1.3 becomes 1.
float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

StrokePainter::StrokePainter(PaintCanvas& canvasRef, ViewServices& viewRef, BrushSettings& brushRef)
    : canvas(canvasRef), view(viewRef), brush(brushRef) {}

// A particle channel outside 0..1, such as 1.2, is pulled back to the nearest bound before it
// reaches the canvas.
PaintColour StrokePainter::ClampedParticleColour() const {
    PaintColour colour;
    colour.red = Clamp01(brush.particle.red);
    colour.green = Clamp01(brush.particle.green);
    colour.blue = Clamp01(brush.particle.blue);
    return colour;
}

ResultCode StrokePainter::FreehandStep(CanvasPoint from, CanvasPoint at,
                                       const std::vector<WindowPoint>& points, float startPressure,
                                       float endPressure) {
    // Tools that edit existing paint act only at `at` and ignore the step's path and pressure;
    // they return success whatever they changed.
    switch (brush.kind) {
    case BrushKind::Eraser:
        EditAtStep(true, at.x, at.y);
        return Result::Success;
    case BrushKind::Recolour:
        EditAtStep(false, at.x, at.y);
        return Result::Success;
    case BrushKind::Eyedropper:
        PickColourAt(at.x, at.y);
        return Result::Success;
    case BrushKind::Stir:
        StirAt(at.x, at.y);
        return Result::Success;
    default:
        break;
    }
    // The placements are rebuilt on each step, so StampAll below stamps only this step's dabs.
    brush.placements.clear();
    brush.FreehandPlacements(from, at, points, brush.placements);
    if (brush.placements.empty()) {
        return Result::Success;
    }
    // The pen's pressure runs along the step from the previous step's to this one's, so a pen pressing
    // harder over a quick stroke thickens its dabs in between steadily.
    const double dx = static_cast<double>(at.x) - from.x;
    const double dy = static_cast<double>(at.y) - from.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    for (DabPlacement& p : brush.placements) {
        float t = 1.0f;
        if (length > 0.0) {
            const double ox = static_cast<double>(p.x) - from.x;
            const double oy = static_cast<double>(p.y) - from.y;
            // t is the dab's distance from `from` over the step's length, held at 1 for dabs past
            // `at`. For a step from (0,0) to (10,0) with pressures 0.2 to 0.6, a dab at (5,0) gets
            // t 0.5 and pressure 0.4. A step of zero length gives every dab the end pressure.
            t = static_cast<float>(std::min(1.0, std::sqrt(ox * ox + oy * oy) / length));
        }
        p.pressure = startPressure + t * (endPressure - startPressure);
    }
    return StampAll();
}

// Acts on a circle of half the brush size around the point. The canvas counts what it changed and
// grows `rect` to cover it. When nothing changed, there is no render and no blit, and the document
// is not marked modified.
void StrokePainter::EditAtStep(bool erase, float x, float y) {
    UpdateRect rect = UpdateRect::Empty();
    const float radius = brush.brushSize / 2.0f;
    const int changed = erase ? canvas.EraseInCircle(x, y, radius, rect)
                              : canvas.RecolourInCircle(x, y, radius, ClampedParticleColour(), rect);
    if (changed == 0) {
        return;
    }
    canvas.Render(rect);
    view.BlitRect(rect);
    view.SetModified();
}

void StrokePainter::StirAt(float x, float y) {
    const float radius = brush.brushSize / 2.0f;
    // The turn is scaled by the distance over the radius; without a radius there is no turn.
    if (!(radius > 0.0f)) {
        return;
    }
    std::vector<std::int32_t> ids;
    canvas.CollectInCircle(x, y, radius, ids);
    if (ids.empty() || !canvas.store) {
        return;
    }
    UpdateRect total = UpdateRect::Empty();
    for (const std::int32_t id : ids) {
        if (!canvas.store->Contains(id)) {
            continue;
        }
        // Indexing the records directly is guarded by the Contains check above; dead records are
        // skipped.
        const Metaball& m = canvas.store->records[static_cast<std::size_t>(id)];
        if (!m.IsLive()) {
            continue;
        }
        const float dx = m.x - x;
        const float dy = m.y - y;
        const float d =
            static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
        // A fiftieth of a turn at the centre, nothing at the rim; clockwise with y upwards.
        const float degrees = -7.2f * (1.0f - d / radius);
        // With radius 20, a ball 10 away from the point turns by -3.6 degrees, half the turn it
        // would get at the centre.
        const double radians = static_cast<double>(degrees) * std::numbers::pi / 180.0;
        const float c = static_cast<float>(std::cos(radians));
        const float s = static_cast<float>(std::sin(radians));
        // Rotates the ball's offset from the brush point by that angle, keeping its distance.
        const float nx = x + (dx * c - dy * s);
        const float ny = y + (dx * s + dy * c);
        // Paint whose centre would leave the canvas stays: a document keeps no metaball centred off
        // the canvas, so it would be gone when the painting is opened again.
        if (!canvas.HoldsCentre(nx, ny)) {
            continue;
        }
        UpdateRect oldRect;
        UpdateRect newRect;
        // Only a move reported as 1 adds to the total; both the vacated area and the new one are
        // rendered.
        if (canvas.MoveMetaball(id, nx, ny, m.z, oldRect, newRect) == 1) {
            if (oldRect.valid) {
                total.Union(oldRect);
            }
            if (newRect.valid) {
                total.Union(newRect);
            }
        }
    }
    if (!total.valid) {
        return;
    }
    canvas.Render(total);
    view.BlitRect(total);
    view.SetModified();
}

void StrokePainter::PickColourAt(float x, float y) {
    FloatColour picked;
    // The coordinates are truncated to whole pixels, so 12.7 reads pixel 12. A failed read leaves
    // the tool colour and the status text as they were.
    if (canvas.renderedImage.GetPixelColor(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                                           picked) != Result::Success) {
        return;
    }
    PaintColour colour;
    colour.red = Clamp01(picked.red);
    colour.green = Clamp01(picked.green);
    colour.blue = Clamp01(picked.blue);
    const HlsColour hls = RgbToHls(colour);
    if (brushSource != nullptr) {
        // The hue is passed divided by 360, so a hue of 180 becomes 0.5; lightness and saturation
        // go as they are.
        brushSource->SetCurrentColour(hls.hue / 360.0f, hls.lightness, hls.saturation);
    }
    view.SetStatusText("DEBUG: SetImageColorOnPoint 02");
}

void StrokePainter::Progress(std::size_t index, std::size_t count) {
    const int percent =
        static_cast<int>(static_cast<double>(index) / static_cast<double>(count) * 100.0 * 0.8);
    view.ShowProgress(ProcessingText, percent);
}

ResultCode StrokePainter::RenderUnion(UpdateRect& total, const std::vector<UpdateRect>& kept) {
    // The union is marked first and each kept rectangle after it; then a single render covers the
    // whole union.
    canvas.MarkDirty(total, 0);
    for (const UpdateRect& rect : kept) {
        canvas.MarkDirty(rect, 1);
    }
    return canvas.Render(total);
}

ResultCode StrokePainter::StampAll() {
    const bool freehand = brush.pathKind == PathKind::Freehand;
    // Freehand steps come many times per stroke, so only path commits show the busy state and
    // per-dab progress.
    if (!freehand) {
        view.BeginBusy(DrawingText);
    }
    // Spray and radial dabs are rendered one by one; the others are added first and rendered once.
    const bool renderEach = brush.kind == BrushKind::Radial || brush.kind == BrushKind::Spray;
    // An empty placement list stamps nothing, blits nothing and still ends the busy state.
    UpdateRect total = UpdateRect::Empty();
    std::vector<UpdateRect> kept;
    std::vector<Metaball> particles;
    ResultCode result = Result::Success;
    const std::size_t count = brush.placements.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!freehand) {
            Progress(i + 1, count);
        }
        // `particles` is reused from dab to dab. Each dab's metaballs are added right after it is
        // stamped, and the first failure stops the loop.
        result = brush.StampDab(canvas, static_cast<std::int32_t>(i), particles);
        if (result != Result::Success) {
            break;
        }
        UpdateRect rect = UpdateRect::Empty();
        result = canvas.AddMetaballs(particles, rect);
        if (result != Result::Success) {
            break;
        }
        if (!rect.valid) {
            continue;
        }
        if (renderEach) {
            result = canvas.Render(rect);
            if (result != Result::Success) {
                break;
            }
        } else {
            // Brushes other than spray and radial keep each dab's rectangle for the single render
            // after the loop.
            kept.push_back(rect);
        }
        total.Union(rect);
    }
    // Dabs added before a failure stay on the canvas, so they are still rendered and shown.
    if (!renderEach && total.valid) {
        const ResultCode rendered = RenderUnion(total, kept);
        // An earlier failure wins over the render's result, so the caller sees the first error.
        if (result == Result::Success) {
            result = rendered;
        }
    }
    // The view gets the union once, whichever way the dabs were rendered, and even after a
    // failure.
    if (total.valid) {
        view.BlitRect(total);
        view.SetModified();
    }
    if (!freehand) {
        view.EndBusy();
    }
    return result;
}

ResultCode StrokePainter::SamplePoints(const std::vector<WindowPoint>& points, ArcSweep sweep) {
    std::vector<CanvasPoint> path;
    // The mapping is read once, so every point of the path goes through the same zoom and scroll.
    // The callers read brush.placements right after this sampling.
    const ViewMapping mapping = view.Mapping();
    for (const WindowPoint& p : points) {
        path.push_back(mapping.WindowToCanvas(p));
    }
    return brush.SamplePath(path, brush.pathKind, brush.closed, sweep);
}

ResultCode StrokePainter::EditAlongPath(const std::vector<WindowPoint>& points, ArcSweep sweep, bool erase) {
    view.BeginBusy(DrawingText);
    // A sampling failure ends the busy state before returning, which keeps BeginBusy and EndBusy
    // paired on every exit.
    const ResultCode sampled = SamplePoints(points, sweep);
    if (sampled != Result::Success) {
        view.EndBusy();
        return sampled;
    }
    // The clamped colour is worked out once for the whole path.
    const PaintColour colour = ClampedParticleColour();
    UpdateRect total = UpdateRect::Empty();
    std::vector<UpdateRect> kept;
    const std::size_t count = brush.placements.size();
    for (std::size_t i = 0; i < count; ++i) {
        Progress(i + 1, count);
        const DabPlacement& p = brush.placements[i];
        // Each circle follows its placement's scale: scale 0.5 with brush size 20 gives a radius
        // of 5.
        const float radius = p.scale * brush.brushSize * 0.5f;
        UpdateRect rect = UpdateRect::Empty();
        const int changed = erase ? canvas.EraseInCircle(p.x, p.y, radius, rect)
                                  : canvas.RecolourInCircle(p.x, p.y, radius, colour, rect);
        // Only circles that changed paint join the render.
        if (changed != 0 && rect.valid) {
            kept.push_back(rect);
            total.Union(rect);
        }
    }
    ResultCode result = Result::Success;
    if (total.valid) {
        result = RenderUnion(total, kept);
        view.BlitRect(total);
        view.SetModified();
    }
    view.EndBusy();
    return result;
}

ResultCode StrokePainter::CommitPath(const std::vector<WindowPoint>& points, ArcSweep sweep) {
    // The eraser and recolour edit the paint along the path; every other kind samples the path and
    // stamps dabs.
    if (brush.kind == BrushKind::Eraser) {
        return EditAlongPath(points, sweep, true);
    }
    if (brush.kind == BrushKind::Recolour) {
        return EditAlongPath(points, sweep, false);
    }
    const ResultCode sampled = SamplePoints(points, sweep);
    if (sampled != Result::Success) {
        return sampled;
    }
    return StampAll();
}

void StrokePainter::RecordStroke() {
    // Nothing is recorded without a recorder, or when the stroke changed no paint.
    if (recorder == nullptr || canvas.changedIds.empty()) {
        return;
    }
    ResultCode result = Result::Success;
    switch (brush.kind) {
    // The eyedropper changes no paint, so it leaves no undo step.
    case BrushKind::Eyedropper:
        return;
    case BrushKind::Eraser: {
        std::vector<std::int32_t> ids = canvas.changedIds;
        // The ids are sorted and duplicates dropped before the erase is recorded: {5, 3, 5}
        // becomes {3, 5}.
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        result = recorder->RecordErase(std::move(ids));
        break;
    }
    case BrushKind::Recolour:
        // Recolour and stir pass the id list with its parallel old and new values unchanged, so
        // each id keeps the index of its values.
        result = recorder->RecordRecolour(canvas.changedIds, canvas.oldColours, canvas.newColours);
        break;
    case BrushKind::Stir:
        result = recorder->RecordMove(canvas.changedIds, canvas.oldPositions, canvas.newPositions);
        break;
    default:
        // Every other kind records the changed ids as paint added.
        result = recorder->RecordAdd(canvas.changedIds);
        break;
    }
    if (result != Result::Success) {
        ShowResultMessage(messages, result);
    }
}
