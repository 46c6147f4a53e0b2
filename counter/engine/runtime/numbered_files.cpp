#include "runtime/numbered_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "runtime/fatal.h"
#include "runtime/runtime_hooks.h"
#include "runtime/str_runtime.h"
#include "win32/durable_file.h"
#include "win32/file_names.h"
#include "win32/last_error.h"

namespace zov {
namespace {

constexpr std::int32_t kLineLimit = 4096;
constexpr std::int32_t kBlockBytes = 1024;
constexpr std::size_t kStreamBuffer = 32768;
constexpr std::int32_t kNoMoreFiles = 18;  // the system's "no more files"
constexpr std::int32_t kPathNotFound = 76;
constexpr char kEndOfFileChar = 26;

bool InRange(std::int32_t n) { return n >= 1 && n <= kMaxFileNumber; }

std::string Mapped(const Str& name) { return win32::map_file_name(name); }

std::string MappedFound(const Str& name, bool& found) { return win32::map_file_name(name, found); }

// Formats the pending I/O error text of the statement and takes the fatal end; returns only when
// the failure was a missing file or path (RtErrorFlag is then 76).
void FailStatement(std::int32_t line, int systemError) {
    char text[64];
    std::snprintf(text, sizeof text, "I/O error occured. Program File=ZQDOSQ Line=%d\n", line);
    G().PendingIoErrorText = text;
    G().RtLastErrorNumber = systemError;
    RtFatalError(9);
}

int ErrnoOr(int fallback) { return errno != 0 ? errno : fallback; }

// A numbered file's stream; the modes that write go through FileOpenOwnerOnly.
std::FILE* OpenStream(const std::string& path, std::int32_t mode) {
    static const char* const kHow[] = {"r", "w", "a", "rb", "rb+"};
    static const int kFlags[] = {0, O_WRONLY | O_CREAT | O_TRUNC, O_WRONLY | O_CREAT | O_APPEND, 0,
                                 O_RDWR};
    if (mode == kOpenRead || mode == kOpenReadBinary) return std::fopen(path.c_str(), kHow[mode]);
    const int fd = FileOpenOwnerOnly(path, kFlags[mode]);
    if (fd < 0) return nullptr;
    std::FILE* s = ::fdopen(fd, kHow[mode]);
    if (!s) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return s;
}

// A stream's buffer, by file number (given none, glibc keeps a buffer of the file's block size,
// 4 KiB here, whatever size setvbuf is asked for). Freed only after its stream is closed.
std::array<std::unique_ptr<char[]>, kMaxFileNumber + 1>& StreamBuffers() {
    static std::array<std::unique_ptr<char[]>, kMaxFileNumber + 1> buffers;
    return buffers;
}

void CloseSlot(std::int32_t n) {
    auto& g = G();
    if (!InRange(n)) return;
    if (std::FILE* s = g.FileNumberTable[static_cast<std::size_t>(n)]) std::fclose(s);
    StreamBuffers()[static_cast<std::size_t>(n)].reset();
    g.FileNumberTable[static_cast<std::size_t>(n)] = nullptr;
    g.FileSizeTable[static_cast<std::size_t>(n)] = 0;
}

std::int32_t ClampedSize(long long end) {
    if (end < 0) return 0;
    return end > 0x7FFFFFFFLL ? 0x7FFFFFFF : static_cast<std::int32_t>(end);
}

// The stream's length, sought at its end and back: bytes waiting to be written go out first.
std::int32_t StreamSize(std::FILE* s) {
    long here = std::ftell(s);
    if (std::fseek(s, 0, SEEK_END) != 0) return 0;
    long end = std::ftell(s);
    std::fseek(s, here < 0 ? 0 : here, SEEK_SET);
    return ClampedSize(end);
}

// A plain file's length as its descriptor gives it; -1 for anything else (a device, a pipe).
long long DescriptorSize(std::FILE* s) {
    struct stat st;
    if (::fstat(::fileno(s), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

// The length of a stream just opened, before anything was read or written: for a plain file
// the seeks to its end and back would only read its last block into the buffer and drop it.
std::int32_t OpenedSize(std::FILE* s) {
    const long long size = DescriptorSize(s);
    return size < 0 ? StreamSize(s) : ClampedSize(size);
}

#if defined(__GLIBC__)
// The C library's stream flags that its headers do not give.
constexpr int kUnbuffered = 0x0002, kEndSeen = 0x0010, kInBackup = 0x0100, kLineBuffered = 0x0200;
#endif

// Whether the seeks of StreamSize would change nothing in the stream: no bytes wait to be
// written, none read ahead or pushed back, and no end of file is marked (a seek clears it).
bool StreamAtRest(std::FILE* s) {
#if defined(__GLIBC__)
    return s->_IO_write_ptr == s->_IO_write_base && s->_IO_read_ptr == s->_IO_read_end &&
           (s->_flags & (kEndSeen | kInBackup)) == 0;
#else
    static_cast<void>(s);
    return false;
#endif
}

bool InBackup(std::FILE* s) {
#if defined(__GLIBC__)
    return (s->_flags & kInBackup) != 0;
#else
    static_cast<void>(s);
    return true;
#endif
}

bool StatPath(const Str& name, struct stat& st) {
    return !name.empty() && ::stat(Mapped(name).c_str(), &st) == 0;
}

// Windows wildcard match ("*" any run, "?" any one character), without regard to case.
bool WildMatch(const Str& pattern, const Str& name) {
    if (pattern == "*.*") return true;
    auto lower = [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    std::size_t p = 0, n = 0, star = Str::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != Str::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// The names of the files (not directories) of the pattern's directory that match its last part,
// sorted, each followed by a zero byte.
Str ListMatches(const Str& pattern) {
    std::size_t cut = pattern.find_last_of("/\\");
    Str directory = cut == Str::npos ? Str() : pattern.substr(0, cut + 1);
    Str wildcard = cut == Str::npos ? pattern : pattern.substr(cut + 1);
    std::string path = directory.empty() ? std::string(".") : Mapped(directory);
    std::vector<std::string> names;
    if (DIR* d = ::opendir(path.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string entry = e->d_name;
            if (entry == "." || entry == "..") continue;
            if (!WildMatch(wildcard, entry)) continue;
            struct stat st;
            std::string full = path + (path.back() == '/' ? "" : "/") + entry;
            if (::stat(full.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
            names.push_back(entry);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    Str joined;
    for (const auto& n : names) {
        joined += n;
        joined += '\0';
    }
    return joined;
}

// FileReadLine onto target's text: the line goes after it, and only the line counts against the
// limit.
inline std::int32_t ReadLineOnto(Str& target, std::int32_t limit, std::FILE* stream) {
    if (!stream || limit < 2) return 0;
    const std::size_t start = target.size();
    const std::size_t most = static_cast<std::size_t>(limit - 1);
#if defined(__GLIBC__)
    // The bytes are taken straight from the stream's buffer, under the same contract as the C
    // library's inline getc, so that a line costs one search and one copy.
    while (target.size() - start < most) {
        if (stream->_IO_read_ptr >= stream->_IO_read_end) {
            int c = __uflow(stream);  // refills the buffer and takes its first byte
            if (c == EOF) break;
            target.push_back(static_cast<char>(c));
            if (c == '\n') return -1;
            continue;
        }
        const char* from = stream->_IO_read_ptr;
        std::size_t take = std::min(static_cast<std::size_t>(stream->_IO_read_end - from),
                                    most - (target.size() - start));
        const void* end = std::memchr(from, '\n', take);
        if (end) take = static_cast<std::size_t>(static_cast<const char*>(end) - from) + 1;
        target.append(from, take);
        stream->_IO_read_ptr += take;
        if (end) return -1;
    }
#else
    int c = 0;
    while (target.size() - start < most && (c = getc_unlocked(stream)) != EOF) {
        target.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
#endif
    if (target.size() == start && !std::feof(stream)) return 0;
    return -1;
}

// The line feed that ends the stream's next line when that line is whole in the stream's buffer
// within most bytes; null when it is not (the buffer is empty, holds no line feed soon enough,
// or belongs to another C library), and the line is read through ReadLineOnto.
inline const char* BufferedLineFeed(std::FILE* stream, std::size_t most) {
#if defined(__GLIBC__)
    const char* from = stream->_IO_read_ptr;
    if (from >= stream->_IO_read_end) return nullptr;
    const std::size_t held = static_cast<std::size_t>(stream->_IO_read_end - from);
    return static_cast<const char*>(std::memchr(from, '\n', std::min(held, most)));
#else
    static_cast<void>(stream);
    static_cast<void>(most);
    return nullptr;
#endif
}

// The stream's next line, when BufferedLineFeed finds it, put after target's text without its
// line end (carriage returns before the line feed go too) and passed over in the stream; raw is
// the bytes it took. False, with nothing taken, when the line is not whole in the buffer.
inline bool TakeBufferedLine(Str& target, std::FILE* stream, std::size_t& raw) {
    const char* feed = BufferedLineFeed(stream, static_cast<std::size_t>(kLineLimit - 1));
    if (!feed) return false;
#if defined(__GLIBC__)
    const char* from = stream->_IO_read_ptr;
    const char* end = feed;
    while (end > from && end[-1] == '\r') --end;
    target.append(from, static_cast<std::size_t>(end - from));
    raw = static_cast<std::size_t>(feed - from) + 1;
    stream->_IO_read_ptr = const_cast<char*>(feed + 1);
#else
    static_cast<void>(target);
    static_cast<void>(raw);
#endif
    return true;
}

// The line reader's end: everything is forgotten and the file closed.
void EndLineReader(std::int32_t& status) {
    auto& g = G();
    g.LineReaderBlock.clear();
    g.LineReaderOpen = 0;
    g.LineReaderSepPos = 0;
    status = -1;
    g.LineReaderName.clear();
    FileClose(g.LineReaderNumber);
}

// Reads the next block of the line reader from the stream's position: kBlockBytes, or more when
// the line in hand is longer than a block, never more than the bytes left.
void ReadLineBlock(std::FILE* s, std::int32_t capacity) {
    auto& g = G();
    std::int32_t size = std::min(capacity, g.LineReaderBytesLeft);
    g.LineReaderBlock.assign(static_cast<std::size_t>(size), '\0');
    errno = 0;
    if (FileReadBlock(g.LineReaderBlock, 0, 1, s) < 1) FailStatement(1291, ErrnoOr(EIO));
    g.LineReaderBytesLeft -= size;
    g.LineReaderSearchPos = 1;
    g.LineReaderFilePos = static_cast<std::int32_t>(std::ftell(s));
}

// The next line of the block reader after line's text.
void NextBlockLine(std::int32_t& status, Str& line) {
    auto& g = G();
    const std::size_t start = line.size();
    std::FILE* s = FileStream(g.LineReaderNumber);
    if (!s) {
        EndLineReader(status);
        return;
    }
    for (;;) {
        Str& block = g.LineReaderBlock;
        std::size_t from = static_cast<std::size_t>(g.LineReaderSearchPos - 1);
        // A line feed alone ends a line as well: files written elsewhere have no carriage return.
        std::size_t found = from <= block.size() ? block.find('\n', from) : Str::npos;
        if (found != Str::npos) {
            std::size_t end = found;
            if (end > from && block[end - 1] == '\r') --end;
            line.append(block, from, end - from);
            g.LineReaderSepPos = static_cast<std::int32_t>(end) + 1;
            g.LineReaderSearchPos = static_cast<std::int32_t>(found) + 2;
            return;
        }
        if (g.LineReaderBytesLeft > 0) {
            // Take the unfinished line back and read on from its start.
            std::size_t tail = from < block.size() ? block.size() - from : 0;
            std::int32_t capacity = kBlockBytes;
            if (tail == block.size())  // a line longer than the block: a longer block
                capacity = std::max<std::int32_t>(kBlockBytes,
                                                  static_cast<std::int32_t>(block.size()) * 2);
            if (tail > 0 && std::fseek(s, -static_cast<long>(tail), SEEK_CUR) != 0)
                FailStatement(1310, ErrnoOr(EIO));
            g.LineReaderBytesLeft += static_cast<std::int32_t>(tail);
            ReadLineBlock(s, capacity);
            continue;
        }
        if (from < block.size()) line.append(block, from, Str::npos);
        if (line.size() > start && line.back() == kEndOfFileChar) line.pop_back();
        EndLineReader(status);
        return;
    }
}

// The next line of the text reader after line's text. The reader owns its stream, so it counts
// the file position itself instead of asking the stream for it at every line.
void NextTextLine(std::int32_t& status, Str& line) {
    auto& g = G();
    std::int32_t n = g.LineReaderNumber;
    std::FILE* s = FileStream(n);
    const std::int32_t size = InRange(n) ? g.FileSizeTable[static_cast<std::size_t>(n)] : 0;
    if (!s || g.LineReaderFilePos >= size) {
        EndLineReader(status);
        return;
    }
    errno = 0;
    std::size_t raw = 0;
    if (TakeBufferedLine(line, s, raw)) {  // it ended in a line feed: never the last line
        g.LineReaderFilePos += static_cast<std::int32_t>(raw);
        return;
    }
    const std::size_t start = line.size();
    if (ReadLineOnto(line, kLineLimit, s) == 0) FailStatement(1349, ErrnoOr(EIO));
    g.LineReaderFilePos += static_cast<std::int32_t>(line.size() - start);
    bool ended = line.size() > start && (line.back() == '\n' || line.back() == '\r');
    while (line.size() > start && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (!ended && (g.LineReaderFilePos >= size || std::feof(s))) {
        // The last line has no line end: it comes with the end status.
        if (line.size() > start && line.back() == kEndOfFileChar) line.pop_back();
        EndLineReader(status);
    }
}

// NextLineOnto when the next line is not simply waiting in the text reader's buffer: a file to
// open, the block reader, the last line, a line across a refill.
[[gnu::noinline]] void NextLineAnyWay(Str& name, std::int32_t& status, Str& line) {
    auto& g = G();
    if (name.empty()) {
        EndLineReader(status);
        return;
    }
    if (g.LineReaderOpen == 0 || name != g.LineReaderName) {
        if (g.LineReaderOpen != 0) FileClose(g.LineReaderNumber);  // another file: the old one ends
        std::int32_t number = FileFreeNumber();
        std::int32_t mode;
        if (g.SystemKind < 0) {
            g.LineReaderSeparator = "\r\n";
            g.LineReaderSepLength = 2;
            mode = kOpenReadBinary;
        } else {
            g.LineReaderSeparator = "\n";
            g.LineReaderSepLength = 1;
            mode = kOpenRead;
        }
        Str openName = name;
        FileOpen(openName, mode, number, status);
        if (status != 0) {
            EndLineReader(status);
            return;
        }
        g.LineReaderNumber = number;
        g.LineReaderName = name;
        g.LineReaderOpen = -1;
        g.LineReaderBlock.clear();
        g.LineReaderSearchPos = 1;
        g.LineReaderSepPos = 0;
        g.LineReaderFilePos = 0;
        if (g.SystemKind < 0) {
            g.LineReaderBytesLeft = FileLof(number);
            if (g.LineReaderBytesLeft == 0) {
                EndLineReader(status);
                return;
            }
            ReadLineBlock(FileStream(number), kBlockBytes);
        }
    }
    if (g.SystemKind < 0)
        NextBlockLine(status, line);
    else
        NextTextLine(status, line);
}

// FileReadNextLine after its line is emptied, or onto its text. Kept small for the usual call,
// the next line of the open text reader's file whole in its stream's buffer, which NextTextLine
// would take the same way.
void NextLineOnto(Str& name, std::int32_t& status, Str& line) {
    auto& g = G();
    const std::int32_t n = g.LineReaderNumber;
    if (g.LineReaderOpen != 0 && g.SystemKind >= 0 && InRange(n) && !name.empty() &&
        name == g.LineReaderName) {
        std::FILE* s = g.FileNumberTable[static_cast<std::size_t>(n)];
        std::size_t raw = 0;
        if (s && g.LineReaderFilePos < g.FileSizeTable[static_cast<std::size_t>(n)] &&
            TakeBufferedLine(line, s, raw)) {
            errno = 0;
            g.LineReaderFilePos += static_cast<std::int32_t>(raw);
            return;
        }
    }
    NextLineAnyWay(name, status, line);
}

Str OpenText(std::int32_t n) {
    return FileOpenCalls().messageText ? FileOpenCalls().messageText(n) : Str();
}

}  // namespace

FileOpenCallTable& FileOpenCalls() {
    static FileOpenCallTable calls;
    return calls;
}

void FileTableClear() {
    auto& g = G();
    g.FileNumberTable.fill(nullptr);
    g.FileSizeTable.fill(0);
    // Streams forgotten here may still use their buffers.
    for (auto& buffer : StreamBuffers()) static_cast<void>(buffer.release());
    // The line reader's number is free now too.
    g.LineReaderOpen = 0;
    g.LineReaderNumber = 0;
    g.LineReaderName.clear();
    g.LineReaderBlock.clear();
}

std::int32_t FileFreeNumber() {
    const auto& table = G().FileNumberTable;
    for (std::int32_t n = 1; n <= kMaxFileNumber; ++n) {
        if (!table[static_cast<std::size_t>(n)]) {
            win32::set_last_error(0);
            return n;
        }
    }
    win32::set_last_error(kNoMoreFiles);
    return -1;
}

void FileOpen(Str& name, std::int32_t& mode, std::int32_t& fileNumber, std::int32_t& status) {
    auto& g = G();
    Str openName = name;
    std::int32_t failureMessage = 131;
    bool device = false;
    if (mode == kOpenAppend && !openName.empty() && openName.size() <= 5 &&
        StrFind(OpenText(352), StrUpper(StrLeft(openName, 3))) > 0) {
        device = true;
        failureMessage = 9;
    }

    static const std::int32_t kStatement[] = {920, 930, 939, 964, 953};
    bool known = mode >= kOpenRead && mode <= kOpenUpdateBinary;
    bool assigned = false;
    bool opened = false;
    bool resolved = false;
    std::int32_t attempt = -1;
    for (;;) {
        ++attempt;
        if (fileNumber == 0) {
            fileNumber = FileFreeNumber();
            assigned = true;
        } else {
            std::int32_t old = fileNumber;
            FileClose(old);
        }
        if (!InRange(fileNumber) || !known) break;

        // The name is mapped once per attempt: the look-up that maps it also says whether the
        // file is there.
        std::string path;
        if (!device) {
            // Resolved once: a second resolution would put the directory in front again.
            if (!resolved) hooks::ExpandMessageText(openName, 0, kDirData);
            bool exists = false;
            path = MappedFound(openName, exists);
            if (!exists && !resolved) hooks::ShowStatus("no file:" + openName);
            resolved = true;
            if (!exists && mode != kOpenWrite && mode != kOpenAppend) break;
        } else {
            path = Mapped(openName);
        }
        hooks::ShowStatus("File:" + openName + StrFromInt(fileNumber) + StrFromInt(mode));

        std::FILE* s = OpenStream(path, mode);
        if (s) {
            auto& buffer = StreamBuffers()[static_cast<std::size_t>(fileNumber)];
            static_cast<void>(buffer.release());  // a stream left open elsewhere may use it
            buffer = std::make_unique_for_overwrite<char[]>(kStreamBuffer);
            std::setvbuf(s, buffer.get(), _IOFBF, kStreamBuffer);  // fewer system calls per line
            g.FileNumberTable[static_cast<std::size_t>(fileNumber)] = s;
        } else
            FailStatement(kStatement[mode], errno);

        std::int32_t error = ErrTakeFlag();
        if (error == kPathNotFound) {
            const Str& data = g.DataDirectory;
            if (attempt == 0 && !data.empty() && openName.compare(0, data.size(), data) == 0) {
                Str directory = StrLeft(data, StrLen(data) - 1);
                FileMakeDir(directory.c_str());
                continue;
            }
            break;
        }
        if (error == 0) {
            if (s) {
                g.FileSizeTable[static_cast<std::size_t>(fileNumber)] = OpenedSize(s);
                std::fseek(s, 0, SEEK_SET);
                opened = true;
            }
            break;
        }
        g.RtMessageText = StrRight(openName, 20) + " " + OpenText(failureMessage) +
                          StrFromInt(error) + StrFromInt(attempt);
        hooks::ShowStatus(g.RtMessageText);
        hooks::ShowMessage(g.RtMessageText, 0, 0);
        Str key;
        if (FileOpenCalls().waitKey) FileOpenCalls().waitKey(90, key, 1);
        std::int32_t retry = -1;
        if (key == "\x1b" || attempt > 2) hooks::AskYesNo(-error, 0, retry);
        if (retry != -1) break;
    }
    if (!opened) {
        CloseSlot(fileNumber);  // a stream left by a refused attempt
        if (assigned) fileNumber = 0;
    }
    status = opened ? 0 : -1;
}

void FileClose(std::int32_t& fileNumber) {
    if (fileNumber != 0 && FileStream(fileNumber)) {
        if (G().TraceLevel > 6) hooks::ShowStatus("CLS:" + StrFromInt(fileNumber));
        CloseSlot(fileNumber);
    }
    fileNumber = 0;
}

bool FileTouchPresent(const Str& name) {
    auto& g = G();
    // A standing error would be taken as the open's own, and a short name may be a device.
    if (g.RtErrorFlag != 0 || name.size() <= 5) return false;
    Str openName = name;
    hooks::ExpandMessageText(openName, 0, kDirData);
    const std::int32_t number = FileFreeNumber();
    if (!InRange(number)) return false;
    // Without O_CREAT: a file that is not there is FileOpen's to make.
    const int fd = FileOpenOwnerOnly(win32::plain_file_name(openName), O_WRONLY | O_APPEND);
    if (fd < 0) return false;
    ::close(fd);
    hooks::ShowStatus("File:" + openName + StrFromInt(number) + StrFromInt(kOpenAppend));
    if (g.TraceLevel > 6) hooks::ShowStatus("CLS:" + StrFromInt(number));
    return true;
}

std::int32_t FileReadPresentField(const Str& name, Str& field) {
    auto& g = G();
    if (g.RtErrorFlag != 0 || name.empty()) return -1;
    Str openName = name;
    hooks::ExpandMessageText(openName, 0, kDirData);
    const std::int32_t number = FileFreeNumber();
    if (!InRange(number)) return -1;
    std::FILE* s = std::fopen(win32::plain_file_name(openName).c_str(), "r");
    if (!s) return -1;
    // A buffer of its own: given none, the C library asks the file's block size first.
    char buffer[1024];
    std::setvbuf(s, buffer, _IOFBF, sizeof buffer);
    const int first = std::getc(s);
    const bool empty = first == EOF;
    if (std::ferror(s)) {
        std::fclose(s);
        return -1;
    }
    if (!empty) {
        std::ungetc(first, s);
        field.clear();
        FileInputField(s, field);
    }
    std::fclose(s);
    hooks::ShowStatus("File:" + openName + StrFromInt(number) + StrFromInt(kOpenRead));
    if (g.TraceLevel > 6) hooks::ShowStatus("CLS:" + StrFromInt(number));
    return empty ? 0 : 1;
}

std::int32_t FileEof(std::int32_t fileNumber) {
    std::FILE* s = FileStream(fileNumber);
    if (!s) return 0;
    long here = StreamPosition(s);
    if (here < 0) return 1;
    return here >= G().FileSizeTable[static_cast<std::size_t>(fileNumber)] ? 1 : 0;
}

std::int32_t FileLof(std::int32_t fileNumber) {
    std::FILE* s = FileStream(fileNumber);
    if (!s) return 0;
    // Asked of a file at rest (just opened, as most callers do), the descriptor answers alone.
    if (StreamAtRest(s)) {
        const long long size = DescriptorSize(s);
        if (size >= 0) return ClampedSize(size);
    }
    return StreamSize(s);
}

std::int32_t FileLoc(std::int32_t fileNumber) {
    std::FILE* s = FileStream(fileNumber);
    if (!s) return 0;
    long here = std::ftell(s);
    return here < 0 ? 0 : static_cast<std::int32_t>(here);
}

std::int32_t FilePageSize(std::int32_t& fileNumber, std::int32_t& page) {
    std::int64_t bytes = static_cast<std::int64_t>(FileLof(fileNumber)) -
                         static_cast<std::int64_t>(kBlockBytes) * page;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(bytes, 0, kBlockBytes));
}

void FileInputChars(Str& result, std::int32_t count, std::int32_t fileNumber) {
    result.clear();
    if (count < 1) return;
    std::FILE* s = FileStream(fileNumber);
    if (!s) {
        G().RtErrorFlag = kErrBadFileNumber;
        return;
    }
    result.assign(static_cast<std::size_t>(count), ' ');
    std::fread(result.data(), 1, result.size(), s);
}

void FileReadItem(std::int32_t& fileNumber, Str& target, std::int32_t& mode) {
    std::FILE* s = FileStream(fileNumber);
    if (!s) {
        target.clear();
        mode = -1;
        G().RtErrorFlag = kErrBadFileNumber;
        return;
    }
    const bool wholeLine = mode != 0;
    // FileEof of the stream in hand, before and after the item, without looking the number up.
    auto& g = G();
    auto endAt = [&](long here) {
        return here < 0 || here >= g.FileSizeTable[static_cast<std::size_t>(fileNumber)];
    };
    for (;;) {
        target.clear();
        const long here = StreamPosition(s);
        bool ended = endAt(here);
        if (!ended && !wholeLine) {
            FileInputField(s, target);
            ended = endAt(StreamPosition(s));
        } else if (!ended) {
            errno = 0;
            std::size_t raw = 0;
            // Bytes pushed back past the buffer's start count apart in the position: there the
            // position is asked again.
            if (!InBackup(s) && TakeBufferedLine(target, s, raw)) {
                ended = endAt(here + static_cast<long>(raw));  // only the read pointer moved
            } else {
                if (ReadLineOnto(target, kLineLimit, s) == 0) FailStatement(802, ErrnoOr(EIO));
                StrStripEol(target);
                ended = endAt(StreamPosition(s));
            }
        }
        mode = ended ? -1 : 0;
        if (g.RtErrorFlag == 0) return;
        std::int32_t error = ErrTakeFlag();
        if (error == 0) return;
        std::int32_t answer = 0;
        hooks::AskYesNo(-error, 0, answer);
        if (answer == 0) return;
        s = FileStream(fileNumber);
        if (!s) return;
    }
}

namespace {

// FilePrintLine where the line does not simply go into the stream's buffer: a free number, an
// error standing, a stream without a buffer of its own, or too little room left in it.
[[gnu::noinline]] void PrintLineAnyWay(std::int32_t& fileNumber, const Str& text, bool quoted) {
    auto& g = G();
    std::FILE* s = FileStream(fileNumber);
    if (!s) {
        g.RtErrorFlag = kErrBadFileNumber;
        return;
    }
    for (;;) {
        errno = 0;
        if ((quoted && putc_unlocked('"', s) == EOF) ||
            fwrite_unlocked(text.data(), 1, text.size(), s) != text.size() ||
            (quoted && putc_unlocked('"', s) == EOF) || putc_unlocked('\r', s) == EOF ||
            putc_unlocked('\n', s) == EOF) {
            g.RtErrorFlag = ErrnoOr(EIO);
            std::clearerr(s);
        }
        std::int32_t error = ErrTakeFlag();
        if (error == 0) return;
        const Str line = quoted ? "\"" + text + "\"" : text;
        hooks::ShowStatus("Wrt ERR" + StrFromInt(error) + StrFromInt(fileNumber) + line);
        std::int32_t answer = 0;
        hooks::AskYesNo(-error, 0, answer);
        if (answer == 0) return;
    }
}

}  // namespace

void FilePrintLine(std::int32_t& fileNumber, const Str& text, std::int32_t& quoteFlag) {
    // Text lines end in CR LF, the form in which the station and other programs read them.
    // The quotes go out around the text, not with a copy of it: a line costs no allocation. A
    // numbered file belongs to the engine's one thread, so the stream is not locked per piece.
    const bool quoted = quoteFlag != 0;
#if defined(__GLIBC__)
    // Where the stream's buffer has room for the whole line, the bytes go straight into it, as
    // the C library's fwrite and putc would put them there: nothing is flushed, nothing can fail.
    // An error flag left standing is still reported by the other way.
    std::FILE* s = FileStream(fileNumber);
    const std::size_t whole = text.size() + (quoted ? 4 : 2);
    if (s && G().RtErrorFlag == 0 && !(s->_flags & (kUnbuffered | kLineBuffered)) &&
        s->_IO_write_ptr && s->_IO_write_end > s->_IO_write_ptr &&
        static_cast<std::size_t>(s->_IO_write_end - s->_IO_write_ptr) >= whole) {
        char* to = s->_IO_write_ptr;
        if (quoted) *to++ = '"';
        std::memcpy(to, text.data(), text.size());
        to += text.size();
        if (quoted) *to++ = '"';
        *to++ = '\r';
        *to++ = '\n';
        s->_IO_write_ptr = to;
        errno = 0;
        return;
    }
#endif
    PrintLineAnyWay(fileNumber, text, quoted);
}

void FileReadNextLine(Str& name, std::int32_t& status, Str& line) {
    line.clear();
    NextLineOnto(name, status, line);
}

void FileReadNextLineOnto(Str& name, std::int32_t& status, Str& line) {
    NextLineOnto(name, status, line);
}

void FileKill(const char* name) {
    struct stat st;
    std::string path = Mapped(name);
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return;
    if (::unlink(path.c_str()) != 0) G().RtErrorFlag = -1;
}

void FileRename(const char* oldName, const char* newName) {
    struct stat st;
    std::string from = Mapped(oldName), to = Mapped(newName);
    if (from.empty() || ::stat(from.c_str(), &st) != 0) return;
    // A rename that would replace a file is refused, and says so.
    if (to.empty() || ::stat(to.c_str(), &st) == 0 || std::rename(from.c_str(), to.c_str()) != 0)
        G().RtErrorFlag = -1;
}

void FileRenameStatus(const Str& oldName, const Str& newName, std::int32_t& status) {
    FileRename(oldName.c_str(), newName.c_str());
    status = ErrTakeFlag();
}

int FileOpenOwnerOnly(const std::string& path, int flags) {
    constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, kOwnerOnly);
    if (fd < 0) return -1;
    const int error = errno;
    struct stat st;
    // Only plain files: a device or a pipe opened by name keeps its own mode.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const mode_t wanted = (st.st_mode & S_IRWXU) | kOwnerOnly;
        if ((st.st_mode & 07777) != wanted) ::fchmod(fd, wanted);
    }
    errno = error;
    return fd;
}

bool FileSync(std::int32_t fileNumber) {
    std::FILE* s = FileStream(fileNumber);
    return s != nullptr && std::fflush(s) == 0 && std::ferror(s) == 0 && ::fsync(::fileno(s)) == 0;
}

bool FileSyncClose(std::int32_t& fileNumber) {
    const bool ok = FileSync(fileNumber);
    if (fileNumber != 0) FileClose(fileNumber);
    fileNumber = 0;
    return ok;
}

bool FileReplace(const Str& from, const Str& to) {
    return win32::move_file_durably(Mapped(from), Mapped(to));
}

bool FileReplaceOwnerOnly(const Str& from, const Str& to) {
    return win32::move_file_durably(Mapped(from), Mapped(to), S_IRUSR | S_IWUSR);
}

std::int32_t FileMakeDir(const char* name) {
    std::string path = Mapped(name);
    // Request, answer and data folders hold card data: owner and group only.
    int result = path.empty() ? -1 : ::mkdir(path.c_str(), 0770);
    if (result != 0) G().RtErrorFlag = -1;
    return result;
}

std::int32_t FileExists(const Str& name) {
    bool found = false;
    if (!name.empty()) MappedFound(name, found);
    return found ? 1 : 0;
}

void FileCheckExists(Str& name, std::int32_t& status) {
    hooks::ExpandMessageText(name, 0, kDirData);
    if (FileExists(name)) {
        status = 0;
        return;
    }
    status = -1;
    hooks::ShowStatus("no file:" + name);
}

std::int32_t ErrTakeFlag() {
    auto& g = G();
    std::int32_t flag = g.RtErrorFlag;
    g.RtErrorFlag = 0;
    return flag;
}

void FileDir(Str& result, const Str& pattern) {
    auto& g = G();
    result.clear();
    if (!pattern.empty()) {
        g.FileDirPattern = pattern;
        g.FileDirEntries = ListMatches(pattern);
        g.FileDirPosition = 0;
    } else if (g.FileDirPattern.empty()) {
        return;
    }
    std::size_t at = static_cast<std::size_t>(g.FileDirPosition);
    if (at < g.FileDirEntries.size()) {
        std::size_t end = g.FileDirEntries.find('\0', at);
        result = g.FileDirEntries.substr(at, end - at);
        g.FileDirPosition = static_cast<std::int32_t>(end + 1);
        return;
    }
    // The listing is used up: the search is closed and its pattern forgotten.
    g.FileDirPattern.clear();
    g.FileDirEntries.clear();
    g.FileDirPosition = 0;
}

void ProgramPath(Str& result) { result = hooks::WorkingDirectory() + "/VANDRELL.EXE"; }

void FileDateTime(const Str& name, std::int32_t (&record)[8]) {
    Str programPath;
    ProgramPath(programPath);
    if (name == programPath) {
        const std::int32_t build[8] = {1998, 1, 13, 13, 8, 14, 0, 0};
        std::copy(std::begin(build), std::end(build), std::begin(record));
        return;
    }
    struct stat st;
    if (!StatPath(name, st)) {
        record[0] = 0;
        return;
    }
    std::tm local{};
    ::localtime_r(&st.st_mtime, &local);
    record[0] = local.tm_year + 1900;
    record[1] = local.tm_mon + 1;
    record[2] = local.tm_mday;
    record[3] = local.tm_hour;
    record[4] = local.tm_min;
    record[5] = local.tm_sec;
    record[6] = st.st_size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(st.st_size);
    std::int32_t attributes = S_ISDIR(st.st_mode) ? 0x10 : 0x20;  // directory, or archive
    if ((st.st_mode & S_IWUSR) == 0) attributes |= 0x01;          // read-only
    record[7] = attributes;
}

Str UnreadableFileFault(const Str& name) {
    std::int32_t record[8] = {};
    FileDateTime(name, record);
    if (record[0] == 0) return " is missing";
    if (record[7] & 0x10) return " is a folder";
    return record[6] == 0 ? " is empty" : " cannot be read";
}

Str DataDirectoryFault() {
    const Str& directory = G().DataDirectory;
    if (directory.empty()) return Str();
    const Str folder = StrLeft(directory, StrLen(directory) - 1);
    const auto isFolder = [&folder] {
        std::int32_t record[8] = {};
        FileDateTime(folder, record);
        return record[0] != 0 && (record[7] & 0x10) != 0;
    };
    if (isFolder()) return Str();
    // Made as the first open in it would make it, so that no file needs to have been written.
    FileMakeDir(folder.c_str());
    ErrTakeFlag();
    return isFolder() ? Str() : "Data directory " + directory + " cannot be created";
}

void RtProgramIdentity(Str& baseName, Str& directory, Str& dateCode) {
    Str path;
    ProgramPath(path);
    std::int32_t record[8] = {};
    FileDateTime(path, record);
    dateCode.clear();
    for (int i = 1; i <= 4; ++i) dateCode += static_cast<char>(64 + record[i]);

    // Both separators count: the path may be written for Windows or for this system.
    auto separator = [](char c) { return c == '\\' || c == '/'; };
    for (std::size_t i = 0; i + 3 < path.size(); ++i) {
        if (separator(path[i]) && path[i + 1] == '.' && path[i + 2] == '.' &&
            separator(path[i + 3])) {
            std::size_t segmentStart = 0;
            for (std::size_t j = i; j > 0; --j) {
                if (separator(path[j - 1])) {
                    segmentStart = j;
                    break;
                }
            }
            path = path.substr(0, segmentStart) + path.substr(i + 4);
            break;
        }
    }
    std::size_t last = path.find_last_of("\\/");
    directory = last == Str::npos ? Str() : path.substr(0, last + 1);
    Str rest = last == Str::npos ? path : path.substr(last + 1);
    baseName = rest.size() > 4 ? rest.substr(0, rest.size() - 4) : Str();
}

std::int32_t FileReadLineOntoAnyWay(Str& target, std::int32_t limit, std::FILE* stream) {
    return ReadLineOnto(target, limit, stream);
}

std::int32_t FileReadBlock(Str& buffer, std::int32_t, std::int32_t count, std::FILE* stream) {
    if (!stream || count < 1) return 0;
    std::size_t item = buffer.empty() ? 255 : buffer.size();
    buffer.resize(item * static_cast<std::size_t>(count));
    std::size_t got = std::fread(buffer.data(), 1, buffer.size(), stream);
    bool ended = std::feof(stream) != 0;
    buffer.resize(got);
    if (ended) return count;
    return static_cast<std::int32_t>(got / item);
}

void FileInputField(std::FILE* stream, Str& target) {
    target.clear();
    if (!stream) return;
    int c = std::fgetc(stream);
    if (c == EOF) return;
    auto skipWhile = [stream](auto skipped) {
        int next;
        while ((next = std::fgetc(stream)) != EOF && skipped(next)) {
        }
        if (next != EOF) std::ungetc(next, stream);
    };
    if (c == '"') {
        while ((c = std::fgetc(stream)) != EOF && c != '"' && c != '\r' && c != '\n')
            target.push_back(static_cast<char>(c));
        if (c == EOF) return;
        // The set holds the quote too, so the opening quote of a following field goes as well.
        skipWhile([](int b) { return b == '"' || b == '\r' || b == '\n' || b == ',' || b == ' '; });
        return;
    }
    if (c != '\r' && c != '\n') target.push_back(static_cast<char>(c));
    while ((c = std::fgetc(stream)) != EOF && c != ' ' && c != '\n' && c != '\r')
        target.push_back(static_cast<char>(c));
    if (c == EOF) return;
    skipWhile([](int b) { return b == ' ' || b == '\n' || b == '\r'; });
}

void FileMissingOrEmpty(const Str& name, std::int32_t& result) {
    Str path = name;
    std::int32_t mode = kOpenRead, number = 0, status = 0;
    FileOpen(path, mode, number, status);
    if (status != 0) {
        result = -1;
        return;
    }
    result = FileEof(number) != 0 ? -1 : 0;
    FileClose(number);
}

}  // namespace zov
