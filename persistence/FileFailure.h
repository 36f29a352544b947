#pragma once
// Why a file could not be read or written, kept beside the ResultCode for the message that reports it:
// which file, and the system's error (or what the program found wrong with the file). The code says what
// failed; this says why, in the system's own words where the system gave a reason.
//
// A command that wants the reason opens a FileFailureScope before it reads or writes; the file
// operations below it note the first failure on the same thread into the innermost open scope. Without
// an open scope nothing is kept, so operations that report no file (the undo journal) pay nothing.

#include <cstdint>
#include <optional>
#include <string>

struct FileFailure {
    enum class Kind {
        SystemError, // the system refused: `errorNumber` (errno) and, on Windows, `systemError`
        Folder,      // the name is a folder's
        NotAFile,    // neither a file nor a folder (a device, a pipe)
        Empty,       // the file holds no bytes at all
        EndsEarly,   // the file ends before what it holds is complete
    };
    std::string path; // UTF-8
    Kind kind = Kind::SystemError;
    int errorNumber = 0;           // errno at the failure; 0 when the system gave none
    std::uint32_t systemError = 0; // the Windows error code (GetLastError); 0 on other systems
};

class FileFailureScope {
public:
    FileFailureScope();
    ~FileFailureScope();
    FileFailureScope(const FileFailureScope&) = delete;
    FileFailureScope& operator=(const FileFailureScope&) = delete;

    // The first failure noted while this scope was the innermost one, if any.
    const std::optional<FileFailure>& Failure() const { return failure_; }

private:
    friend void NoteFileFailure(FileFailure failure);
    std::optional<FileFailure> failure_;
    FileFailureScope* outer_ = nullptr;
};

// Keeps `failure` in the innermost open scope of this thread, unless that scope already holds one.
void NoteFileFailure(FileFailure failure);
// The system's error of the call on `path` that just failed (errno, and GetLastError on Windows): call it
// first, before anything else can change them. A `path` that names a folder is noted as Folder.
void NoteSystemFailure(const std::string& path);
// The file at `path` held fewer bytes than were needed: Empty when it holds none, else EndsEarly.
void NoteShortFile(const std::string& path, std::uint64_t fileSize);
void NoteFileKind(const std::string& path, FileFailure::Kind kind);
