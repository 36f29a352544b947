#pragma once
// A picture file opened for reading and measured, closed when the object goes. Its failures are noted
// for the message that reports them (FileFailure): the system's reason, or the file ending early.

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/ResultCode.h"

class FileForReading {
public:
    FileForReading() = default;
    ~FileForReading();
    FileForReading(const FileForReading&) = delete;
    FileForReading& operator=(const FileForReading&) = delete;

    // Opens the file (UTF-8 name) and measures it, left at its start: -11 when it cannot be opened, -12
    // when it cannot be measured.
    ResultCode Open(const std::string& path);
    std::FILE* File() const { return file_; }
    // The file's length in bytes when it was opened.
    std::uint64_t Length() const { return length_; }
    // Reads exactly `count` bytes: false when fewer came, with the system's reason or, without one, the
    // file's ending early noted.
    bool ReadAll(void* into, std::size_t count);

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    std::uint64_t length_ = 0;
};
