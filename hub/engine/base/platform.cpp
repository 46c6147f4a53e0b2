#include "base/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/engine_state.h"
#include "base/pstring.h"
#include "host.h"
#include "win32/clock.h"
#include "win32/file_names.h"
#include "win32/message_box.h"

namespace orlen {

namespace {
Byte Upper(Byte c) { return c >= 'a' && c <= 'z' ? Byte(c - 32) : c; }

std::string NameOf(const Byte* name) {
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

void Forget(int handle) {
    auto& open = E().openFiles;
    open.erase(std::remove(open.begin(), open.end(), handle), open.end());
}
}  // namespace

std::uint32_t GetTicks() {
    return std::uint32_t(std::uint64_t(win32::clock::elapsed_ms()) * 60 / 1000);
}

std::uint32_t TimeNow() {
    const win32::clock::LocalDateTime now = win32::clock::local_now();
    std::tm fields{};
    fields.tm_year = now.year - 1900;
    fields.tm_mon = now.month - 1;
    fields.tm_mday = now.day;
    fields.tm_hour = now.hour;
    fields.tm_min = now.minute;
    fields.tm_sec = now.second;
    fields.tm_isdst = -1;
    return std::uint32_t(std::mktime(&fields));
}

void GetTimeNow(std::uint32_t* out) { *out = TimeNow(); }

void LocalTimeCopy(std::uint32_t time, std::tm* out) {
    const std::time_t t = time;
    if (localtime_r(&t, out) == nullptr) *out = std::tm{};
}

void FormatDatePStr(std::uint32_t time, int form, Byte* out) {
    static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    std::tm t{};
    LocalTimeCopy(time, &t);
    char text[64];
    if (form == 1 || form == 2)
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", t.tm_mon + 1, t.tm_mday,
                      t.tm_year % 100);
    else
        std::snprintf(text, sizeof text, "%s, %s %d, %d", kDays[t.tm_wday % 7],
                      kMonths[t.tm_mon % 12], t.tm_mday, t.tm_year + 1900);
    text[31] = 0;
    CStrToPStr(text, out);
}

void FormatTimePStr(std::uint32_t time, bool, Byte* out) {
    std::tm t{};
    LocalTimeCopy(time, &t);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    CStrToPStr(text, out);
}

void MakeTime(const std::tm* fields, std::uint32_t* out) {
    std::tm copy = *fields;
    *out = std::uint32_t(std::mktime(&copy));
}

bool IsKeyDown(int virtualKey) { return GetHost().IsKeyDown(virtualKey); }
bool IsEscapeKeyDown() { return IsKeyDown(0x1B); }
bool IsAltKeyDown() { return IsKeyDown(0x12); }
bool IsOptionKeyDown() { return IsKeyDown(0x12); }
bool IsControlKeyDown() { return IsKeyDown(0x11); }
bool IsShiftKeyDown() { return IsKeyDown(0x10); }

void* MemAllocClear(std::uint16_t size) { return std::calloc(size == 0 ? 1 : size, 1); }

void* MemFree(void* block) {
    std::free(block);
    return nullptr;
}

bool CanAllocate(std::int32_t, std::int32_t) { return true; }

void IntToPStr(std::int32_t value, Byte* text) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    CStrToPStr(digits, text);
}

std::int32_t PStrToNum(const Byte* text, std::int32_t* out) {
    char digits[256];
    PStrToCStr(text, digits);
    const auto value = std::int32_t(std::strtol(digits, nullptr, 10));
    if (out != nullptr) *out = value;
    return value;
}

void PStrToUpper(Byte* text) { BufToUpper(text + 1, text[0]); }

void BufToUpper(Byte* buffer, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) buffer[i] = Upper(buffer[i]);
}

bool PStrContainsNoCase(const Byte* text, const Byte* part) {
    if (part[0] == 0) return true;
    for (int start = 1; start + part[0] - 1 <= text[0]; ++start) {
        int i = 0;
        while (i < part[0] && Upper(text[start + i]) == Upper(part[1 + i])) ++i;
        if (i == part[0]) return true;
    }
    return false;
}

