// Why a file could not be opened, read or written: the file operations note the file and the system's
// error (or what they found wrong with the file) for the message that reports the failure.

#include "persistence/FileFailure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#ifdef __linux__
#include <sys/stat.h>
#endif

#include "TempFolder.h"
#include "engine/PaintCanvas.h"
#include "persistence/PictureFile.h"
#include "persistence/PlatformFile.h"

namespace {

// Fixture: each test gets a fresh temporary folder, a 40 × 30 canvas and an 8 × 6 RGB picture, so
// a case that needs a good file can save one first.
class FileFailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testsupport::MakeTempFolder("nurimoko-failure");
        // An empty path means no folder was made; if the test went on, every Path() would be a
        // bare name in the working directory.
        ASSERT_FALSE(folder.empty());
        ASSERT_EQ(canvas.Create(40, 30), Result::Success);
        ASSERT_EQ(picture.CreateRgb(8, 6), Result::Success);
    }
    void TearDown() override {
        // The error_code overload reports a removal failure in `error` and does not throw it out
        // of TearDown.
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    // UTF-8 path of a name in the test's folder.
    std::string Path(const char* name) const {
        // Every expected path is built this same way, so it is the same string the file operation
        // was handed and can be compared with FileFailure::path.
        return platform::Utf8FromPath(folder / platform::PathFromUtf8(name));
    }
    // Writes the bytes exactly as given; an empty vector leaves an empty file of that name.
    static void Put(const std::string& path, const std::vector<char>& bytes) {
        std::ofstream out(platform::PathFromUtf8(path), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
    static std::vector<char> Bytes(const std::string& path) {
        std::ifstream in(platform::PathFromUtf8(path), std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path folder;
    PaintCanvas canvas;
    RasterImage picture;
};

// What one case must record: the kind of failure and, for SystemError, the errno value.
struct Expected {
    FileFailure::Kind kind;
    int errorNumber; // for SystemError on the POSIX systems; 0: any
};

TEST_F(FileFailureTest, OpensReadsAndWritesNoteTheFileAndWhy) {
    // Files as painters meet them: missing, empty, cut short, a folder of the name.
    ASSERT_EQ(canvas.SavePaintFile(Path("whole.mb")), Result::Success);
    ASSERT_EQ(SavePictureFile(picture, Path("whole.bmp")), Result::Success);
    ASSERT_EQ(SavePictureFile(picture, Path("whole.png")), Result::Success);
    // Each "cut-" copy keeps the first half of a file that was just saved whole, so the reader
    // runs out of bytes partway through data it needs.
    for (const char* name : {"whole.mb", "whole.bmp", "whole.png"}) {
        std::vector<char> bytes = Bytes(Path(name));
        bytes.resize(bytes.size() / 2);
        Put(Path((std::string("cut-") + name).c_str()), bytes);
    }
    for (const char* name : {"empty.mb", "empty.bmp", "empty.png"}) {
        Put(Path(name), {});
    }
    for (const char* name : {"folder.mb", "folder.bmp", "folder.png"}) {
        // Folders named like files, so the Folder kind is checked on loading and on saving alike.
        std::filesystem::create_directory(folder / name);
    }
    RasterImage read;
    PaintCanvas loaded;
    // Each case pairs an operation with the file it must name and the failure it must record; the
    // lambdas capture loaded, read, canvas and picture by reference, so they run against the
    // fixture's objects.
    const struct {
        const char* name;
        std::function<ResultCode()> run;
        const char* file;
        Expected expected;
    } cases[] = {
        {"open a missing document",
         [&] { return loaded.LoadPaintFile(Path("missing.mb")); },
         "missing.mb",
         {FileFailure::Kind::SystemError, ENOENT}},
        {"open an empty document",
         [&] { return loaded.LoadPaintFile(Path("empty.mb")); },
         "empty.mb",
         {FileFailure::Kind::Empty, 0}},
        {"open a document cut short",
         [&] { return loaded.LoadPaintFile(Path("cut-whole.mb")); },
         "cut-whole.mb",
         {FileFailure::Kind::EndsEarly, 0}},
        {"open a folder as a document",
         [&] { return loaded.LoadPaintFile(Path("folder.mb")); },
         "folder.mb",
         {FileFailure::Kind::Folder, 0}},
        {"open a missing BMP",
         [&] { return LoadPictureFile(read, Path("gone.bmp")); },
         "gone.bmp",
         {FileFailure::Kind::SystemError, ENOENT}},
        {"open an empty BMP",
         [&] { return LoadPictureFile(read, Path("empty.bmp")); },
         "empty.bmp",
         {FileFailure::Kind::Empty, 0}},
        {"open a BMP cut short",
         [&] { return LoadPictureFile(read, Path("cut-whole.bmp")); },
         "cut-whole.bmp",
         {FileFailure::Kind::EndsEarly, 0}},
        {"open a folder as a BMP",
         [&] { return LoadPictureFile(read, Path("folder.bmp")); },
         "folder.bmp",
         {FileFailure::Kind::Folder, 0}},
        {"open an empty PNG",
         [&] { return LoadPictureFile(read, Path("empty.png")); },
         "empty.png",
         {FileFailure::Kind::Empty, 0}},
        {"open a PNG cut short",
         [&] { return LoadPictureFile(read, Path("cut-whole.png")); },
         "cut-whole.png",
         {FileFailure::Kind::EndsEarly, 0}},
        {"open a folder as a PNG",
         [&] { return LoadPictureFile(read, Path("folder.png")); },
         "folder.png",
         {FileFailure::Kind::Folder, 0}},
        {"save a document into a missing folder",
         [&] { return canvas.SavePaintFile(Path("nowhere/x.mb")); },
         "nowhere/x.mb",
         {FileFailure::Kind::SystemError, ENOENT}},
        {"save a document over a folder",
         [&] { return canvas.SavePaintFile(Path("folder.mb")); },
         "folder.mb",
         {FileFailure::Kind::Folder, 0}},
        {"save a picture into a missing folder",
         [&] { return SavePictureFile(picture, Path("nowhere/x.png")); },
         "nowhere/x.png",
         {FileFailure::Kind::SystemError, ENOENT}},
        {"save a picture with a Japanese name into a missing folder",
         [&] { return SavePictureFile(picture, Path("無い/絵.bmp")); },
         "無い/絵.bmp",
         {FileFailure::Kind::SystemError, ENOENT}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scope for each case, so a failure kept by an earlier case cannot satisfy this
        // one's checks.
        const FileFailureScope scope;
        EXPECT_NE(c.run(), Result::Success);
        ASSERT_TRUE(scope.Failure().has_value());
        const FileFailure& failure = *scope.Failure();
        // The recorded path must be exactly the string handed in, the non-ASCII folder and file
        // name of the last case included.
        EXPECT_EQ(failure.path, Path(c.file));
        EXPECT_EQ(static_cast<int>(failure.kind), static_cast<int>(c.expected.kind));
        // Only SystemError carries a system code. On Windows the test asks only that systemError
        // is non-zero; elsewhere errorNumber must equal the errno given in the case.
        if (c.expected.kind == FileFailure::Kind::SystemError) {
#ifdef _WIN32
            EXPECT_NE(failure.systemError, 0u);
#else
            EXPECT_EQ(failure.errorNumber, c.expected.errorNumber);
#endif
        }
    }
}

#ifdef __linux__
// A folder that refuses new files (even to the superuser: the kernel's own) says so with the system's
// error.
TEST_F(FileFailureTest, AFolderThatRefusesTheFileGivesTheSystemsError) {
    // The scope exists before the save, so the failure to create a file under /sys is kept.
    const FileFailureScope scope;
    ASSERT_NE(canvas.SavePaintFile("/sys/nurimoko-test.mb"), Result::Success);
    ASSERT_TRUE(scope.Failure().has_value());
    EXPECT_EQ(scope.Failure()->path, "/sys/nurimoko-test.mb");
    EXPECT_EQ(scope.Failure()->kind, FileFailure::Kind::SystemError);
    // Which of the three codes the kernel gives can vary, so any of them passes; on a mismatch the
    // code is printed.
    EXPECT_TRUE(scope.Failure()->errorNumber == EACCES || scope.Failure()->errorNumber == EPERM ||
                scope.Failure()->errorNumber == EROFS)
        << scope.Failure()->errorNumber;
}
#endif

#ifdef __linux__
// A pipe named like a picture or a document is no file: opening it would wait for a writer that never
// comes, and the program would hang. It is refused at once, saying what it is.
TEST_F(FileFailureTest, APipeIsRefusedAtOnceAsNoFile) {
    RasterImage read;
    PaintCanvas loaded;
    const struct {
        const char* name;
        std::function<ResultCode()> run;
    } cases[] = {
        {"pipe.mb", [&] { return loaded.LoadPaintFile(Path("pipe.mb")); }},
        {"pipe.bmp", [&] { return LoadPictureFile(read, Path("pipe.bmp")); }},
        {"pipe.png", [&] { return LoadPictureFile(read, Path("pipe.png")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A FIFO that the owner may read and write; no process ever opens it for writing.
        ASSERT_EQ(mkfifo(Path(c.name).c_str(), 0600), 0);
        const FileFailureScope scope;
        // Here the code must be exactly FileOpenFailed, and the kind NotAFile, not a SystemError.
        EXPECT_EQ(c.run(), Result::FileOpenFailed);
        ASSERT_TRUE(scope.Failure().has_value());
        EXPECT_EQ(scope.Failure()->path, Path(c.name));
        EXPECT_EQ(scope.Failure()->kind, FileFailure::Kind::NotAFile);
    }
}
#endif

// The innermost scope takes the first failure; without a scope nothing is kept; a success notes nothing.
TEST_F(FileFailureTest, TheInnermostScopeKeepsTheFirstFailure) {
    PaintCanvas loaded;
    // No scope is alive here, so this failure is dropped and the outer scope starts out empty.
    EXPECT_NE(loaded.LoadPaintFile(Path("before.mb")), Result::Success); // no scope: nothing to keep
    const FileFailureScope outer;
    {
        // While the inner scope lives, failures go to it and not to the outer one.
        const FileFailureScope inner;
        EXPECT_NE(loaded.LoadPaintFile(Path("first.mb")), Result::Success);
        EXPECT_NE(loaded.LoadPaintFile(Path("second.mb")), Result::Success);
        ASSERT_TRUE(inner.Failure().has_value());
        // The second failure does not overwrite the first.
        EXPECT_EQ(inner.Failure()->path, Path("first.mb"));
    }
    // Failures taken by the inner scope do not pass to the outer one when the inner scope ends.
    EXPECT_FALSE(outer.Failure().has_value());
    // A successful save and load record nothing in the scope that is still open.
    ASSERT_EQ(canvas.SavePaintFile(Path("fine.mb")), Result::Success);
    ASSERT_EQ(loaded.LoadPaintFile(Path("fine.mb")), Result::Success);
    EXPECT_FALSE(outer.Failure().has_value());
}

} // namespace
