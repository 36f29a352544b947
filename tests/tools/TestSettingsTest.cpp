// What CTest hands every test: the offscreen platform for the windows and the folder of the tests'
// data files. Asked of CTest itself, so a setting that is written but never reaches the tests shows.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path BuildFolder() {
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).parent_path().parent_path();
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(TestSettings, EveryTestRunsOffscreenWithTheDataFolder) {
    std::string pattern = (fs::temp_directory_path() / "nurimoko-ctest-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path scratch = pattern;
    const fs::path listing = scratch / "tests.json";
    const std::string command = std::string("'") + NURIMOKO_CTEST + "' --test-dir '" +
                                BuildFolder().string() + "' --show-only=json-v1 >'" + listing.string() +
                                "' 2>&1";
    const int raw = std::system(command.c_str());
    const std::string json = ReadText(listing);
    std::error_code error;
    fs::remove_all(scratch, error);
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << json;

    // Each test's object starts with its command; its properties follow before the next test's. The
    // list of tests comes after the backtraces, whose nodes name commands too.
    const std::string start = "\"command\" :";
    const std::size_t list = json.find("\"tests\" :");
    ASSERT_NE(list, std::string::npos) << json;
    const std::string offscreen = "\"QT_QPA_PLATFORM=offscreen\"";
    const std::string data = std::string("\"NURIMOKO_TEST_DATA=set:") + NURIMOKO_TEST_DATA_DIR + "\"";
    int tests = 0;
    std::string without;
    int withoutCount = 0;
    for (std::size_t at = json.find(start, list); at != std::string::npos;) {
        const std::size_t next = json.find(start, at + start.size());
        const std::string test = json.substr(at, next == std::string::npos ? std::string::npos : next - at);
        if (test.find(offscreen) == std::string::npos || test.find(data) == std::string::npos) {
            const std::size_t nameAt = test.find("\"name\" : ");
            if (++withoutCount <= 5 && nameAt != std::string::npos) {
                without += test.substr(nameAt, test.find('\n', nameAt) - nameAt) + "\n";
            }
        }
        ++tests;
        at = next;
    }
    EXPECT_EQ(withoutCount, 0) << "of " << tests << " tests, for example\n" << without;
    EXPECT_GT(tests, 100);
}

} // namespace
