// The picture painted is the picture reopened: after every dab, stroke, path, edit, undo and redo, the
// canvas the stroke code leaves equals, bit for bit, a fresh canvas that opens the saved document and
// renders it whole. A dab re-evaluates its own rectangle, but the edge test, the sampling and the normal
// of the pixels around it read pixels inside it, so they must follow.

#include <bit>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <sstream>

#include "StoppedClocks.h"
#include "StrokeTestFakes.h"
#include "brushes/StrokeJournalRecorder.h"
#include "persistence/UndoJournal.h"
#include "tests/TempFolder.h"

namespace {

constexpr std::int32_t Width = 80;
constexpr std::int32_t Height = 60;

bool SameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The first difference between two canvases in what their pictures are made of, or "" when there is
// none: the rendered bytes, and the surface records bit for bit as far as a picture reads them. Of a
// pixel without paint only its coverage and edge flags are read (it shows the background), and the
// transmitted colour only under transparent paint; elsewhere a record keeps what an earlier render, or
// none, left there.
std::string FirstDifference(const PaintCanvas& live, const PaintCanvas& fresh) {
    std::ostringstream out;
    out.precision(9);
    std::int32_t pixels = 0;
    for (std::int32_t y = 0; y < Height; ++y) {
        for (std::int32_t x = 0; x < Width; ++x) {
            const std::uint8_t* a = live.renderedImage.PixelAt(x, y);
            const std::uint8_t* b = fresh.renderedImage.PixelAt(x, y);
            if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) {
                if (pixels == 0) {
                    out << "picture differs first at " << x << "," << y << " (" << int(a[2]) << " "
                        << int(a[1]) << " " << int(a[0]) << " painted, " << int(b[2]) << " " << int(b[1])
                        << " " << int(b[0]) << " reopened); ";
                }
                ++pixels;
            }
        }
    }
    if (pixels > 0) {
        out << pixels << " pixels differ; ";
    }
    for (std::int32_t y = 0; y < Height; ++y) {
        for (std::int32_t x = 0; x < Width; ++x) {
            const SurfaceRecord& a = live.Surface(x, y);
            const SurfaceRecord& b = fresh.Surface(x, y);
            bool same = SameBits(a.coverage, b.coverage) && a.edgeFlag == b.edgeFlag &&
                        a.oneSampleHit == b.oneSampleHit;
            if (a.coverage != 0.0f) {
                same = same && SameBits(a.surfaceZ, b.surfaceZ) && SameBits(a.red, b.red) &&
                       SameBits(a.green, b.green) && SameBits(a.blue, b.blue) &&
                       SameBits(a.transparency, b.transparency) && SameBits(a.highlight, b.highlight) &&
                       SameBits(a.rainbow, b.rainbow) && SameBits(a.transmission, b.transmission) &&
                       SameBits(a.normal.x, b.normal.x) && SameBits(a.normal.y, b.normal.y) &&
                       SameBits(a.normal.z, b.normal.z);
            }
            if (a.coverage != 0.0f && a.transparency > 0.0f) {
                same = same && SameBits(a.transmittedRed, b.transmittedRed) &&
                       SameBits(a.transmittedGreen, b.transmittedGreen) &&
                       SameBits(a.transmittedBlue, b.transmittedBlue);
            }
            if (!same) {
                out << "surface record differs first at " << x << "," << y << " (coverage " << a.coverage
                    << " painted, " << b.coverage << " reopened; edge " << a.edgeFlag << ", " << b.edgeFlag
                    << ")";
                return out.str();
            }
        }
    }
    return out.str();
}

struct Step {
    enum Kind { Stroke, Undo, Redo } kind = Stroke;
    BrushKind brush = BrushKind::Simple;
    PathKind path = PathKind::Freehand;
};

std::string Describe(const Step& step) {
    std::ostringstream out;
    if (step.kind == Step::Undo) {
        out << "undo";
    } else if (step.kind == Step::Redo) {
        out << "redo";
    } else {
        out << "brush " << static_cast<int>(step.brush) << " along path " << static_cast<int>(step.path);
    }
    return out.str();
}

// The view, which also hears when a stroke has rendered and shows a rectangle: after every dab, or
// after every path.
struct ShowingView : FakeView {
    std::function<void()> onShown;
    void BlitRect(const UpdateRect& rect) override {
        FakeView::BlitRect(rect);
        if (onShown) {
            onShown();
        }
    }
};

class ReopenedPicture : public ::testing::Test {
protected:
    PaintCanvas canvas;
    ShowingView view;
    FakeBrushSource tools;
    FakeCanvasSettings canvasSettings;
    FakeMessages messages;
    StrokeController stroke{canvas, view};
    std::filesystem::path folder;
    std::unique_ptr<UndoJournal> journal;
    std::unique_ptr<StrokeJournalRecorder> recorder;
    std::mt19937 random{29u};

