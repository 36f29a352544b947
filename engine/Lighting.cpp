/*
 * Turns the per-pixel surface records of the paint canvas into the bytes of the rendered image.
 * LightPixel splits a covered pixel's light into ambient, diffuse, specular and thin-film terms
 * from the canvas lights; ComposePixels mixes those with the transmitted colour and the background
 * image by coverage and writes blue, green, red bytes. Rows are shared out across threads by
 * ForEachRow, and the background carried over unreadable pixels is worked out for each row
 * beforehand, so the output does not depend on how rows are split.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/RenderPasses.h"
#include "engine/RowScheduler.h"

namespace {

struct Rgb {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
};

struct LitTerms {
    Rgb ambient;
    Rgb diffuse;
    Rgb specular;
    Rgb iridescent;
};

float Dot(const Oru_Vector3D& a, const Oru_Vector3D& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Two-beam interference in a thin film: (1 + cos φ) / 2 for the phase of u wavelengths.
float FilmWave(float u) {
    // Worked: u = 0 gives v = 0.5, φ = π and a result of 0; u = 0.5 gives v = 1, φ = 0 and 1. For
    // negative u, trunc leaves a negative fraction, and as cosine is even the result still repeats
    // with period 1.
    const float v = static_cast<float>(static_cast<double>(u) + 0.5);
    const float phi = (v - std::trunc(v)) * 6.28318530717958647692f;
    const double c = std::cos(static_cast<double>(phi));
    const double s = std::sin(static_cast<double>(phi));
    return static_cast<float>(((c + 1.0) * (c + 1.0) + s * s) / 4.0);
}

LitTerms LightPixel(const PaintCanvas& canvas, const SurfaceRecord& record) {
    LitTerms terms;
    const std::int32_t lightsUsed = std::clamp(canvas.lightCount, 0, 2); // the canvas holds two lights
    Oru_NormalizedVector3D n;
    // Normalized copy for diffuse and specular; the film term below uses record.normal as stored.
    n.Set(record.normal);
    const Rgb colour{record.red, record.green, record.blue};

    // Ambient light goes only to paint whose rainbow is exactly 0; paint with any other rainbow
    // value gets none.
    if (record.rainbow == 0.0f) {
        terms.ambient = {canvas.ambientFactor * colour.red, canvas.ambientFactor * colour.green,
                         canvas.ambientFactor * colour.blue};
    }

    float q = 0.0f;
    for (std::int32_t j = 0; j < lightsUsed; ++j) {
        // A light adds only when it points against the normal, hence the negated dot product;
        // lights from behind add 0, not a negative amount.
        q += std::max(0.0f, -Dot(n, canvas.lights[j])) * canvas.lightIntensities[j] * canvas.diffuseFactor;
    }
    // Capped after all lights are summed: q = 1.5 with red 0.8 gives 1.2, capped to 1.
    terms.diffuse = {std::min(q * colour.red, 1.0f), std::min(q * colour.green, 1.0f),
                     std::min(q * colour.blue, 1.0f)};

    if (record.highlight > 0.0f) {
        float s = 0.0f;
        for (std::int32_t j = 0; j < lightsUsed; ++j) {
            const Oru_Vector3D& v = canvas.viewDirection;
            const Oru_Vector3D& l = canvas.lights[j];
            // Halfway vector between view and light; its alignment with the normal raised to the
            // 200th power gives a narrow highlight.
            const Oru_NormalizedVector3D half(v.x + l.x, v.y + l.y, v.z + l.z);
            const float e = -Dot(half, n);
            if (e > 0.0f) {
                const double term =
                    std::pow(static_cast<double>(e), 200.0) *
                    (static_cast<double>(canvas.lightIntensities[j]) * static_cast<double>(record.highlight));
                s = static_cast<float>(static_cast<double>(s) + term);
            }
        }
        s = std::min(s, 1.0f);
        terms.specular = {s, s, s};
    }

    if (record.rainbow > 0.0f) {
        // Only the first light drives the film term, and a filmIndex of 0 or below counts as 1.
        const float p = Dot(record.normal, canvas.lights[0]);
        const float f = canvas.filmIndex > 0.0f ? canvas.filmIndex : 1.0f;
        const float a = p * f * 2.0f * 900.0f;
        // Each channel divides the same a by a different constant, so its fringes repeat at a
        // different rate and the colours separate as the normal turns.
        terms.iridescent = {std::min(FilmWave(a / 620.0f) * record.rainbow, 1.0f),
                            std::min(FilmWave(a / 530.0f) * record.rainbow, 1.0f),
                            std::min(FilmWave(a / 485.0f) * record.rainbow, 1.0f)};
    }
    return terms;
}

struct Bgr {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
};

// The background under pixel (x, y); false when the image holds no readable pixel there.
bool ReadBackground(const RasterImage& image, std::int32_t x, std::int32_t y, Bgr& out) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
        return false;
    }
    const std::size_t offset = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.rowStride) +
                               static_cast<std::size_t>(x) * static_cast<std::size_t>(image.bytesPerPixel);
    if (image.bytesPerPixel == 3) {
        if (offset + 3 > image.data.size()) {
            return false;
        }
        // Image bytes are stored blue, green, red, so they copy straight into Bgr.
        out = {image.data[offset], image.data[offset + 1], image.data[offset + 2]};
        return true;
    }
    if (image.bytesPerPixel == 1) {
        if (offset >= image.data.size()) {
            return false;
        }
        // An index past the palette has no colour; it is treated like an unreadable pixel.
        const std::size_t index = image.data[offset];
        if (index >= static_cast<std::size_t>(image.paletteCount) || 3 * index + 2 >= image.palette.size()) {
            return false;
        }
        // Palette entries are stored red, green, blue, so they are reversed into Bgr.
        out = {image.palette[3 * index + 2], image.palette[3 * index + 1], image.palette[3 * index]};
        return true;
    }
    return false;
}

std::uint8_t ToByte(float value) {
    // Written this way so NaN maps to 0 along with negatives; values in between truncate, e.g.
    // 127.9 becomes 127.
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= 255.0f) {
        return 255;
    }
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(value));
}

} // namespace

void PaintCanvas::Compose(const UpdateRect& rect) {
    UpdateRect bounds = rect;
    if (bounds.valid && width >= 1 && height >= 1) {
        bounds.Clamp(width, height);
    }
    if (!bounds.valid || dirtyFlags.empty()) {
        return;
    }
    ComposePixels(*this, bounds, ChangedPixels(*this, bounds), 0);
}

void ComposePixels(PaintCanvas& canvas, const UpdateRect& rect, const ChangedPixels& changed,
                   std::int32_t reach) {
    UpdateRect bounds = rect;
    if (bounds.valid && canvas.width >= 1 && canvas.height >= 1) {
        bounds.Clamp(canvas.width, canvas.height);
    }
    const RasterImage& backgroundImage = canvas.backgroundImage;
    RasterImage& renderedImage = canvas.renderedImage;
    // Nothing is written unless the rendered image is 3 bytes per pixel and the canvas's size,
    // which the Row(y) + 3x addressing below relies on.
    if (!bounds.valid || canvas.surface.empty() || canvas.dirtyFlags.empty() ||
        renderedImage.bytesPerPixel != 3 || renderedImage.width != canvas.width ||
        renderedImage.height != canvas.height) {
        return;
    }
    const auto selected = [&changed, reach](std::int32_t x, std::int32_t y) {
        return changed.Within(x, y, reach);
    };

    // A pixel without a readable background takes the one of the previous pixel composed in this call;
    // the first pixel of the call, having none before it, takes black. The colour each row starts with is
    // found beforehand so that rows stay independent of each other.
    std::vector<Bgr> rowStart(static_cast<std::size_t>(bounds.y1 - bounds.y0 + 1));
    // Row y's rightmost selected pixel with a readable background sets where row y + 1 starts;
    // with none, row y + 1 starts as row y did. Row y1 is not scanned, since only its start is
    // needed. Example: if only row y0 + 2 has such a pixel, rows y0 to y0 + 2 start black and the
    // later rows start with that pixel's colour.
    for (std::int32_t y = bounds.y0; y < bounds.y1; ++y) {
        Bgr carried = rowStart[static_cast<std::size_t>(y - bounds.y0)];
        for (std::int32_t x = bounds.x1; x >= bounds.x0; --x) {
            Bgr found;
            if (selected(x, y) && ReadBackground(backgroundImage, x, y, found)) {
                carried = found;
                break;
            }
        }
        rowStart[static_cast<std::size_t>(y - bounds.y0 + 1)] = carried;
    }

    const std::int32_t threads = canvas.renderThreads > 0 ? canvas.renderThreads : RenderThreadCount();
    ForEachRow(bounds, threads, [&](std::int32_t y) {
        Bgr background = rowStart[static_cast<std::size_t>(y - bounds.y0)];
        std::uint8_t* out = renderedImage.Row(y);
        for (std::int32_t x = bounds.x0; x <= bounds.x1; ++x) {
            // Unselected pixels keep their old bytes and leave the carried background alone, as
            // the rowStart scan assumes.
            if (!selected(x, y)) {
                continue;
            }
            const SurfaceRecord& record = canvas.Surface(x, y);
            const float cov = record.coverage;
            const float tr = record.transparency;
            Bgr read;
            if (ReadBackground(backgroundImage, x, y, read)) {
                background = read;
            }
            std::uint8_t* pixel = out + static_cast<std::size_t>(x) * 3;
            if (cov == 0.0f) {
                pixel[0] = background.blue;
                pixel[1] = background.green;
                pixel[2] = background.red;
                continue;
            }
            Rgb lit;
            // The lit colour is scaled by 1 - transparency; specular and iridescent terms are
            // added unscaled.
            if (cov > 0.0f) {
                const LitTerms t = LightPixel(canvas, record);
                const float opacity = 1.0f - tr;
                lit.red = (t.diffuse.red + t.ambient.red) * record.red * opacity + t.specular.red +
                          t.iridescent.red;
                lit.green = (t.diffuse.green + t.ambient.green) * record.green * opacity + t.specular.green +
                            t.iridescent.green;
                lit.blue = (t.diffuse.blue + t.ambient.blue) * record.blue * opacity + t.specular.blue +
                           t.iridescent.blue;
            }
            Rgb transmitted;
            if (tr > 0.0f) {
                transmitted = {record.transmittedRed, record.transmittedGreen, record.transmittedBlue};
            }
            // Background weight: the uncovered part plus the covered part the paint lets through;
            // coverage 1 with transmission 0.25 gives k = 0.25, coverage 0.5 with transmission 0
            // gives 0.5.
            const float k = 1.0f - cov + cov * record.transmission;
            pixel[0] = ToByte((transmitted.blue + lit.blue) * cov * 255.0f +
                              static_cast<float>(background.blue) * k);
            pixel[1] = ToByte((transmitted.green + lit.green) * cov * 255.0f +
                              static_cast<float>(background.green) * k);
            pixel[2] =
                ToByte((transmitted.red + lit.red) * cov * 255.0f + static_cast<float>(background.red) * k);
        }
    });
}
