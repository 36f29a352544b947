#include "app/ViewScreen.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/QueuedInput.h"
#include "app/ViewGeometry.h"
#include "background/Grid.h"
#include "brushes/StrokePreview.h"
#include "engine/PaintCanvas.h"
#include "qtshared/RasterImageQt.h"

namespace {
const QColor MarginColour(200, 200, 200);
} // namespace

ViewScreen::ViewScreen(QWidget& viewport, const PaintCanvas& canvas, const ViewGeometry& geometry,
                       const StrokePreview& preview, std::function<bool()> busy)
    : viewport_(viewport), canvas_(canvas), geometry_(geometry), preview_(preview), busy_(std::move(busy)) {}

ResultCode ViewScreen::MakePictures(std::int32_t width, std::int32_t height, Pictures& pictures) {
    const ResultCode displayed = pictures.display.CreateRgb(width, height);
    if (displayed != Result::Success) {
        return displayed;
    }
    pictures.display.FillCheckerboard(20, 0, 0, 0);
    pictures.screen = ToQImage(pictures.display);
    if (pictures.screen.isNull()) {
        return Result::OutOfMemory;
    }
    return Result::Success;
}

void ViewScreen::Take(Pictures&& pictures) {
    display_ = std::move(pictures.display);
    screen_ = std::move(pictures.screen);
    zoomed_.Clear();
    stale_ = true;
}

void ViewScreen::Recreate(std::int32_t width, std::int32_t height) {
    screen_ = QImage();
    if (display_.CreateRgb(width, height) != Result::Success) {
        return;
    }
    display_.FillCheckerboard(20, 0, 0, 0);
    screen_ = ToQImage(display_);
    zoomed_.Clear();
    stale_ = true;
}

void ViewScreen::Blit(const UpdateRect& rect) {
    const UpdateRect done = Refresh(rect);
    if (done.valid) {
        PutOnScreen(TopDownRect(display_.height, done.x0, done.y0, done.x1, done.y1));
    }
}

UpdateRect ViewScreen::Refresh(const UpdateRect& rect) {
    if (!rect.valid) {
        return UpdateRect::Empty();
    }
    if (display_.CopyRect(canvas_.renderedImage, rect) != Result::Success) {
        return UpdateRect::Empty();
    }
    if (grid_.shown) {
        DrawGrid(display_, rect, grid_.spacing, grid_.colour);
    }
    UpdateRect clipped = rect;
    clipped.Clamp(display_.width, display_.height);
    CopyRectToQImage(display_, clipped.x0, clipped.y0, clipped.x1, clipped.y1, screen_);
    // A shrunk picture of another zoom is made anew when it is next painted.
    if (zoomed_.Matches(screen_, geometry_.Zoom())) {
        zoomed_.Update(screen_, TopDownRect(display_.height, clipped.x0, clipped.y0, clipped.x1, clipped.y1));
    }
    return clipped;
}

QRectF ViewScreen::ImageRectOnClient(const QRect& r) const {
    const FloatRect& d = geometry_.displayRect;
    const FloatRect& s = geometry_.sourceRect;
    const qreal z = geometry_.Zoom();
    return QRectF(d.x + (r.x() - s.x) * z, d.y + (r.y() - s.y) * z, r.width() * z, r.height() * z);
}

void ViewScreen::PutOnScreen(const QRect& imageRect) {
    const QRect client = ImageRectOnClient(imageRect).toAlignedRect().adjusted(-1, -1, 1, 1);
    // Long operations run without returning to the event loop; they are shown as they go.
    if (busy_ && busy_()) {
        viewport_.repaint(client);
    } else {
        viewport_.update(client);
    }
}

void ViewScreen::RenderAll(PaintCanvas& canvas, const std::function<void(int)>& progress) {
    const std::int32_t height = canvas.height;
    // Bands of five rows, the rows in view first, go on the screen as they are finished, with the
    // progress in the status bar; the picture equals one render of the whole canvas, with no seams where
    // the bands meet. The window is brought up to date a few times a second (what was drawn, the
    // progress, the busy cursor over the canvas), not after every band: that would cost time of its own.
    UpdateRect all = UpdateRect::Make(0, 0, canvas.width - 1, height - 1);
    std::int64_t rowsDone = 0;
    UpdateRect unshown = UpdateRect::Empty();
    QElapsedTimer sinceShown;
    sinceShown.start();
    const auto show = [&] {
        if (unshown.valid) {
            PutOnScreen(TopDownRect(display_.height, unshown.x0, unshown.y0, unshown.x1, unshown.y1));
            unshown = UpdateRect::Empty();
        }
        InputDropScope::ShowWork();
        sinceShown.restart();
    };
    show();
    canvas.BeginOperation();
    canvas.RenderInBands(
        all, kRedrawBandRows,
        [&](const UpdateRect& done) {
            rowsDone += done.y1 - done.y0 + 1;
            if (progress) {
                progress(
                    static_cast<int>(static_cast<float>(rowsDone) / static_cast<float>(height) * 100.0f));
            }
            const UpdateRect refreshed = Refresh(done);
            if (refreshed.valid) {
                unshown.Union(refreshed);
            }
            if (sinceShown.elapsed() >= kRedrawShowMilliseconds) {
                show();
            }
        },
        // Bands keep their places (multiples of five rows), so there are as many as from the bottom.
        geometry_.LowestRowInView(viewport_.height(), canvas.height) / kRedrawBandRows * kRedrawBandRows);
    canvas.EndOperation();
    show();
}

