// Renders a paint document, or a new canvas on a BMP or PNG picture, without the user interface:
//   nurimoko-render INPUT OUTPUT [--no-antialias] [--counts] [--kernel K]
//                                                   INPUT ".mb", ".bmp" or ".png"; OUTPUT ".bmp", ".png" or
//                                                   ".mb"
//   nurimoko-render --info INPUT.mb                  canvas size, metaball count, background depth
// Exit status: 0 success, 1 failure (message and code on standard error), 2 usage error.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "NurimokoVersion.h"
#include "engine/EvaluationCounts.h"
#include "engine/FieldKernels.h"
#include "engine/PaintCanvas.h"
#include "engine/ResultCode.h"
#include "persistence/PictureFile.h"
#include "persistence/PlatformFile.h"

namespace {

// Status 1 is for an input that cannot be loaded or an output that cannot be saved, and 2 for a
// command line that cannot be used; on success the callers return 0 directly.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Printed whole on standard output for --help, and after the problem on standard error for every
// usage error; it ends with a newline because UsageError adds none after it.
const char kUsage[] =
    "usage:\n"
    "  nurimoko-render INPUT OUTPUT [--no-antialias] [--counts] [--kernel K]\n"
    "      INPUT: a paint document (.mb), or a BMP (.bmp) or PNG (.png) picture for a new canvas\n"
    "      OUTPUT: .bmp (24-bit picture), .png (picture) or .mb (paint document)\n"
    "      the whole canvas is rendered with anti-aliasing unless --no-antialias is given\n"
    "      --counts: after rendering, print per pass how many pixel-list entries, metaballs and\n"
    "        fields each sample's evaluation touched, beside the length of the lists, and the floor:\n"
    "        the fields whose value is not 0 beside those computed, the time of each pass (summed\n"
    "        over the threads) and that time per field not 0\n"
    "      --kernel K: compute fields with K = scalar, sse2 or avx2 (default: the widest this\n"
    "        processor runs); every kernel gives the same picture\n"
    "  nurimoko-render --info INPUT.mb\n"
    "      prints the canvas size, the number of metaballs and the background's bytes per pixel\n"
    "  nurimoko-render --help | --version\n";

// Chosen from the extension alone; the file's contents are not looked at here.
enum class FileKind { Document, Bitmap, Png, Unknown };

// The extension is what follows the last dot, lowercased, and it counts only when that dot lies
// after the last slash or backslash: "out/Pic.PNG" is Png, while "dir.v2/pic" and "pic." are
// Unknown, the latter because its extension is empty.
FileKind KindOf(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return FileKind::Unknown;
    }
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "mb") {
        return FileKind::Document;
    }
    if (extension == "bmp") {
        return FileKind::Bitmap;
    }
    if (extension == "png") {
        return FileKind::Png;
    }
    return FileKind::Unknown;
}

// Every problem with the arguments goes through here, so the caller can return the result as the
// exit status directly.
int UsageError(const std::string& problem) {
    std::fprintf(stderr, "nurimoko-render: %s\n%s", problem.c_str(), kUsage);
    return kExitUsage;
}

// message may be null, since ResultMessage's result is passed in unchecked, and then the word
// error is printed; the numeric code follows in either case.
int Failure(const std::string& path, const char* message, ResultCode code) {
    std::fprintf(stderr, "nurimoko-render: %s: %s (code %d)\n", path.c_str(), message ? message : "error",
                 static_cast<int>(code));
    return kExitFailure;
}

// The texts the document commands show when a paint document cannot be opened; a painting too large
// for this machine says so, since the file itself may be sound.
const char* OpenErrorMessage(ResultCode code) {
    switch (code) {
    case Result::UnsupportedFormat:
        return "【ヌリモコ】のファイルではありません。";
    case Result::VersionMismatch:
        return "【ヌリモコ】ファイルのバージョンが異なります。";
    case Result::OutOfMemory:
        return ResultMessage(code);
    default:
        return "【ヌリモコ】ファイルを読めませんでした。";
    }
}

