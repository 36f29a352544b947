/*
 * Keeps, per thread, a stack of open FileFailureScope objects linked through outer_, with the
 * innermost one held in a thread-local pointer. Each Note function builds a FileFailure and passes
 * it to NoteFileFailure, which stores it only in the innermost scope and only while that scope
 * holds none, so the first failure wins. Scopes must close in the reverse order of their opening,
 * as stack objects do, for the destructor to restore the outer one.
 */
#include "persistence/FileFailure.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "persistence/PlatformFile.h"

namespace {
thread_local FileFailureScope* innermost = nullptr;
} // namespace

FileFailureScope::FileFailureScope() : outer_(innermost) {
    innermost = this;
}

FileFailureScope::~FileFailureScope() {
    innermost = outer_;
}

void NoteFileFailure(FileFailure failure) {
    if (innermost != nullptr && !innermost->failure_) {
        innermost->failure_ = std::move(failure);
    }
}

void NoteSystemFailure(const std::string& path) {
    // errno and the system error are captured before the early return and before the folder query
    // below, which could overwrite both.
    const int errorNumber = errno;
    const std::uint32_t systemError = platform::LastSystemError();
    if (innermost == nullptr) {
        return;
    }
    FileFailure failure;
    failure.path = path;
    // Systems differ in what they say of a folder opened as a file (Windows: access denied).
    std::error_code error;
    failure.kind = std::filesystem::is_directory(platform::PathFromUtf8(path), error)
                       ? FileFailure::Kind::Folder
                       : FileFailure::Kind::SystemError;
    failure.errorNumber = errorNumber;
    failure.systemError = systemError;
    NoteFileFailure(std::move(failure));
}

void NoteShortFile(const std::string& path, std::uint64_t fileSize) {
    NoteFileKind(path, fileSize == 0 ? FileFailure::Kind::Empty : FileFailure::Kind::EndsEarly);
}

void NoteFileKind(const std::string& path, FileFailure::Kind kind) {
    if (innermost == nullptr) {
        return;
    }
    FileFailure failure;
    failure.path = path;
    failure.kind = kind;
    NoteFileFailure(std::move(failure));
}