    void SetUp() override {
        ASSERT_EQ(canvas.Create(Width, Height), Result::Success);
        view.mapping = ViewMapping{0.0f, 0.0f, Width, Height, 0.0f, 0.0f, Width, Height};
        folder = testsupport::MakeTempFolder("nurimoko-reopened");
        ASSERT_FALSE(folder.empty());
        journal = std::make_unique<UndoJournal>((folder / "undo").string());
        journal->Init(canvas);
        ASSERT_EQ(journal->Reset(), Result::Success);
        recorder = std::make_unique<StrokeJournalRecorder>(*journal);
        stroke.SetBrushSource(&tools);
        stroke.SetCanvasSettingsSource(&canvasSettings);
        stroke.SetRecorder(recorder.get());
        stroke.SetMessageSink(&messages);
    }

    void TearDown() override {
        recorder.reset();
        journal.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::int32_t Below(std::int32_t n) {
        return static_cast<std::int32_t>(random() % static_cast<unsigned>(n));
    }
    float Unit() { return static_cast<float>(random() >> 8) * (1.0f / 16777216.0f); }
    WindowPoint AnyPoint() { return WindowPoint{Below(Width), Below(Height)}; }

    // The mouse events a painter makes for the path: a drag for freehand, clicks for the others (a
    // polyline and a curve end with a double click).
    std::vector<std::pair<StrokeEvent, WindowPoint>> EventsFor(PathKind path) {
        std::vector<std::pair<StrokeEvent, WindowPoint>> events;
        if (path == PathKind::Freehand) {
            WindowPoint at = AnyPoint();
            events.emplace_back(StrokeEvent::ButtonDown, at);
            const std::int32_t steps = 2 + Below(6);
            for (std::int32_t i = 0; i < steps; ++i) {
                // Steps of up to 18 pixels, so that one step may lay several dabs.
                at.x = std::clamp(at.x + Below(37) - 18, 0, Width - 1);
                at.y = std::clamp(at.y + Below(37) - 18, 0, Height - 1);
                events.emplace_back(StrokeEvent::Move, at);
            }
            events.emplace_back(StrokeEvent::ButtonUp, at);
            return events;
        }
        std::int32_t clicks = 3;
        if (path == PathKind::StraightLine || path == PathKind::Circumference) {
            clicks = 2;
        } else if (path == PathKind::Polyline || path == PathKind::Curve) {
            clicks = 3 + Below(3);
        }
        WindowPoint at{};
        for (std::int32_t i = 0; i < clicks; ++i) {
            at = AnyPoint();
            events.emplace_back(StrokeEvent::Move, at);
            events.emplace_back(StrokeEvent::ButtonDown, at);
            events.emplace_back(StrokeEvent::ButtonUp, at);
        }
        if (path == PathKind::Polyline || path == PathKind::Curve) {
            events.emplace_back(StrokeEvent::DoubleClick, at);
        }
        return events;
    }

    void PaintStroke(BrushKind kind, PathKind path) {
        tools.brush = BrushSettings::ForKind(kind);
        tools.brush.pathKind = path;
        tools.brush.brushSize = 6.0f + static_cast<float>(Below(19));
        tools.brush.particle.red = Unit();
        tools.brush.particle.green = Unit();
        tools.brush.particle.blue = Unit();
        // Clear and rainbow paint now and then, so the light through the paint must follow too.
        if (Below(3) == 0) {
            tools.brush.particle.transparency = 0.3f + 0.6f * Unit();
        }
        if (Below(5) == 0) {
            tools.brush.particle.rainbow = Unit();
        }
        stroke.RefreshBrush();
        for (const auto& [type, point] : EventsFor(path)) {
            stroke.HandleStrokeEvent(type, point);
        }
    }

    // Every pixel whose bytes changed lies inside a rectangle that was shown.
    void ExpectChangesShown(const RasterImage& before, const std::vector<UpdateRect>& shown) const {
        for (std::int32_t y = 0; y < Height; ++y) {
            for (std::int32_t x = 0; x < Width; ++x) {
                const std::uint8_t* a = before.PixelAt(x, y);
                const std::uint8_t* b = canvas.renderedImage.PixelAt(x, y);
                if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) {
                    continue;
                }
                bool inside = false;
                for (const UpdateRect& r : shown) {
                    inside = inside || (r.valid && x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1);
                }
                ASSERT_TRUE(inside) << "pixel " << x << "," << y << " changed but was not shown";
            }
        }
    }