// Returns 0 on success or the failure exit status, so callers can write if (const int failed =
// ...) and pass that status on.
int LoadDocument(PaintCanvas& canvas, const std::string& path) {
    canvas.drawingArea = DrawingAreaBoth; // every stored metaball is accepted
    const ResultCode loaded = canvas.LoadPaintFile(path);
    if (loaded != Result::Success) {
        return Failure(path, OpenErrorMessage(loaded), loaded);
    }
    return 0;
}

// A new canvas of the picture's size with the picture as its background, as "new from image file" does.
int LoadPicture(PaintCanvas& canvas, const std::string& path) {
    // Each step runs only while the previous ones succeeded, and the first failing code is the one
    // reported against the input path.
    RasterImage picture;
    ResultCode code = LoadPictureFile(picture, path);
    if (code == Result::Success) {
        code = picture.ExpandPalette();
    }
    // A picture that loads but has no pixels ends as NoData, so no zero-sized canvas is created.
    if (code == Result::Success && picture.IsEmpty()) {
        code = Result::NoData;
    }
    if (code == Result::Success) {
        // The canvas takes the picture's own width and height, so the copy into the background
        // lines up pixel for pixel.
        code = canvas.Create(picture.width, picture.height);
    }
    if (code == Result::Success) {
        code = canvas.backgroundImage.CopyOverlap(picture);
    }
    if (code != Result::Success) {
        return Failure(path, ResultMessage(code), code);
    }
    return 0;
}

void RenderWholeCanvas(PaintCanvas& canvas, bool antiAliasing) {
    canvas.antiAliasing = antiAliasing ? 1 : 0;
    // The rectangle's corners are the first and last pixels, so a 640x480 canvas renders from 0,0
    // to 639,479, which is the whole canvas.
    UpdateRect rect = UpdateRect::Make(0, 0, canvas.width - 1, canvas.height - 1);
    // EndOperation follows only a successful Render; the result is not returned, so Convert goes
    // on to save renderedImage either way.
    canvas.BeginOperation();
    if (canvas.Render(rect) == Result::Success) {
        canvas.EndOperation();
    }
}

// Any input not ending in .mb is a usage error and is not opened, because a picture carries no
// metaballs.
int PrintInfo(const std::string& input) {
    if (KindOf(input) != FileKind::Document) {
        return UsageError("--info needs a paint document (.mb)");
    }
    PaintCanvas canvas;
    if (const int failed = LoadDocument(canvas, input)) {
        return failed;
    }
    std::printf("width: %d\n", static_cast<int>(canvas.width));
    std::printf("height: %d\n", static_cast<int>(canvas.height));
    // A canvas without a store prints 0 metaballs.
    std::printf("metaballs: %d\n", static_cast<int>(canvas.store ? canvas.store->Count() : 0));
    std::printf("background bytes per pixel: %d\n", static_cast<int>(canvas.backgroundImage.bytesPerPixel));
    return 0;
}

// Nanoseconds one field takes in the kernel in use with everything it reads in the cache: fields of 64
// metaballs laid out in columns, computed at many heights over and over. The arithmetic floor of a field
// evaluation on this machine.
double KernelNanosecondsPerField() {
    constexpr std::size_t kCount = 64;
    // Each column is FieldPadding entries longer than the 64 entries the kernel is asked to
    // compute, matching the layout FieldColumns arrays have.
    constexpr std::size_t kSize = kCount + FieldPadding;
    std::vector<float> z(kSize), thickness(kSize, 1.0f), planarSq(kSize), outerSq(kSize), outer(kSize),
        inner(kSize), out(kSize);
    std::vector<double> half(kSize);
    // Heights cycle through 0..15 and squared planar distances through 0..6, with outer radius 12
    // (square 144) and inner radius 6, so the inputs vary from metaball to metaball.
    for (std::size_t i = 0; i < kSize; ++i) {
        z[i] = static_cast<float>(i % 16);
        planarSq[i] = static_cast<float>(i % 7);
        outer[i] = 12.0f;
        outerSq[i] = 144.0f;
        inner[i] = 6.0f;
        half[i] = 0.5 / 6.0;
    }
    const FieldColumns columns{z.data(),     thickness.data(), planarSq.data(), outerSq.data(),
                               outer.data(), inner.data(),     half.data()};
    // This is the kernel chosen by --kernel, or the default one, so the figure belongs to the
    // kernel the render used.
    const FieldsFunction fields = ActiveFieldsFunction();
    constexpr int kRounds = 200000;
    float sink = 0.0f;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < kRounds; ++r) {
        // Each round evaluates all 64 fields at a height of (r mod 32) times 0.5, which runs from
        // 0 to 15.5, and one result is added to sink so that the work feeds a value.
        fields(columns, 0, kCount, static_cast<float>(r % 32) * 0.5f, out.data());
        sink += out[static_cast<std::size_t>(r) % kCount];
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    // Storing sink in a volatile keeps the compiler from dropping the timed loop as unused work.
    volatile float keep = sink;
    (void)keep;
    // Time per field is the total divided by 200000 rounds of 64 fields, 12,800,000 fields in all;
    // for example, 25.6 ms gives 2.0 ns.
    return ns / (static_cast<double>(kRounds) * static_cast<double>(kCount));
}

