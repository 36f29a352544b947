/*
 * Builds the tool box's button pictures and the pressed and unpressed faces made from them. Build
 * copies a bitmap, expands a palette image to 24 bits, and derives the two faces by brightness
 * scaling and border darkening. A brush picture comes from RenderDab, which stamps one dab of that
 * kind's settings onto a small engine canvas; kinds that do not stamp dabs are rendered as a plain
 * blob and get a QPainter sign drawn over it. Path pictures are drawn with QPainter alone.
 * BrushFacePicture and PathFacePicture fill a function-static cache on their first call and hand
 * out copies after that, failure codes included.
 */
#include "toolbox/ButtonFaces.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "brushes/BrushSettings.h"
#include "engine/PaintCanvas.h"
#include "qtshared/RasterImageQt.h"
#include "toolbox/ToolColour.h"

// Works on a copy, so the caller's bitmap is never altered. After palette expansion only 3-byte
// pixels are accepted: an empty image gives NoData and any other depth gives UnsupportedFormat. On
// every failure path both faces are left as they were.
ResultCode ButtonImagePair::Build(const RasterImage& bitmap) {
    RasterImage picture = bitmap;
    if (picture.bytesPerPixel == 1) {
        const ResultCode code = picture.ExpandPalette();
        if (code != Result::Success) {
            return code;
        }
    }
    if (picture.IsEmpty() || picture.bytesPerPixel != 3) {
        return picture.IsEmpty() ? Result::NoData : Result::UnsupportedFormat;
    }
    notSelected = picture;
    // The unselected face is dimmed to 83% brightness; the selected face keeps full brightness and
    // darkens the opposite pair of borders, so switching between them looks like a press.
    notSelected.ScaleBrightness(0.83f);
    notSelected.DarkenBorder(false, true, false, true);
    selected = picture;
    selected.DarkenBorder(true, false, true, false);
    return Result::Success;
}

