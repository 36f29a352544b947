// Timings of the painting work a user waits for: one dab, one committed path, loading and rendering
// large paintings on the plain and the fast path, saving, and what memory a canvas and its paint take.
//
// The large paintings: the heavy one (200,000 generated metaballs) and two painted as a painter
// paints, 200 and 400 freehand strokes through the stroke code (BenchPaintings.h). For each: the memory
// its lists take per entry and per metaball, loading, rendering, both together, and the peak resident
// memory of a process that loads and renders it; for the stroke paintings also of one that paints it
// stroke by stroke.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchPaintings.h"
#include "bench/BenchScenes.h"
#include "engine/EvaluationCounts.h"
#include "engine/RowScheduler.h"
#include "persistence/SafeFileWriter.h"

namespace {

constexpr std::int32_t kDabCanvas = 512;

// A dab of `kind` at (x, y) on `canvas`, taken back after each round.
void TimeDab(benchmark::State& state, PaintCanvas& canvas, BrushKind kind, float size, float x, float y) {
    BrushSettings brush = FixedBrush(kind, size);
    const std::int32_t keep = canvas.store->Count();
    brush.placements = {DabPlacement{x, y, 0.0f, 0.0f, 1.0f}};
    for (auto _ : state) {
        const UpdateRect rect = PaintDabs(canvas, brush);
        state.PauseTiming();
        TakeBack(canvas, keep, rect);
        state.ResumeTiming();
    }
    const PixelList& under = canvas.grid->At(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    state.counters["entries_under_dab"] = static_cast<double>(under.count);
}

void TimeDab(benchmark::State& state, PaintCanvas& canvas, BrushKind kind, float size) {
    TimeDab(state, canvas, kind, size, kDabCanvas / 2.0f + 0.3f, kDabCanvas / 2.0f + 0.7f);
}

PaintCanvas& FreshDabCanvas() {
    static PaintCanvas* canvas = [] {
        auto* c = new PaintCanvas;
        c->Create(kDabCanvas, kDabCanvas);
        return c;
    }();
    return *canvas;
}

PaintCanvas& LayeredDabCanvas() {
    static PaintCanvas* canvas = [] {
        auto* c = new PaintCanvas;
        c->Create(kDabCanvas, kDabCanvas);
        PaintTenLayers(*c);
        return c;
    }();
    return *canvas;
}

// The ways of working a painting side by side, as the benchmarks' arguments (fast, threads): the plain
// path {0, 1} and the fast path on all hardware threads and on one.
std::vector<std::vector<std::int64_t>> PathArguments() {
    std::vector<std::vector<std::int64_t>> paths = {{0, 1}, {1, RenderThreadCount()}};
    if (RenderThreadCount() > 1) {
        paths.push_back({1, 1});
    }
    return paths;
}

void UsePath(PaintCanvas& canvas, const benchmark::State& state) {
    SetPath(canvas, state.range(0) != 0, static_cast<std::int32_t>(state.range(1)));
}

ResultCode Load(PaintCanvas& canvas, const std::string& path, const benchmark::State& state) {
    UsePath(canvas, state);
    canvas.drawingArea = DrawingAreaBoth;
    return canvas.LoadPaintFile(path);
}

void BM_DabSimple60_Fresh(benchmark::State& state) {
    TimeDab(state, FreshDabCanvas(), BrushKind::Simple, 60.0f);
}

void BM_DabSimple60_TenLayers(benchmark::State& state) {
    TimeDab(state, LayeredDabCanvas(), BrushKind::Simple, 60.0f);
}

void BM_DabStipple(benchmark::State& state) {
    TimeDab(state, FreshDabCanvas(), BrushKind::Stipple, 40.0f);
}

void BM_DabWatercolour(benchmark::State& state) {
    TimeDab(state, FreshDabCanvas(), BrushKind::Watercolour, 50.0f);
}

void BM_PolylineStipple100(benchmark::State& state) {
    PaintCanvas& canvas = FreshDabCanvas();
    BrushSettings brush = FixedBrush(BrushKind::Stipple, 40.0f);
    // Three legs, lengthened until the path holds 100 dab positions.
    for (float leg = brush.DabSpacing() * 25.0f; brush.placements.size() < 100; leg += 1.0f) {
        const std::vector<CanvasPoint> points = {
            {60.0f, 60.0f}, {60.0f + leg, 60.0f}, {60.0f + leg, 60.0f + leg}, {60.0f, 60.0f + leg}};
        brush.SamplePath(points, PathKind::Polyline, 0);
    }
    const std::int32_t keep = canvas.store->Count();
    for (auto _ : state) {
        const UpdateRect rect = PaintDabs(canvas, brush);
        state.PauseTiming();
        TakeBack(canvas, keep, rect);
        state.ResumeTiming();
    }
    state.counters["dabs"] = static_cast<double>(brush.placements.size());
}

void BM_EmptyCanvasBytesPerPixel(benchmark::State& state) {
    double bytes = 0.0;
    for (auto _ : state) {
        PaintCanvas canvas;
        canvas.Create(1920, 1080);
        const double total = static_cast<double>(
            canvas.grid->lists.capacity() * sizeof(PixelList) +
            canvas.grid->arena.HeldEntries() * sizeof(PixelEntry) +
            canvas.surface.capacity() * sizeof(SurfaceRecord) + canvas.dirtyFlags.capacity() +
            canvas.paintedMask.capacity() + canvas.heightSnapshot.capacity() * sizeof(float) +
            canvas.renderedImage.data.capacity() + canvas.backgroundImage.data.capacity());
        bytes = total / (1920.0 * 1080.0);
    }
    state.counters["bytes_per_pixel"] = bytes;
}

// ---- The large paintings ----

// A Simple dab of size 60 where the painting's dab benchmark puts it: the heavy painting's at (256, 256)
// as always, the stroke paintings' in the middle of the canvas.
void DabOn(benchmark::State& state, BenchPainting painting) {
    PaintCanvas* canvas = LoadedPainting(painting);
    if (canvas == nullptr) {
        state.SkipWithError("the painting could not be made or loaded");
        return;
    }
    SetPath(*canvas, true, RenderThreadCount());
    if (painting == BenchPainting::Heavy) {
        TimeDab(state, *canvas, BrushKind::Simple, 60.0f);
    } else {
        TimeDab(state, *canvas, BrushKind::Simple, 60.0f, canvas->width / 2.0f + 0.3f,
                canvas->height / 2.0f + 0.7f);
    }
}

// The memory the lists take, after loading: bytes per entry and per metaball, and entries per metaball.
void Memory(benchmark::State& state, BenchPainting painting) {
    PaintCanvas* canvas = LoadedPainting(painting);
    if (canvas == nullptr) {
        state.SkipWithError("the painting could not be made or loaded");
        return;
    }
    ListFigures lists;
    for (auto _ : state) {
        lists = MeasureLists(*canvas);
    }
    const double listBytes = lists.heldEntries * static_cast<double>(sizeof(PixelEntry));
    const double storeBytes = static_cast<double>(canvas->store->records.capacity() * sizeof(Metaball));
    state.counters["metaballs"] = lists.metaballs;
    state.counters["entries"] = lists.entries;
    state.counters["entry_bytes"] = static_cast<double>(sizeof(PixelEntry));
    state.counters["entries_per_metaball"] = lists.entries / lists.metaballs;
    state.counters["list_bytes_per_metaball"] = listBytes / lists.metaballs;
    state.counters["bytes_per_metaball"] = (listBytes + storeBytes) / lists.metaballs;
    state.counters["held_per_entry"] = lists.heldEntries / lists.entries;
}

void LoadTime(benchmark::State& state, BenchPainting painting) {
    DropLoadedPainting();
    const std::string path = PaintingFile(painting);
    for (auto _ : state) {
        auto canvas = std::make_unique<PaintCanvas>();
        if (path.empty() || Load(*canvas, path, state) != Result::Success) {
            state.SkipWithError("load failed");
            break;
        }
        state.PauseTiming();
        canvas.reset();
        state.ResumeTiming();
    }
}

void RenderTime(benchmark::State& state, BenchPainting painting) {
    PaintCanvas* canvas = LoadedPainting(painting);
    if (canvas == nullptr) {
        state.SkipWithError("the painting could not be made or loaded");
        return;
    }
    UsePath(*canvas, state);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        RenderWhole(*canvas);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["metaballs"] = static_cast<double>(canvas->store->Count());
    // The fast path on one thread against the floor: the fields whose value is not 0, counted in one more
    // render, and the time of this one per such field.
    if (state.range(0) != 0 && state.range(1) == 1) {
        CountEvaluations(true);
        RenderWhole(*canvas);
        double nonZero = 0.0;
        for (int pass = 0; pass < EvaluationPassCount; ++pass) {
            nonZero += static_cast<double>(EvaluationCountsOf(static_cast<EvaluationPass>(pass)).nonZero);
        }
        CountEvaluations(false);
        state.counters["nonzero_fields"] = nonZero;
        state.counters["ns_per_nonzero"] = nonZero > 0.0 ? seconds * 1e9 / nonZero : 0.0;
    }
}

void LoadAndRenderTime(benchmark::State& state, BenchPainting painting) {
    DropLoadedPainting();
    const std::string path = PaintingFile(painting);
    for (auto _ : state) {
        auto canvas = std::make_unique<PaintCanvas>();
        if (path.empty() || Load(*canvas, path, state) != Result::Success) {
            state.SkipWithError("load failed");
            break;
        }
        RenderWhole(*canvas);
        state.PauseTiming();
        canvas.reset();
        state.ResumeTiming();
    }
}

// Runs `command` and reads `count` numbers from what it prints; false when it fails.
bool ReadFromChild(const std::string& command, double* values, int count) {
    std::FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) {
        return false;
    }
    int read = 0;
    while (read < count && std::fscanf(child, "%lf", &values[read]) == 1) {
        ++read;
    }
    return pclose(child) == 0 && read == count;
}

// Peak resident memory of a fresh process that loads the painting and renders it whole on the fast
// path: after loading, and in all.
void PeakResident(benchmark::State& state, BenchPainting painting) {
    DropLoadedPainting();
    const std::string path = PaintingFile(painting);
    const std::string self = ThisProgram();
    if (path.empty() || self.empty()) {
        state.SkipWithError("cannot start the measurement");
        return;
    }
    double kb[2] = {};
    for (auto _ : state) {
        if (!ReadFromChild("'" + self + "' --peak-resident-of '" + path + "'", kb, 2) || kb[1] <= 0.0) {
            state.SkipWithError("could not measure the peak resident memory");
            break;
        }
    }
    state.counters["load_peak_MB"] = kb[0] / 1024.0;
    state.counters["peak_MB"] = kb[1] / 1024.0;
}

// Peak resident memory of a fresh process that paints the stroke painting stroke by stroke through the
// stroke code, as the canvas view does; it also writes the painting's document anew. The entries held
// against those in use tell how much of the lists' memory painting leaves unused.
void PaintPeakResident(benchmark::State& state, std::int32_t strokes) {
    DropLoadedPainting();
    const std::string self = ThisProgram();
    if (self.empty() || PaintingFile(static_cast<BenchPainting>(strokes)).empty()) {
        state.SkipWithError("cannot start the measurement");
        return;
    }
    double figures[5] = {};
    for (auto _ : state) {
        const std::string command = "'" + self + "' --paint-random-strokes " + std::to_string(strokes) +
                                    " '" + StrokePaintingPath(strokes) + "'";
        if (!ReadFromChild(command, figures, 5) || figures[0] <= 0.0) {
            state.SkipWithError("could not paint the strokes");
            break;
        }
    }
    state.counters["peak_MB"] = figures[0] / 1024.0;
    state.counters["seconds"] = figures[1];
    state.counters["metaballs"] = figures[2];
    state.counters["entries"] = figures[3];
    state.counters["held_per_entry"] = figures[4] / figures[3];
}

void BM_SaveHeavy(benchmark::State& state) {
    PaintCanvas* canvas = LoadedPainting(BenchPainting::Heavy);
    const std::string path = PaintingFile(BenchPainting::Heavy) + ".saved.mb";
    for (auto _ : state) {
        if (canvas == nullptr || canvas->SavePaintFile(path) != Result::Success) {
            state.SkipWithError("save failed");
            break;
        }
    }
    std::remove(path.c_str());
}

// A recovery copy of the heavy painting, in its two parts: taking the document's bytes (what the
// window's thread does) and writing them through the atomic writer (what the worker thread does).
void BM_RecoveryCopyHeavy_Bytes(benchmark::State& state) {
    PaintCanvas* canvas = LoadedPainting(BenchPainting::Heavy);
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes;
        if (canvas == nullptr || canvas->EncodePaintFile(bytes) != Result::Success) {
            state.SkipWithError("encoding failed");
            break;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_RecoveryCopyHeavy_Write(benchmark::State& state) {
    PaintCanvas* canvas = LoadedPainting(BenchPainting::Heavy);
    std::vector<std::uint8_t> bytes;
    if (canvas == nullptr || canvas->EncodePaintFile(bytes) != Result::Success) {
        state.SkipWithError("encoding failed");
        return;
    }
    const std::string path = PaintingFile(BenchPainting::Heavy) + ".recovery.mb";
    for (auto _ : state) {
        if (SafeFileWriter::WriteFile(path, bytes.data(), bytes.size()) != Result::Success) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    std::remove(path.c_str());
}

using PaintingBenchmark = void (*)(benchmark::State&, BenchPainting);

benchmark::internal::Benchmark* Register(const std::string& name,
                                         const std::function<void(benchmark::State&)>& fn) {
    return benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kMillisecond);
}

// One painting's benchmarks, in an order that loads and paints it as few times as possible: painted
// stroke by stroke first (that also makes its document), then the memory, the dab, rendering and saving
// on the loaded painting, then loading in fresh canvases.
void RegisterPainting(BenchPainting painting) {
    const std::string name = std::string("BM_") + PaintingName(painting);
    const auto bind = [painting](PaintingBenchmark fn) {
        return [painting, fn](benchmark::State& state) { fn(state, painting); };
    };
    // The largest painting: the fast path on all threads only (the plain one would take minutes a run), its
    // document made once by the stroke code; painting it stroke by stroke is bench/stroke-memory.sh's.
    const bool largest = painting == BenchPainting::Strokes1000;
    if (painting != BenchPainting::Heavy && !largest) {
        const auto strokes = static_cast<std::int32_t>(painting);
        // Minutes of painting: measured once.
        Register(name + "PaintPeakResident",
                 [strokes](benchmark::State& state) { PaintPeakResident(state, strokes); })
            ->Iterations(1)
            ->Repetitions(1)
            ->UseRealTime();
    }
    Register(name + "Memory", bind(Memory))->Iterations(1)->Repetitions(1);
    // The heavy painting's dab keeps its old name.
    Register(painting == BenchPainting::Heavy ? "BM_DabSimple60_HeavyPainting"
                                              : "BM_DabSimple60_" + std::string(PaintingName(painting)),
             bind(DabOn));
    if (painting == BenchPainting::Heavy) {
        Register("BM_SaveHeavy", BM_SaveHeavy)->Iterations(1)->UseRealTime();
        Register("BM_RecoveryCopyHeavy_Bytes", BM_RecoveryCopyHeavy_Bytes)->Iterations(5)->UseRealTime();
        Register("BM_RecoveryCopyHeavy_Write", BM_RecoveryCopyHeavy_Write)->Iterations(5)->UseRealTime();
    }
    for (const auto& [suffix, fn] : std::vector<std::pair<const char*, PaintingBenchmark>>{
             {"Render", RenderTime}, {"Load", LoadTime}, {"LoadAndRender", LoadAndRenderTime}}) {
        auto* b =
            Register(name + suffix, bind(fn))->ArgNames({"fast", "threads"})->Iterations(1)->UseRealTime();
        for (const std::vector<std::int64_t>& path : PathArguments()) {
            // The largest painting on the fast path and all threads only.
            if (!largest || path == PathArguments()[1]) {
                b->Args(path);
            }
        }
    }
    Register(name + "PeakResident", bind(PeakResident))->Iterations(1)->UseRealTime();
}

} // namespace

BENCHMARK(BM_DabSimple60_Fresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DabSimple60_TenLayers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DabStipple)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DabWatercolour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolylineStipple100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyCanvasBytesPerPixel)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    const int child = RunChild(argc, argv);
    if (child >= 0) {
        return child;
    }
    RegisterPainting(BenchPainting::Heavy);
    RegisterPainting(BenchPainting::Strokes200);
    RegisterPainting(BenchPainting::Strokes400);
    RegisterPainting(BenchPainting::Strokes1000);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DropLoadedPainting();
    RemoveRunFiles();
    return 0;
}
