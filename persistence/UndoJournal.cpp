/*
 * Keeps an undo history as one small file per step in a folder the journal locks, so two running
 * programs never write into or empty each other's folder. The Record methods first serialise a
 * step into memory: a background picture, a list of metaball ids, or ids with before and after
 * triples. They write it through SafeFileWriter under a name built from the step counter, then
 * Push an entry, which drops every redo entry after the current position and deletes its files.
 * Undo and Redo hand an entry to ApplyStep, which reads the file back and changes the canvas;
 * position moves only when that succeeds. Init must come first, since it sets the canvas and takes
 * the folder.
 */
#include "persistence/UndoJournal.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/PaintCanvas.h"
#include "persistence/ImageBlock.h"
#include "persistence/PlatformFile.h"
#include "persistence/SafeFileWriter.h"

namespace {

// How many sibling folders ("UNDO-2", "UNDO-3", …) are tried when other running programs hold the
// first ones.
constexpr int kMaxSiblingFolders = 32;

// One record of a metaball-id file; the triples are used by the move and recolour layouts only.
struct IdRecord {
    std::int32_t id = 0;
    float before[3] = {};
    float after[3] = {};
};

// Keeps at least one character, so "/" stays "/", while "UNDO//" becomes "UNDO". This matters
// because paths are built as folder + "/" + name and siblings as folder + "-2".
std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) {
        path.pop_back();
    }
    return path;
}

// Reads a whole metaball-id file before anything is applied: -11 when it cannot be opened, -14 for
// a negative count, -12 when the file is shorter than its count says.
ResultCode ReadIdRecords(const std::string& path, bool withTriples, std::vector<IdRecord>& records) {
    BlockReader in;
    const ResultCode opened = in.Open(path);
    if (opened != Result::Success) {
        return opened;
    }
    std::int32_t count = 0;
    if (!in.ReadInt32(count)) {
        return Result::FileReadFailed;
    }
    if (count < 0) {
        return Result::UnsupportedFormat;
    }
    // 28 bytes per record is one int32 id plus six floats (4 + 6 × 4). Checking the length before
    // resize rejects a huge count before any memory is allocated for it.
    const std::uint64_t recordSize = withTriples ? 28 : 4;
    if (in.Remaining() < static_cast<std::uint64_t>(count) * recordSize) {
        return Result::FileReadFailed;
    }
    records.resize(static_cast<std::size_t>(count));
    for (IdRecord& r : records) {
        if (!in.ReadInt32(r.id)) {
            return Result::FileReadFailed;
        }
        if (withTriples) {
            for (float& v : r.before) {
                if (!in.ReadFloat(v)) {
                    return Result::FileReadFailed;
                }
            }
            for (float& v : r.after) {
                if (!in.ReadFloat(v)) {
                    return Result::FileReadFailed;
                }
            }
        }
    }
    return Result::Success;
}

// The contents of a metaball-id file with triples (move, recolour), as ReadIdRecords reads it: the
// count, then each id with its value before and after. -25 when the lists differ in length.
template <typename Value, typename ToTriple>
ResultCode WriteIdRecords(const std::vector<std::int32_t>& ids, const std::vector<Value>& before,
                          const std::vector<Value>& after, BufferWriter& contents, ToTriple triple) {
    if (before.size() != ids.size() || after.size() != ids.size()) {
        return Result::BadParameter;
    }
    // The layout is an int32 count, then for each id the id, its before triple and its after
    // triple; ReadIdRecords reads it back in that same order.
    bool ok = contents.WriteInt32(static_cast<std::int32_t>(ids.size()));
    for (std::size_t i = 0; ok && i < ids.size(); ++i) {
        ok = contents.WriteInt32(ids[i]);
        for (const Value* value : {&before[i], &after[i]}) {
            for (const float v : triple(*value)) {
                // Once one write fails, ok stays false and nothing more is written.
                ok = ok && contents.WriteFloat(v);
            }
        }
    }
    return ok ? Result::Success : Result::FileWriteFailed;
}

