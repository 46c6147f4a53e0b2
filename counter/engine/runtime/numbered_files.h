#pragma once
// Files by number (1 to 19) in the manner of a line-oriented program, the runtime error flag and
// the file-system utilities of the engine. Every name goes through the platform's file-name
// mapping.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/engine_globals.h"

namespace zov {

// What a file open needs from the runtime above the file table: the message file's texts (the
// device names of message 352, the failure message of a refused open) and the clerk's key wait
// before the retry question. The messages and the keyboard put theirs in place when the runtime
// is loaded; without them no name opens as a device and a refused open waits for no key.
struct FileOpenCallTable {
    Str (*messageText)(std::int32_t n) = nullptr;
    void (*waitKey)(const std::int32_t& tickLimit, Str& key, std::int32_t mode) = nullptr;
};
FileOpenCallTable& FileOpenCalls();

inline constexpr std::int32_t kMaxFileNumber = 19;

// RtErrorFlag after a read or write on a number that is not open.
inline constexpr std::int32_t kErrBadFileNumber = 52;

// Open modes of FileOpen.
inline constexpr std::int32_t kOpenRead = 0, kOpenWrite = 1, kOpenAppend = 2, kOpenReadBinary = 3,
                              kOpenUpdateBinary = 4;

void FileOpen(Str& name, std::int32_t& mode, std::int32_t& fileNumber, std::int32_t& status);
void FileClose(std::int32_t& fileNumber);
// FileOpen for appending and FileClose at once, done with one open where the file is there
// under its name as written and nothing stands in the way; false, with nothing done, where
// FileOpen has more to do (a name to map, a missing file, a device, an error to report).
bool FileTouchPresent(const Str& name);
// FileOpen for reading, FileEof, FileReadItem of one field and FileClose, done with one open on
// the same terms: 1 with the file's first field read, 0 for an empty file, -1 with nothing done.
std::int32_t FileReadPresentField(const Str& name, Str& field);
std::int32_t FileFreeNumber();
std::int32_t FileEof(std::int32_t fileNumber);
std::int32_t FileLof(std::int32_t fileNumber);
std::int32_t FileLoc(std::int32_t fileNumber);

// The stream's position. With the C library's buffer in its plain reading state (no bytes
// waiting to be written, no pushed-back area) the position follows from the buffer as ftell
// computes it, without ftell's locking and calls: FileEof is asked twice per line.
inline long StreamPosition(std::FILE* s) {
#if defined(__GLIBC__)
    if (s->_offset >= 0 && s->_IO_write_ptr == s->_IO_write_base && s->_IO_buf_base &&
        s->_IO_read_base >= s->_IO_buf_base && s->_IO_read_end <= s->_IO_buf_end &&
        s->_IO_read_ptr <= s->_IO_read_end)
        return static_cast<long>(s->_offset - (s->_IO_read_end - s->_IO_read_ptr));
#endif
    return std::ftell(s);
}

std::int32_t FilePageSize(std::int32_t& fileNumber, std::int32_t& page);
void FileInputChars(Str& result, std::int32_t count, std::int32_t fileNumber);
void FileReadItem(std::int32_t& fileNumber, Str& target, std::int32_t& mode);
void FilePrintLine(std::int32_t& fileNumber, const Str& text, std::int32_t& quoteFlag);
void FileReadNextLine(Str& name, std::int32_t& status, Str& line);
// FileReadNextLine with the line read put after line's text, which is kept.
void FileReadNextLineOnto(Str& name, std::int32_t& status, Str& line);
void FileKill(const char* name);
void FileRename(const char* oldName, const char* newName);
void FileRenameStatus(const Str& oldName, const Str& newName, std::int32_t& status);
// Puts file from in the place of file to in one step and makes the change durable: from is
// flushed to the disk, renamed, and the folder flushed, so that after a crash either the old file
// or the whole new one is there. False when any step failed; from is then left to the caller
// (after a failed flush of the folder it already carries the new name).
bool FileReplace(const Str& from, const Str& to);
// The same for a file that may hold card data: to ends owner-only, whoever made from.
bool FileReplaceOwnerOnly(const Str& from, const Str& to);
// Opens path as every file the engine writes is opened (flags as open(2) takes them). A file that
// is created is owner-only (read and write for its owner, nothing for anyone else) whatever the
// umask, and a file of ours that already exists loses any access of group and others: the engine
// cannot tell which of its files will come to hold a card number. A rename keeps the mode, so a
// work file put in the place of another stays owner-only. The descriptor, or -1 with errno set.
int FileOpenOwnerOnly(const std::string& path, int flags);

// Flushes an open file to the disk; false when any of its writes failed.
bool FileSync(std::int32_t fileNumber);
// FileSync, then closes the file and sets the number to 0.
bool FileSyncClose(std::int32_t& fileNumber);
std::int32_t FileMakeDir(const char* name);
std::int32_t FileExists(const Str& name);
void FileCheckExists(Str& name, std::int32_t& status);
std::int32_t ErrTakeFlag();
void FileDir(Str& result, const Str& pattern);
// The path the engine program takes as its own program file: the working directory followed
// by "/VANDRELL.EXE".
void ProgramPath(Str& result);

void FileDateTime(const Str& name, std::int32_t (&record)[8]);
// What is wrong with a file that could not be read, after its name in a fault line: " is
// missing", " is empty", " is a folder" or " cannot be read".
Str UnreadableFileFault(const Str& name);
// "Data directory <folder> cannot be created" when the data directory is not there and cannot
// be made, else empty.
Str DataDirectoryFault();
void RtProgramIdentity(Str& baseName, Str& directory, Str& dateCode);

// Stream-level readers used by the routines above and by the keystroke script reader.
// FileReadLine: one line of at most limit-1 bytes with its line end; -1 when read (an empty
// target at the end of the stream), 0 when nothing could be read before the end.
// FileReadLineOnto: FileReadLine with the line put after target's text, which is kept; the limit
// counts the line alone. A record's two lines are read into one text this way, without a copy to
// join them.
std::int32_t FileReadLineOntoAnyWay(Str& target, std::int32_t limit, std::FILE* stream);
// A line whose line feed is in the stream's buffer already (nearly every one) is taken in place:
// one search and one copy, under the same contract as the C library's inline getc.
inline std::int32_t FileReadLineOnto(Str& target, std::int32_t limit, std::FILE* stream) {
#if defined(__GLIBC__)
    if (stream && limit >= 2 && stream->_IO_read_ptr < stream->_IO_read_end) {
        const char* const from = stream->_IO_read_ptr;
        const std::size_t held = static_cast<std::size_t>(stream->_IO_read_end - from);
        const std::size_t most = static_cast<std::size_t>(limit - 1);
        if (const void* const feed = std::memchr(from, '\n', held < most ? held : most)) {
            const std::size_t take =
                static_cast<std::size_t>(static_cast<const char*>(feed) - from) + 1;
            target.append(from, take);
            stream->_IO_read_ptr += take;
            return -1;
        }
    }
#endif
    return FileReadLineOntoAnyWay(target, limit, stream);
}
inline std::int32_t FileReadLine(Str& target, std::int32_t limit, std::FILE* stream) {
    target.clear();
    return FileReadLineOnto(target, limit, stream);
}
// FileReadBlock: count items of the buffer's length (255 when empty); the buffer keeps the bytes
// read; the items read, or count when the stream reached its end.
std::int32_t FileReadBlock(Str& buffer, std::int32_t unused, std::int32_t count, std::FILE* stream);
void FileInputField(std::FILE* stream, Str& target);

// The open stream of a number; nullptr when the number is free or out of range.
inline std::FILE* FileStream(std::int32_t fileNumber) {
    if (fileNumber < 1 || fileNumber > kMaxFileNumber) return nullptr;
    return G().FileNumberTable[static_cast<std::size_t>(fileNumber)];
}

// Marks every number free without closing anything (the initialisation run does this).
void FileTableClear();

// result -1 when the file cannot be opened or is empty, else 0.
void FileMissingOrEmpty(const Str& name, std::int32_t& result);

}  // namespace zov