void PrintCounts() {
    // There is one name per pass, indexed by the same p that is cast to EvaluationPass in both
    // loops.
    const char* names[EvaluationPassCount] = {"surface (one sample)", "edges (anti-aliased)", "light below"};
    std::printf("field kernel: %s\n", FieldKernelName(ActiveFieldKernel()));
    std::printf("%-22s %10s %11s %13s %13s %13s %13s\n", "pass", "pixels", "samples", "list/sample",
                "read/sample", "terms/sample", "fields/sample");
    for (int p = 0; p < EvaluationPassCount; ++p) {
        const EvaluationCounts c = EvaluationCountsOf(static_cast<EvaluationPass>(p));
        // A pass with no samples divides by 1, so its averages print without a division by zero.
        const double samples = c.samples > 0 ? static_cast<double>(c.samples) : 1.0;
        std::printf("%-22s %10llu %11llu %13.2f %13.2f %13.2f %13.2f\n", names[p],
                    static_cast<unsigned long long>(c.pixels), static_cast<unsigned long long>(c.samples),
                    static_cast<double>(c.listEntries) / samples,
                    static_cast<double>(c.entriesRead) / samples, static_cast<double>(c.termsRead) / samples,
                    static_cast<double>(c.fields) / samples);
    }
    // The floor: fields whose value is not 0 are work no exact evaluation can skip; the kernel's time
    // per field with everything in the cache is what that work costs at the least.
    const double kernel = KernelNanosecondsPerField();
    std::printf("\nthe floor: fields not 0 (no exact method skips them); kernel alone %.2f ns per field\n",
                kernel);
    std::printf("%-22s %13s %13s %13s %10s %12s %12s %10s\n", "pass", "fields", "not 0", "bounds",
                "done/not0", "pass ms", "floor ms", "ns/not 0");
    EvaluationCounts all;
    // The loop runs once more than there are passes; all gathers each pass as it is printed, so
    // the extra row prints their totals.
    for (int p = 0; p <= EvaluationPassCount; ++p) {
        const EvaluationCounts c =
            p < EvaluationPassCount ? EvaluationCountsOf(static_cast<EvaluationPass>(p)) : all;
        if (p < EvaluationPassCount) {
            all += c;
        }
        const double nonZero = static_cast<double>(c.nonZero);
        // done counts the fields computed plus the bounds evaluated, and done/not0 divides it by
        // the non-zero fields; for example, 3000 fields and 1000 bounds against 2000 non-zero
        // fields print 2.00.
        const double done = static_cast<double>(c.fields + c.bounds);
        // The floor in ms is the non-zero fields times the kernel's ns per field, so 2,000,000 at
        // 1.5 ns gives 3.0 ms; ns/not 0 divides the pass's summed thread time by the same count,
        // and prints 0 when no field was non-zero.
        std::printf("%-22s %13llu %13llu %13llu %10.2f %12.1f %12.1f %10.2f\n",
                    p < EvaluationPassCount ? names[p] : "all passes",
                    static_cast<unsigned long long>(c.fields), static_cast<unsigned long long>(c.nonZero),
                    static_cast<unsigned long long>(c.bounds), nonZero > 0 ? done / nonZero : 0.0,
                    static_cast<double>(c.nanoseconds) * 1e-6, nonZero * kernel * 1e-6,
                    nonZero > 0 ? static_cast<double>(c.nanoseconds) / nonZero : 0.0);
    }
}

