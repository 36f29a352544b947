// Runs the built nurimoko-render executable (found beside this test program's folder, in ../tools).

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "NurimokoVersion.h"
#include "engine/PaintCanvas.h"
#include "persistence/Bmp.h"
#include "persistence/PngFile.h"
#include "tests/persistence/HandMadePng.h"

namespace {

namespace fs = std::filesystem;

// Goes up two levels from this test program's own path, read through /proc/self/exe, and then into
// tools. If the link cannot be read, the error is ignored and the result becomes relative to the
// working directory, which leaves SetUp's existence check to report the problem.
fs::path ToolPath() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return self.parent_path().parent_path() / "tools" / "nurimoko-render";
}

// Reads the whole file as raw bytes. A missing or unreadable file gives an empty vector, because
// the failed stream yields no characters.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Goes through ReadBytes so the text is read in binary mode. It is used for the captured stdout
// and stderr, and a missing capture reads as an empty string.
std::string ReadText(const fs::path& path) {
    const auto bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Truncating matters because several tests reuse one name, such as broken.mb in a loop. A shorter
// file must not keep the tail of an earlier, longer one.
void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Appends the low `bytes` bytes of v, least significant first. For example, PutLe(out, 0x0102, 2)
// appends 0x02 and then 0x01, which is the byte order BMP headers use.
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    }
}

// status stays -1 when the shell did not exit normally, for example when it was killed by a
// signal. out and err hold whatever the tool wrote to its two streams.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

class NurimokoRenderTest : public ::testing::Test {
protected:
    // Every test gets its own mkdtemp folder, so files from one test never satisfy another test's
    // checks. The tool's existence is asserted after dir is set, so TearDown still removes the
    // folder when that check fails.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "nurimoko-render-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        ASSERT_TRUE(fs::exists(ToolPath())) << "build the nurimoko-render target first: " << ToolPath();
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(dir, error);
    }

    // Each argument is wrapped in single quotes so that paths with spaces reach the tool as one
    // argument. Both streams go to files in dir that every call overwrites, and those files are
    // read back after the tool exits.
    ToolRun Tool(const std::vector<std::string>& args) {
        std::string command = "'" + ToolPath().string() + "'";
        for (const std::string& a : args) {
            command += " '" + a + "'";
        }
        command += " >'" + (dir / "stdout").string() + "' 2>'" + (dir / "stderr").string() + "'";
        const int raw = std::system(command.c_str());
        ToolRun run;
        // WEXITSTATUS is only meaningful when WIFEXITED holds. Any other ending is reported as -1,
        // which no expected exit status matches.
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = ReadText(dir / "stdout");
        run.err = ReadText(dir / "stderr");
        return run;
    }

    std::string File(const std::string& name) const { return (dir / name).string(); }

    // A small painting with paint of two materials over a coloured background, saved as a document.
    std::string SavePainting() {
        PaintCanvas canvas;
        EXPECT_EQ(canvas.Create(48, 32), Result::Success);
        canvas.backgroundImage.Fill(40, 160, 90);
        MaterialBlock red;
        red.red = 0.9f;
        red.green = 0.1f;
        red.blue = 0.1f;
        // clear starts as a copy of red, so the two materials differ only in blue and
        // transparency.
        MaterialBlock clear = red;
        clear.blue = 0.8f;
        clear.transparency = 0.5f;
        std::vector<Metaball> metaballs;
        // Lays six metaballs 6 px apart in x, from 8.5 to 38.5, with y alternating between 12.5
        // and 18.5. The first three use red and the last three use clear, which gives the painting
        // overlapping edges of both materials.
        for (int i = 0; i < 6; ++i) {
            Metaball m;
            PaintCanvas::MetaballFromTemplate(m, 8.5f + 6.0f * i, 12.5f + (i % 2) * 6.0f, 0.0f,
                                              i < 3 ? red : clear);
            metaballs.push_back(m);
        }
        UpdateRect changed;
        EXPECT_EQ(canvas.AddMetaballs(metaballs, changed), Result::Success);
        const std::string path = File("painting.mb");
        EXPECT_EQ(canvas.SavePaintFile(path), Result::Success);
        return path;
    }

    // What the program shows for a document: loaded and rendered over the whole canvas in one go.
    static RasterImage Rendered(const std::string& document, bool antiAliasing) {
        PaintCanvas canvas;
        EXPECT_EQ(canvas.LoadPaintFile(document), Result::Success);
        // antiAliasing is an integer flag, so the bool is mapped to 1 or 0.
        canvas.antiAliasing = antiAliasing ? 1 : 0;
        // The rectangle runs from corner (0, 0) to (width - 1, height - 1), which covers every
        // pixel of the loaded canvas.
        UpdateRect all = UpdateRect::Make(0, 0, canvas.width - 1, canvas.height - 1);
        canvas.BeginOperation();
        EXPECT_EQ(canvas.Render(all), Result::Success);
        canvas.EndOperation();
        return canvas.renderedImage;
    }

    fs::path dir;
};

