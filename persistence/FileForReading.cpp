/*
 * Opens a file for binary reading only after checking what the path names, noting each failure's
 * reason into the thread's FileFailureScope. It records the file's length at opening, so that
 * ReadAll can report a short read as an empty file or one ending early. Open closes any file
 * opened before, Close also resets the length, and the destructor closes.
 */
#include "persistence/FileForReading.h"

#include <filesystem>
#include <system_error>

#include "persistence/FileFailure.h"
#include "persistence/PlatformFile.h"

FileForReading::~FileForReading() {
    Close();
}

void FileForReading::Close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    length_ = 0;
}

ResultCode FileForReading::Open(const std::string& path) {
    Close();
    path_ = path;
    std::error_code error;
    const std::filesystem::path fsPath = platform::PathFromUtf8(path);
    // The error-code overloads do not throw; a path whose status cannot be read falls through to
    // OpenFile, whose failure carries the system's reason.
    const std::filesystem::file_status status = std::filesystem::status(fsPath, error);
    if (std::filesystem::is_directory(status)) {
        NoteFileKind(path, FileFailure::Kind::Folder);
        return Result::FileOpenFailed;
    }
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        NoteFileKind(path, FileFailure::Kind::NotAFile);
        return Result::FileOpenFailed;
    }
    // A file that is not there, or cannot be reached, fails to open with the system's reason.
    file_ = platform::OpenFile(path, "rb");
    if (file_ == nullptr) {
        NoteSystemFailure(path);
        return Result::FileOpenFailed;
    }
    // Measured as a 64-bit length on every system.
    const std::uintmax_t length = std::filesystem::file_size(fsPath, error);
    if (error) {
        NoteSystemFailure(path);
        // Closing here leaves file_ null and length_ at 0, so a failed Open never leaves a file
        // half open.
        Close();
        return Result::FileReadFailed;
    }
    length_ = static_cast<std::uint64_t>(length);
    return Result::Success;
}

bool FileForReading::ReadAll(void* into, std::size_t count) {
    if (std::fread(into, 1, count, file_) == count) {
        return true;
    }
    // ferror tells a system error from the end of the file; the length measured at opening then
    // picks Empty or EndsEarly.
    if (std::ferror(file_)) {
        NoteSystemFailure(path_);
    } else {
        NoteShortFile(path_, length_);
    }
    return false;
}
