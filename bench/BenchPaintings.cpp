/*
 * Finds, makes and loads the benchmarks' painting documents and measures what they cost.
 * PaintingFile gives the heavy painting's path, writing that document once per process into the
 * temporary folder, or a stroke painting's path in the paintings folder, starting this program
 * again with --paint-random-strokes when that document is absent. LoadedPainting keeps one loaded,
 * fully rendered canvas in a function-local static and hands it out again while the same painting
 * is asked for. heavyFileMade records whether this run wrote the heavy document, so RemoveRunFiles
 * deletes only that one.
 */
#include "bench/BenchPaintings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "bench/BenchScenes.h"
#include "engine/RowScheduler.h"
#include "tools/RandomStrokes.h"

namespace {

namespace fs = std::filesystem;

// Set only inside HeavyFilePath's one-time initialiser; RemoveRunFiles checks it first so that it
// never calls HeavyFilePath and thereby writes the heavy document just to delete it.
bool heavyFileMade = false;

std::string HeavyFilePath() {
    // The lambda runs once per process, and the process id in the name keeps concurrent runs
    // apart. When saving fails, the empty path is kept and every later call returns it.
    static const std::string path = [] {
        heavyFileMade = true;
        const char* dir = std::getenv("TMPDIR");
        std::string p = std::string(dir != nullptr ? dir : "/tmp") + "/nurimoko-bench-" +
                        std::to_string(static_cast<long>(getpid())) + ".mb";
        return SaveHeavyPainting(p) ? p : std::string();
    }();
    return path;
}

} // namespace

bool SaveHeavyPainting(const std::string& path) {
    // Saved from an unrendered copy: nothing of a render is in a document anyway.
    PaintCanvas canvas;
    canvas.Create(1920, 1080);
    UpdateRect rect;
    // `rect` receives the area the metaballs cover; nothing is rendered, since only the document
    // is saved.
    canvas.AddMetaballs(HeavyPaintingMetaballs(), rect);
    return canvas.SavePaintFile(path) == Result::Success;
}

std::filesystem::path PaintingsFolder() {
    // A set, non-empty NURIMOKO_BENCH_PAINTINGS wins; otherwise `paintings` beside the executable,
    // or a folder in the system temporary directory when the executable's path cannot be read.
    const char* given = std::getenv("NURIMOKO_BENCH_PAINTINGS");
    if (given != nullptr && *given != '\0') {
        return fs::path(given);
    }
    const std::string self = ThisProgram();
    return self.empty() ? fs::temp_directory_path() / "nurimoko-bench-paintings"
                        : fs::path(self).parent_path() / "paintings";
}

namespace {

// Paints the stroke painting in a fresh process (the same run that measures painting it stroke by
// stroke) and leaves its document behind.
bool MakeStrokePainting(std::int32_t strokes) {
    const std::string self = ThisProgram();
    if (self.empty()) {
        return false;
    }
    // Both paths sit in single quotes for the shell, and the child's output is discarded; success
    // needs exit status 0 and the document existing afterwards.
    const std::string command = "'" + self + "' --paint-random-strokes " + std::to_string(strokes) + " '" +
                                StrokePaintingPath(strokes) + "' > /dev/null";
    return std::system(command.c_str()) == 0 && fs::exists(StrokePaintingPath(strokes));
}

// `painting` says which painting `canvas` holds and counts only while `canvas` is non-null.
struct Loaded {
    BenchPainting painting = BenchPainting::Heavy;
    std::unique_ptr<PaintCanvas> canvas;
};

Loaded& Current() {
    static Loaded loaded;
    return loaded;
}

} // namespace

const char* PaintingName(BenchPainting painting) {
    switch (painting) {
    case BenchPainting::Heavy:
        return "Heavy";
    case BenchPainting::Strokes200:
        return "Strokes200";
    case BenchPainting::Strokes400:
        return "Strokes400";
    case BenchPainting::Strokes1000:
        return "Strokes1000";
    }
    // Reached only for a value that is none of the enumerators.
    return "?";
}