// Both extensions are checked before anything is loaded, so a bad OUTPUT fails without reading
// INPUT.
int Convert(const std::string& input, const std::string& output, bool antiAliasing, bool counts) {
    const FileKind inputKind = KindOf(input);
    const FileKind outputKind = KindOf(output);
    if (inputKind == FileKind::Unknown) {
        return UsageError("INPUT must be a paint document (.mb) or a BMP (.bmp) or PNG (.png) picture: " +
                          input);
    }
    if (outputKind == FileKind::Unknown) {
        return UsageError("OUTPUT must end in .bmp, .png or .mb: " + output);
    }
    PaintCanvas canvas;
    const int loaded =
        inputKind == FileKind::Document ? LoadDocument(canvas, input) : LoadPicture(canvas, input);
    if (loaded != 0) {
        return loaded;
    }
    ResultCode saved = Result::Success;
    // A .mb output stores the loaded canvas without rendering, so --no-antialias and --counts
    // change nothing then; this path also turns a picture into a new paint document.
    if (outputKind == FileKind::Document) {
        saved = canvas.SavePaintFile(output);
    } else {
        // Counting is switched on only when asked, and only around this render; it is switched off
        // again once the counts are printed.
        CountEvaluations(counts);
        RenderWholeCanvas(canvas, antiAliasing);
        if (counts) {
            PrintCounts();
            CountEvaluations(false);
        }
        // The extension in any case of its letters, as the program's own picture save takes it.
        saved = SavePictureFile(canvas.renderedImage, output);
    }
    if (saved != Result::Success) {
        return Failure(output, ResultMessage(saved), saved);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // File names reach the program as UTF-8 on every system.
    platform::Utf8CommandLine commandLine(argc, argv);
    argc = commandLine.Count();
    // argv now points into commandLine, which lives until main returns, so the strings stay valid
    // for every use below.
    argv = commandLine.Values();
    std::vector<std::string> positional;
    bool info = false;
    bool antiAliasing = true;
    bool counts = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help and version return as soon as they are reached, but an unknown option or a bad
        // --kernel placed before them has already ended the run.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::fputs("nurimoko-render " NURIMOKO_VERSION "\n", stdout);
            return 0;
        }
        if (arg == "--info") {
            info = true;
        } else if (arg == "--no-antialias") {
            antiAliasing = false;
        } else if (arg == "--counts") {
            counts = true;
        } else if (arg == "--kernel") {
            // The value is the next argument; when --kernel comes last, the empty name reaches the
            // check below and is a usage error.
            const std::string name = i + 1 < argc ? argv[++i] : "";
            // Any name other than scalar or sse2 maps to Avx2 here, but the check that follows
            // rejects every name outside the three.
            const FieldKernel kernel = name == "scalar" ? FieldKernel::Scalar
                                       : name == "sse2" ? FieldKernel::Sse2
                                                        : FieldKernel::Avx2;
            if (name != "scalar" && name != "sse2" && name != "avx2") {
                return UsageError("--kernel takes scalar, sse2 or avx2");
            }
            // The kernel is switched while the arguments are read, so it is in force for the
            // render and for the kernel timing of --counts.
            if (!UseFieldKernel(kernel)) {
                return UsageError("this processor or build cannot compute fields with " + name);
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    if (info) {
        // --info refuses --no-antialias and --counts, which show as antiAliasing false or counts
        // true; --kernel is accepted, and PrintInfo computes no fields.
        if (positional.size() != 1 || !antiAliasing || counts) {
            return UsageError("--info takes exactly one paint document");
        }
        return PrintInfo(positional[0]);
    }
    // Exactly two positional arguments are needed: the input first, then the output.
    if (positional.size() != 2) {
        return UsageError("expected INPUT and OUTPUT");
    }
    return Convert(positional[0], positional[1], antiAliasing, counts);
}
