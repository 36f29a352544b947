#pragma once
// What the view puts on the screen: the display picture (the rendered canvas with the grid drawn over
// it), its copy in the screen's form and, below 100 %, that copy averaged down; the grey margin around
// the picture; and, over it all, the stroke's previews and the brush outline. A change of the canvas
// reaches the screen through Blit; a long render shows its bands as they are finished.

#include <QImage>
#include <QRect>
#include <cstdint>
#include <functional>

#include "app/ZoomedPicture.h"
#include "background/RgbBytes.h"
#include "engine/RasterImage.h"
#include "engine/ResultCode.h"
#include "engine/UpdateRect.h"

class PaintCanvas;
class QPainter;
class QWidget;
class StrokePreview;
class ViewGeometry;

struct GridSettings {
    std::int32_t shown = 0;
    std::int32_t spacing = 15;
    RgbBytes colour{128, 128, 128};
    std::int32_t snap = 1;
};

class ViewScreen {
public:
    // `busy` tells whether a long piece of work holds the window's thread: what is blitted then is
    // painted at once instead of at the next return to the event loop.
    ViewScreen(QWidget& viewport, const PaintCanvas& canvas, const ViewGeometry& geometry,
               const StrokePreview& preview, std::function<bool()> busy);

    // The two pictures of a new canvas of this size (a checkerboard until the canvas is drawn), made
    // before anything is let go so that a size that cannot be had changes nothing.
    struct Pictures {
        RasterImage display;
        QImage screen;
    };
    static ResultCode MakePictures(std::int32_t width, std::int32_t height, Pictures& pictures);
    // Takes the pictures of a new canvas; the canvas is drawn into them at the next paint.
    void Take(Pictures&& pictures);
    // New pictures of the canvas's size; on failure none.
    void Recreate(std::int32_t width, std::int32_t height);
    // The whole canvas is drawn into the display picture again at the next paint.
    void MarkStale() { stale_ = true; }

    // Copies a rectangle of the rendered canvas into the display picture (with the grid) and shows it.
    void Blit(const UpdateRect& rect);
    // The whole canvas rendered in bands of rows, the rows in view first, shown as they are finished a few
    // times a second; `progress` hears the percent done after each band. The caller holds the busy state
    // and drops the input given meanwhile (InputDropScope).
    void RenderAll(PaintCanvas& canvas, const std::function<void(int)>& progress);

    // The viewport's paint event: margins, picture, previews.
    void Paint(QPainter& painter, const QRect& exposed);

    GridSettings& Grid() { return grid_; }
    const GridSettings& Grid() const { return grid_; }
    const RasterImage& DisplayImage() const { return display_; }
    // The display picture as it goes to the screen (top-down).
    const QImage& ScreenImage() const { return screen_; }
    // Below 100 %: the display picture averaged down to the screen's pixels, as last painted.
    const ZoomedPicture& Zoomed() const { return zoomed_; }

private:
    // How often a redraw brings the window up to date.
    static constexpr qint64 kRedrawShowMilliseconds = 50;
    static constexpr std::int32_t kRedrawBandRows = 5;

    // Copies a rectangle of the rendered canvas into the display picture with the grid; the part done.
    UpdateRect Refresh(const UpdateRect& rect);
    void PutOnScreen(const QRect& imageRect);
    QRectF ImageRectOnClient(const QRect& topDownRect) const;
    void PaintPicture(QPainter& painter, const QRect& exposed);
    void PaintPreview(QPainter& painter) const;

    QWidget& viewport_;
    const PaintCanvas& canvas_;
    const ViewGeometry& geometry_;
    const StrokePreview& preview_;
    std::function<bool()> busy_;
    RasterImage display_;
    QImage screen_;
    ZoomedPicture zoomed_;
    GridSettings grid_;
    bool stale_ = true; // the display picture has not yet taken the canvas
};
