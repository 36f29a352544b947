/*
 * Builds the multi-line text for one canvas point. A canvas without buffers gives an empty string.
 * A point off the canvas gives its floored place and a notice. Otherwise the pixel's metaball ids
 * and colour are picked, its surface record and base height are read, and one line per value is
 * joined with newlines.
 */
#include "app/PixelReport.h"

#include <QStringList>
#include <cmath>
#include <vector>

#include "engine/PaintCanvas.h"

QString PixelReportText(const PaintCanvas& canvas, CanvasPoint p) {
    if (!canvas.HasBuffers()) {
        return QString();
    }
    // Compared as floats before any cast, so x = -0.5 is refused here; a plain int cast would have
    // made it column 0.
    if (p.x < 0.0f || p.y < 0.0f || p.x >= static_cast<float>(canvas.width) ||
        p.y >= static_cast<float>(canvas.height)) {
        // Outside the picture there is no surface to report; say so rather than staying silent.
        return QString::asprintf("ix; %d, iy; %d", static_cast<int>(std::floor(p.x)),
                                 static_cast<int>(std::floor(p.y))) +
               QStringLiteral("\nキャンバスの外です。絵の具はありません。");
    }
    // Both coordinates are known to be non-negative here, so truncation equals flooring: 3.7 gives
    // column 3.
    const int column = static_cast<int>(p.x);
    const int row = static_cast<int>(p.y);
    std::vector<std::int32_t> ids;
    PaintColour colour;
    canvas.PickAt(column, row, ids, colour);
    const SurfaceRecord& record = canvas.Surface(column, row);
    const float base = canvas.BaseHeight(p.x, p.y, 2.0f);
    QStringList lines;
    lines << QString::asprintf("ix; %d, iy; %d", column, row);
    // Channels are multiplied by 255 and truncated, so 0.999 reports 254.
    lines << QString::asprintf("ピクセル色 (%d %d %d)", static_cast<int>(colour.red * 255.0f),
                               static_cast<int>(colour.green * 255.0f),
                               static_cast<int>(colour.blue * 255.0f));
    // A canvas without a store reports 0 metaballs in all.
    lines << QString::asprintf("ピクセルのメタボール数: %d, 全メタボール数: %d", static_cast<int>(ids.size()),
                               canvas.store ? canvas.store->Count() : 0);
    lines << QString::asprintf("ピクセル占有率: %f", static_cast<double>(record.coverage));
    lines << QString::asprintf("表面のZ値: %f", static_cast<double>(record.surfaceZ));
    lines << QString::asprintf("基本Z値: %f", static_cast<double>(base));
    return lines.join(QLatin1Char('\n'));
}
