#include "app/RecoveryCopies.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "persistence/RecoverySchedule.h"
#include "persistence/RecoveryStore.h"
#include "qtshared/ShellTexts.h"

namespace {
// How often the timer looks whether a copy is due; a copy that falls on a busy moment waits this long.
constexpr qint64 kCheckMillis = 1000;

qint64 SteadyMillis() {
    static QElapsedTimer clock;
    if (!clock.isValid()) {
        clock.start();
    }
    return clock.elapsed();
}
} // namespace

RecoveryCopies::RecoveryCopies(const QString& folder, qint64 seconds, std::function<qint64()> clock,
                               Painting painting, QObject* parent)
    : QObject(parent), painting_(std::move(painting)), clock_(std::move(clock)) {
    store_ =
        std::make_unique<RecoveryStore>(folder.toUtf8().toStdString(), QCoreApplication::applicationPid(),
                                        QDateTime::currentMSecsSinceEpoch());
    schedule_ = std::make_unique<RecoverySchedule>(seconds * 1000, Now());
    if (schedule_->Enabled()) {
        timer_ = new QTimer(this);
        timer_->setInterval(static_cast<int>(std::min(kCheckMillis, seconds * 1000)));
        connect(timer_, &QTimer::timeout, this, &RecoveryCopies::Tick);
        timer_->start();
    }
}

RecoveryCopies::~RecoveryCopies() = default;

qint64 RecoveryCopies::Now() const {
    return clock_ ? clock_() : SteadyMillis();
}

void RecoveryCopies::Tick() {
    if (const std::optional<ResultCode> written = store_->TakeWriteResult()) {
        // Said once per run of failures: the pane would otherwise repeat it every few seconds.
        if (*written != Result::Success && !failed_) {
            painting_.status(ShellText::RecoveryWriteFailed);
        }
        failed_ = *written != Result::Success;
        if (failed_) {
            schedule_->Forget();
        }
    }
    RecoveryMoment moment;
    moment.nowMillis = Now();
    moment.modified = painting_.unsaved();
    moment.idle = painting_.idle();
    moment.changeCount = painting_.changes();
    if (!schedule_->Due(moment) || store_->Writing()) {
        return;
    }
    // Only the bytes are taken here, on the window's thread; the file is written on a worker thread.
    QElapsedTimer spent;
    spent.start();
    std::vector<std::uint8_t> document;
    if (painting_.encode(document) != Result::Success) {
        return;
    }
    if (!store_->BeginWrite(std::move(document), painting_.origin().toUtf8().toStdString())) {
        return;
    }
    lastCopyMillis_ = spent.elapsed();
    schedule_->Written(moment.nowMillis, moment.changeCount);
}

void RecoveryCopies::NoLongerNeeded() {
    store_->DeleteOwnCopy();
    schedule_->Forget();
}

void RecoveryCopies::Adopt(const LeftCopy& copy, std::uint64_t changes) {
    if (store_->Adopt(copy, copy.originalPath) == Result::Success) {
        schedule_->Written(Now(), changes);
    }
}