TEST_F(NurimokoRenderTest, RendersADocumentToBmpAndPng) {
    const std::string document = SavePainting();
    const RasterImage expected = Rendered(document, true);

    const ToolRun bmp = Tool({document, File("out.bmp")});
    ASSERT_EQ(bmp.status, 0) << bmp.err;
    const auto bmpBytes = ReadBytes(File("out.bmp"));
    // The output must be a 54-byte header followed by exactly the rendered pixel bytes in their
    // stored order. Offset 28 is the bit count in the info header (14 bytes of file header plus 14
    // bytes in), and 24 means three bytes per pixel.
    ASSERT_EQ(bmpBytes.size(), 54 + expected.data.size());
    EXPECT_EQ(bmpBytes[0], 'B');
    EXPECT_EQ(bmpBytes[28], 24);
    EXPECT_TRUE(std::equal(expected.data.begin(), expected.data.end(), bmpBytes.begin() + 54));

    const ToolRun png = Tool({document, File("out.png")});
    ASSERT_EQ(png.status, 0) << png.err;
    std::vector<std::uint8_t> expectedPng;
    // The PNG is compared byte for byte with EncodePng's output, so the tool has to encode with
    // the same function and settings as the library.
    ASSERT_EQ(EncodePng(expected, expectedPng), Result::Success);
    EXPECT_EQ(ReadBytes(File("out.png")), expectedPng);
}

