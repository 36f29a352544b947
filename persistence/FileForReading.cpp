#include "persistence/FileForReading.h"

#include "persistence/FileFailure.h"
#include "persistence/PlatformFile.h"

FileForReading::~FileForReading() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

ResultCode FileForReading::Open(const std::string& path) {
    path_ = path;
    file_ = platform::OpenFile(path, "rb");
    if (file_ == nullptr) {
        NoteSystemFailure(path);
        return Result::FileOpenFailed;
    }
    if (std::fseek(file_, 0, SEEK_END) != 0) {
        NoteSystemFailure(path);
        return Result::FileReadFailed;
    }
    const long length = std::ftell(file_);
    if (length < 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
        NoteSystemFailure(path);
        return Result::FileReadFailed;
    }
    length_ = static_cast<std::uint64_t>(length);
    return Result::Success;
}

bool FileForReading::ReadAll(void* into, std::size_t count) {
    if (std::fread(into, 1, count, file_) == count) {
        return true;
    }
    if (std::ferror(file_)) {
        NoteSystemFailure(path_);
    } else {
        NoteShortFile(path_, length_);
    }
    return false;
}
