/*
 * Builds the shell's texts for the user. These include progress bars of ten symbols, status and
 * error lines, and a timestamp file name. Qt file-dialog filters are built from "|"-separated
 * filter strings, and the manual's path sits beside the executable. The large-canvas question
 * shows its megabyte figures grouped by thousands.
 */
#include "qtshared/ShellTexts.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>

QString ProgressText(const QString& text, int percent) {
    // Truncating percent/10+1 gives 1 filled symbol at 0 %, 5 at 45 % and 11 at 100 %. The clamp
    // caps that at 10 and turns a negative result, such as -1 at -20 %, into 0.
    int filled = static_cast<int>(percent / 10.0 + 1.0);
    filled = std::clamp(filled, 0, 10);
    QString out = text + QStringLiteral(" ");
    out += QString(QStringLiteral("●")).repeated(filled);
    out += QString(QStringLiteral("〇")).repeated(10 - filled);
    return out;
}

QString ProgressKindText(int kind) {
    switch (kind) {
    case 1:
        return QStringLiteral("処理中...");
    case 2:
        return QStringLiteral("読み込み中...");
    case 3:
        return QStringLiteral("書き込み中...");
    default:
        return QString();
    }
}

QString BusyTimeText(std::int64_t elapsedMilliseconds) {
    // Negative times show as 0. %f prints six decimals, so 1500 ms reads 1.500000.
    const double seconds = static_cast<double>(std::max<std::int64_t>(0, elapsedMilliseconds)) * 0.001;
    return QString::asprintf("処理時間: %f 秒\n", seconds);
}

QString DefaultFileName(std::time_t now) {
    // fromSecsSinceEpoch gives local time, so the name follows the machine's time zone.
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(now))
        .toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString ReadingStatus(const QString& path) {
    return QStringLiteral("ファイル[%1]から読み込み中...").arg(path);
}

QString WritingStatus(const QString& path) {
    return QStringLiteral("ファイル[%1]に書き込み中...").arg(path);
}

QString OpenErrorText(ResultCode code) {
    if (code == Result::UnsupportedFormat) {
        return QStringLiteral("【ヌリモコ】のファイルではありません。");
    }
    if (code == Result::VersionMismatch) {
        return QStringLiteral("【ヌリモコ】ファイルのバージョンが異なります。");
    }
    // The file may be sound; the machine lacks the memory for the painting it holds.
    if (code == Result::OutOfMemory) {
        // Only an out-of-memory failure shows the shared result message. Every other code falls
        // through to the generic text.
        return QString::fromUtf8(ResultMessage(code));
    }
    return QStringLiteral("【ヌリモコ】ファイルを読めませんでした。");
}

QString QtFileFilter(const char* filter) {
    const QStringList parts = QString::fromUtf8(filter).split(QLatin1Char('|'));
    QStringList entries;
    // Parts come in description and pattern pairs. The empty description left by the closing "||"
    // ends the list, and an unpaired last part is ignored. For example, "A (*.a)|*.a|B|*.b||"
    // splits into six parts and stops at the fifth.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) {
            break;
        }
        QString description = parts[i];
        // A description that does not show its pattern gets it appended, as the file dialog needs it.
        if (!description.contains(QLatin1Char('('))) {
            // In that example, the pair B and *.b becomes "B (*.b)".
            description += QStringLiteral(" (%1)").arg(parts[i + 1]);
        }
        entries << description;
    }
    return entries.join(QStringLiteral(";;"));
}

QString ManualPath(const QString& executablePath) {
    // Both separators are searched, so Windows-style and Qt-style paths both work. With neither
    // present the folder is empty and the result starts with "/".
    const qsizetype slash =
        std::max(executablePath.lastIndexOf(QLatin1Char('/')), executablePath.lastIndexOf(QLatin1Char('\\')));
    const QString folder = slash >= 0 ? executablePath.left(slash) : QString();
    return QStringLiteral("%1/%2").arg(folder, QString::fromUtf8(ShellText::ManualFileName));
}

QString ManualNotOpenedText(const QString& path) {
    return QStringLiteral("説明書を開けませんでした。\n%1").arg(path);
}

QString GroupThousands(long long value) {
    const bool negative = value < 0;
    QString digits = QString::number(negative ? -value : value);
    // Commas go in from the right, every three digits. For "1234567" the first comma goes before
    // index 4 and the next before index 1, and the sign is added afterwards.
    for (qsizetype pos = digits.size() - 3; pos > 0; pos -= 3) {
        digits.insert(pos, QLatin1Char(','));
    }
    return negative ? QStringLiteral("-") + digits : digits;
}

QString LargeCanvasQuestion(std::int32_t width, std::int32_t height, std::uint64_t neededBytes,
                            std::uint64_t machineBytes) {
    constexpr std::uint64_t mega = 1048576;
    // Needed memory is rounded up, so 1048577 bytes count as 2 megabytes. The machine's figure
    // below is rounded down by plain division.
    const std::uint64_t needed = neededBytes / mega + (neededBytes % mega != 0 ? 1 : 0);
    return QStringLiteral("横 %1 x 縦 %2 のキャンバスには約 %3 Mバイトのメモリーが必要です。\n"
                          "このコンピューターのメモリー（%4 Mバイト）の4分の1を超えるため、"
                          "作成に時間がかかり、その間は操作できません。\n"
                          "作成しますか？")
        .arg(width)
        .arg(height)
        .arg(GroupThousands(static_cast<long long>(needed)))
        .arg(GroupThousands(static_cast<long long>(machineBytes / mega)));
}
