/*
 * Checks how the information dialog formats size, particle count and memory. It also checks the
 * private-memory reading behind the memory figure: anonymous resident plus swapped kilobytes taken
 * from a status text, which must grow when the test holds 64 MiB. Finally, the dialog must fill
 * its labels from a canvas when painted.
 */
#include "dialogs/CDlgInformation.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <cstddef>
#include <vector>

#include "QtTestApp.h"
#include "engine/PaintCanvas.h"
#include "qtshared/ProcessMemory.h"

namespace {

// MemoryText shows whole mebibytes rounded down: 5 × 1048576 + 1048575 bytes is one byte short of
// 6 MiB and reads 5. Values of a thousand and up get comma groups, and an absent reading gives no
// text.
TEST(InformationDialog, TextsOfSizeParticlesAndMemory) {
    EXPECT_EQ(CDlgInformation::SizeText(1280, 720), QStringLiteral("1280 x 720"));
    EXPECT_EQ(CDlgInformation::ParticleText(999), QStringLiteral("999"));
    EXPECT_EQ(CDlgInformation::ParticleText(1500), QStringLiteral("1,500"));
    EXPECT_EQ(CDlgInformation::MemoryText(5LL * 1048576 + 1048575), QStringLiteral("5  Mバイト"));
    EXPECT_EQ(CDlgInformation::MemoryText(1234LL * 1048576), QStringLiteral("1,234  Mバイト"));
    EXPECT_FALSE(CDlgInformation::MemoryText(std::nullopt).has_value());
}

// Worked: RssAnon 51200 kB plus VmSwap 1024 kB is 52224 kB, times 1024 bytes; VmRSS and RssFile
// are left out. A status without those fields gives no value.
TEST(InformationDialog, PrivateBytesComeFromAnonymousAndSwappedMemory) {
    const QString status = QStringLiteral("Name:\tnurimoko\nVmRSS:\t  90000 kB\nRssAnon:\t   51200 kB\n"
                                          "RssFile:\t 30000 kB\nVmSwap:\t    1024 kB\n");
    EXPECT_EQ(PrivateBytesFromStatus(status), std::optional<long long>(52224LL * 1024));
    EXPECT_FALSE(PrivateBytesFromStatus(QStringLiteral("Name:\tx\n")).has_value());
    EXPECT_TRUE(ProcessPrivateBytes().has_value());
}

TEST(InformationDialog, PrivateBytesGrowWithMemoryThePaintingTakes) {
    // The figure the dialog shows must follow what the program holds (a figure stuck at 0 tells the
    // painter nothing).
    const std::optional<long long> before = ProcessPrivateBytes();
    ASSERT_TRUE(before.has_value());
    // 64 MiB is allocated and written at every 4096th byte. The check passes on growth of at least
    // three quarters of it, 48 MiB. Reading held back in the failure message uses the written
    // bytes.
    constexpr std::size_t kBytes = std::size_t{64} << 20;
    std::vector<unsigned char> held(kBytes);
    for (std::size_t i = 0; i < kBytes; i += 4096) {
        held[i] = static_cast<unsigned char>(i >> 12);
    }
    const std::optional<long long> after = ProcessPrivateBytes();
    ASSERT_TRUE(after.has_value());
    EXPECT_GT(*before, 0);
    EXPECT_GE(*after - *before, static_cast<long long>(kBytes) * 3 / 4)
        << "before " << *before << ", after " << *after << " (touched: " << int{held[kBytes - 4096]} << ")";
}

TEST(InformationDialog, ShowsTheCanvasAndCountsErasedParticles) {
    TestApp();
    PaintCanvas canvas;
    canvas.width = 640;
    canvas.height = 480;
    canvas.store = std::make_unique<MetaballStore>();
    canvas.store->records.resize(1500);
    for (int i = 0; i < 500; ++i) {
        canvas.store->records[i].state = 255; // erased records still count
    }
    // The count shown is the number of records, 1500, printed as 1,500, even though 500 of them
    // have state 255.
    CDlgInformation dialog(&canvas);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("情報"));
    auto* size = dialog.findChild<QLabel*>(QStringLiteral("1041"));
    auto* count = dialog.findChild<QLabel*>(QStringLiteral("1042"));
    auto* memory = dialog.findChild<QLabel*>(QStringLiteral("1043"));
    ASSERT_TRUE(size && count && memory);
    // The labels hold placeholder text until the dialog first paints.
    EXPECT_EQ(size->text(), QStringLiteral("0 x 0"));
    dialog.grab(); // paints, which fills the fields
    EXPECT_EQ(size->text(), QStringLiteral("640 x 480"));
    EXPECT_EQ(count->text(), QStringLiteral("1,500"));
    EXPECT_TRUE(memory->text().endsWith(QStringLiteral("  Mバイト"))) << memory->text().toStdString();
}

} // namespace