    // A fresh canvas holding the live metaballs as opening the saved document deposits them (in their
    // order, centres off the canvas left out), rendered whole.
    void Reopen(PaintCanvas& fresh) {
        ASSERT_EQ(fresh.Create(Width, Height), Result::Success);
        ASSERT_EQ(fresh.backgroundImage.CopyOverlap(canvas.backgroundImage), Result::Success);
        std::vector<Metaball> live;
        for (const Metaball& m : canvas.store->records) {
            if (m.IsLive()) {
                live.push_back(m);
            }
        }
        ASSERT_EQ(fresh.AddMetaballsInBands(std::move(live)), Result::Success);
        RenderWhole(fresh);
    }

    void RenderWhole(PaintCanvas& fresh) {
        fresh.antiAliasing = canvas.antiAliasing;
        UpdateRect whole = UpdateRect::Make(0, 0, Width - 1, Height - 1);
        fresh.BeginOperation();
        ASSERT_EQ(fresh.Render(whole), Result::Success);
        fresh.EndOperation();
    }
};

TEST_F(ReopenedPicture, EqualsThePaintedOneAfterEveryStrokeUndoAndRedo) {
    const StoppedClocks clocks;
    // Every brush kind, the kinds that lay paint and the eraser and recolouring along every path kind.
    std::vector<Step> steps;
    for (std::int32_t kind = 0; kind <= static_cast<std::int32_t>(BrushKind::Stir); ++kind) {
        const BrushKind brush = static_cast<BrushKind>(kind);
        const bool alongPaths =
            StampsDabs(brush) || brush == BrushKind::Eraser || brush == BrushKind::Recolour;
        steps.push_back({Step::Stroke, brush, PathKind::Freehand});
        if (alongPaths) {
            steps.push_back({Step::Stroke, brush, static_cast<PathKind>(1 + Below(PathKindCount - 1))});
        }
    }
    std::shuffle(steps.begin(), steps.end(), random);
    // Paint first, so that the eraser, the recolouring and the stirring find some.
    steps.insert(steps.begin(), {Step::Stroke, BrushKind::Simple, PathKind::Freehand});
    steps.insert(steps.begin() + 1, {Step::Stroke, BrushKind::Heaped, PathKind::Polyline});
    // Undo and redo in between, now and then several in a row.
    for (std::size_t i = 4; i < steps.size(); i += 3 + static_cast<std::size_t>(Below(3))) {
        const std::int32_t undos = 1 + Below(3);
        const std::int32_t redos = Below(undos + 1);
        std::vector<Step> more(static_cast<std::size_t>(undos), Step{Step::Undo});
        more.insert(more.end(), static_cast<std::size_t>(redos), Step{Step::Redo});
        steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(i), more.begin(), more.end());
        i += more.size();
    }

    // Compared after the dabs and paths as a stroke shows them, and after every stroke, undo and redo.
    int compared = 0;
    const auto compare = [&] {
        PaintCanvas fresh;
        ASSERT_NO_FATAL_FAILURE(Reopen(fresh));
        ASSERT_EQ(FirstDifference(canvas, fresh), "");
        ++compared;
    };
    view.onShown = [&] {
        // The first dabs of a stroke are enough to follow a stroke under way, and keep the test quick.
        if (view.blits.size() <= 2) {
            SCOPED_TRACE(testing::Message() << "shown " << view.blits.size());
            compare();
        }
    };
    int painted = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(Describe(step));
        const RasterImage before = canvas.renderedImage;
        view.blits.clear();
        std::vector<UpdateRect> shown;
        if (step.kind == Step::Stroke) {
            PaintStroke(step.brush, step.path);
            shown = view.blits;
        } else {
            UpdateRect rect = UpdateRect::PendingEmpty();
            const int result = step.kind == Step::Undo ? journal->Undo(rect) : journal->Redo(rect);
            if (result < 0) {
                continue;
            }
            shown.push_back(rect);
        }
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(ExpectChangesShown(before, shown));
        ASSERT_NO_FATAL_FAILURE(compare());
        painted += canvas.renderedImage.data != canvas.backgroundImage.data ? 1 : 0;
    }
    EXPECT_GT(painted, static_cast<int>(steps.size()) / 2) << "most steps must leave paint to compare";
    EXPECT_GT(compared, static_cast<int>(steps.size()) * 3 / 2) << "strokes must show themselves dab by dab";
    // And the document itself, saved and opened.
    const std::string path = (folder / "painting.mb").string();
    ASSERT_EQ(canvas.SavePaintFile(path), Result::Success);
    PaintCanvas opened;
    ASSERT_EQ(opened.LoadPaintFile(path), Result::Success);
    ASSERT_NO_FATAL_FAILURE(RenderWhole(opened));
    EXPECT_EQ(FirstDifference(canvas, opened), "");
}

} // namespace