float ClampUnit(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

// folder starts as the preferred name so Folder() has a value before Init. ClearFolder and Record
// still do nothing until the lock is held.
UndoJournal::UndoJournal(std::string folder, std::string fallbackFolder)
    : preferredFolder(WithoutTrailingSeparators(std::move(folder))),
      fallbackFolder(WithoutTrailingSeparators(std::move(fallbackFolder))), folder(preferredFolder) {}

UndoJournal::~UndoJournal() {
    ClearFolder();
    ReleaseFolder();
}

std::string UndoJournal::BackgroundFileName(std::uint32_t step) {
    char name[64];
    // Step 12 gives "000012.BACKGROUND.undo". Zero padding keeps names sorting in step order up to
    // 999999; larger steps just get longer names.
    std::snprintf(name, sizeof name, "%06u.BACKGROUND.undo", step);
    return name;
}

std::string UndoJournal::IdsFileName(std::uint32_t step) {
    char name[64];
    std::snprintf(name, sizeof name, "%06u.METABALL_ID.undo", step);
    return name;
}

std::string UndoJournal::PathOf(const std::string& name) const {
    return folder + "/" + name;
}

bool UndoJournal::TakeFolder(const std::string& candidate) {
    std::error_code error;
    const std::filesystem::path place = platform::PathFromUtf8(candidate);
    // Errors from create_directories are ignored; the is_directory check alone decides.
    std::filesystem::create_directories(place, error);
    if (!std::filesystem::is_directory(place, error)) {
        return false;
    }
    // Another running program holds this folder: emptying it would destroy that program's history.
    platform::FileLock taken;
    // The lock is tried in a local object and moved in only on success, so a failed attempt never
    // touches the lock already held.
    if (!taken.TryLock(candidate + "/" + LockFileName())) {
        return false;
    }
    lock = std::move(taken);
    folder = candidate;
    return true;
}

void UndoJournal::ReleaseFolder() {
    lock.Release();
}

void UndoJournal::Init(PaintCanvas& target) {
    canvas = &target;
    ReleaseFolder();
    folder.clear();
    // Tries the preferred base, then the fallback. For each base it tries "base", "base-2" up to
    // "base-32", and the first folder taken stops all further tries. If none is taken, folder
    // stays empty and every Record fails with FileOpenFailed.
    for (const std::string& base : {preferredFolder, fallbackFolder}) {
        if (base.empty() || !folder.empty()) {
            continue;
        }
        for (int n = 1; n <= kMaxSiblingFolders; ++n) {
            if (TakeFolder(n == 1 ? base : base + "-" + std::to_string(n))) {
                break;
            }
        }
    }
    stepCounter = 0;
    entries.clear();
    position = -1;
    // Run after the folder is taken, to delete step files left by an earlier run in that folder.
    ClearFolder();
}

void UndoJournal::ClearFolder() {
    // Only the journal that holds the folder's lock may empty it: before Init, or when no folder could
    // be taken, the folder may be another running program's history.
    if (folder.empty() || !lock.IsHeld()) {
        return;
    }
    std::error_code error;
    std::filesystem::directory_iterator it(platform::PathFromUtf8(folder), error);
    const std::filesystem::directory_iterator end;
    // An item that cannot be deleted (held open elsewhere) stays; clearing goes on with the rest.
    while (!error && it != end) {
        const std::filesystem::directory_entry item = *it;
        std::error_code itemError;
        if (!item.is_directory(itemError) && item.path().filename() != LockFileName()) {
            std::filesystem::remove(item.path(), itemError);
        }
        it.increment(error);
    }
}

ResultCode UndoJournal::Reset() {
    stepCounter = 0;
    entries.clear();
    position = -1;
    ClearFolder();
    // The initial entry becomes step 0 at position 0. Undo needs position 1 or more, so this entry
    // is never undone. It is still the earliest background that undoing a background step can fall
    // back to.
    return RecordBackgroundAs(UndoInitial);
}

ResultCode UndoJournal::RecordBackground() {
    return RecordBackgroundAs(UndoBackground);
}

ResultCode UndoJournal::RecordBackgroundAs(std::int32_t kind) {
    if (!canvas) {
        return Result::NoData;
    }
    BufferWriter contents;
    // The whole background is serialised into memory first, so a serialisation failure writes no
    // file and adds no entry.
    const ResultCode written = WriteImageBlock(canvas->backgroundImage, &contents);
    if (written != Result::Success) {
        return written;
    }
    return Record(kind, contents.bytes);
}

ResultCode UndoJournal::RecordAdd(std::vector<std::int32_t> ids) {
    return RecordIds(UndoAdd, ids);
}

ResultCode UndoJournal::RecordErase(std::vector<std::int32_t> ids) {
    return RecordIds(UndoErase, ids);
}

ResultCode UndoJournal::RecordIds(std::int32_t kind, const std::vector<std::int32_t>& ids) {
    BufferWriter contents;
    // The same layout ReadIdRecords reads with withTriples false: a count, then one int32 per id.
    bool ok = contents.WriteInt32(static_cast<std::int32_t>(ids.size()));
    for (std::int32_t id : ids) {
        ok = ok && contents.WriteInt32(id);
    }
    return ok ? Record(kind, contents.bytes) : Result::FileWriteFailed;
}

ResultCode UndoJournal::RecordMove(std::vector<std::int32_t> ids, std::vector<Position3> oldPositions,
                                   std::vector<Position3> newPositions) {
    BufferWriter contents;
    const ResultCode made = WriteIdRecords(ids, oldPositions, newPositions, contents, [](const Position3& p) {
        return std::array<float, 3>{p.x, p.y, p.z};
    });
    return made == Result::Success ? Record(UndoMove, contents.bytes) : made;
}

ResultCode UndoJournal::RecordRecolour(std::vector<std::int32_t> ids, std::vector<PaintColour> oldColours,
                                       std::vector<PaintColour> newColours) {
    BufferWriter contents;
    const ResultCode made = WriteIdRecords(ids, oldColours, newColours, contents, [](const PaintColour& c) {
        return std::array<float, 3>{c.red, c.green, c.blue};
    });
    return made == Result::Success ? Record(UndoRecolour, contents.bytes) : made;
}

ResultCode UndoJournal::Record(std::int32_t kind, const std::vector<std::uint8_t>& contents) {
    // A step file written into a folder this journal does not hold could replace another program's.
    if (folder.empty() || !lock.IsHeld()) {
        return Result::FileOpenFailed;
    }
    UndoEntry entry;
    entry.step = stepCounter;
    entry.kind = kind;
    std::string name;
    // Background kinds fill backgroundFile and all others fill idsFile. ApplyStep and its backward
    // search for earlier backgrounds rely on this split.
    if (kind == UndoInitial || kind == UndoBackground) {
        name = entry.backgroundFile = BackgroundFileName(entry.step);
    } else {
        name = entry.idsFile = IdsFileName(entry.step);
    }
    // The file is written before Push, so a failed write leaves the entries, position and counter
    // unchanged.
    const ResultCode written = SafeFileWriter::WriteFile(PathOf(name), contents.data(), contents.size());
    if (written != Result::Success) {
        return written;
    }
    Push(entry);
    return Result::Success;
}

void UndoJournal::Push(const UndoEntry& entry) {
    // With 5 entries at position 2 (two steps undone), position becomes 3. The files of entries 3
    // and 4 are removed, the list is cut to 3, and the new entry becomes index 3. Errors from
    // remove are ignored.
    position += 1;
    std::error_code error;
    for (std::size_t i = static_cast<std::size_t>(position); i < entries.size(); ++i) {
        for (const std::string* name : {&entries[i].idsFile, &entries[i].backgroundFile}) {
            if (!name->empty()) {
                std::filesystem::remove(platform::PathFromUtf8(PathOf(*name)), error);
            }
        }
    }
    entries.resize(static_cast<std::size_t>(position));
    entries.push_back(entry);
    // The counter never goes back, so a new step's file name never equals that of a kept entry.
    stepCounter += 1;
}

int UndoJournal::RenderTouched(UpdateRect& rect) {
    // EndOperation runs only after a successful render; the render's code is returned either way.
    canvas->BeginOperation();
    const ResultCode rendered = canvas->Render(rect);
    if (rendered == Result::Success) {
        canvas->EndOperation();
    }
    return rendered;
}

int UndoJournal::ApplyIdsFile(const std::string& name, std::uint8_t state, UpdateRect& rect) {
    std::vector<IdRecord> records;
    const ResultCode read = ReadIdRecords(PathOf(name), false, records);
    if (read != Result::Success) {
        return read;
    }
    // The area starts empty and grows by the bounds of each id the store contains. Ids no longer
    // in the store are skipped.
    rect = UpdateRect::Empty();
    if (canvas->store) {
        for (const IdRecord& r : records) {
            if (!canvas->store->Contains(r.id)) {
                continue;
            }
            canvas->store->records[static_cast<std::size_t>(r.id)].state = state;
            const UpdateRect bounds = canvas->MetaballBounds(r.id);
            if (bounds.valid) {
                rect.Union(bounds);
            }
        }
    }
    return RenderTouched(rect);
}

int UndoJournal::ApplyMoveFile(const std::string& name, bool undo, UpdateRect& rect) {
    std::vector<IdRecord> records;
    const ResultCode read = ReadIdRecords(PathOf(name), true, records);
    if (read != Result::Success) {
        return read;
    }
    // Undo walks backwards so that a metaball moved twice in one stroke ends where it started.
    const auto move = [&](const IdRecord& r) {
        const float* p = undo ? r.before : r.after;
        UpdateRect left = UpdateRect::Empty();
        UpdateRect reached = UpdateRect::Empty();
        // MoveMetaball reports both the area the metaball left and the area it reached; both are
        // added so the old and new spots are redrawn.
        canvas->MoveMetaball(r.id, p[0], p[1], p[2], left, reached);
        for (const UpdateRect& part : {left, reached}) {
            if (part.valid) {
                rect.Union(part);
            }
        }
    };
    if (undo) {
        std::for_each(records.rbegin(), records.rend(), move);
    } else {
        std::for_each(records.begin(), records.end(), move);
    }
    return RenderTouched(rect);
}

int UndoJournal::ApplyRecolourFile(const std::string& name, bool undo, UpdateRect& rect) {
    std::vector<IdRecord> records;
    const ResultCode read = ReadIdRecords(PathOf(name), true, records);
    if (read != Result::Success) {
        return read;
    }
    if (canvas->store) {
        for (const IdRecord& r : records) {
            if (!canvas->store->Contains(r.id)) {
                continue;
            }
            const float* colour = undo ? r.before : r.after;
            Metaball& m = canvas->store->records[static_cast<std::size_t>(r.id)];
            // Colours read from the file are clamped into 0 to 1 before they are stored.
            m.red = ClampUnit(colour[0]);
            m.green = ClampUnit(colour[1]);
            m.blue = ClampUnit(colour[2]);
            const UpdateRect bounds = canvas->MetaballBounds(r.id);
            if (bounds.valid) {
                rect.Union(bounds);
            }
        }
    }
    return RenderTouched(rect);
}

int UndoJournal::RestoreBackground(const std::string& name, UpdateRect& rect) {
    RasterImage scratch;
    {
        BlockReader in;
        const ResultCode opened = in.Open(PathOf(name));
        if (opened != Result::Success) {
            return opened;
        }
        // A background too large for the memory says so; every other failure is a failed read.
        const ResultCode read = ReadImageBlock(&in, scratch);
        if (read == Result::OutOfMemory) {
            return read;
        }
        if (read != Result::Success) {
            return Result::FileReadFailed;
        }
    }
    RasterImage& background = canvas->backgroundImage;
    // The copy is made only when pixel sizes match and both pictures have pixels. Otherwise the
    // background stays as it is, but the whole canvas is still composed.
    if (scratch.bytesPerPixel == background.bytesPerPixel && !scratch.IsEmpty() && !background.IsEmpty()) {
        background.CopyOverlap(scratch);
    }
    rect = UpdateRect::Make(0, 0, canvas->width - 1, canvas->height - 1);
    canvas->Compose(rect);
    return Result::Success;
}

int UndoJournal::Undo(UpdateRect& rect) {
    if (position < 1 || !canvas) {
        return Result::NoData;
    }
    // The kind is read before applying the step because the positive kind is the return value.
    // Position drops only after ApplyStep succeeds.
    const std::int32_t kind = entries[static_cast<std::size_t>(position)].kind;
    const int result = ApplyStep(position, true, rect);
    if (result < 0) {
        return result;
    }
    position -= 1;
    return kind;
}

int UndoJournal::Redo(UpdateRect& rect) {
    if (!CanRedo() || !canvas) {
        return Result::NoData;
    }
    // Redo applies the entry just after position and moves position onto it only on success.
    const std::int32_t kind = entries[static_cast<std::size_t>(position + 1)].kind;
    const int result = ApplyStep(position + 1, false, rect);
    if (result < 0) {
        return result;
    }
    position += 1;
    return kind;
}

int UndoJournal::ApplyStep(std::int32_t index, bool undo, UpdateRect& rect) {
    const UndoEntry& e = entries[static_cast<std::size_t>(index)];
    switch (e.kind) {
    case UndoAdd:
        return ApplyIdsFile(e.idsFile, undo ? MetaballErased : MetaballLive, rect);
    case UndoErase:
        return ApplyIdsFile(e.idsFile, undo ? MetaballLive : MetaballErased, rect);
    case UndoMove:
        return ApplyMoveFile(e.idsFile, undo, rect);
    case UndoRecolour:
        return ApplyRecolourFile(e.idsFile, undo, rect);
    case UndoBackground:
        if (!undo) {
            // Redo restores this entry's own picture, which is the background recorded after the
            // change.
            return e.backgroundFile.empty() ? Result::Success : RestoreBackground(e.backgroundFile, rect);
        }
        // The background before this step is the one recorded by the nearest earlier background entry.
        for (std::int32_t i = index - 1; i >= 0; --i) {
            const std::string& earlier = entries[static_cast<std::size_t>(i)].backgroundFile;
            if (!earlier.empty()) {
                return RestoreBackground(earlier, rect);
            }
        }
        return Result::Success;
    // UndoInitial and any unknown kind change nothing and count as success.
    default:
        return Result::Success;
    }
}
