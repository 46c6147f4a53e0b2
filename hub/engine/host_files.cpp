// The host's default file walk and file dates. They build their paths with the platform's
// MakeFilePath, and the platform sits above the host's hooks, so they live apart from host.cpp.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/platform.h"
#include "host.h"
#include "win32/file_names.h"

namespace orlen {

// The stamp FmCreate wrote from the engine's own clock comes first: a batch's day is compared
// with that clock, and the kernel's birth time follows the machine's instead. Files made by
// other programs fall back to the birth time, then the modification time.
std::uint32_t FileCreationTime(const std::string& path) {
    char text[24] = {};
    if (::getxattr(path.c_str(), kCreationTimeAttribute, text, sizeof text - 1) > 0)
        return std::uint32_t(std::strtoul(text, nullptr, 10));
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0) return 0;
    if ((info.stx_mask & STATX_BTIME) != 0 && info.stx_btime.tv_sec != 0)
        return std::uint32_t(info.stx_btime.tv_sec);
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

}  // namespace orlen