namespace {

// All the hard-coded drawing coordinates below are pixels of this S by S square.
constexpr int S = ButtonFaceSize;

// A hue per kind so that neighbouring buttons differ at a glance.
float FaceHue(BrushKind kind) {
    // Indexed by the kind's integer value, so the list follows the enum's order with one entry per
    // kind; a shorter list would leave the later kinds at hue 0 without any error.
    static constexpr std::array<float, BrushKindCount> hues = {0.58f, 0.80f, 0.55f, 0.10f, 0.95f, 0.05f,
                                                               0.30f, 0.08f, 0.65f, 0.45f, 0.15f, 0.72f,
                                                               0.12f, 0.00f, 0.00f, 0.35f, 0.50f, 0.00f};
    return hues[static_cast<std::size_t>(kind)];
}

// One dab of `kind` in the middle of a light board, rendered by the engine.
ResultCode RenderDab(BrushKind kind, float hue, RasterImage& out) {
    // The canvas is local and sized to one face, so each call renders from a fresh board.
    PaintCanvas canvas;
    ResultCode code = canvas.Create(S, S);
    if (code != Result::Success) {
        return code;
    }
    canvas.antiAliasing = 1;
    // The same light board colour is reused for the eraser's stripe in DrawToolSign, so the stripe
    // reads as bare board.
    canvas.backgroundImage.Fill(236, 232, 222);
    BrushSettings brush = BrushSettings::ForKind(kind);
    // Arguments are hue, lightness and saturation, as in the other ToolColourToRgb calls; every
    // face uses lightness 0.5 and saturation 0.85 and varies only the hue.
    const PaintColour rgb = ToolColourToRgb(hue, 0.5f, 0.85f);
    brush.particle.red = rgb.red;
    brush.particle.green = rgb.green;
    brush.particle.blue = rgb.blue;
    brush.brushSize = 44.0f;
    // Kinds that do not stamp dabs are shown as a Simple blob. The colour and size are written
    // again after ApplyKindDefaults, so the blob keeps the face's hue and a size of 40 whatever
    // those defaults hold.
    if (!StampsDabs(kind)) {
        brush.ApplyKindDefaults(BrushKind::Simple);
        brush.particle.red = rgb.red;
        brush.particle.green = rgb.green;
        brush.particle.blue = rgb.blue;
        brush.brushSize = 40.0f;
    }
    // Simple and RainbowPattern are drawn larger, at 60, whatever the branch above set.
    if (kind == BrushKind::Simple || kind == BrushKind::RainbowPattern) {
        brush.brushSize = 60.0f;
    }
    // Tiny particles would vanish on a button; the patterns keep their layout with fuller grains, except
    // the rings, which would merge into a disc.
    if (kind == BrushKind::Circle) {
        brush.SetParticleSize(1.2f);
    } else if (brush.particle.innerRadius < 2.5f && kind != BrushKind::Simple &&
               kind != BrushKind::RainbowPattern) {
        brush.SetParticleSize(2.5f);
    }
    // Built only after every size and particle change above, so the dab reflects the final values.
    brush.BuildDabPattern();
    std::vector<Metaball> particles;
    // One dab at the face's centre, 32 by 32 for a 64-pixel face; ParallelLines and Bellows are
    // stamped at an angle of 45, every other kind at 0.
    brush.StampDabAt(S * 0.5f, S * 0.5f,
                     kind == BrushKind::ParallelLines || kind == BrushKind::Bellows ? 45.0f : 0.0f,
                     particles);
    canvas.BeginOperation();
    UpdateRect changed = UpdateRect::Empty();
    code = canvas.AddMetaballs(particles, changed);
    if (code != Result::Success) {
        return code;
    }
    // The whole face, 0 to S-1 inclusive, is rendered rather than only `changed`, so every pixel
    // of the output comes from this pass, board included.
    UpdateRect whole = UpdateRect::Make(0, 0, S - 1, S - 1);
    code = canvas.Render(whole);
    canvas.EndOperation();
    if (code != Result::Success) {
        return code;
    }
    out = canvas.renderedImage;
    return Result::Success;
}

// The sign of a tool that works on paint already there, drawn over its rendered blob.
void DrawToolSign(BrushKind kind, QImage& image) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen outline(QColor(40, 40, 40), 2.0);
    switch (kind) {
    case BrushKind::Eraser: {
        // A white block rubbing out a clean stripe.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(236, 232, 222));
        p.drawRect(QRectF(6, 36, 30, 12));
        // From here coordinates are relative to (40, 30) and turned by -30 degrees, so the eraser
        // block is drawn centred on the origin and the blue band at one end.
        p.translate(40, 30);
        p.rotate(-30);
        p.setPen(outline);
        p.setBrush(QColor(250, 250, 250));
        p.drawRoundedRect(QRectF(-14, -8, 28, 16), 3, 3);
        p.setBrush(QColor(80, 120, 200));
        p.drawRoundedRect(QRectF(4, -8, 10, 16), 3, 3);
        break;
    }
    case BrushKind::Eyedropper: {
        // A dropper pointing at the paint.
        p.translate(34, 30);
        p.rotate(45);
        p.setPen(outline);
        p.setBrush(QColor(220, 220, 230));
        p.drawRect(QRectF(-4, -20, 8, 24));
        p.setBrush(QColor(60, 60, 70));
        p.drawRoundedRect(QRectF(-6, -30, 12, 12), 4, 4);
        QPolygonF tip;
        tip << QPointF(-4, 4) << QPointF(4, 4) << QPointF(0, 14);
        p.setBrush(QColor(220, 220, 230));
        p.drawPolygon(tip);
        break;
    }
    case BrushKind::Recolour: {
        // A second colour poured over half the blob, with an arrow.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 60, 60, 200));
        // Qt pie angles are in sixteenths of a degree, measured anticlockwise from three o'clock:
        // a start of 90 and a span of 180 cover the left half of the circle.
        p.drawPie(QRectF(12, 12, 40, 40), 90 * 16, 180 * 16);
        p.setPen(QPen(QColor(40, 40, 40), 3));
        // A horizontal stroke plus two short strokes meeting at its right end form the arrow's
        // head.
        p.drawLine(QPointF(14, 56), QPointF(50, 56));
        p.drawLine(QPointF(50, 56), QPointF(43, 51));
        p.drawLine(QPointF(50, 56), QPointF(43, 61));
        break;
    }
    case BrushKind::Stir: {
        // A spiral stirred through the paint.
        QPainterPath spiral;
        spiral.moveTo(32, 32);
        // Eighty steps of 0.15 radians and 0.3 pixels: the spiral ends at 12 radians, nearly two
        // turns, and a radius of 24, so it reaches x 56 at most and stays inside the face.
        for (int i = 1; i <= 80; ++i) {
            const double a = i * 0.15;
            const double r = i * 0.3;
            spiral.lineTo(32 + r * std::cos(a), 32 + r * std::sin(a));
        }
        p.setPen(QPen(QColor(250, 250, 250), 3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(spiral);
        break;
    }
    default:
        break;
    }
}

// Dab-stamping kinds return the engine picture unchanged; the others go through a QImage round
// trip for the sign, and a failing conversion back returns its code.
ResultCode MakeBrushFace(BrushKind kind, RasterImage& out) {
    RasterImage rendered;
    ResultCode code = RenderDab(kind, FaceHue(kind), rendered);
    if (code != Result::Success) {
        return code;
    }
    if (StampsDabs(kind)) {
        out = std::move(rendered);
        return Result::Success;
    }
    QImage image = ToQImage(rendered);
    DrawToolSign(kind, image);
    return FromQImage(image, out);
}

// After the shape is drawn, each point in `handles` gets a red dot; Freehand sets none, so it
// shows only its line.
ResultCode MakePathFace(PathKind kind, RasterImage& out) {
    QImage image(S, S, QImage::Format_RGB888);
    image.fill(QColor(244, 244, 240));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen line(QColor(30, 60, 140), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    std::vector<QPointF> handles;
    switch (kind) {
    case PathKind::Freehand: {
        QPainterPath path;
        path.moveTo(8, 44);
        path.cubicTo(14, 10, 24, 54, 32, 30);
        path.cubicTo(38, 12, 46, 50, 56, 18);
        p.drawPath(path);
        break;
    }
    case PathKind::StraightLine:
        p.drawLine(QPointF(10, 52), QPointF(54, 12));
        handles = {QPointF(10, 52), QPointF(54, 12)};
        break;
    case PathKind::Polyline: {
        handles = {QPointF(8, 50), QPointF(22, 14), QPointF(38, 48), QPointF(56, 16)};
        p.drawPolyline(QPolygonF(QList<QPointF>(handles.begin(), handles.end())));
        break;
    }
    case PathKind::Curve: {
        QPainterPath path;
        path.moveTo(8, 50);
        path.cubicTo(16, 4, 44, 60, 56, 14);
        p.drawPath(path);
        handles = {QPointF(8, 50), QPointF(30, 32), QPointF(56, 14)};
        break;
    }
    case PathKind::Circumference:
        p.drawEllipse(QPointF(32, 32), 22, 22);
        handles = {QPointF(32, 32), QPointF(54, 32)};
        break;
    case PathKind::Arc:
        // Starts at 20 degrees and sweeps 200 anticlockwise, both given in sixteenths of a degree.
        p.drawArc(QRectF(10, 10, 44, 44), 20 * 16, 200 * 16);
        handles = {QPointF(32, 32)};
        break;
    case PathKind::RegularPolygon: {
        QPolygonF polygon;
        for (int i = 0; i < 5; ++i) {
            // The first vertex is at -pi/2, so the pentagon points straight up. With radius 23
            // around (32, 34) the top vertex sits at y 11 and the lowest two near y 52.6, so the
            // shape is centred on the face even though its centre is 2 pixels low.
            const double a = -std::numbers::pi / 2 + i * 2 * std::numbers::pi / 5;
            polygon << QPointF(32 + 23 * std::cos(a), 34 + 23 * std::sin(a));
        }
        p.drawPolygon(polygon);
        handles = {QPointF(32, 34)};
        break;
    }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 60, 40));
    for (const QPointF& h : handles) {
        p.drawEllipse(h, 3.5, 3.5);
    }
    // Painting is finished before the image is converted, so the painter is no longer active on
    // it.
    p.end();
    return FromQImage(image, out);
}

// Kind only makes the two caches distinct types; no member uses it. codes is value-initialised.
template <typename Kind, std::size_t N> struct FaceCache {
    std::array<RasterImage, N> pictures;
    std::array<ResultCode, N> codes{};
};

} // namespace

// The cache is built once, on the first call. All kinds but the last are rendered; the last is
// stored as NoData and never rendered. A failed face keeps its code for the process's lifetime and
// is not retried. An out-of-range kind gives IndexOutOfRange, and `out` is written only on
// success.
ResultCode BrushFacePicture(BrushKind kind, RasterImage& out) {
    static FaceCache<BrushKind, BrushKindCount> cache = [] {
        FaceCache<BrushKind, BrushKindCount> c;
        for (int k = 0; k < BrushKindCount - 1; ++k) {
            c.codes[k] = MakeBrushFace(static_cast<BrushKind>(k), c.pictures[k]);
        }
        c.codes[BrushKindCount - 1] = Result::NoData;
        return c;
    }();
    const auto k = static_cast<std::size_t>(kind);
    if (k >= cache.pictures.size()) {
        return Result::IndexOutOfRange;
    }
    if (cache.codes[k] == Result::Success) {
        out = cache.pictures[k];
    }
    return cache.codes[k];
}

// Unlike the brush cache, every path kind is rendered; the lookup and failure rules are the same.
ResultCode PathFacePicture(PathKind kind, RasterImage& out) {
    static FaceCache<PathKind, PathKindCount> cache = [] {
        FaceCache<PathKind, PathKindCount> c;
        for (int k = 0; k < PathKindCount; ++k) {
            c.codes[k] = MakePathFace(static_cast<PathKind>(k), c.pictures[k]);
        }
        return c;
    }();
    const auto k = static_cast<std::size_t>(kind);
    if (k >= cache.pictures.size()) {
        return Result::IndexOutOfRange;
    }
    if (cache.codes[k] == Result::Success) {
        out = cache.pictures[k];
    }
    return cache.codes[k];
}
