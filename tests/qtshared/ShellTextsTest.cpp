/*
 * Checks the shell's fixed Japanese texts and the helpers that build them. These cover the
 * progress bar and kinds, busy time, default file names, status and open-error messages, file
 * dialog filters, the manual's path, comma grouping and the large-canvas memory question.
 */
#include "qtshared/ShellTexts.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

TEST(ShellTexts, ProgressBarHasTenSymbols) {
    struct Case {
        int percent;
        const char* expected;
    };
    // The filled count is percent / 10 + 1, capped at ten: 0 and 9 give 1, 55 gives 6, 89 gives 9,
    // and 90 and above give 10.
    const Case cases[] = {
        {0, "描画中... ●〇〇〇〇〇〇〇〇〇"}, {9, "描画中... ●〇〇〇〇〇〇〇〇〇"},
        {10, "描画中... ●●〇〇〇〇〇〇〇〇"}, {55, "描画中... ●●●●●●〇〇〇〇"},
        {89, "描画中... ●●●●●●●●●〇"},        {90, "描画中... ●●●●●●●●●●"},
        {95, "描画中... ●●●●●●●●●●"},         {100, "描画中... ●●●●●●●●●●"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(ProgressText(QStringLiteral("描画中..."), c.percent), QString::fromUtf8(c.expected));
    }
}

TEST(ShellTexts, ProgressKindsAndBusyTime) {
    EXPECT_EQ(ProgressKindText(1), QStringLiteral("処理中..."));
    EXPECT_EQ(ProgressKindText(2), QStringLiteral("読み込み中..."));
    EXPECT_EQ(ProgressKindText(3), QStringLiteral("書き込み中..."));
    // An unknown kind gives an empty string.
    EXPECT_EQ(ProgressKindText(7), QString());
    // Milliseconds are shown as seconds with six decimals; a negative time shows as zero.
    EXPECT_EQ(BusyTimeText(1234), QStringLiteral("処理時間: 1.234000 秒\n"));
    EXPECT_EQ(BusyTimeText(-5), QStringLiteral("処理時間: 0.000000 秒\n"));
}

TEST(ShellTexts, DefaultFileNameIsTheLocalTime) {
    // The time zone is set to UTC and then reloaded with tzset, so that local time equals UTC for
    // the check.
    qputenv("TZ", "UTC");
#ifdef _WIN32
    _tzset();
#else
    tzset();
#endif
    // 2025-01-02 03:04:05 UTC
    EXPECT_EQ(DefaultFileName(1735787045), QStringLiteral("20250102-030405"));
}

TEST(ShellTexts, StatusAndErrorTexts) {
    EXPECT_EQ(ReadingStatus(QStringLiteral("/a/b.mb")), QStringLiteral("ファイル[/a/b.mb]から読み込み中..."));
    EXPECT_EQ(WritingStatus(QStringLiteral("/a/b.mb")), QStringLiteral("ファイル[/a/b.mb]に書き込み中..."));
    EXPECT_EQ(OpenErrorText(-14), QStringLiteral("【ヌリモコ】のファイルではありません。"));
    EXPECT_EQ(OpenErrorText(-15), QStringLiteral("【ヌリモコ】ファイルのバージョンが異なります。"));
    // These two codes share the same unreadable-file text.
    EXPECT_EQ(OpenErrorText(-12), QStringLiteral("【ヌリモコ】ファイルを読めませんでした。"));
    EXPECT_EQ(OpenErrorText(-11), QStringLiteral("【ヌリモコ】ファイルを読めませんでした。"));
    // A document too large for the memory is not a file that cannot be read.
    EXPECT_EQ(OpenErrorText(-1), QStringLiteral("ﾒﾓﾘｰ不足です。"));
}

TEST(ShellTexts, FiltersBecomeFileDialogFilters) {
    // The open filter writes "all files" with half-width ﾌｧｲﾙ, the save filter with full-width
    // ファイル.
    EXPECT_EQ(QtFileFilter(ShellText::PaintOpenFilter),
              QStringLiteral("MBファイル (*.mb);;すべてのﾌｧｲﾙ (*.*)"));
    EXPECT_EQ(QtFileFilter(ShellText::PaintSaveFilter),
              QStringLiteral("MBファイル (*.mb);;すべてのファイル (*.*)"));
    EXPECT_EQ(QtFileFilter(ShellText::PictureFilter),
              QStringLiteral("Bitmapﾌｧｲﾙ (*.bmp);;PNGﾌｧｲﾙ (*.png);;すべてのﾌｧｲﾙ (*.*)"));
}

TEST(ShellTexts, ManualBesideTheExecutable) {
    EXPECT_EQ(ManualPath(QStringLiteral("/opt/nurimoko/bin/nurimoko")),
              QStringLiteral("/opt/nurimoko/bin/「ヌリモコ」説明書.pdf"));
    // The manual's name is joined with '/' even after a backslash path.
    EXPECT_EQ(ManualPath(QStringLiteral("C:\\Tools\\paint.exe")),
              QStringLiteral("C:\\Tools/「ヌリモコ」説明書.pdf"));
}

TEST(ShellTexts, ThousandsAreGroupedWithCommas) {
    EXPECT_EQ(GroupThousands(0), QStringLiteral("0"));
    EXPECT_EQ(GroupThousands(999), QStringLiteral("999"));
    EXPECT_EQ(GroupThousands(1000), QStringLiteral("1,000"));
    EXPECT_EQ(GroupThousands(1500), QStringLiteral("1,500"));
    EXPECT_EQ(GroupThousands(1234567), QStringLiteral("1,234,567"));
    // A negative number keeps its sign in front of the first group.
    EXPECT_EQ(GroupThousands(-1234), QStringLiteral("-1,234"));
}

// The memory question names the size, the megabytes the canvas needs (a part of a megabyte counts as a
// whole one) and the machine's megabytes (only whole ones), grouped with commas.
TEST(ShellTexts, TheLargeCanvasQuestionNamesTheSizeAndTheMemory) {
    struct Case {
        std::int32_t width;
        std::int32_t height;
        std::uint64_t needed;
        std::uint64_t machine;
        const char* neededText;
        const char* machineText;
    };
    const std::uint64_t mega = 1048576;
    const std::vector<Case> cases = {
        {99999, 720, 7056 * mega + 1, 24105 * mega + mega - 1, "7,057", "24,105"},
        {1280, 720, 90 * mega, 4096 * mega, "90", "4,096"},
        {1, 1, 1, 2 * mega, "1", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(LargeCanvasQuestion(c.width, c.height, c.needed, c.machine),
                  QStringLiteral("横 %1 x 縦 %2 のキャンバスには約 %3 Mバイトのメモリーが必要です。\n"
                                 "このコンピューターのメモリー（%4 Mバイト）の4分の1を超えるため、"
                                 "作成に時間がかかり、その間は操作できません。\n作成しますか？")
                      .arg(c.width)
                      .arg(c.height)
                      .arg(QString::fromUtf8(c.neededText), QString::fromUtf8(c.machineText)));
    }
}

} // namespace
