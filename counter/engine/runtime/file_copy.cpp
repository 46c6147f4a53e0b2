#include "runtime/file_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "runtime/numbered_files.h"
#include "runtime/runtime_hooks.h"
#include "win32/file_names.h"

namespace zov {

void (*CopyTextFileBeforeReplace)() = nullptr;

namespace {

// Opens the work file owner-only under a free file number; 0 when that failed.
std::int32_t OpenWorkFile(const std::string& path) {
    const std::int32_t number = FileFreeNumber();
    if (number < 1 || number > kMaxFileNumber) return 0;
    const int fd = FileOpenOwnerOnly(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return 0;
    std::FILE* stream = ::fdopen(fd, "w");
    if (!stream) {
        ::close(fd);
        return 0;
    }
    auto& g = G();
    g.FileNumberTable[static_cast<std::size_t>(number)] = stream;
    g.FileSizeTable[static_cast<std::size_t>(number)] = 0;
    return number;
}

}  // namespace

void CopyTextFile(const Str& source, const Str& target) {
    Str from = source;
    std::int32_t readMode = kOpenRead, in = 0, status = 0;
    FileOpen(from, readMode, in, status);
    if (status != 0) {
        FileClose(in);
        return;
    }
    Str resolved = target;
    hooks::ExpandMessageText(resolved, 0, kDirData);
    const std::string targetPath = win32::map_file_name(resolved);
    const std::string workPath = targetPath + "~";
    std::int32_t out = targetPath.empty() ? 0 : OpenWorkFile(workPath);
    if (out != 0) {
        Str line;
        while (FileEof(in) == 0) {
            std::int32_t mode = 1, quote = 0;
            FileReadItem(in, line, mode);
            FilePrintLine(out, line, quote);
        }
        const bool written = ErrTakeFlag() == 0 && FileSyncClose(out);
        if (written && CopyTextFileBeforeReplace) CopyTextFileBeforeReplace();
        if (!written || !FileReplace(workPath, targetPath)) std::remove(workPath.c_str());
    }
    FileClose(in);
}

}  // namespace zov
