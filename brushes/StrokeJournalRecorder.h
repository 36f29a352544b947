/*
 * Adapts the undo journal to the stroke recorder interface. Each of the four record calls moves
 * its vectors into the matching journal call and passes the journal's result back through Count.
 * Failures reports how many results were not success. The journal is held by reference, so it must
 * outlive the recorder.
 */
#pragma once
// Records finished strokes in the view's undo journal.

#include <cstdint>
#include <utility>

#include "brushes/StrokeServices.h"
#include "persistence/UndoJournal.h"

class StrokeJournalRecorder : public StrokeRecorder {
public:
    explicit StrokeJournalRecorder(UndoJournal& journalRef) : journal(journalRef) {}

    ResultCode RecordAdd(std::vector<std::int32_t> ids) override {
        return Count(journal.RecordAdd(std::move(ids)));
    }
    ResultCode RecordErase(std::vector<std::int32_t> ids) override {
        return Count(journal.RecordErase(std::move(ids)));
    }
    ResultCode RecordMove(std::vector<std::int32_t> ids, std::vector<Position3> oldPositions,
                          std::vector<Position3> newPositions) override {
        return Count(journal.RecordMove(std::move(ids), std::move(oldPositions), std::move(newPositions)));
    }
    ResultCode RecordRecolour(std::vector<std::int32_t> ids, std::vector<PaintColour> oldColours,
                              std::vector<PaintColour> newColours) override {
        return Count(journal.RecordRecolour(std::move(ids), std::move(oldColours), std::move(newColours)));
    }

    // Strokes the journal failed to record: they stay on the canvas without a step of their own.
    std::uint64_t Failures() const { return failures; }

private:
    // The result goes back to the caller unchanged; only a non-success result adds one to the
    // tally.
    ResultCode Count(ResultCode result) {
        if (result != Result::Success) {
            ++failures;
        }
        return result;
    }

    UndoJournal& journal;
    std::uint64_t failures = 0;
};
