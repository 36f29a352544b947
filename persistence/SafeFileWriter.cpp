/*
 * Replaces a file only with a complete new one: bytes go into a uniquely named temporary file
 * beside the target, which is flushed, closed and then renamed over the target. A writer is used
 * as Open, any number of Write calls, then Commit. After any failure the writer is marked failed,
 * so later writes and Commit refuse, and Discard (also run by the destructor) deletes the
 * temporary. A process-wide optional byte limit, set and restored by ScopedWriteLimit, makes
 * writes past it fail as a full disc. WriteFile runs the whole sequence for one buffer.
 */
#include "persistence/SafeFileWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "persistence/FileFailure.h"
#include "persistence/PlatformFile.h"

namespace {

// The limit shared by every writer. ScopedWriteLimit keeps the previous value and puts it back in
// its destructor, so limits nest.
std::optional<std::uint64_t>& CurrentWriteLimit() {
    static std::optional<std::uint64_t> limit;
    return limit;
}

// Atomic, so two threads opening writers at once never draw the same name suffix.
std::atomic<unsigned> temporaryCounter{0};

// The file a save really replaces: a symbolic link keeps pointing at the new contents.
std::string ResolveTarget(const std::string& path) {
    const std::filesystem::path name = platform::PathFromUtf8(path);
    std::error_code error;
    if (std::filesystem::is_symlink(name, error)) {
        // When the link cannot be resolved, the original path is returned unchanged.
        const std::filesystem::path resolved = std::filesystem::canonical(name, error);
        if (!error) {
            return platform::Utf8FromPath(resolved);
        }
    }
    return path;
}

} // namespace

SafeFileWriter::ScopedWriteLimit::ScopedWriteLimit(std::uint64_t bytes) : previous(CurrentWriteLimit()) {
    CurrentWriteLimit() = bytes;
}

SafeFileWriter::ScopedWriteLimit::~ScopedWriteLimit() {
    CurrentWriteLimit() = previous;
}

SafeFileWriter::SafeFileWriter(std::string path) : target(std::move(path)) {}

SafeFileWriter::~SafeFileWriter() {
    Discard();
}

ResultCode SafeFileWriter::Open() {
    Discard();
    failed = false;
    written = 0;
    // Captured at Open, so a ScopedWriteLimit created after Open does not affect this writer.
    limit = CurrentWriteLimit();
    if (target.empty()) {
        return Result::FileOpenFailed;
    }
    // Resolved once here, so both the temporary's name and the final rename use the link's
    // destination.
    target = ResolveTarget(target);
    // The temporary file sits in the target's folder so the final rename never crosses file systems.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // For target "a.png", process 412 and counter 7 this gives "a.png.~412-7.tmp". The counter
        // rises on every attempt, so a leftover file of that name is skipped; after 100 existing
        // names Open gives up.
        const std::string candidate = target + ".~" + std::to_string(platform::CurrentProcessId()) + "-" +
                                      std::to_string(temporaryCounter.fetch_add(1)) + ".tmp";
        const platform::NativeFile::Created created = file.CreateNew(candidate);
        if (created == platform::NativeFile::Created::Yes) {
            temporary = candidate;
            // A replaced file keeps its permissions.
            file.CopyPermissionsFrom(target);
            return Result::Success;
        }
        if (created != platform::NativeFile::Created::AlreadyExists) {
            // The folder refuses new files (or is not there): the system says which.
            NoteSystemFailure(target);
            break;
        }
    }
    return Result::FileOpenFailed;
}

ResultCode SafeFileWriter::Write(const void* bytes, std::size_t count) {
    if (!file.IsOpen() || failed) {
        failed = true;
        return Result::FileWriteFailed;
    }
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::size_t remaining = count;
    bool full = false;
    if (limit && written + remaining > *limit) {
        // Simulated full disc: write what fits, then fail.
        remaining = static_cast<std::size_t>(*limit - std::min(*limit, written));
        full = true;
    }
    while (remaining > 0) {
        // WriteSome may write fewer bytes than asked, so the loop repeats. A zero or negative
        // return ends it as a failure, so it cannot spin.
        const std::int64_t n = file.WriteSome(p, remaining);
        if (n <= 0) {
            NoteSystemFailure(target);
            failed = true;
            break;
        }
        p += n;
        remaining -= static_cast<std::size_t>(n);
        written += static_cast<std::uint64_t>(n);
    }
    if (full && !failed) {
        failed = true;
        NoteFileFailure(FileFailure{target, FileFailure::Kind::SystemError, ENOSPC, 0});
    }
    return failed ? Result::FileWriteFailed : Result::Success;
}

ResultCode SafeFileWriter::Commit() {
    if (!file.IsOpen() || failed) {
        Discard();
        return Result::FileWriteFailed;
    }
    // The data reaches the disc before the rename makes it visible under the target's name. Close
    // still runs after a failed flush, but only the first failure is noted.
    bool done = file.FlushToDisk();
    if (!done) {
        NoteSystemFailure(target);
    }
    if (!file.Close() && done) {
        NoteSystemFailure(target);
        done = false;
    }
    if (done && !platform::MoveOver(temporary, target)) {
        // A folder of the name, or a file the system will not replace.
        NoteSystemFailure(target);
        done = false;
    }
    if (!done) {
        Discard();
        return Result::FileWriteFailed;
    }
    // Cleared after a successful rename so that Discard and the destructor do not delete what is
    // now the target.
    temporary.clear();
    return Result::Success;
}

void SafeFileWriter::Discard() {
    file.Close();
    if (!temporary.empty()) {
        platform::RemoveFile(temporary);
        temporary.clear();
    }
}

ResultCode SafeFileWriter::WriteFile(const std::string& path, const void* bytes, std::size_t count) {
    // Any early return leaves the destructor to delete the temporary.
    SafeFileWriter writer(path);
    ResultCode rc = writer.Open();
    if (rc != Result::Success) {
        return rc;
    }
    rc = writer.Write(bytes, count);
    if (rc != Result::Success) {
        return rc;
    }
    return writer.Commit();
}
