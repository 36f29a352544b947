// The measurements that need a process of their own, run by starting this program again:
//
//   nurimoko_bench --peak-resident-of FILE.mb
//       loads the document (fast path, all threads) and renders it whole; prints the peak resident
//       memory in kB after loading and after rendering: "LOAD_KB PEAK_KB"
//   nurimoko_bench --paint-random-strokes N FILE.mb
//       paints the N random strokes stroke by stroke through the stroke code, as nurimoko-sample
//       --random-strokes N does on a 1920 × 1080 canvas at the benchmarks' fixed second, and saves the
//       document; prints "PEAK_KB SECONDS METABALLS ENTRIES HELD_ENTRIES" of the finished painting
//   nurimoko_bench --painting-document heavy|200|400|1000
//       prints the path of the painting's document in the paintings folder, made there first when it
//       is not there (for scripts that render the benchmarks' paintings)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/BenchPaintings.h"
#include "bench/BenchScenes.h"
#include "brushes/RandomSource.h"
#include "engine/RowScheduler.h"
#include "tools/RandomStrokes.h"

namespace {

int PrintPeakResidentOf(const char* path) {
    PaintCanvas canvas;
    SetPath(canvas, true, RenderThreadCount());
    canvas.drawingArea = DrawingAreaBoth;
    if (canvas.LoadPaintFile(path) != Result::Success) {
        return 1;
    }
    const long loadKb = PeakResidentKb();
    RenderWhole(canvas);
    std::printf("%ld %ld\n", loadKb, PeakResidentKb());
    return 0;
}

int PaintRandomStrokesInto(const char* countText, const char* path) {
    char* end = nullptr;
    const long count = std::strtol(countText, &end, 10);
    if (end == countText || *end != '\0' || count < 1 || count > 1000000) {
        std::fprintf(stderr, "--paint-random-strokes: the number of strokes must be 1..1000000\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const ScopedRandomClock clock(BenchFixedSecond);
    sample::SamplePainter painter(StrokeCanvasWidth, StrokeCanvasHeight);
    ResultCode r = painter.Prepare(sample::Rgb{255, 255, 255});
    if (r == Result::Success) {
        r = sample::PaintRandomStrokes(painter,
                                       sample::MakeRandomStrokes(static_cast<std::int32_t>(count),
                                                                 StrokeCanvasWidth, StrokeCanvasHeight));
    }
    if (r != Result::Success) {
        std::fprintf(stderr, "painting the random strokes failed with code %d\n", r);
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peakKb = PeakResidentKb();
    const ListFigures lists = MeasureLists(painter.Canvas());
    if (painter.Canvas().SavePaintFile(path) != Result::Success) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    std::printf("%ld %.3f %.0f %.0f %.0f\n", peakKb, seconds, lists.metaballs, lists.entries,
                lists.heldEntries);
    return 0;
}

int PrintPaintingDocument(const std::string& name) {
    std::string path;
    if (name == "heavy") {
        path = (PaintingsFolder() / "heavy-painting.mb").string();
        std::error_code error;
        std::filesystem::create_directories(PaintingsFolder(), error);
        if (!std::filesystem::exists(path) && !SaveHeavyPainting(path)) {
            path.clear();
        }
    } else if (name == "200" || name == "400" || name == "1000") {
        path = PaintingFile(static_cast<BenchPainting>(std::stoi(name)));
    } else {
        std::fprintf(stderr, "--painting-document: heavy, 200, 400 or 1000\n");
        return 2;
    }
    if (path.empty()) {
        std::fprintf(stderr, "the %s painting's document cannot be made\n", name.c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}

} // namespace

int RunChild(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--peak-resident-of") == 0) {
        return PrintPeakResidentOf(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "--painting-document") == 0) {
        return PrintPaintingDocument(argv[2]);
    }
    if (argc == 4 && std::strcmp(argv[1], "--paint-random-strokes") == 0) {
        return PaintRandomStrokesInto(argv[2], argv[3]);
    }
    return -1;
}