int PStrCompareNoCase(const Byte* a, const Byte* b) {
    const int common = std::min(a[0], b[0]);
    for (int i = 1; i <= common; ++i) {
        const Byte x = Upper(a[i]), y = Upper(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a[0] == b[0] ? 0 : (a[0] < b[0] ? -1 : 1);
}

std::uint32_t NetworkOrder32(std::uint32_t value) { return __builtin_bswap32(value); }

void SetParamText(const Byte* p1, const Byte* p2, const Byte* p3, const Byte* p4) {
    const Byte* parts[4] = {p1, p2, p3, p4};
    auto& kept = E().paramText;
    for (int i = 0; i < 4; ++i) {
        if (parts[i] != nullptr) PStrCopy(parts[i], kept[std::size_t(i)].data());
    }
}

std::string GetParamTextJoined() {
    std::string joined;
    for (const auto& part : E().paramText) joined.append(NameOf(part.data()));
    return joined;
}

void ShowAcknowledgeAlert(int) {
    win32::message_box(win32::WindowHandle{}, GetParamTextJoined(), "Acknowledge",
                       win32::kMbOk | win32::kMbIconQuestion);
}

std::string MakeFilePath(const char* folder, const Byte* name) {
    std::string path;
    if (folder != nullptr && *folder != 0) {
        path = folder;
        if (path.back() != '/' && path.back() != '\\') path += '/';
    }
    path += NameOf(name);
    return win32::map_file_name(path);
}

int FmOpen(const Byte* name, const char* folder, int* handle) {
    *handle = -1;
    const int fd = ::open(MakeFilePath(folder, name).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno;
    // No other program or handle shares it: a lock another open file description holds is
    // refused as access denied.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        const int error = errno == EACCES || errno == EAGAIN ? EACCES : errno;
        ::close(fd);
        return error;
    }
    *handle = fd;
    E().openFiles.push_back(fd);
    return 0;
}

int FmCreate(const Byte* name, const char* folder) {
    const int fd =
        ::open(MakeFilePath(folder, name).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? kFmExists : errno;
    const std::string created = std::to_string(TimeNow());
    ::fsetxattr(fd, kCreationTimeAttribute, created.data(), created.size(), 0);
    ::close(fd);
    return 0;
}

int FmClose(int handle) {
    Forget(handle);
    return ::close(handle) == 0 ? 0 : errno;
}

int FmRead(int handle, std::int32_t* count, void* buffer) {
    std::int32_t done = 0;
    while (done < *count) {
        const ssize_t n =
            ::read(handle, static_cast<char*>(buffer) + done, std::size_t(*count - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            *count = done;
            return errno;
        }
        if (n == 0) break;
        done += std::int32_t(n);
    }
    const bool shortRead = done < *count;
    *count = done;
    return shortRead ? kFmEndOfFile : 0;
}

namespace {
// The flag file of ZOV_FAIL_WRITES_FLAG exists: the disk counts as full.
bool DiskFullFlagged() {
    const char* flag = std::getenv("ZOV_FAIL_WRITES_FLAG");
    return flag != nullptr && *flag != 0 && ::access(flag, F_OK) == 0;
}
constexpr std::int32_t kFlaggedWriteRoom = 100;
}  // namespace

int FmWrite(int handle, std::int32_t* count, const void* data) {
    std::int32_t done = 0;
    // Under the flag every write fails, after part of it at most 100 bytes long.
    const std::int32_t room = DiskFullFlagged() ? std::min(*count - 1, kFlaggedWriteRoom) : *count;
    while (done < *count) {
        if (done >= room) {
            *count = done;
            return ENOSPC;
        }
        const std::int32_t want = room - done;
        const ssize_t n = ::write(handle, static_cast<const char*>(data) + done, std::size_t(want));
        if (n < 0) {
            if (errno == EINTR) continue;
            *count = done;
            return errno;
        }
        done += std::int32_t(n);
    }
    return 0;
}

int FmSetEOF(int handle, std::int32_t length) {
    return ::ftruncate(handle, length) == 0 ? 0 : errno;
}

int FmGetEOF(int handle, std::int32_t* length) {
    struct stat info {};
    if (::fstat(handle, &info) != 0) return errno;
    *length = std::int32_t(info.st_size);
    return 0;
}

int FmGetPos(int handle, std::int32_t* position) {
    const off_t at = ::lseek(handle, 0, SEEK_CUR);
    if (at < 0) return errno;
    *position = std::int32_t(at);
    return 0;
}

int FmSetPos(int handle, int origin, std::int32_t offset) {
    const int whence = origin == kFmFromEnd       ? SEEK_END
                       : origin == kFmFromCurrent ? SEEK_CUR
                                                  : SEEK_SET;
    return ::lseek(handle, offset, whence) < 0 ? errno : 0;
}

bool FmExists(const Byte* name, const char* folder) {
    bool found = false;
    std::string path;
    if (folder != nullptr && *folder != 0) {
        path = folder;
        if (path.back() != '/' && path.back() != '\\') path += '/';
    }
    win32::map_file_name(path + NameOf(name), found);
    return found;
}

int FmDelete(const Byte* name, const char* folder) {
    return ::unlink(MakeFilePath(folder, name).c_str()) == 0 ? 0 : errno;
}

int FmRename(const Byte* oldName, const char* folder, const Byte* newName) {
    const std::string from = MakeFilePath(folder, oldName);
    const std::string to = MakeFilePath(folder, newName);
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int FmFlush(int handle) {
    if (handle >= 0) return ::fsync(handle) == 0 ? 0 : errno;
    int result = 0;
    for (const int fd : E().openFiles) {
        if (::fsync(fd) != 0 && result == 0) result = errno;
    }
    return result;
}

int FmPrepareFolder(const char*) { return 0; }

bool FmCheckError(int result) {
    if (result == 0 || result == 2 || result == kFmEndOfFile) return false;
    const std::string text =
        result > 0 ? std::strerror(result) : "File error " + std::to_string(result);
    win32::message_box(win32::WindowHandle{}, text, "", win32::kMbOk | win32::kMbIconError);
    if (result == EACCES) {
        win32::message_box(win32::WindowHandle{},
                           "Fatal error: Cannot access files.  Be sure you are not running two "
                           "copies of Orlenta.",
                           "", win32::kMbOk | win32::kMbIconError);
        EndProgram(13);
    }
    return true;
}

Byte* PStrDup(const Byte* string) {
    auto* copy = static_cast<Byte*>(MemAllocClear(std::uint16_t(string[0] + 1)));
    if (copy != nullptr) PStrCopy(string, copy);
    return copy;
}

void FormatDateTimeFields(std::uint32_t time, Byte* date, Byte* timeOut, CallDateValues* call) {
    std::tm f{};
    LocalTimeCopy(time, &f);
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%02d", f.tm_mon + 1, f.tm_mday,
                  (f.tm_year + 1900) % 100);
    if (date != nullptr) CStrToPStr(text, date);
    if (call != nullptr && call->callDate != nullptr) CStrToPStr(text, call->callDate);
    std::snprintf(text, sizeof text, "%02d%02d%02d", f.tm_hour, f.tm_min, f.tm_sec);
    if (timeOut != nullptr) CStrToPStr(text, timeOut);
    if (call == nullptr) return;
    if (call->callTime != nullptr) CStrToPStr(text, call->callTime);
    if (call->dateText != nullptr) FormatDatePStr(time, 1, call->dateText);
    if (call->timeText != nullptr) FormatTimePStr(time, true, call->timeText);
    if (call->julianDate != nullptr) {
        std::snprintf(text, sizeof text, "%02d%03d", (f.tm_year + 1900) % 100, f.tm_yday + 1);
        CStrToPStr(text, call->julianDate);
    }
}

}  // namespace orlen