std::string StrokePaintingPath(std::int32_t strokes) {
    // The seed in the name: strokes made another way are painted anew, not taken from an older run.
    return (PaintingsFolder() / ("random-strokes-" + std::to_string(strokes) + "-" +
                                 std::to_string(sample::RandomStrokeSeed) + ".mb"))
        .string();
}

std::string PaintingFile(BenchPainting painting) {
    if (painting == BenchPainting::Heavy) {
        return HeavyFilePath();
    }
    // The enumerators' values are the stroke counts, so Strokes400 gives 400.
    const auto strokes = static_cast<std::int32_t>(painting);
    const std::string path = StrokePaintingPath(strokes);
    if (!fs::exists(path)) {
        std::error_code error;
        // The error lands in `error` and is not read; a folder that cannot be made shows up as the
        // child failing.
        fs::create_directories(fs::path(path).parent_path(), error);
        std::fprintf(stderr, "painting %d random strokes into %s (once; later runs take the document)\n",
                     strokes, path.c_str());
        if (!MakeStrokePainting(strokes)) {
            return std::string();
        }
    }
    return path;
}

void RemoveRunFiles() {
    if (heavyFileMade) {
        std::remove(HeavyFilePath().c_str());
    }
}

void SetPath(PaintCanvas& canvas, bool fast, std::int32_t threads) {
    canvas.referenceEvaluation = !fast;
    canvas.referenceDeposition = !fast;
    canvas.renderThreads = threads;
}

void RenderWhole(PaintCanvas& canvas) {
    // Inclusive corners: a 1920 × 1080 canvas gives (0, 0) to (1919, 1079).
    const UpdateRect whole = UpdateRect::Make(0, 0, canvas.width - 1, canvas.height - 1);
    canvas.antiAliasing = 1;
    canvas.BeginOperation();
    canvas.MarkDirty(whole, 1);
    // Render takes its rectangle by reference, so it gets a copy rather than `whole`.
    UpdateRect rect = whole;
    canvas.Render(rect);
    canvas.EndOperation();
}

PaintCanvas* LoadedPainting(BenchPainting painting) {
    Loaded& loaded = Current();
    if (loaded.canvas && loaded.painting == painting) {
        return loaded.canvas.get();
    }
    // The previous canvas is freed before loading, so two large paintings are never held together;
    // on any failure below the cache stays empty.
    loaded.canvas.reset();
    const std::string path = PaintingFile(painting);
    if (path.empty()) {
        return nullptr;
    }
    auto canvas = std::make_unique<PaintCanvas>();
    // Set before LoadPaintFile, so the load itself runs on the fast path with all render threads.
    SetPath(*canvas, true, RenderThreadCount());
    canvas->drawingArea = DrawingAreaBoth;
    if (canvas->LoadPaintFile(path) != Result::Success) {
        return nullptr;
    }
    RenderWhole(*canvas);
    loaded.painting = painting;
    loaded.canvas = std::move(canvas);
    return loaded.canvas.get();
}

void DropLoadedPainting() {
    Current().canvas.reset();
}

ListFigures MeasureLists(const PaintCanvas& canvas) {
    ListFigures figures;
    // A canvas without store or grid gives all zeros.
    if (!canvas.store || !canvas.grid) {
        return figures;
    }
    figures.metaballs = static_cast<double>(canvas.store->Count());
    // Summed in 64 bits so the total over millions of lists cannot overflow before it becomes a
    // double.
    std::uint64_t entries = 0;
    for (const PixelList& list : canvas.grid->lists) {
        entries += static_cast<std::uint64_t>(list.count);
    }
    figures.entries = static_cast<double>(entries);
    figures.heldEntries = static_cast<double>(canvas.grid->arena.HeldEntries());
    return figures;
}

long PeakResidentKb() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return -1;
    }
    char line[256];
    long kb = -1;
    // Every line is read and the last VmHWM line wins; strtol skips the spaces after the colon and
    // stops at " kB". Without such a line the result stays -1.
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            kb = std::strtol(line + 6, nullptr, 10);
        }
    }
    std::fclose(status);
    return kb;
}

std::string ThisProgram() {
    char self[4096] = {};
    // readlink does not add a terminator, so exactly `n` bytes are taken; on error (-1) or 0 bytes
    // the result is empty.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    return n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
}
