// A folder where a file is expected (a folder named "x.png" given on the command line, say) is a file
// that cannot be opened, whichever reader meets it: not a huge file that does not fit in memory, not a
// damaged one.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/PaintCanvas.h"
#include "persistence/Bmp.h"
#include "persistence/PictureFile.h"
#include "persistence/PngFile.h"
#include "tests/persistence/PaintFileTestSupport.h"

using namespace testsupport;

namespace {

struct Reader {
    const char* name;
    const char* folder;
    std::function<ResultCode(const std::string&)> read;
};

TEST(FolderForAFile, EveryReaderCannotOpenIt) {
    const Reader readers[] = {
        {"picture, PNG", "x.png",
         [](const std::string& p) {
             RasterImage image;
             return LoadPictureFile(image, p);
         }},
        {"picture, BMP", "x.bmp",
         [](const std::string& p) {
             RasterImage image;
             return LoadPictureFile(image, p);
         }},
        {"PNG reader", "y.PNG",
         [](const std::string& p) {
             RasterImage image;
             return LoadPngFile(image, p);
         }},
        {"BMP reader", "y.BMP",
         [](const std::string& p) {
             RasterImage image;
             return LoadBmpFile(image, p);
         }},
        {"document", "x.mb",
         [](const std::string& p) {
             PaintCanvas canvas;
             return canvas.LoadPaintFile(p);
         }},
    };
    TempDir dir;
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.name);
        const std::string path = dir.File(reader.folder);
        ASSERT_TRUE(std::filesystem::create_directory(path));
        EXPECT_EQ(reader.read(path), Result::FileOpenFailed);
    }
}

} // namespace
