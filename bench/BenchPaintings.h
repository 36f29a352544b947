#pragma once
// The large paintings the benchmarks load, render and paint on, kept as paint documents, and what they
// cost in memory. Peak memory is measured in a fresh process (this program started again), so one
// measurement never inherits another's pages.

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/PaintCanvas.h"

// The heavy painting (generated metaballs, BenchScenes) or the random-stroke paintings of 200 and 400
// freehand strokes painted through the stroke code (tools/RandomStrokes.h), and the one of 1000 strokes
// (6.6 million metaballs) that only the fast path works.
enum class BenchPainting : std::int32_t { Heavy = 0, Strokes200 = 200, Strokes400 = 400, Strokes1000 = 1000 };

// "Heavy", "Strokes200", "Strokes400", "Strokes1000": the part of the benchmark names that says the painting.
const char* PaintingName(BenchPainting painting);

// The canvas size of the stroke paintings.
inline constexpr std::int32_t StrokeCanvasWidth = 1920;
inline constexpr std::int32_t StrokeCanvasHeight = 1080;

// The painting's document, made when it is not there yet: the heavy one in the temporary folder for
// this run, the stroke paintings in the paintings folder (NURIMOKO_BENCH_PAINTINGS, else `paintings`
// beside this program), where they stay for later runs. Empty when it cannot be made.
std::string PaintingFile(BenchPainting painting);
// Where the stroke paintings' documents stay between runs.
std::filesystem::path PaintingsFolder();
// Writes the heavy painting's document; false when it cannot be written.
bool SaveHeavyPainting(const std::string& path);
// The stroke paintings' document path, made or not.
std::string StrokePaintingPath(std::int32_t strokes);
// Deletes the documents that belong to this run only (the heavy one).
void RemoveRunFiles();

// The two ways of working a painting that the benchmarks set side by side: the plain one (the
// reference evaluation, metaballs deposited one by one, one thread) and the fast one (banded deposition,
// fast evaluation) on `threads` threads.
void SetPath(PaintCanvas& canvas, bool fast, std::int32_t threads);

// Renders the whole canvas with anti-aliasing, as one operation, so that afterwards the height snapshot
// and the painted mask are those the program has after opening the document.
void RenderWhole(PaintCanvas& canvas);

// The painting loaded (fast path, all threads) and rendered whole, kept until another painting is asked
// for or DropLoadedPainting is called; nullptr when loading failed.
PaintCanvas* LoadedPainting(BenchPainting painting);
void DropLoadedPainting();

// What the pixel lists of a canvas hold.
struct ListFigures {
    double metaballs = 0.0;
    double entries = 0.0;     // entries in the lists
    double heldEntries = 0.0; // entries the lists' memory holds, in use or not
};
ListFigures MeasureLists(const PaintCanvas& canvas);

// Peak resident memory in kB of this process (VmHWM), or -1 where /proc is not available.
long PeakResidentKb();

// The program's path, for starting it again; empty when it cannot be found.
std::string ThisProgram();

// Handles the command lines with which this program is started again for a measurement (see
// PaintBenchChildren.cpp); returns -1 when `argv` is not one of them.
int RunChild(int argc, char** argv);
