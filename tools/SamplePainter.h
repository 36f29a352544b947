#pragma once
// A painter without a window: strokes run through the stroke controller and its input state machine,
// the same code the canvas view uses, fed with mouse events on a canvas shown whole at zoom 1, with a
// tool box of one brush record. nurimoko-sample and the benchmarks paint with it.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "background/HlsColour.h"
#include "brushes/RandomSource.h"
#include "brushes/StrokeController.h"
#include "engine/PaintCanvas.h"

namespace sample {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The view around the stroke: the whole canvas shown at zoom 1, nothing on a screen.
struct SampleView : ViewServices {
    ViewMapping mapping;
    void SetStatusText(const std::string&) override {}
    void BeginBusy(const char*) override {}
    void ShowProgress(const std::string&, int) override {}
    void EndBusy() override {}
    void BlitRect(const UpdateRect&) override {}
    void SetModified() override {}
    ViewMapping Mapping() const override { return mapping; }
    GridSnapSettings GridSnap() const override { return GridSnapSettings{false, 15, false}; }
    void PreviewChanged() override {}
};

// The tool box: one brush record, the current colour and the ばらつき bar. Every stroke takes a copy of
// the record in the current colour with a hue variation drawn anew, as the tool box hands it out; the
// eyedropper changes the colour.
struct SampleTools : BrushSource {
    BrushSettings brush;
    float hue = 0.0f;
    float lightness = 0.5f;
    float saturation = 1.0f;
    int variation = 0;

    BrushSettings CurrentBrush() override {
        BrushSettings copy = brush;
        const float v = static_cast<float>(variation) / 100.0f;
        const float u = static_cast<float>(ProgramRandom().Draw());
        float h = hue + v * (2.0f * u - 1.0f);
        if (h < 0.0f) {
            h += 1.0f;
        }
        if (h > 1.0f) {
            h -= 1.0f;
        }
        const PaintColour c = HlsToRgb(h * 360.0f, lightness, saturation);
        copy.particle.red = c.red;
        copy.particle.green = c.green;
        copy.particle.blue = c.blue;
        return copy;
    }
    void SetCurrentColour(float h, float l, float s) override {
        hue = h;
        lightness = l;
        saturation = s;
    }
};

struct SampleSettings : CanvasSettingsSource {
    CanvasDrawingSettings DrawingSettings() const override { return CanvasDrawingSettings{}; }
};

struct ConsoleMessages : MessageSink {
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

struct Event {
    StrokeEvent type;
    WindowPoint at;
};

class SamplePainter {
public:
    SamplePainter(std::int32_t width, std::int32_t height) : width(width), height(height) {}

    ResultCode Prepare(const Rgb& background) {
        const ResultCode created = canvas.Create(width, height);
        if (created != Result::Success) {
            return created;
        }
        canvas.backgroundImage.Fill(static_cast<std::uint8_t>(background.red),
                                    static_cast<std::uint8_t>(background.green),
                                    static_cast<std::uint8_t>(background.blue));
        canvas.CopyBackgroundToRendered();
        view.mapping = ViewMapping{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height),
                                   0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
        stroke.SetBrushSource(&tools);
        stroke.SetCanvasSettingsSource(&settings);
        stroke.SetMessageSink(&messages);
        return Result::Success;
    }

    // Runs the events with `brush` as the tool box's record.
    ResultCode Paint(const BrushSettings& brush, const std::vector<Event>& events) {
        tools.brush = brush;
        stroke.RefreshBrush();
        for (const Event& e : events) {
            const ResultCode r = stroke.HandleStrokeEvent(e.type, e.at);
            if (r != Result::Success) {
                return r;
            }
            // At the moment the window would wait for the next event, it compacts the pixel lists when
            // that is worth it; so does this painter.
            while (!canvas.CompactLists(PaintCanvas::kCompactionStep)) {
            }
        }
        return Result::Success;
    }

    // A default brush of `kind` along `path`; `brushSize` <= 0 keeps the kind's size.
    ResultCode Paint(BrushKind kind, PathKind path, float brushSize, const std::vector<Event>& events) {
        BrushSettings brush = BrushSettings::ForKind(kind);
        brush.pathKind = path;
        if (brushSize > 0.0f) {
            brush.brushSize = brushSize;
        }
        return Paint(brush, events);
    }

    void SetColour(float hue, float lightness, float saturation) {
        tools.SetCurrentColour(hue, lightness, saturation);
    }
    void SetColour(const Rgb& rgb) {
        PaintColour c;
        c.red = static_cast<float>(rgb.red) / 255.0f;
        c.green = static_cast<float>(rgb.green) / 255.0f;
        c.blue = static_cast<float>(rgb.blue) / 255.0f;
        const HlsColour hls = RgbToHls(c);
        tools.SetCurrentColour(hls.hue / 360.0f, hls.lightness, hls.saturation);
    }
    void SetVariation(int bar) { tools.variation = bar; }

    // The window pixel over the canvas pixel that holds canvas point `p`.
    WindowPoint ToWindow(CanvasPoint p) const {
        return WindowPoint{static_cast<std::int32_t>(std::floor(p.x)),
                           height - 1 - static_cast<std::int32_t>(std::floor(p.y))};
    }

    // A small red cross with a white rim where the user clicks, drawn into the picture (window
    // coordinates), so it shows on paint of any colour.
    void Mark(WindowPoint p) {
        RasterImage& image = canvas.renderedImage;
        const std::int32_t cx = p.x;
        const std::int32_t cy = height - 1 - p.y;
        for (std::int32_t d = -5; d <= 5; ++d) {
            for (std::int32_t w = -1; w <= 1; ++w) {
                Put(image, cx + d, cy + w, 255, 255, 255);
                Put(image, cx + w, cy + d, 255, 255, 255);
            }
        }
        for (std::int32_t d = -4; d <= 4; ++d) {
            Put(image, cx + d, cy, 210, 20, 30);
            Put(image, cx, cy + d, 210, 20, 30);
        }
    }

    const RasterImage& Picture() const { return canvas.renderedImage; }
    PaintCanvas& Canvas() { return canvas; }

    std::int32_t width;
    std::int32_t height;

private:
    static void Put(RasterImage& image, std::int32_t x, std::int32_t y, std::uint8_t red, std::uint8_t green,
                    std::uint8_t blue) {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height || image.bytesPerPixel != 3) {
            return;
        }
        std::uint8_t* px = image.PixelAt(x, y);
        px[0] = blue;
        px[1] = green;
        px[2] = red;
    }

    PaintCanvas canvas;
    SampleView view;
    SampleTools tools;
    SampleSettings settings;
    ConsoleMessages messages;
    StrokeController stroke{canvas, view};
};

} // namespace sample