void ViewScreen::Paint(QPainter& painter, const QRect& exposedRect) {
    const int cw = viewport_.width();
    const int ch = viewport_.height();
    const FloatRect& d = geometry_.displayRect;
    const int top = static_cast<int>(d.y);
    const int bottom = static_cast<int>(d.y + d.height);
    const int left = static_cast<int>(d.x);
    const int right = static_cast<int>(d.x + d.width);
    if (top > 0) {
        painter.fillRect(QRect(0, 0, cw, top), MarginColour);
    }
    if (bottom < ch) {
        painter.fillRect(QRect(0, bottom, cw, ch - bottom), MarginColour);
    }
    if (left > 0) {
        painter.fillRect(QRect(0, 0, left, ch), MarginColour);
    }
    if (right < cw) {
        painter.fillRect(QRect(right, 0, cw - right, ch), MarginColour);
    }

    // Every change of the rendered canvas reaches the display picture through Blit; only a display
    // picture made anew still shows its checkerboard and takes the whole canvas here.
    if (stale_ && !screen_.isNull()) {
        stale_ = false;
        Refresh(UpdateRect::Make(0, 0, canvas_.width - 1, canvas_.height - 1));
    }
    if (!screen_.isNull()) {
        PaintPicture(painter, exposedRect);
    }
    PaintPreview(painter);
}

void ViewScreen::PaintPicture(QPainter& painter, const QRect& exposedRect) {
    const FloatRect& d = geometry_.displayRect;
    const QRectF target(d.x, d.y, d.width, d.height);
    const QRectF exposed = QRectF(exposedRect).intersected(target);
    const float zoom = geometry_.Zoom();
    if (exposed.isEmpty()) {
        return;
    }
    if (zoom < 1.0f) {
        if (!zoomed_.Matches(screen_, zoom)) {
            zoomed_.Rebuild(screen_, zoom);
        }
        // Screen pixels that average the picture pixels they cover, drawn one to one.
        painter.save();
        painter.setClipRect(exposed);
        painter.drawImage(QPointF(std::round(d.x), std::round(d.y)), zoomed_.Image());
        painter.restore();
        return;
    }
    const qreal z = zoom;
    const int w = screen_.width();
    const int h = screen_.height();
    // Only the exposed part is scaled, with one pixel more on each side for the smoothing.
    const int sx0 = std::max(0, static_cast<int>(std::floor((exposed.left() - d.x) / z)) - 1);
    const int sy0 = std::max(0, static_cast<int>(std::floor((exposed.top() - d.y) / z)) - 1);
    const int sx1 = std::min(w, static_cast<int>(std::ceil((exposed.right() - d.x) / z)) + 1);
    const int sy1 = std::min(h, static_cast<int>(std::ceil((exposed.bottom() - d.y) / z)) + 1);
    if (sx1 > sx0 && sy1 > sy0) {
        const QRect source(sx0, sy0, sx1 - sx0, sy1 - sy0);
        painter.save();
        painter.setClipRect(exposed);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, z != 1.0);
        painter.drawImage(ImageRectOnClient(source), screen_, source);
        painter.restore();
    }
}

void ViewScreen::PaintPreview(QPainter& painter) const {
    const ViewMapping m = geometry_.Mapping();
    const float z = m.Zoom();
    auto toWindow = [&](float x, float y) {
        return QPointF((x - m.sourceX) * z + m.displayX, (y - m.sourceY) * z + m.displayY);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setBrush(Qt::NoBrush);
    const PreviewShape* outline = &preview_.cursorCircle;
    const FloatRect& d = geometry_.displayRect;
    preview_.ForEach([&](const PreviewShape& shape) {
        if (!shape.onScreen || shape.kind == PreviewKind::None) {
            return;
        }
        // The brush outline shows where paint lands: on the picture, never over the grey around it.
        if (&shape == outline) {
            painter.setClipRect(QRectF(d.x, d.y, d.width, d.height));
        } else {
            painter.setClipping(false);
        }
        painter.setPen(QPen(Qt::white, std::max(1, shape.penWidth)));
        switch (shape.kind) {
        case PreviewKind::Polyline: {
            if (shape.points.empty()) {
                break;
            }
            QPainterPath path(toWindow(shape.points[0].x, shape.points[0].y));
            for (std::size_t i = 1; i < shape.points.size(); ++i) {
                path.lineTo(toWindow(shape.points[i].x, shape.points[i].y));
            }
            painter.drawPath(path);
            break;
        }
        case PreviewKind::Circle:
            painter.drawEllipse(QRectF(toWindow(shape.left, shape.top), toWindow(shape.right, shape.bottom)));
            break;
        case PreviewKind::Arc: {
            const QPointF c = toWindow(shape.centre.x, shape.centre.y);
            const qreal r = shape.radius * z;
            QPainterPath path;
            const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
            path.arcMoveTo(box, shape.ScreenStartAngle());
            path.arcTo(box, shape.ScreenStartAngle(), shape.ScreenSweep());
            painter.drawPath(path);
            break;
        }
        case PreviewKind::None:
            break;
        }
    });
    painter.restore();
}
