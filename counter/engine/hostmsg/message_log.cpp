#include "hostmsg/message_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "port/trace.h"
#include "record/amounts_dates.h"
#include "runtime/fatal.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"
#include "win32/file_names.h"

namespace zov {
namespace {

constexpr std::int32_t kLogOpenStatement = 2431;

[[noreturn]] void FailOpen() {
    char text[80];
    std::snprintf(text, sizeof text, "I/O error occured. Program File=ZQOVL3 Line=%d\n",
                  kLogOpenStatement);
    G().PendingIoErrorText = text;
    RtFatalError(9);
    throw EngineFatalEnd{9};  // RtFatalError returns only for the numbered-file module
}

std::FILE* OpenForAppend(const Str& name) {
    const std::string path = win32::map_file_name(name);
    const int fd = FileOpenOwnerOnly(path, O_WRONLY | O_CREAT | O_APPEND);
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, "a");
    if (stream == nullptr) ::close(fd);
    return stream;
}

}  // namespace

Str MessageLogFileName() {
    const auto& g = G();
    const Str lastLetter = g.TrainingMode != 0 ? "H" : "G";
    return g.LogFilePrefix + StrLeft(FileDirectoryBase(), 2) + DateToKey(DateTextLocal()) + ".LO" +
           lastLetter;
}

void AppendMessageLog(const Str& text, const std::int32_t& length) {
    if (length < 1) return;
    auto& g = G();
    const std::int32_t fileNumber = FileFreeNumber();
    const Str name = MessageLogFileName();
    std::FILE* stream = OpenForAppend(name);
    if (stream == nullptr) FailOpen();
    const bool numbered = fileNumber >= 1 && fileNumber <= kMaxFileNumber;
    if (numbered) g.FileNumberTable[static_cast<std::size_t>(fileNumber)] = stream;
    const Str line = TraceMaskSecrets(StrLeft(text, length)) + "\r\n";
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fclose(stream);
    if (numbered) g.FileNumberTable[static_cast<std::size_t>(fileNumber)] = nullptr;
}

}  // namespace zov
