#include "win32/special_folders.h"

#include <cstdlib>

#include "win32/profile_file.h"

namespace win32 {

namespace {

const char* Setting(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

std::string system_directory() {
    if (const char* dir = Setting("ZOV_SYSTEM_DIR")) return dir;
    return windows_directory() + "/system32";
}

std::string temporary_directory() {
    if (const char* dir = Setting("ZOV_TEMP_DIR")) return dir;
    if (const char* dir = Setting("TMPDIR")) return dir;
    return "/tmp";
}

std::string programs_directory() {
    if (const char* dir = Setting("ZOV_PROGRAMS_DIR")) return dir;
    if (const char* data = Setting("XDG_DATA_HOME")) return std::string(data) + "/applications";
    const char* home = Setting("HOME");
    return std::string(home ? home : ".") + "/.local/share/applications";
}

}  // namespace win32