// Paintings of any size and height: rendered as the program shows them, and written back as the very
// document that was read.
TEST_F(NurimokoRenderTest, RendersPaintingsOfAnySizeAndHeightAndWritesThemBackUnchanged) {
    const struct {
        const char* name;
        int width;
        int height;
        // When z is NaN, no metaballs are added and the document holds only its background.
        float z; // of the paint; NaN for none
    } cases[] = {
        {"paint at 1,500,000", 48, 32, 1500000.0f},
        {"paint at 4,000,000", 48, 32, 4000000.0f},
        {"an empty strip", 1, 40, std::nanf("")},
        {"a banner", 30720, 3, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PaintCanvas canvas;
        ASSERT_EQ(canvas.Create(c.width, c.height), Result::Success);
        canvas.backgroundImage.Fill(200, 30, 60);
        if (!std::isnan(c.z)) {
            MaterialBlock material;
            material.innerRadius = 1.5f;
            material.outerRadius = 3.0f;
            std::vector<Metaball> metaballs(2);
            PaintCanvas::MetaballFromTemplate(metaballs[0], 2.5f, 1.5f, c.z, material);
            // The second metaball sits 10.5 px from the right edge, so on the 30720-px banner the
            // paint reaches both ends of a very wide row.
            PaintCanvas::MetaballFromTemplate(metaballs[1], c.width - 10.5f, 1.5f, 0.0f, material);
            UpdateRect changed;
            ASSERT_EQ(canvas.AddMetaballs(metaballs, changed), Result::Success);
        }
        const std::string document = File("painting.mb");
        ASSERT_EQ(canvas.SavePaintFile(document), Result::Success);
        const RasterImage expected = Rendered(document, true);
        // The rendered picture differs from the background exactly when paint was added. For the
        // empty strip, this proves that an unpainted canvas renders as its background.
        EXPECT_EQ(expected.data != canvas.backgroundImage.data, !std::isnan(c.z));

        const ToolRun bmp = Tool({document, File("out.bmp")});
        ASSERT_EQ(bmp.status, 0) << bmp.err;
        const auto bmpBytes = ReadBytes(File("out.bmp"));
        ASSERT_EQ(bmpBytes.size(), 54 + expected.data.size());
        EXPECT_TRUE(std::equal(expected.data.begin(), expected.data.end(), bmpBytes.begin() + 54));

        // Given a document as its output, the tool rewrites the loaded document, and the result
        // must equal the input byte for byte.
        const ToolRun copy = Tool({document, File("copy.mb")});
        ASSERT_EQ(copy.status, 0) << copy.err;
        EXPECT_EQ(ReadBytes(File("copy.mb")), ReadBytes(document));

        // The picture itself, read as a new canvas, comes out as it went in.
        const ToolRun picture = Tool({File("out.bmp"), File("again.bmp")});
        ASSERT_EQ(picture.status, 0) << picture.err;
        // The tool's BMP, read back as the background of a new canvas and rendered again, must
        // give the same file. Loading and saving a picture therefore keeps its bytes.
        EXPECT_EQ(ReadBytes(File("again.bmp")), bmpBytes);
    }
}

TEST_F(NurimokoRenderTest, NoAntialiasRendersWithoutEdgeSampling) {
    const std::string document = SavePainting();
    const RasterImage plain = Rendered(document, false);
    // The test only means something if the two renders differ. Otherwise --no-antialias could be
    // ignored and still pass.
    ASSERT_NE(plain.data, Rendered(document, true).data)
        << "the painting must have edges that anti-aliasing smooths";

    const ToolRun run = Tool({document, File("plain.png"), "--no-antialias"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::uint8_t> expectedPng;
    ASSERT_EQ(EncodePng(plain, expectedPng), Result::Success);
    EXPECT_EQ(ReadBytes(File("plain.png")), expectedPng);
}

TEST_F(NurimokoRenderTest, EveryFieldKernelGivesThePictureAndCountsTellWhatTheSamplesTouched) {
    const std::string document = SavePainting();
    std::vector<std::uint8_t> expectedPng;
    ASSERT_EQ(EncodePng(Rendered(document, true), expectedPng), Result::Success);
    int kernels = 0;
    // Each kernel must give the same picture as the library's render. A kernel the processor lacks
    // makes the tool exit with 2 and the "cannot compute fields" message, and that kernel is
    // skipped.
    for (const char* kernel : {"scalar", "sse2", "avx2"}) {
        SCOPED_TRACE(kernel);
        const ToolRun run = Tool({document, File("kernel.png"), "--kernel", kernel, "--counts"});
        if (run.status == 2 && run.err.find("cannot compute fields") != std::string::npos) {
            continue; // not on this processor
        }
        ASSERT_EQ(run.status, 0) << run.err;
        ++kernels;
        EXPECT_EQ(ReadBytes(File("kernel.png")), expectedPng);
        EXPECT_NE(run.out.find("list/sample"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("surface (one sample)"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("light below"), std::string::npos) << run.out;
    }
    // At least one kernel has to have run, so that the loop is not skipped entirely.
    EXPECT_GE(kernels, 1);
    const ToolRun unknown = Tool({document, File("kernel.png"), "--kernel", "mmx"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("--kernel takes scalar, sse2 or avx2"), std::string::npos) << unknown.err;
}

TEST_F(NurimokoRenderTest, ConvertsAPalettePictureIntoADocument) {
    // A 3 × 2 8-bit picture with a four-colour table (blue, green, red, reserved).
    std::vector<std::uint8_t> bmp = {'B', 'M'};
    // Each row holds three one-byte pixels padded to 4 bytes, and there are two rows: 4 × 2 = 8
    // bytes of pixel data.
    const std::uint32_t rowsSize = 4 * 2;
    // The file size is the 54-byte header, plus a 16-byte colour table of four 4-byte entries,
    // plus 8 bytes of rows: 78 in all. The next two fields are the reserved word and the
    // pixel-data offset, 70.
    PutLe(bmp, 54 + 16 + rowsSize, 4);
    PutLe(bmp, 0, 4);
    PutLe(bmp, 54 + 16, 4);
    // The info header's size is 40, its width 3 and its height 2. The positive height means the
    // rows are stored bottom-up.
    for (std::uint32_t v : {40u, 3u, 2u}) {
        PutLe(bmp, v, 4);
    }
    // One plane at 8 bits per pixel.
    PutLe(bmp, 1, 2);
    PutLe(bmp, 8, 2);
    // The fields are compression 0, image size 0, both resolutions 0, colours used 4 and important
    // colours 0.
    for (std::uint32_t v : {0u, 0u, 0u, 0u, 4u, 0u}) {
        PutLe(bmp, v, 4);
    }
    bmp.insert(bmp.end(), {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 10, 20, 30, 0});
    // Indices 0, 1 and 2 fill the first stored row, and the checks below read them at y 0. The
    // background image therefore keeps the file's row order. Index 3 starts the second row, so
    // rgb(0, 1) is table entry 3 reversed: 30, 20, 10.
    bmp.insert(bmp.end(), {0, 1, 2, 0, 3, 2, 1, 0}); // row 0, row 1 (each padded to 4 bytes)
    WriteBytes(File("picture.bmp"), bmp);

    const ToolRun run = Tool({File("picture.bmp"), File("picture.mb")});
    ASSERT_EQ(run.status, 0) << run.err;
    PaintCanvas canvas;
    ASSERT_EQ(canvas.LoadPaintFile(File("picture.mb")), Result::Success);
    EXPECT_EQ(canvas.width, 3);
    EXPECT_EQ(canvas.height, 2);
    // Converting a picture adds no metaballs; the picture becomes the background only.
    EXPECT_EQ(canvas.store->Count(), 0);
    ASSERT_EQ(canvas.backgroundImage.bytesPerPixel, 3) << "palette pictures are expanded";
    // Pixels are stored blue, green, red, so the lambda reverses them into red, green, blue for
    // the comparisons.
    const auto rgb = [&](int x, int y) {
        const std::uint8_t* p = canvas.backgroundImage.PixelAt(x, y);
        return std::vector<int>{p[2], p[1], p[0]};
    };
    EXPECT_EQ(rgb(0, 0), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(rgb(1, 0), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(rgb(2, 0), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(rgb(0, 1), (std::vector<int>{30, 20, 10}));

    const ToolRun info = Tool({"--info", File("picture.mb")});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.out, "width: 3\nheight: 2\nmetaballs: 0\nbackground bytes per pixel: 3\n");
}

TEST_F(NurimokoRenderTest, APngPictureStartsACanvasAsABmpPictureDoes) {
    RasterImage picture;
    ASSERT_EQ(picture.CreateRgb(7, 5), Result::Success);
    for (std::int32_t y = 0; y < 5; ++y) {
        for (std::int32_t x = 0; x < 7; ++x) {
            std::uint8_t* p = picture.PixelAt(x, y);
            // All channels stay within a byte: x runs up to 6 (180), y up to 4 (200), and the
            // third channel falls to 200 - 9 × 10 = 110.
            p[0] = static_cast<std::uint8_t>(30 * x);
            p[1] = static_cast<std::uint8_t>(50 * y);
            p[2] = static_cast<std::uint8_t>(200 - 9 * (x + y));
        }
    }
    ASSERT_EQ(SavePngFile(picture, File("picture.png")), Result::Success);
    ASSERT_EQ(SaveBmpFile(picture, File("picture.bmp")), Result::Success);
    for (const char* input : {"picture.png", "picture.bmp"}) {
        SCOPED_TRACE(input);
        const ToolRun document = Tool({File(input), File("canvas.mb")});
        ASSERT_EQ(document.status, 0) << document.err;
        PaintCanvas canvas;
        ASSERT_EQ(canvas.LoadPaintFile(File("canvas.mb")), Result::Success);
        EXPECT_EQ(canvas.store->Count(), 0);
        // For both formats, the background of the written document must equal the source pixels
        // byte for byte.
        EXPECT_EQ(canvas.backgroundImage.data, picture.data);

        const ToolRun rendered = Tool({File(input), File("rendered.png")});
        ASSERT_EQ(rendered.status, 0) << rendered.err;
        RasterImage back;
        ASSERT_EQ(LoadPngFile(back, File("rendered.png")), Result::Success);
        EXPECT_EQ(back.data, picture.data) << "an unpainted canvas shows its background";
    }
    // Only the start of the PNG signature is present. The tool must fail with 1, report code -12
    // and create no output file.
    WriteBytes(File("broken.png"), {0x89, 'P', 'N', 'G'});
    const ToolRun broken = Tool({File("broken.png"), File("out.mb")});
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find("-12"), std::string::npos) << broken.err;
    EXPECT_FALSE(fs::exists(File("out.mb")));
}

// A picture with transparency lies on the white of a new canvas, as in the program; the output's
// extension may be written in any case.
TEST_F(NurimokoRenderTest, ATransparentPngLiesOverWhite) {
    // Colour type 6 is 8-bit RGBA. The scan line is filter byte 0 and then three pixels: fully
    // transparent black, red at alpha 128, and opaque blue. Over white, the half-transparent red
    // keeps red at 255 and gives green and blue 255 × (255 - 128) / 255 = 127.
    const testsupport::HandMadePng png{
        .width = 3, .colourType = 6, .scanLines = {0, 0, 0, 0, 0, 255, 0, 0, 128, 0, 0, 255, 255}};
    WriteBytes(File("clear.png"), png.Build());
    for (const char* output : {"rendered.png", "rendered.Bmp"}) {
        SCOPED_TRACE(output);
        const ToolRun run = Tool({File("clear.png"), File(output)});
        ASSERT_EQ(run.status, 0) << run.err;
        RasterImage back;
        const std::vector<std::uint8_t> bytes = ReadBytes(File(output));
        // Index 9 is the first letter after "rendered.", 'p' or 'B', and it selects the loader.
        // The mixed-case ".Bmp" checks that the tool accepts the extension in any case.
        ASSERT_EQ(output[9] == 'p' ? LoadPngBytes(back, bytes.data(), bytes.size())
                                   : LoadBmpBytes(back, bytes.data(), bytes.size()),
                  Result::Success);
        ASSERT_EQ(back.width, 3);
        const auto rgb = [&back](int x) {
            const std::uint8_t* p = back.PixelAt(x, 0);
            return std::vector<int>{p[2], p[1], p[0]};
        };
        EXPECT_EQ(rgb(0), (std::vector<int>{255, 255, 255})) << "transparent";
        EXPECT_EQ(rgb(1), (std::vector<int>{255, 127, 127})) << "half-transparent red";
        EXPECT_EQ(rgb(2), (std::vector<int>{0, 0, 255})) << "opaque blue";
    }
}

TEST_F(NurimokoRenderTest, InfoDescribesADocument) {
    const std::string document = SavePainting();
    const ToolRun run = Tool({"--info", document});
    ASSERT_EQ(run.status, 0) << run.err;
    // The --info output has this exact format, with one line each for width, height, metaball
    // count and background bytes per pixel.
    EXPECT_EQ(run.out, "width: 48\nheight: 32\nmetaballs: 6\nbackground bytes per pixel: 3\n");
    EXPECT_TRUE(run.err.empty());
}

TEST_F(NurimokoRenderTest, BrokenDocumentsFailWithTheProgramsMessage) {
    const std::string document = SavePainting();
    const auto good = ReadBytes(document);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
        const char* code;
    };
    auto foreign = good;
    // Changing byte 1 breaks the document's magic, so the file is rejected as foreign, with code
    // -14.
    foreign[1] = 'X';
    auto version = good;
    // Byte 25 lies in the version field, so the file fails with code -15.
    version[25] = '9';
    auto oversized = good;
    for (const std::size_t at : {40, 44}) { // 200000 × 200000 (0x30D40)
        oversized[at] = 0x40;
        oversized[at + 1] = 0x0D;
        oversized[at + 2] = 0x03;
        oversized[at + 3] = 0x00;
    }
    // Cutting the document at 200 bytes makes reading fail with -12. The 200000 × 200000 size
    // fails with -1, the out-of-memory code, before any pixels are read.
    const std::vector<Case> cases = {
        {"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + 200),
         "【ヌリモコ】ファイルを読めませんでした。", "-12"},
        {"foreign", foreign, "【ヌリモコ】のファイルではありません。", "-14"},
        {"other version", version, "【ヌリモコ】ファイルのバージョンが異なります。", "-15"},
        {"larger than memory", oversized, "ﾒﾓﾘｰ不足です。", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(File("broken.mb"), c.bytes);
        // Rendering and --info must fail the same way: exit 1, the message and code on stderr, and
        // nothing on stdout.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{File("broken.mb"), File("out.png")},
              std::vector<std::string>{"--info", File("broken.mb")}}) {
            const ToolRun run = Tool(args);
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(c.code), std::string::npos) << run.err;
            EXPECT_TRUE(run.out.empty());
        }
        // A failed load never leaves a partial output picture.
        EXPECT_FALSE(fs::exists(File("out.png")));
    }
    // A document that does not exist gives the read message with code -11 instead of -12.
    const ToolRun missing = Tool({File("nothing.mb"), File("out.bmp")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("【ヌリモコ】ファイルを読めませんでした。"), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("-11"), std::string::npos) << missing.err;
}

TEST_F(NurimokoRenderTest, BrokenPicturesAndFailedSavesFailWithTheCodesMessage) {
    // A file without the "BM" start fails to load with -12, and no document is written.
    WriteBytes(File("broken.bmp"), {'X', 'Y', 0, 0});
    const ToolRun picture = Tool({File("broken.bmp"), File("out.mb")});
    EXPECT_EQ(picture.status, 1);
    EXPECT_NE(picture.err.find("ﾌｧｲﾙからﾃﾞｰﾀを読み込めませんでした。"), std::string::npos) << picture.err;
    EXPECT_NE(picture.err.find("-12"), std::string::npos);
    EXPECT_FALSE(fs::exists(File("out.mb")));

    const std::string document = SavePainting();
    // Saving into a folder that does not exist fails to open the output, with code -11.
    const ToolRun save = Tool({document, File("missing/out.mb")});
    EXPECT_EQ(save.status, 1);
    EXPECT_NE(save.err.find("ﾌｧｲﾙを開けませんでした。"), std::string::npos) << save.err;
    EXPECT_NE(save.err.find("-11"), std::string::npos);
}

TEST_F(NurimokoRenderTest, UsageErrorsExitWithTwo) {
    const std::string document = SavePainting();
    // The cases are, in order: no arguments, a missing output, an extra argument, an unsupported
    // output extension, an unsupported input extension, an unknown option, and --info without a
    // document or with an extra output. Each must exit with 2 and print usage.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {document},
        {document, File("a.png"), File("b.png")},
        {document, File("out.jpg")},
        {File("notes.txt"), File("out.png")},
        {"--frobnicate", document, File("out.png")},
        {"--info"},
        {"--info", document, File("out.png")},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ToolRun run = Tool(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("usage"), std::string::npos);
    }
    // Unlike the usage errors, --help exits with 0 and writes to stdout.
    const ToolRun help = Tool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("nurimoko-render INPUT OUTPUT [--no-antialias]"), std::string::npos);
    EXPECT_NE(help.out.find("--info"), std::string::npos);
}

TEST_F(NurimokoRenderTest, VersionIsTheProgramsVersion) {
    const ToolRun run = Tool({"--version"});
    EXPECT_EQ(run.status, 0);
    // NURIMOKO_VERSION is joined to the surrounding literals at compile time, so it must expand to
    // a string literal. The tool's output must match it exactly, with nothing on stderr.
    EXPECT_EQ(run.out, "nurimoko-render " NURIMOKO_VERSION "\n");
    EXPECT_EQ(run.err, "");
}

} // namespace
