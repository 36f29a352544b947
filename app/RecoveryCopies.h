#pragma once
// The recovery copies of the painting: while it has unsaved changes it is copied now and then, at an idle
// moment, into the recovery folder; only the bytes are taken on the window's thread, the file is written
// on a worker thread. The copy goes when the changes are saved or given up. A write that fails is said
// once on the status line, and tried again at the next due moment.

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/ResultCode.h"

class QTimer;
class RecoverySchedule;
class RecoveryStore;
struct LeftCopy;

class RecoveryCopies : public QObject {
public:
    // What the copies ask of the painting.
    struct Painting {
        std::function<bool()> unsaved;
        // No stroke or path under way, no busy state, no dialog open.
        std::function<bool()> idle;
        // Counts every change of the painting.
        std::function<std::uint64_t()> changes;
        // The painting as a paint document.
        std::function<ResultCode(std::vector<std::uint8_t>&)> encode;
        // The file the painting belongs to, or empty.
        std::function<QString()> origin;
        std::function<void(const char*)> status;
    };
    // Copies into `folder` every `seconds` (0: none) by `clock` (milliseconds; empty: a steady clock).
    RecoveryCopies(const QString& folder, qint64 seconds, std::function<qint64()> clock, Painting painting,
                   QObject* parent);
    ~RecoveryCopies() override;

    RecoveryStore& Store() { return *store_; }
    // The timer's tick: writes the copy when one is due.
    void Tick();
    // The painting's changes are saved or given up: the copy is deleted.
    void NoLongerNeeded();
    // A copy left by another program becomes this one's, as the copy of the painting restored from it,
    // at `changes`. Should that fail, the left copy stays where it is.
    void Adopt(const LeftCopy& copy, std::uint64_t changes);
    // Milliseconds the window's thread spent on the last copy (taking the document's bytes).
    qint64 LastCopyMillis() const { return lastCopyMillis_; }

private:
    qint64 Now() const;

    Painting painting_;
    std::function<qint64()> clock_;
    std::unique_ptr<RecoveryStore> store_;
    std::unique_ptr<RecoverySchedule> schedule_;
    QTimer* timer_ = nullptr;
    qint64 lastCopyMillis_ = -1;
    bool failed_ = false;
};
