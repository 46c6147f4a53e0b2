#include "host.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/engine_state.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "win32/file_names.h"

namespace orlen {

namespace {
Host& DefaultHost() {
    // Never destroyed: the engine state's queues still unlock on their way out at exit.
    static Host* const host = new Host;
    return *host;
}

}  // namespace

FileParamBlock::~FileParamBlock() {
    if (search != nullptr) ::closedir(static_cast<DIR*>(search));
}

FileParamBlock::FileParamBlock(const FileParamBlock& other)
    : folder(other.folder), result(other.result), created(other.created), modified(other.modified) {
    std::memcpy(name, other.name, sizeof name);
}

FileParamBlock& FileParamBlock::operator=(const FileParamBlock& other) {
    if (this == &other) return *this;
    folder = other.folder;
    result = other.result;
    created = other.created;
    modified = other.modified;
    std::memcpy(name, other.name, sizeof name);
    return *this;
}

std::uint32_t FileCreationTime(const std::string& path) {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0) return 0;
    if ((info.stx_mask & STATX_BTIME) != 0 && info.stx_btime.tv_sec != 0)
        return std::uint32_t(info.stx_btime.tv_sec);
    char text[24] = {};
    if (::getxattr(path.c_str(), kCreationTimeAttribute, text, sizeof text - 1) > 0)
        return std::uint32_t(std::strtoul(text, nullptr, 10));
    return std::uint32_t(info.stx_mtime.tv_sec);
}

std::int16_t Host::FindNextDataFile(FileParamBlock& block) {
    const std::string folder = win32::map_file_name(block.folder.empty() ? "." : block.folder);
    if (block.search == nullptr) block.search = ::opendir(folder.c_str());
    auto* walk = static_cast<DIR*>(block.search);
    while (walk != nullptr) {
        const dirent* entry = ::readdir(walk);
        if (entry == nullptr) break;
        const std::size_t length = std::strlen(entry->d_name);
        if (entry->d_name[0] == '.' || length >= sizeof block.name) continue;
        struct stat info {};
        const std::string path = folder + "/" + entry->d_name;
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        block.name[0] = Byte(length);
        std::memcpy(block.name + 1, entry->d_name, length);
        GetFileDates(block.name, block.folder.c_str(), block);
        block.result = 0;
        return 0;
    }
    if (walk != nullptr) ::closedir(walk);
    block.search = nullptr;
    block.result = -43;
    return -43;
}

bool Host::GetFileDates(const Byte* name, const char* folder, FileParamBlock& block) {
    block.result = -43;
    const std::string path = MakeFilePath(folder, name);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    block.created = FileCreationTime(path);
    block.modified = std::uint32_t(info.st_mtime);
    block.result = 0;
    return true;
}

void Host::BeginAuthorizationWait() {
    const Byte empty[1] = {0};
    ShowProgressWindow(nullptr, empty, 0);
}

void Host::EndAuthorizationWait() { CloseProgressWindow(); }

Host& GetHost() {
    Host* host = E().host;
    return host != nullptr ? *host : DefaultHost();
}

void SetHost(Host* host) { E().host = host; }

void ShowProgressWindow(const void*, const Byte* text, int show) {
    E().keepRunning = -1;
    Host& host = GetHost();
    if (show != 0 && !host.HasProgressWindow()) {
        host.CreateProgressWindow(text != nullptr ? std::string(text + 1, text + 1 + text[0]) : "");
    }
}

void CloseProgressWindow() {
    E().keepRunning = 0;
    Host& host = GetHost();
    if (host.HasProgressWindow()) host.DestroyProgressWindow();
}

void SetProgressText(const Byte* text) { GetHost().SetProgressText(text); }

std::int32_t KeepRunning() { return E().keepRunning; }

void PostEngineCallback(std::uintptr_t wParam, std::intptr_t lParam) {
    GetHost().PostEngineCallback(wParam, lParam);
}

void PumpMessages() {
    if (E().engineMode == 1) return;
    GetHost().PumpMessages();
}

void EndProgram(int code) {
    auto& closers = E().closeAtEnd;
    for (auto at = closers.rbegin(); at != closers.rend(); ++at) (*at)();
    GetHost().ProgramEnd(code);
}

}  // namespace orlen
