#pragma once
// A file opened for reading and measured, closed when the object goes (pictures, and the documents'
// block reader). Only a regular file is opened: a pipe or a device would hold the reader up, and a folder
// is no file. Its failures are noted for the message that reports them (FileFailure): the system's
// reason, what the path is instead of a file, or the file ending early.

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

    // Opens the file (UTF-8 name) and measures it, left at its start: -11 when it cannot be opened or is
    // not a regular file, -12 when it cannot be measured. Closes the one open before.
    ResultCode Open(const std::string& path);
    void Close();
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
