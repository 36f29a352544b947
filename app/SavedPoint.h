#pragma once
// Where the painting stands against its document: the step of the undo history that matches what was
// last saved or opened (or the new canvas), so that undoing or redoing back to that step leaves nothing
// unsaved, and a step anywhere else does.

#include <cstdint>

#include "persistence/UndoJournal.h"

class SavedPoint {
public:
    // The painting as it is now is its document (saved, opened or new): the journal's current step,
    // with `unrecorded` the count of changes the history failed to record so far.
    void Mark(const UndoJournal& journal, std::uint64_t unrecorded) {
        known_ = journal.Position() >= 0;
        position_ = journal.Position();
        step_ = known_ ? journal.Entries()[static_cast<std::size_t>(position_)].step : 0;
        unrecorded_ = unrecorded;
    }
    // No step of the history is the document (a painting restored from a recovery copy, or a history
    // begun anew on a painting that a failed open left).
    void Forget() { known_ = false; }
    // The journal stands on the document's step and no change went unrecorded since: the painting is
    // exactly its document. A step recorded after undoing below it takes its place, and is another step.
    bool Matches(const UndoJournal& journal, std::uint64_t unrecorded) const {
        if (!known_ || unrecorded != unrecorded_ || journal.Position() != position_) {
            return false;
        }
        return journal.Entries()[static_cast<std::size_t>(position_)].step == step_;
    }

private:
    bool known_ = false;
    std::int32_t position_ = -1;
    std::uint32_t step_ = 0;
    std::uint64_t unrecorded_ = 0;
};
